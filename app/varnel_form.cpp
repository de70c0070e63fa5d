#include "app/varnel_form.h"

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

QString TForm1::fileNamePart(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString TForm1::folderPart(const QString& path) { return path.left(lastSeparator(path) + 1); }

TForm1::TForm1(Application& app, std::shared_ptr<registry::Store> store, QWidget* parent)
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

    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Panel1)})
        addFontFallbacks(w);
    // Menus are drawn in the system's menu face (Tahoma, 8 points), not in the
    // window's MS Sans Serif; Liberation Sans or Arial stand in for Tahoma.
    QFont menuFont;
    menuFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    menuFont.setPointSize(8);
    MainMenu1->setFont(menuFont);
    Help1->setFont(menuFont);
    // The label grows to its caption where the face is wider than the form's.
    Label1->resize(std::max(Label1->width(), Label1->sizeHint().width()), Label1->height());

    CoolBar1->addBand(ToolBar1, ToolBar1->property("minHeight").toInt());
    CoolBar1->addBand(ToolBar2, ToolBar2->property("minHeight").toInt());
    // The address panel lies over the address band, right of its label, and
    // goes where the band goes.
    CoolBar1->attachToBand(Panel1, 1);
    bindActions();
    addBrowsersMenu();
    AboutBox = new TAboutBoxDlg(app_, this);
    configureMainAboutBox(*AboutBox);

    // Only the address panel shows tooltips.
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5})
        b->installEventFilter(this);
    Panel1->installEventFilter(this);

    OpenPictureDialog1 = app_.services().newFileDialog(FileDialogKind::OpenPicture);
    if (QScreen* s = QGuiApplication::primaryScreen()) reduceColours_ = s->depth() <= 8;
    app_.setMainWindow(this);
    app_.watchMenuBar(MainMenu1);

    app_.guard([&] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::addBrowsersMenu() {
    BrowsersMenu::Sources sources;
    sources.currentPicture = [this] { return CurrentPicture; };
    sources.dataFolder = browsers::defaultDataFolder();
    sources.chooseExportFolder = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Export theme"));
    };
    browsersMenu_ = new BrowsersMenu(app_, std::move(sources), this);
    browsersMenu_->setFont(MainMenu1->font());
    MainMenu1->insertMenu(Help1->menuAction(), browsersMenu_);
    app_.watchMenu(browsersMenu_);
}

void TForm1::bindActions() {
    const struct {
        QAction* action;
        void (TForm1::*handler)(QObject*);
    } handlers[] = {
        {OpenAction, &TForm1::OpenActionExecute},   {ShowinIEAction, &TForm1::ShowinIEActionExecute},
        {AboutAction, &TForm1::AboutActionExecute}, {DelimgAction, &TForm1::DelimgActionExecute},
        {actCreate, &TForm1::actCreateExecute},     {actHelp, &TForm1::actHelpExecute},
    };
    for (const auto& h : handlers) {
        QAction* a = h.action;
        connect(a, &QAction::triggered, this, [this, a, fn = h.handler] { app_.guard([&] { (this->*fn)(a); }); });
    }

    // Tool buttons and menu entries name their action in the property "action";
    // they take its caption and hint unless they carry their own.
    const auto actionOf = [this](QObject* entry) {
        return findChild<QAction*>(entry->property("action").toString(), Qt::FindDirectChildrenOnly);
    };
    const auto takeHint = [](QObject* entry, const QAction* action) {
        if (entry->property("hint").toString().isEmpty()) entry->setProperty("hint", action->property("hint"));
    };
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5}) {
        QAction* a = actionOf(b);
        Q_ASSERT(a);
        takeHint(b, a);
        b->setDefaultAction(a);
    }
    for (QAction* entry : {Open1, ShowinIE1, DeleteImage1, MnuOptions, AboutVarnel2, Helpme2}) {
        QAction* a = actionOf(entry);
        Q_ASSERT(a);
        takeHint(entry, a);
        if (entry->text().isEmpty()) entry->setText(a->text());
        entry->setEnabled(a->isEnabled());
        connect(a, &QAction::enabledChanged, entry, &QAction::setEnabled);
        connect(entry, &QAction::triggered, a, [a] { a->trigger(); });
    }
}

void TForm1::setComposerButtons(QObject* btnLoad, QObject* btnTileBack) {
    btnLoad_ = btnLoad;
    btnTileBack_ = btnTileBack;
}

