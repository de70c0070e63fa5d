#include "app/browsers_menu.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>

#include "browsers/toolbar_delivery.h"
#include "browsers/toolbar_preview.h"
#include "core/error.h"
#include "platform/application.h"

namespace varnel {

using browsers::Profile;

BrowsersMenu::BrowsersMenu(Application& app, Sources sources, QWidget* parent)
    : QMenu(QStringLiteral("Browsers"), parent), app_(app), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("browsersMenu"));
    sendToAll_ = new QAction(QStringLiteral("Send to all browsers"), this);
    sendToAll_->setProperty("hint", QStringLiteral("Put the picture on the toolbar of every browser found."));
    removeFromAll_ = new QAction(QStringLiteral("Remove from all browsers"), this);
    removeFromAll_->setProperty("hint", QStringLiteral("Take Varnel's picture off every browser's toolbar."));
    exportTheme_ = new QAction(QStringLiteral("Export theme..."), this);
    exportTheme_->setProperty("hint", QStringLiteral("Write the picture as a theme folder to load into a browser "
                                                     "of the Chromium family by hand."));
    // The actions themselves are the connections' context: a menu cuts every
    // connection from an action to itself when the action leaves it, as the
    // commands do each time the entries are made anew.
    connect(sendToAll_, &QAction::triggered, sendToAll_, [this] { app_.guard([&] { send(profiles_); }); });
    connect(removeFromAll_, &QAction::triggered, removeFromAll_, [this] { app_.guard([&] { remove(profiles_); }); });
    connect(exportTheme_, &QAction::triggered, exportTheme_, [this] { app_.guard([&] { exportTheme(); }); });
    // The profiles are looked for when the menu opens, not when the program
    // starts; until then the menu holds its commands only.
    connect(this, &QMenu::aboutToShow, this, &BrowsersMenu::refresh);
    makeLookCommands();
    fill();
}

void BrowsersMenu::setSources(Sources sources) {
    sources_ = std::move(sources);
    const QString saved = sources_.loadIconTone ? sources_.loadIconTone() : QString();
    iconToneAction(browsers::iconToneFromKey(saved).value_or(browsers::IconTone::Automatic))->setChecked(true);
    refresh();
}

QString BrowsersMenu::reminder(const QStringList& titles) {
    return QStringLiteral("Picture will be visible in %1\nafter closing and restarting the browser!")
        .arg(titles.join(QStringLiteral(", ")));
}

void BrowsersMenu::refresh() {
    profiles_ = browsers::findProfiles(sources_.places()).profiles;
    fill();
}

void BrowsersMenu::fill() {
    // The entries and separators are made anew; the three commands stay.
    for (QAction* a : actions()) {
        removeAction(a);
        if (a != sendToAll_ && a != removeFromAll_ && a != exportTheme_ && !isLookCommand(a)) a->deleteLater();
    }
    entries_.clear();
    for (const Profile& p : profiles_) {
        auto* entry = new QAction(p.title(), this);
        entry->setCheckable(true);
        entry->setChecked(browsers::isSent(p));
        entry->setData(p.folder);
        entry->setProperty("hint", QDir::toNativeSeparators(p.folder));
        connect(entry, &QAction::triggered, this,
                [this, p](bool) { app_.guard([&] { browsers::isSent(p) ? remove({p}) : send({p}); }); });
        entries_ << entry;
        addAction(entry);
    }
    if (profiles_.isEmpty()) {
        auto* none = new QAction(kNoBrowser, this);
        none->setEnabled(false);
        entries_ << none;
        addAction(none);
    }
    addSeparator();
    addAction(sendToAll_);
    addAction(removeFromAll_);
    sendToAll_->setEnabled(!profiles_.isEmpty());
    removeFromAll_->setEnabled(!profiles_.isEmpty());
    addSeparator();
    addAction(exportTheme_);
    addLookCommands();
}

QAction* BrowsersMenu::entryFor(const QString& folder) const {
    for (QAction* a : entries_)
        if (a->data().toString() == folder) return a;
    return nullptr;
}

QImage BrowsersMenu::picture() {
    const QString path = sources_.currentPicture ? sources_.currentPicture() : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    return browsers::loadPicture(path);
}

void BrowsersMenu::send(const QList<Profile>& profiles) {
    const QImage image = picture();
    if (image.isNull()) {
        app_.showMessage(kNoPicture, true);
        return;
    }
    QStringList sent, failed;
    for (const Profile& p : profiles) {
        try {
            browsers::send(p, image, sources_.dataFolder, iconTone());
            sent << p.title();
        } catch (const Error& e) {
            failed << p.title() + ": " + QString::fromStdString(fullText(e));
        }
    }
    refresh();
    if (!sent.isEmpty()) app_.showMessage(reminder(sent), true);
    if (!failed.isEmpty()) app_.showErrorText(failed.join('\n'));
}

