#include "app/main_window.h"

#include "app/browser_preview_dialog.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <string>

#include "browsers/toolbar_delivery.h"
#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/jpeg_convert.h"

static void initIcons() { Q_INIT_RESOURCE(varnel_icons); }

namespace varnel {

namespace {

// Runs a function when leaving the scope, also on an error.
template <class F>
struct Finally {
    F f;
    ~Finally() { f(); }
};
template <class F>
Finally(F) -> Finally<F>;

// The form asks for "MS Sans Serif"; where it is missing, a narrow sans-serif
// face of similar metrics keeps the captions inside their buttons.
void addFontFallbacks(QWidget* w) {
    QFont f = w->font();
    if (!f.families().contains(QStringLiteral("MS Sans Serif"))) return;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("Helvetica")});
    w->setFont(f);
}

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('/'); }

qsizetype lastSeparator(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i])) return i;
    return -1;
}

}  // namespace

QString MainWindow::fileNamePart(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString MainWindow::folderPart(const QString& path) { return path.left(lastSeparator(path) + 1); }

MainWindow::MainWindow(Application& app, std::shared_ptr<registry::Store> store, QWidget* parent)
    : QMainWindow(parent), app_(app), store_(std::move(store)) {
    initIcons();
    setupUi(this);
    setWebAddress(webAddress_);
    // A fixed-size window with a caption and a close box only. It stays a normal
    // top-level window so that it keeps its place in the task bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    centralwidget->setFixedSize(465, 75);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(192, 112);

    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(addressLabel), static_cast<QWidget*>(addressPanel)})
        addFontFallbacks(w);
    // Menus are drawn in the system's menu face (Tahoma, 8 points), not in the
    // window's MS Sans Serif; Liberation Sans or Arial stand in for Tahoma.
    QFont menuFont;
    menuFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    menuFont.setPointSize(8);
    mainMenu->setFont(menuFont);
    helpMenu->setFont(menuFont);
    // The label grows to its caption where the face is wider than the form's.
    addressLabel->resize(std::max(addressLabel->width(), addressLabel->sizeHint().width()), addressLabel->height());

    coolBar->addBand(commandBar, commandBar->property("minHeight").toInt());
    coolBar->addBand(addressBar, addressBar->property("minHeight").toInt());
    // The address panel lies over the address band, right of its label, and
    // goes where the band goes.
    coolBar->attachToBand(addressPanel, 1);
    bindActions();
    addBrowsersMenu();
    aboutBoxSetup = new AboutBoxSetup(app_, this);
    configureMainAboutBox(*aboutBoxSetup);

    // Only the address panel shows tooltips.
    for (QToolButton* b : {browseButton, sendButton, aboutButton, deleteButton, createButton})
        b->installEventFilter(this);
    addressPanel->installEventFilter(this);

    openPictureDialog_ = app_.services().newFileDialog(FileDialogKind::OpenPicture);
    if (QScreen* s = QGuiApplication::primaryScreen()) reduceColours_ = s->depth() <= 8;
    app_.setMainWindow(this);
    app_.watchMenuBar(mainMenu);

    app_.guard([&] { startUp(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::addBrowsersMenu() {
    BrowsersMenu::Sources sources;
    sources.currentPicture = [this] { return currentPicture_; };
    sources.dataFolder = browsers::defaultDataFolder();
    sources.chooseExportFolder = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, tr("Export theme"));
    };
    sources.loadIconTone = [this] {
        std::unique_ptr<registry::Key> key =
            store_ ? store_->openKey(registry::Root::CurrentUser, kSettingsKey) : nullptr;
        try {
            return key ? QString::fromStdString(key->readString(kBrowserIcons)) : QString();
        } catch (const Error&) {
            return QString();  // a value of another type: the default choice
        }
    };
    sources.saveIconTone = [this](const QString& tone) {
        if (!store_) return;
        store_->createKey(registry::Root::CurrentUser, kSettingsKey)->writeString(kBrowserIcons, tone.toStdString());
    };
    sources.showPreview = [](QWidget* parent, const QImage& firefox, const QImage& chromium) {
        BrowserPreviewDialog dialog(firefox, chromium, parent);
        dialog.exec();
    };
    browsersMenu_ = new BrowsersMenu(app_, std::move(sources), this);
    browsersMenu_->setFont(mainMenu->font());
    mainMenu->insertMenu(helpMenu->menuAction(), browsersMenu_);
    app_.watchMenu(browsersMenu_);
}

void MainWindow::bindActions() {
    const struct {
        QAction* action;
        void (MainWindow::*handler)();
    } handlers[] = {
        {browseAction, &MainWindow::browsePicture}, {sendAction, &MainWindow::sendToClassicBrowser},
        {aboutAction, &MainWindow::showAbout},      {deleteAction, &MainWindow::deletePicture},
        {createAction, &MainWindow::createImage},   {helpAction, &MainWindow::showHelp},
    };
    for (const auto& h : handlers)
        connect(h.action, &QAction::triggered, this, [this, fn = h.handler] { app_.guard([&] { (this->*fn)(); }); });

    // Tool buttons and menu entries name their action in the property "action";
    // they take its caption and hint unless they carry their own.
    const auto actionOf = [this](QObject* entry) {
        return findChild<QAction*>(entry->property("action").toString(), Qt::FindDirectChildrenOnly);
    };
    const auto takeHint = [](QObject* entry, const QAction* action) {
        if (entry->property("hint").toString().isEmpty()) entry->setProperty("hint", action->property("hint"));
    };
    for (QToolButton* b : {browseButton, sendButton, aboutButton, deleteButton, createButton}) {
        QAction* a = actionOf(b);
        Q_ASSERT(a);
        takeHint(b, a);
        b->setDefaultAction(a);
    }
    for (QAction* entry : {browseEntry, sendEntry, deleteEntry, createEntry, aboutEntry, helpEntry}) {
        QAction* a = actionOf(entry);
        Q_ASSERT(a);
        takeHint(entry, a);
        if (entry->text().isEmpty()) entry->setText(a->text());
        entry->setEnabled(a->isEnabled());
        connect(a, &QAction::enabledChanged, entry, &QAction::setEnabled);
        connect(entry, &QAction::triggered, a, [a] { a->trigger(); });
    }
}

void MainWindow::setComposerButtons(QObject* loadButton, QObject* tileButton) {
    composerLoadButton_ = loadButton;
    composerTileButton_ = tileButton;
}

void MainWindow::setWebAddress(const QString& address) {
    webAddress_ = address;
    setProperty("hint", address);
    addressPanel->setProperty("hint", address);
    addressPanel->setToolTip(address);
    addressPanel->setText(address);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched != addressPanel) return true;
    if (watched == addressPanel && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && addressPanel->rect().contains(me->position().toPoint()))
            app_.guard([&] { openWebPage(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- this window's own commands -------------------------------------------------

void MainWindow::startUp() {
    app_.setHintHandler([this] { showHint(); }, this);
    readToolbarPicture();
}

void MainWindow::showHint() { addressPanel->setText(app_.hint()); }

void MainWindow::openWebPage() {
    // Only the maker's page is ever opened, never whatever the panel happens to show.
    app_.shell().open(this, webAddress_);
}

void MainWindow::showAbout() { aboutBoxSetup->exec(); }

void MainWindow::createImage() {
    // The composer takes the hint line while it is open; it comes back here
    // however the dialog ends.
    Finally restore{[this] { app_.setHintHandler([this] { showHint(); }, this); }};
    if (composer_) composer_->exec();
}

void MainWindow::showHelp() {
    app_.setHelpFile(app_.defaultHelpFile());
    app_.helpContents();
}

// ---- the browser's toolbar picture -------------------------------------------------

void MainWindow::readToolbarPicture() {
    std::string text;
    {
        std::unique_ptr<registry::Key> key =
            store_ ? store_->openKey(registry::Root::CurrentUser, kToolbarKey) : nullptr;
        if (key) text = key->readString(kBackBitmap);
    }
    const QString path = QString::fromStdString(text);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        loadPreview(path);
        setCurrentPicture(path);
    }
}

void MainWindow::loadPreview(const QString& path) {
    Bitmap b;
    b.loadFromFile(path);  // raises before the preview changes
    coolBar->setPicture(b.toDisplayImage());
}

void MainWindow::clearPreview() { coolBar->clearPicture(); }

void MainWindow::setCurrentPicture(const QString& path) {
    currentPicture_ = !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void MainWindow::showPicture(const QString& path) {
    if (path.isEmpty()) return;
    const QString file = path;  // `path` may be currentPicture_ itself, which the next line may clear
    setCurrentPicture(file);
    loadPreview(file);
}

// A key that can be neither opened nor created raises an error naming the key
// and why, like a refused write: the send then shows that error instead of its
// reminder, and the caption stays.
void MainWindow::writeToolbarPicture() {
    if (!store_) return;
    std::unique_ptr<registry::Key> key = store_->createKey(registry::Root::CurrentUser, kToolbarKey);
    key->writeString(kBackBitmap, toolbarPicture_.toStdString());
    setWindowTitle(tr("IE Pic <= ") + fileNamePart(toolbarPicture_));
}

void MainWindow::deletePicture() {
    // The preview and the current picture are cleared in every case, before an
    // error of the store (a key neither opened nor created, a refused write) is
    // reported.
    Finally clear{[this] {
        clearPreview();
        setCurrentPicture(QString());
    }};
    if (!store_) return;
    std::unique_ptr<registry::Key> key = store_->createKey(registry::Root::CurrentUser, kToolbarKey);
    key->writeString(kBackBitmap, std::string());
}

// ---- picture import and sending ---------------------------------------------------

void MainWindow::preparePicture(const QString& path, QString& result) {
    if (path.isEmpty()) return;
    if (isBitmapPath(path)) {
        result = path;
        return;
    }
    const QString target = app_.workingFolder() + kConversionFile;
    convertJpegToBitmapFile(path, target, reduceColours_);
    result = target;
}

QString MainWindow::choosePicture(QObject* requester) {
    QString path;
    const bool tileButton = requester && requester == composerTileButton_;
    const bool composerButton = tileButton || (requester && requester == composerLoadButton_);
    IFileDialog& dlg = openPictureDialog();
    dlg.setFilter(tileButton ? IFileDialog::bitmapFilterText() : tr(qUtf8Printable(kPictureFilter)));
    if (!dlg.execute(this)) return path;
    const QString chosen = dlg.fileName();
    QString prepared;
    preparePicture(chosen, prepared);
    currentPicture_ = prepared;
    if (!composerButton) showPicture(currentPicture_);
    setWindowTitle(tr("Varnel: Current IE Image = ") + fileNamePart(toolbarPicture_));
    path = currentPicture_;
    dlg.setInitialDir(folderPart(chosen));
    return path;
}

void MainWindow::browsePicture() { choosePicture(nullptr); }

void MainWindow::sendToClassicBrowser() {
    QString result;
    preparePicture(currentPicture_, result);
    toolbarPicture_ = result;
    writeToolbarPicture();
    app_.showMessage(tr(qUtf8Printable(kSendReminder)), true);
}

}  // namespace varnel