void TForm1::setWebAddress(const QString& address) {
    webAddress_ = address;
    setProperty("hint", address);
    Panel1->setProperty("hint", address);
    Panel1->setToolTip(address);
    Panel1->setText(address);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched != Panel1) return true;
    if (watched == Panel1 && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && Panel1->rect().contains(me->position().toPoint()))
            app_.guard([&] { Panel1Click(Panel1); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- this window's own commands -------------------------------------------------

void TForm1::FormCreate(QObject*) {
    app_.setHintHandler([this] { MyOnHint(&app_); }, this);
    readToolbarPicture();
}

void TForm1::MyOnHint(QObject*) { Panel1->setText(app_.hint()); }

void TForm1::Panel1Click(QObject* sender) {
    if (qobject_cast<QLabel*>(sender)) OpenWebPage();
}

void TForm1::OpenWebPage() {
    // Only the maker's page is ever opened, never whatever the panel happens to show.
    app_.shell().open(this, webAddress_);
}

void TForm1::AboutActionExecute(QObject*) { AboutBox->Execute(); }

void TForm1::actCreateExecute(QObject*) {
    // The composer takes the hint line while it is open; it comes back here
    // however the dialog ends.
    Finally restore{[this] { app_.setHintHandler([this] { MyOnHint(&app_); }, this); }};
    if (composer_) composer_->exec();
}

void TForm1::actHelpExecute(QObject*) {
    app_.setHelpFile(app_.defaultHelpFile());
    app_.helpContents();
}

// ---- the browser's toolbar picture -------------------------------------------------

void TForm1::readToolbarPicture() {
    std::string text;
    {
        std::unique_ptr<registry::Key> key =
            store_ ? store_->openKey(registry::Root::CurrentUser, kToolbarKey) : nullptr;
        if (key) text = key->readString(kBackBitmap);
    }
    const QString path = QString::fromStdString(text);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        loadPreview(path);
        SetCurrentPicture(path);
    }
}

void TForm1::loadPreview(const QString& path) {
    Bitmap b;
    b.loadFromFile(path);  // raises before the preview changes
    CoolBar1->setPicture(b.toDisplayImage());
}

void TForm1::clearPreview() { CoolBar1->clearPicture(); }

void TForm1::SetCurrentPicture(const QString& path) {
    CurrentPicture = !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void TForm1::ShowPicture(const QString& path) {
    if (path.isEmpty()) return;
    const QString file = path;  // `path` may be CurrentPicture itself, which the next line may clear
    SetCurrentPicture(file);
    loadPreview(file);
}

// A key that can be neither opened nor created raises an error naming the key
// and why, like a refused write: the send then shows that error instead of its
// reminder, and the caption stays.
void TForm1::WriteToolbarPicture() {
    if (!store_) return;
    std::unique_ptr<registry::Key> key = store_->createKey(registry::Root::CurrentUser, kToolbarKey);
    key->writeString(kBackBitmap, ToolbarPicture.toStdString());
    setWindowTitle(QStringLiteral("IE Pic <= ") + fileNamePart(ToolbarPicture));
}

void TForm1::DelimgActionExecute(QObject*) {
    // The preview and the current picture are cleared in every case, before an
    // error of the store (a key neither opened nor created, a refused write) is
    // reported.
    Finally clear{[this] {
        clearPreview();
        SetCurrentPicture(QString());
    }};
    if (!store_) return;
    std::unique_ptr<registry::Key> key = store_->createKey(registry::Root::CurrentUser, kToolbarKey);
    key->writeString(kBackBitmap, std::string());
}

// ---- picture import and sending ---------------------------------------------------

void TForm1::PreparePicture(const QString& path, QString& result) {
    if (path.isEmpty()) return;
    if (isBitmapPath(path)) {
        result = path;
        return;
    }
    const QString target = app_.workingFolder() + kConversionFile;
    convertJpegToBitmapFile(path, target, reduceColours_);
    result = target;
}

QString TForm1::BrowsePicture(QObject* sender) {
    QString path;
    const bool tileButton = sender && sender == btnTileBack_;
    const bool composerButton = tileButton || (sender && sender == btnLoad_);
    IFileDialog& dlg = openPictureDialog();
    dlg.setFilter(tileButton ? kBitmapFilter : kPictureFilter);
    if (!dlg.execute(this)) return path;
    const QString chosen = dlg.fileName();
    QString prepared;
    PreparePicture(chosen, prepared);
    CurrentPicture = prepared;
    if (!composerButton) ShowPicture(CurrentPicture);
    setWindowTitle(QStringLiteral("Varnel: Current IE Image = ") + fileNamePart(ToolbarPicture));
    path = CurrentPicture;
    dlg.setInitialDir(folderPart(chosen));
    return path;
}

void TForm1::OpenActionExecute(QObject* sender) { BrowsePicture(sender); }

void TForm1::ShowinIEActionExecute(QObject*) {
    QString result;
    PreparePicture(CurrentPicture, result);
    ToolbarPicture = result;
    WriteToolbarPicture();
    app_.showMessage(kSendReminder, true);
}

}  // namespace varnel