void BrowsersMenu::remove(const QList<Profile>& profiles) {
    QStringList failed;
    for (const Profile& p : profiles) {
        try {
            browsers::remove(p);
        } catch (const Error& e) {
            failed << p.title() + ": " + QString::fromStdString(fullText(e));
        }
    }
    refresh();
    if (!failed.isEmpty()) app_.showErrorText(failed.join('\n'));
}

void BrowsersMenu::exportTheme() {
    const QImage image = picture();
    if (image.isNull()) {
        app_.showMessage(kNoPicture, true);
        return;
    }
    const QString parent = sources_.chooseExportFolder ? sources_.chooseExportFolder(parentWidget()) : QString();
    if (parent.isEmpty()) return;
    const QString folder = QDir(parent).filePath(QStringLiteral("Varnel toolbar theme"));
    browsers::exportChromiumTheme(image, folder, iconTone());
    app_.showMessage(QStringLiteral("The theme is in %1.\nTo use it, open the browser's extensions page "
                                    "(chrome://extensions), switch on \"Developer mode\", choose \"Load "
                                    "unpacked\" and pick that folder.")
                         .arg(QDir::toNativeSeparators(folder)),
                     true);
}

// ---- icons and text, preview

void BrowsersMenu::makeLookCommands() {
    using browsers::IconTone;
    iconToneMenu_ = new QMenu(QStringLiteral("Icons and text"), this);
    iconToneMenu_->setObjectName(QStringLiteral("iconToneMenu"));
    iconToneMenu_->menuAction()->setProperty("hint", QStringLiteral("Colour of the browsers' buttons and labels."));
    auto* group = new QActionGroup(iconToneMenu_);
    const struct {
        IconTone tone;
        const char* text;
        const char* hint;
    } choices[] = {
        {IconTone::Automatic, "Automatic", "Light or dark, whichever stands out more."},
        {IconTone::Light, "Light", "Light buttons and labels, for dark pictures."},
        {IconTone::Dark, "Dark", "Dark buttons and labels, for light pictures."},
    };
    const QString saved = sources_.loadIconTone ? sources_.loadIconTone() : QString();
    const IconTone current = browsers::iconToneFromKey(saved).value_or(IconTone::Automatic);
    for (const auto& c : choices) {
        QAction* a = iconToneMenu_->addAction(QString::fromLatin1(c.text));
        a->setCheckable(true);
        a->setChecked(c.tone == current);
        a->setProperty("hint", QString::fromLatin1(c.hint));
        a->setActionGroup(group);
        const IconTone tone = c.tone;
        connect(a, &QAction::triggered, a, [this, tone] { app_.guard([&] { chooseIconTone(tone); }); });
        iconToneActions_ << a;
    }
    preview_ = new QAction(QStringLiteral("Preview in browsers..."), this);
    preview_->setProperty("hint", QStringLiteral("How the browsers will show the picture."));
    connect(preview_, &QAction::triggered, preview_, [this] { app_.guard([&] { showPreview(); }); });
}

void BrowsersMenu::addLookCommands() {
    addSeparator();
    addMenu(iconToneMenu_);
    addAction(preview_);
}

bool BrowsersMenu::isLookCommand(const QAction* a) const {
    return a == preview_ || (iconToneMenu_ && a == iconToneMenu_->menuAction());
}

QAction* BrowsersMenu::iconToneAction(browsers::IconTone tone) const { return iconToneActions_.value(int(tone)); }

browsers::IconTone BrowsersMenu::iconTone() const {
    for (int i = 0; i < iconToneActions_.size(); ++i)
        if (iconToneActions_[i]->isChecked()) return browsers::IconTone(i);
    return browsers::IconTone::Automatic;
}

void BrowsersMenu::chooseIconTone(browsers::IconTone tone) {
    iconToneAction(tone)->setChecked(true);
    if (sources_.saveIconTone) sources_.saveIconTone(browsers::iconToneKey(tone));
}

void BrowsersMenu::showPreview() {
    const QImage image = picture();
    if (image.isNull()) {
        app_.showMessage(kNoPicture, true);
        return;
    }
    const browsers::IconTone tone = iconTone();
    const QImage firefox = browsers::renderPreview(browsers::Family::Firefox, image, tone);
    const QImage chromium = browsers::renderPreview(browsers::Family::Chromium, image, tone);
    if (sources_.showPreview) sources_.showPreview(parentWidget(), firefox, chromium);
}

}  // namespace varnel
