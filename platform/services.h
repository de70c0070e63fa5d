#pragma once
// The system services the program talks to, each behind a small interface so
// that tests can script them: message and error boxes, the shell, the help
// viewer, file dialogs and the colour dialog. Application holds the current set.

#include <QColor>
#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace varnel {

class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // The plain message box: `title` as caption, no icon, one OK button.
    // centreOnScreen: centred on the screen rather than over the owner.
    virtual void showMessage(QWidget* owner, const QString& title, const QString& text, bool centreOnScreen) = 0;
    // The error box: error icon, one OK button.
    virtual void showError(QWidget* owner, const QString& title, const QString& text) = 0;
};

class IShell {
public:
    virtual ~IShell() = default;
    using FailureHandler = std::function<void()>;
    // The verb "open" on an address (https: or mailto:). Returns at once: the
    // desktop may take a while to answer, and the program does not wait for it.
    // `failed`, when given, runs once on the GUI thread if the request fails
    // (an address that is not https: or mailto:, no program to open it, or
    // one that reports failure); it may run before open() returns.
    virtual void open(QWidget* owner, const QString& address, FailureHandler failed = {}) = 0;
};

class IHelpViewer {
public:
    virtual ~IHelpViewer() = default;
    // The contents of a help file, and one numbered topic of it. A missing or
    // unreadable file is reported by the viewer itself.
    virtual void showContents(const QString& helpFile) = 0;
    virtual void showTopic(const QString& helpFile, int topic) = 0;
};

// A file dialog keeps its filter, initial folder and last file name between
// showings. Filters are written as "Description |pattern;pattern".
class IFileDialog {
public:
    // The filter of the dialogs that take or save bitmap files only, as
    // marked for the catalogues, and in the user's language.
    static inline const QString kBitmapFilter =
        QStringLiteral(QT_TRANSLATE_NOOP("varnel::IFileDialog", "Windows Bitmap |*.bmp;"));
    static QString bitmapFilterText() {
        return QCoreApplication::translate("varnel::IFileDialog", qUtf8Printable(kBitmapFilter));
    }

    virtual ~IFileDialog() = default;
    QString filter() const { return filter_; }
    void setFilter(const QString& f) { filter_ = f; }
    QString initialDir() const { return initialDir_; }
    void setInitialDir(const QString& d) { initialDir_ = d; }
    QString fileName() const { return fileName_; }
    void setFileName(const QString& f) { fileName_ = f; }
    QString defaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& e) { defaultExt_ = e; }
    // Shows the dialog modally. On OK returns true and fileName() is the chosen full path.
    virtual bool execute(QWidget* parent) = 0;

private:
    QString filter_, initialDir_, fileName_, defaultExt_;
};

enum class FileDialogKind { OpenPicture, SavePicture };

class IColorDialog {
public:
    virtual ~IColorDialog() = default;
    QColor color() const { return color_; }
    void setColor(const QColor& c) { color_ = c; }
    // Shows the dialog modally, opening at color(); set it to the colour the
    // user sees before. On OK returns true and color() is the chosen colour;
    // on Cancel color() is left as it was.
    virtual bool execute(QWidget* parent) = 0;

private:
    QColor color_ = Qt::black;
};

struct Services {
    std::shared_ptr<IMessageBoxes> messages;
    std::shared_ptr<IShell> shell;
    std::shared_ptr<IHelpViewer> help;
    std::function<std::unique_ptr<IFileDialog>(FileDialogKind)> newFileDialog;
    std::function<std::unique_ptr<IColorDialog>()> newColorDialog;
};

// The real services on Qt widgets. Its file dialogs are plain ones: the
// program replaces them with its picture dialogs, which preview the selected
// picture, when it creates its application object.
Services makeQtServices();

}  // namespace varnel
