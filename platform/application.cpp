#include "platform/application.h"
#include "platform/translations.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QWidget>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <algorithm>

namespace varnel {

Application* Application::instance_ = nullptr;

namespace {

// The forms name the Windows faces they were designed with. Where those are
// not installed, faces of the same metrics (Debian's fonts-liberation, which
// Varnel depends on) stand in for them, in every window and dialog alike.
// Without this, the system's font matching decides, and on a machine with no
// other fonts it answers "MS Sans Serif" with Liberation Mono, whose wide
// letters cut the composer's captions.
void addStandInFaces() {
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")};
    for (const char* face : {"MS Sans Serif", "Microsoft Sans Serif", "Small Fonts", "Tahoma", "Arial"})
        QFont::insertSubstitutions(QLatin1String(face), sans);
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Times")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Courier")});
}

}  // namespace

Application::Application(Services services, QObject* parent) : QObject(parent) {
    instance_ = this;
    addStandInFaces();
    Services qt;
    if (!services.messages || !services.shell || !services.help || !services.newFileDialog || !services.newColorDialog)
        qt = makeQtServices();
    if (!services.messages) services.messages = qt.messages;
    if (!services.shell) services.shell = qt.shell;
    if (!services.help) services.help = qt.help;
    if (!services.newFileDialog) services.newFileDialog = qt.newFileDialog;
    if (!services.newColorDialog) services.newColorDialog = qt.newColorDialog;
    services_ = std::move(services);
    if (auto* d = QAbstractEventDispatcher::instance())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &Application::processIdle);
    if (qApp) qApp->installEventFilter(this);
}

Application::~Application() {
    if (qApp) qApp->removeEventFilter(this);
    if (instance_ == this) instance_ = nullptr;
}

Application* Application::instance() { return instance_; }

void Application::setTitle(const QString& t) {
    title_ = t;
    // The application name also names the user's configuration folder. The
    // display name stays unset: the toolkit would append it to every window
    // caption, and the main window's caption is a status line of its own.
    QCoreApplication::setApplicationName(t);
}

// ---- hints -------------------------------------------------------------------

void Application::setHint(const QString& text) {
    if (text == hint_) return;
    hint_ = text;
    runHintHandler();
    emit hintChanged(hint_);
}

void Application::runHintHandler() {
    if (hintHandler_ && hintContext_) guard([&] { hintHandler_(); });
}

void Application::setHintHandler(HintHandler handler, QObject* context) {
    hintHandler_ = std::move(handler);
    hintContext_ = context;
}

QString Application::longHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString Application::hintOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property("hint");
        if (v.isValid() && !v.toString().isEmpty()) return v.toString();
        if (w->isWindow()) break;
    }
    return {};
}

int Application::helpContextOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const int c = w->property("helpContext").toInt();
        if (c != 0) return c;
        if (w->isWindow()) break;
    }
    return 0;
}

void Application::hintFromWidget(const QWidget* w) { setHint(longHint(hintOf(w))); }

static QString actionHint(const QAction* a) {
    const QVariant v = a ? a->property("hint") : QVariant();
    return v.isValid() ? v.toString() : QString();
}

QString Application::hintUnderPointer() const { return longHint(hintOf(QApplication::widgetAt(QCursor::pos()))); }

// The toolkit lights up a menu-bar title under the resting pointer, but only
// an entry highlighted for choosing has a hint in the hint line: one reached
// from the keyboard (the bar then has the focus), one moved to while a menu is
// open, or one under a pressed button. A title lit only by the passing
// pointer is the pointer over the bar, whose hint is the window's.
bool Application::menuBarHighlights(const QMenuBar* bar, const QAction* entry) {
    if (!bar || !entry || bar->activeAction() != entry) return false;
    if (bar->hasFocus() || QApplication::activePopupWidget() || (QGuiApplication::mouseButtons() & Qt::LeftButton))
        return true;
    return bar->actionAt(bar->mapFromGlobal(QCursor::pos())) != entry;
}

void Application::hintFromPointer() {
    if (openMenu_ && openMenu_->isVisible()) return;  // the menu feeds the hint while it is open
    if (QApplication::activePopupWidget()) return;
    // So does a menu bar with a highlighted entry, wherever the pointer is.
    for (const QPointer<QMenuBar>& bar : menuBars_) {
        if (!bar) continue;
        QAction* a = bar->activeAction();
        if (!a) {
            if (barEntry_ && bar->actions().contains(barEntry_.data())) barEntry_ = nullptr;
            continue;
        }
        if (a == barEntry_ || menuBarHighlights(bar, a)) {
            barEntry_ = a;
            setHint(longHint(actionHint(a)));
            return;
        }
    }
    setHint(hintUnderPointer());
}

int Application::menuHelpContext(const QAction* entry, const QWidget* menu) {
    int c = entry ? entry->property("helpContext").toInt() : 0;
    // An entry without a context takes its menu's, and so on up.
    for (const QObject* p = menu; c == 0 && p; p = p->parent()) {
        if (const auto* m = qobject_cast<const QMenu*>(p)) {
            if (QAction* ma = m->menuAction()) c = ma->property("helpContext").toInt();
            if (c == 0) c = m->property("helpContext").toInt();
        }
    }
    return c;
}

void Application::watchMenu(QMenu* menu) {
    if (!menu || menu->property("varnelWatched").toBool()) return;
    menu->setProperty("varnelWatched", true);
    connect(menu, &QMenu::hovered, this, [this, menu](QAction* a) {
        openMenu_ = menu;
        setHint(longHint(actionHint(a)));
    });
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { openMenu_ = menu; });
    connect(menu, &QMenu::aboutToHide, this, [this] { setHint(QString()); });
    for (QAction* a : menu->actions())
        if (a->menu()) watchMenu(a->menu());
}

