#pragma once
// The application object: title, current hint and hint handler, idle work,
// program folder, help file, the services and the default error handler.
//
// Hints. Widgets and actions carry their hint in the dynamic property "hint"
// ("short|long"). When the event loop is about to block, the current hint
// becomes the long part of the hint of the widget under the pointer (or of its
// nearest ancestor that has one; empty when none has). A highlighted entry of a
// watched menu sets it to the long part of the entry's hint (empty without one),
// and closing the menu empties it; so does a menu-bar title highlighted for
// choosing, but not one the toolkit merely lights up under the resting pointer.
// The hint handler runs whenever the text changes.
//
// Help contexts are carried in the dynamic property "helpContext" (int).
//
// Errors. guard() runs a handler and turns any exception into the error box,
// so no error reaches the event loop.

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

#include "platform/services.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <type_traits>
#include <utility>

namespace varnel {

class Application : public QObject {
    Q_OBJECT
public:
    // One per run; needs a QApplication. Starts with the Qt services unless
    // others are given.
    explicit Application(Services services = {}, QObject* parent = nullptr);
    ~Application() override;
    static Application* instance();

    QString title() const { return title_; }
    void setTitle(const QString& t);

    // ---- hints
    QString hint() const { return hint_; }
    // Sets the current hint; runs the hint handler when the text differs.
    void setHint(const QString& text);
    using HintHandler = std::function<void()>;
    // The handler is dropped automatically when `context` is destroyed.
    void setHintHandler(HintHandler handler, QObject* context);
    static QString longHint(const QString& hint);
    // The full hint of a widget or of its nearest ancestor that has one.
    static QString hintOf(const QWidget* w);
    // The help context of a widget or its nearest ancestor with one (0 when none).
    static int helpContextOf(const QWidget* w);
    // Idle step for the pointer: the hint of the widget under the pointer.
    void hintFromPointer();
    // The same for a given widget (nullptr: the pointer is outside the program).
    void hintFromWidget(const QWidget* w);
    // Menus whose highlighted entries feed the hint and answer F1 (their
    // submenus are watched too).
    void watchMenu(QMenu* menu);
    void watchMenuBar(QMenuBar* bar);
    // Whether a menu bar's active entry is highlighted for choosing (from the
    // keyboard, with a menu open or a button pressed) rather than only lit by
    // the pointer resting on it.
    static bool menuBarHighlights(const QMenuBar* bar, const QAction* entry);
    // The help context of a menu entry: its own, else its menu's, else 0.
    static int menuHelpContext(const QAction* entry, const QWidget* menu);

    // ---- idle work: runs each time the event loop is about to block
    // (and on processIdle()); dropped when `context` is destroyed.
    void addIdleHandler(QObject* context, std::function<void()> fn);
    void processIdle();

    // ---- program file and folder
    QString exeName() const;               // full path of the program file
    void setExeName(const QString& path);  // tests
    QString programFolder() const;         // with its trailing separator

    // ---- where the program keeps its files
    // An installed program lives in <prefix>/bin/ with its data (the help file)
    // in <prefix>/share/<application id>/; it finds that folder relative to its
    // own, so an installed tree can be moved as a whole. On Windows the setup
    // program installs one folder, and the uninstaller it puts beside the
    // programs marks it. A program folder without either (the build tree, a
    // copied program folder, the folder of the Windows zip) is a portable copy
    // that keeps its files beside the program.
    static QString applicationId();          // also the name of the desktop entry
    static QString dataFolderFromProgram();  // relative path, from the program folder
    static QString uninstallerName();        // the Windows setup's uninstaller
    QString installedDataFolder() const;     // with its trailing separator
    bool runsInstalled() const;
    // The folder of the working files ("ImgFromJpg.bmp", "BackGnd.bmp",
    // "ForeGnd.bmp"), with its trailing separator: the program folder of a
    // portable copy; for an installed program the user's data folder, created
    // when it is missing, so that it never writes into a system folder, not
    // even when run by the administrator.
    QString workingFolder() const;
    // The help file: beside the program when it is there, else in the
    // installed data folder; otherwise the name beside the program, and the
    // help viewer reports it missing.
    QString defaultHelpFile() const;

    // ---- help
    QString helpFile() const { return helpFile_; }
    void setHelpFile(const QString& f) { helpFile_ = f; }
    // Topic request for a menu entry or control; does nothing while no help file is set.
    void helpTopic(int context);
    void helpContents();

    // ---- services
    Services& services() { return services_; }
    void setServices(Services s);
    IMessageBoxes& messages() { return *services_.messages; }
    IShell& shell() { return *services_.shell; }
    IHelpViewer& help() { return *services_.help; }

    // ---- errors
    // The text of the error box: a "." is added when the last character sorts after ".".
    static QString errorBoxText(const QString& text);
    void showException(const std::exception& e);
    void showErrorText(const QString& text);
    // The plain message box titled with the application title.
    void showMessage(const QString& text, bool centreOnScreen = false);

    template <class F>
    bool guard(F&& f) noexcept {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            showException(e);
        } catch (...) {
            showErrorText(tr("Unknown error"));
        }
        return false;
    }

    // The main window, owner of the message boxes.
    QWidget* mainWindow() const { return mainWindow_.data(); }
    void setMainWindow(QWidget* w) { mainWindow_ = w; }

signals:
    void hintChanged(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runHintHandler();
    struct IdleEntry {
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    static Application* instance_;
    Services services_;
    QString title_;
    QString hint_;
    HintHandler hintHandler_;
    QPointer<QObject> hintContext_;
    std::vector<IdleEntry> idle_;
    QString exeName_;
    QString helpFile_;
    QPointer<QWidget> mainWindow_;
    QPointer<QMenu> openMenu_;
    std::vector<QPointer<QMenuBar>> menuBars_;
    QPointer<QAction> barEntry_;  // the menu-bar entry last highlighted for choosing
    QString hintUnderPointer() const;
    bool inIdle_ = false;
};

// The toolkit's application, with a last guard: an exception that escapes a
// handler anyway is shown in the error box instead of reaching the event loop.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(beforeToolkit(argc), argv) {}
    bool notify(QObject* receiver, QEvent* event) override;

private:
    // Settings the toolkit reads as it starts; gives back argc.
    static int& beforeToolkit(int& argc);
};

// Wraps a handler so that it runs under the application's guard. The wrapper
// accepts exactly the arguments the handler does, so a handler without
// parameters can be connected to a signal that has some.
template <class F>
auto guarded(F f) {
    return [f = std::move(f)](auto&&... args) mutable -> void requires std::is_invocable_v<F&, decltype(args)...> {
        if (Application* a = Application::instance())
            a->guard([&] { f(std::forward<decltype(args)>(args)...); });
        else
            f(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace varnel
