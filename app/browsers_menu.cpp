/*
 * Keeps the menu's entries in step with the browser profiles on disk and carries out its commands.
 * Each opening runs refresh(), which finds the profiles, digests the current picture and has
 * fill() rebuild the entries around the lasting commands. Sending and removing work profile by
 * profile through the browsers functions, then refresh the menu and report. The picture's path,
 * the dialogs and the saved tone come in through Sources, whose callbacks may be unset, except
 * places. The checked action of the tone group is the one record of the tone in use.
 */
#include "app/browsers_menu.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>

#include "browsers/toolbar_preview.h"
#include "core/error.h"
#include "platform/application.h"
#include "platform/translations.h"

namespace varnel {

using browsers::Holding;
using browsers::Profile;

namespace {

QAction* makeAction(const QString& text, const QString& hint, QObject* parent) {
    auto* a = new QAction(text, parent);
    a->setProperty("hint", hint);
    return a;
}

}  // namespace

BrowsersMenu::BrowsersMenu(Application& app, Sources sources, QWidget* parent)
    : QMenu(tr("Browsers"), parent), app_(app), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("browsersMenu"));
    setProperty("helpContext", kHelpContext);
    menuAction()->setProperty("helpContext", kHelpContext);
    sendToAll_ = makeAction(tr("Send to all browsers"), tr("Put the picture on every browser's toolbar."), this);
    removeFromAll_ =
        makeAction(tr("Remove from all browsers"), tr("Take the picture off every browser's toolbar."), this);
    exportMenu_ = new QMenu(tr("Export theme"), this);
    exportMenu_->menuAction()->setProperty("hint", tr("Files to load into a browser by hand."));
    exportChromium_ = makeAction(tr("For Chromium..."), tr("A theme folder for \"Load unpacked\"."), exportMenu_);
    exportFirefox_ = makeAction(tr("For Firefox..."), tr("Stylesheet, picture and user.js."), exportMenu_);
    exportMenu_->addAction(exportChromium_);
    exportMenu_->addAction(exportFirefox_);
    app_.watchMenu(exportMenu_);
    // The actions themselves are the connections' context: a menu cuts every
    // connection from an action to itself when the action leaves it, as the
    // commands do each time the entries are made anew.
    connect(sendToAll_, &QAction::triggered, sendToAll_, [this] { app_.guard([&] { send(profiles_); }); });
    connect(removeFromAll_, &QAction::triggered, removeFromAll_, [this] { app_.guard([&] { remove(profiles_); }); });
    connect(exportChromium_, &QAction::triggered, exportChromium_,
            [this] { app_.guard([&] { exportFiles(browsers::Family::Chromium); }); });
    connect(exportFirefox_, &QAction::triggered, exportFirefox_,
            [this] { app_.guard([&] { exportFiles(browsers::Family::Firefox); }); });
    // The profiles are looked for when the menu opens, not when the program
    // starts; until then the menu holds its commands only.
    connect(this, &QMenu::aboutToShow, this, &BrowsersMenu::refresh);
    // Has to come before fill(), which ends by adding the tone menu and the preview action made
    // here.
    makeLookCommands();
    // profiles_ is still empty, so this first fill shows the disabled "No browser found" line and
    // greys both commands for all browsers.
    fill();
}

void BrowsersMenu::setSources(Sources sources) {
    sources_ = std::move(sources);
    const QString saved = sources_.loadIconTone ? sources_.loadIconTone() : QString();
    // The tone actions were checked from the former sources, so the choice is read again.
    // setChecked() does not emit triggered(), so the loaded value is not written straight back
    // through saveIconTone.
    iconToneAction(browsers::iconToneFromKey(saved).value_or(browsers::IconTone::Automatic))->setChecked(true);
    refresh();
}

QString BrowsersMenu::holdingText(Holding holding) {
    switch (holding) {
    case Holding::Current: return tr("current picture");
    case Holding::Older: return tr("older picture");
    // Leaves the switch so that None shares the final return, which also gives the function a
    // result on every path.
    case Holding::None: break;
    }
    return tr("no picture");
}

QString BrowsersMenu::reminder(const QStringList& titles) {
    return tr("Picture will be visible in %1\nafter closing and restarting the browser!")
        .arg(titles.join(QStringLiteral(", ")));
}

QString BrowsersMenu::removalReminder(const QStringList& titles) {
    return tr("Picture will be gone from %1\nafter closing and restarting the browser!")
        .arg(titles.join(QStringLiteral(", ")));
}