void Application::watchMenuBar(QMenuBar* bar) {
    if (!bar || bar->property("varnelWatched").toBool()) return;
    bar->setProperty("varnelWatched", true);
    menuBars_.push_back(bar);
    connect(bar, &QMenuBar::hovered, this, [this, bar](QAction* a) {
        if (!menuBarHighlights(bar, a)) {
            barEntry_ = nullptr;
            return;
        }
        barEntry_ = a;
        setHint(longHint(actionHint(a)));
    });
    for (QAction* a : bar->actions())
        if (a->menu()) watchMenu(a->menu());
}

// ---- idle ----------------------------------------------------------------------

void Application::addIdleHandler(QObject* context, std::function<void()> fn) {
    idle_.push_back({context, std::move(fn)});
}

void Application::processIdle() {
    if (inIdle_) return;
    inIdle_ = true;
    hintFromPointer();
    idle_.erase(std::remove_if(idle_.begin(), idle_.end(), [](const IdleEntry& e) { return !e.context; }), idle_.end());
    const auto entries = idle_;  // a handler may add more
    for (const IdleEntry& e : entries)
        if (e.context) guard([&] { e.fn(); });
    inIdle_ = false;
}

// ---- program file and help -------------------------------------------------------

static QString withTrailingSeparator(QString dir) {
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return QDir::toNativeSeparators(dir);
}

QString Application::exeName() const { return exeName_.isEmpty() ? QCoreApplication::applicationFilePath() : exeName_; }

void Application::setExeName(const QString& path) { exeName_ = path; }

QString Application::programFolder() const { return withTrailingSeparator(QFileInfo(exeName()).absolutePath()); }

QString Application::applicationId() { return QStringLiteral(VARNEL_APP_ID); }

QString Application::dataFolderFromProgram() { return QStringLiteral(VARNEL_DATA_FROM_PROGRAM); }

QString Application::installedDataFolder() const {
    const QString program = QFileInfo(exeName()).absolutePath();
    return withTrailingSeparator(QDir::cleanPath(program + QLatin1Char('/') + dataFolderFromProgram()));
}

QString Application::uninstallerName() { return QStringLiteral("Uninstall.exe"); }

bool Application::runsInstalled() const {
#ifdef Q_OS_WIN
    return QFileInfo(programFolder() + uninstallerName()).isFile();
#else
    return QFileInfo(installedDataFolder()).isDir();
#endif
}

QString Application::workingFolder() const {
    if (!runsInstalled()) return programFolder();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // A folder that cannot be made shows up as the error of the first file
    // written into it.
    QDir().mkpath(dir);
    return withTrailingSeparator(dir);
}

QString Application::defaultHelpFile() const {
    static const QString name = QStringLiteral("Varnel.hlp");
    const QString beside = programFolder() + name;
    if (QFileInfo(beside).isFile()) return beside;
    if (runsInstalled()) return installedDataFolder() + name;
    return beside;
}

void Application::helpTopic(int context) {
    if (helpFile_.isEmpty() || context == 0) return;
    guard([&] { help().showTopic(helpFile_, context); });
}

void Application::helpContents() {
    if (helpFile_.isEmpty()) return;
    guard([&] { help().showContents(helpFile_); });
}

void Application::setServices(Services s) {
    if (s.messages) services_.messages = s.messages;
    if (s.shell) services_.shell = s.shell;
    if (s.help) services_.help = s.help;
    if (s.newFileDialog) services_.newFileDialog = s.newFileDialog;
    if (s.newColorDialog) services_.newColorDialog = s.newColorDialog;
}

// ---- errors ---------------------------------------------------------------------

QString Application::errorBoxText(const QString& text) {
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) return text + QLatin1Char('.');
    return text;
}

void Application::showException(const std::exception& e) { showErrorText(translatedText(e)); }

void Application::showErrorText(const QString& text) {
    try {
        messages().showError(QApplication::activeWindow() ? QApplication::activeWindow() : mainWindow_.data(), title_,
                             errorBoxText(text));
    } catch (...) {
        // Nothing more can be shown.
    }
}

void Application::showMessage(const QString& text, bool centreOnScreen) {
    messages().showMessage(QApplication::activeWindow() ? QApplication::activeWindow() : mainWindow_.data(), title_,
                           text, centreOnScreen);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
    // F1 on a highlighted menu entry asks for the entry's help topic.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            if (QAction* a = menu->activeAction()) helpTopic(menuHelpContext(a, menu));
            return true;
        }
        if (auto* bar = qobject_cast<QMenuBar*>(watched)) {
            if (QAction* a = bar->activeAction()) {
                helpTopic(menuHelpContext(a, a->menu()));
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

int& GuardedApplication::beforeToolkit(int& argc) {
#ifdef _WIN32
    // Under Wine, the system's text drawing (GDI and DirectWrite) leaves out
    // glyphs the toolkit asks it for: every capital "I" of the windows was
    // missing. The toolkit's own FreeType engine draws the same fonts fully.
    // Windows itself keeps its own text drawing, and a platform chosen by the
    // user is left alone.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool underWine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    if (underWine && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
    return argc;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (Application* a = Application::instance()) a->showException(e);
    } catch (...) {
        if (Application* a = Application::instance()) a->showErrorText(Application::tr("Unknown error"));
    }
    return false;
}

}  // namespace varnel