void BrowsersMenu::refresh() {
    // Replaces the list that send() and remove() may have been handed by reference, so they call
    // refresh() only once their loops are over.
    profiles_ = browsers::findProfiles(sources_.places()).profiles;
    // What each profile holds is told apart by the current picture's digest;
    // a picture that cannot be read now makes every picture an older one.
    currentDigest_.clear();
    // The digest was cleared first, so a failed load or a null image leaves it empty. fill() reads
    // an empty digest as "nothing to compare with". The error is swallowed because opening the
    // menu should work without a picture.
    try {
        const QImage image = picture();
        if (!image.isNull()) currentDigest_ = browsers::pictureDigest(image);
    } catch (const Error&) {}
    fill();
}

void BrowsersMenu::fill() {
    // The entries and separators are made anew; the commands stay.
    for (QAction* a : actions()) removeAction(a);
    // Deletion is put off because fill() can run inside a command of one of these very menus:
    // triggering "Send picture" leads through send() and refresh() to here, while the action is
    // still emitting its signal. Each menu owns its two commands, so they go with it.
    for (QObject* o : std::as_const(made_)) o->deleteLater();
    made_.clear();
    entries_.clear();
    for (const Profile& p : profiles_) {
        // Only the profile and what it holds are known yet; the menu and action pointers stay null
        // until set below.
        Entry e{p, browsers::holding(p, currentDigest_)};
        // Without a current picture there is nothing to compare with.
        const QString holds = currentDigest_.isEmpty() && e.holding == Holding::Older ? tr(qUtf8Printable(kSomePicture))
                                                                                      : holdingText(e.holding);
        // The text after the tab goes into the menu's shortcut column, so what the profiles hold
        // lines up at the right.
        e.menu = new QMenu(p.title() + '\t' + holds, this);
        e.menu->setFont(font());
        e.menu->menuAction()->setProperty("hint", tr("It holds %1.").arg(holds));
        // The folder identifies an entry, here as in find(), because titles may repeat.
        e.menu->menuAction()->setData(p.folder);
        // The folder first, for telling profiles of the same name apart.
        QAction* where = e.menu->addAction(QDir::toNativeSeparators(p.folder));
        where->setEnabled(false);
        e.menu->addSeparator();
        e.send = makeAction(tr("Send picture"), tr("Put the current picture on its toolbar."), e.menu);
        e.remove = makeAction(tr("Remove picture"), tr("Take the picture off its toolbar."), e.menu);
        // Sending stays possible even when the profile already holds the current picture; removing
        // needs something to remove.
        e.remove->setEnabled(e.holding != Holding::None);
        e.menu->addAction(e.send);
        e.menu->addAction(e.remove);
        // The profile is captured by value: refresh() replaces both profiles_ and entries_ while
        // the command is still running, so a reference into either would dangle.
        connect(e.send, &QAction::triggered, e.send, [this, p] { app_.guard([&] { send({p}); }); });
        connect(e.remove, &QAction::triggered, e.remove, [this, p] { app_.guard([&] { remove({p}); }); });
        app_.watchMenu(e.menu);
        addMenu(e.menu);
        made_ << e.menu;
        entries_ << e;
    }
    if (profiles_.isEmpty()) {
        auto* none = new QAction(tr(qUtf8Printable(kNoBrowser)), this);
        none->setEnabled(false);
        // Goes into made_ like the submenus, so the next fill deletes the line once profiles turn
        // up.
        made_ << none;
        addAction(none);
    }
    addSeparator();
    addAction(sendToAll_);
    addAction(removeFromAll_);
    // With no profile listed, both would loop over nothing and end without a message.
    sendToAll_->setEnabled(!profiles_.isEmpty());
    removeFromAll_->setEnabled(!profiles_.isEmpty());
    addSeparator();
    // This submenu outlives the refills, so it is given the menu's present font each time, as the
    // new entries are.
    exportMenu_->setFont(font());
    addMenu(exportMenu_);
    addLookCommands();
}

// The pointer leads into entries_ and is good only until the next fill(). The lookups below
// therefore take the one member they need at once and fall back to nullptr or None for an unlisted
// folder.
const BrowsersMenu::Entry* BrowsersMenu::find(const QString& folder) const {
    for (const Entry& e : entries_)
        if (e.profile.folder == folder) return &e;
    return nullptr;
}

QMenu* BrowsersMenu::entryFor(const QString& folder) const {
    const Entry* e = find(folder);
    return e ? e->menu : nullptr;
}

QAction* BrowsersMenu::sendActionFor(const QString& folder) const {
    const Entry* e = find(folder);
    return e ? e->send : nullptr;
}

QAction* BrowsersMenu::removeActionFor(const QString& folder) const {
    const Entry* e = find(folder);
    return e ? e->remove : nullptr;
}

Holding BrowsersMenu::holdingOf(const QString& folder) const {
    const Entry* e = find(folder);
    return e ? e->holding : Holding::None;
}

// A null image stands for "no picture": the callback is unset, the path is empty or it names no
// existing file. Errors from loading pass through. refresh() catches them itself, while the
// commands run inside app_.guard().
QImage BrowsersMenu::picture() {
    const QString path = sources_.currentPicture ? sources_.currentPicture() : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    return browsers::loadPicture(path);
}

void BrowsersMenu::tellNoPicture() { app_.showMessage(tr(qUtf8Printable(kNoPicture)), true); }

// Loads the picture once, so every profile gets the same one. Each profile has its own try block,
// so a failure does not stop the rest: if the second of three throws, two titles land in the
// reminder, one line in the error text, and both are shown.
void BrowsersMenu::send(const QList<Profile>& profiles) {
    const QImage image = picture();
    if (image.isNull()) {
        tellNoPicture();
        return;
    }
    QStringList sent, notes, failed;
    for (const Profile& p : profiles) {
        try {
            const browsers::SendReport report = browsers::send(p, image, sources_.dataFolder, iconTone());
            sent << p.title();
            for (const Message& note : report.notes) notes << p.title() + ": " + translatedMessage(note);
        } catch (const Error& e) {
            failed << p.title() + ": " + translatedFullText(e);
        }
    }
    // Runs before the messages, so the menu already tells the new state when they appear.
    refresh();
    if (!sent.isEmpty())
        app_.showMessage(notes.isEmpty() ? reminder(sent) : reminder(sent) + "\n\n" + notes.join('\n'), true);
    if (!failed.isEmpty()) app_.showErrorText(failed.join('\n'));
}

void BrowsersMenu::remove(const QList<Profile>& profiles) {
    QStringList removed, failed;
    for (const Profile& p : profiles) {
        try {
            // Asked before the removal, since afterwards there is nothing left to tell. The digest
            // can be empty because only None or not None matters here. A profile that held nothing
            // is still passed to browsers::remove(), but the reminder leaves it out.
            const bool held = browsers::holding(p, {}) != Holding::None;
            browsers::remove(p, sources_.dataFolder);
            if (held) removed << p.title();
        } catch (const Error& e) {
            failed << p.title() + ": " + translatedFullText(e);
        }
    }
    refresh();
    // When no profile held a picture and none failed, the command ends silently.
    if (!removed.isEmpty()) app_.showMessage(removalReminder(removed), true);
    if (!failed.isEmpty()) app_.showErrorText(failed.join('\n'));
}

// Checks for a picture before asking for a folder, so the user does not choose one in vain. The
// files go into a named subfolder of the chosen folder, and the instructions follow only if
// writing them did not throw.
void BrowsersMenu::exportFiles(browsers::Family family) {
    const QImage image = picture();
    if (image.isNull()) {
        tellNoPicture();
        return;
    }
    const QString parent = sources_.chooseExportFolder ? sources_.chooseExportFolder(parentWidget()) : QString();
    // An empty answer means the choice was cancelled or no chooser is set; either way nothing is
    // written.
    if (parent.isEmpty()) return;
    QString folder, howToUse;
    switch (family) {
    case browsers::Family::Firefox:
        folder = QDir(parent).filePath(QStringLiteral("Varnel toolbar for Firefox"));
        howToUse = tr(
            "The files are in %1.\nTo use them, put userChrome.css and "
            "varnel-toolbar.png into the \"chrome\" folder of the Firefox profile "
            "(make it where missing) and user.js into the profile folder itself, "
            "then close and start Firefox again.");
        break;
    case browsers::Family::Chromium:
        folder = QDir(parent).filePath(QStringLiteral("Varnel toolbar theme"));
        howToUse = tr(
            "The theme is in %1.\nTo use it, open the browser's extensions page "
            "(chrome://extensions), switch on \"Developer mode\", choose \"Load "
            "unpacked\" and pick that folder.");
        break;
    }
    // The qualified name is needed: inside this class a bare exportFiles would mean the member
    // function.
    browsers::exportFiles(family, image, folder, iconTone());
    app_.showMessage(howToUse.arg(QDir::toNativeSeparators(folder)), true);
}

// ---- icons and text, preview

void BrowsersMenu::makeLookCommands() {
    using browsers::IconTone;
    iconToneMenu_ = new QMenu(tr("Icons and text"), this);
    iconToneMenu_->setObjectName(QStringLiteral("iconToneMenu"));
    iconToneMenu_->menuAction()->setProperty("hint", tr("Colour of the browsers' buttons and labels."));
    // An action group is exclusive by default, so checking one tone unchecks the others.
    auto* group = new QActionGroup(iconToneMenu_);
    // The order is part of the logic: iconToneAction() uses the tone's number as an index into the
    // actions made from this table, and iconTone() turns the index back into a tone. A new tone
    // must take the place its number gives. The texts are only marked for translation here and
    // translated in the loop.
    const struct {
        IconTone tone;
        const char* text;
        const char* hint;
    } choices[] = {
        {IconTone::Automatic, QT_TR_NOOP("Automatic"), QT_TR_NOOP("Light or dark, whichever stands out more.")},
        {IconTone::Light, QT_TR_NOOP("Light"), QT_TR_NOOP("Light buttons and labels, for dark pictures.")},
        {IconTone::Dark, QT_TR_NOOP("Dark"), QT_TR_NOOP("Dark buttons and labels, for light pictures.")},
    };
    const QString saved = sources_.loadIconTone ? sources_.loadIconTone() : QString();
    const IconTone current = browsers::iconToneFromKey(saved).value_or(IconTone::Automatic);
    for (const auto& c : choices) {
        QAction* a = iconToneMenu_->addAction(tr(c.text));
        a->setCheckable(true);
        a->setChecked(c.tone == current);
        a->setProperty("hint", tr(c.hint));
        a->setActionGroup(group);
        // The lambda needs its own copy, because the table is gone by the time the action is
        // triggered.
        const IconTone tone = c.tone;
        connect(a, &QAction::triggered, a, [this, tone] { app_.guard([&] { chooseIconTone(tone); }); });
        iconToneActions_ << a;
    }
    preview_ = new QAction(tr("Preview in browsers..."), this);
    preview_->setProperty("hint", tr("How the browsers will show the picture."));
    connect(preview_, &QAction::triggered, preview_, [this] { app_.guard([&] { showPreview(); }); });
}

// fill() takes every action out of the menu, so it calls this last to put these back at the end.
void BrowsersMenu::addLookCommands() {
    addSeparator();
    addMenu(iconToneMenu_);
    addAction(preview_);
}

bool BrowsersMenu::isLookCommand(const QAction* a) const {
    return a == preview_ || (iconToneMenu_ && a == iconToneMenu_->menuAction());
}

QAction* BrowsersMenu::iconToneAction(browsers::IconTone tone) const { return iconToneActions_.value(int(tone)); }

// The reverse of iconToneAction(): a checked action at index 1 gives the tone numbered 1.
// Automatic is the answer if none is checked.
browsers::IconTone BrowsersMenu::iconTone() const {
    for (int i = 0; i < iconToneActions_.size(); ++i)
        if (iconToneActions_[i]->isChecked()) return browsers::IconTone(i);
    return browsers::IconTone::Automatic;
}

void BrowsersMenu::chooseIconTone(browsers::IconTone tone) {
    // After a click the action is already checked and this changes nothing; it keeps the group
    // right for a call made in another way.
    iconToneAction(tone)->setChecked(true);
    if (sources_.saveIconTone) sources_.saveIconTone(browsers::iconToneKey(tone));
}

void BrowsersMenu::showPreview() {
    const QImage image = picture();
    if (image.isNull()) {
        tellNoPicture();
        return;
    }
    // Both previews use the tone and picture a send would use now, so they match what would be
    // delivered.
    const browsers::IconTone tone = iconTone();
    const QImage firefox = browsers::renderPreview(browsers::Family::Firefox, image, tone);
    const QImage chromium = browsers::renderPreview(browsers::Family::Chromium, image, tone);
    if (sources_.showPreview) sources_.showPreview(parentWidget(), firefox, chromium);
}

}  // namespace varnel
