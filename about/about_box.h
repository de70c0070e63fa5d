#pragma once
// AboutBox: the about window. A fixed-size white dialog with a header
// picture, the program icon, product name, version, release and build of the
// program file, a copyright line, a box of comments scrolled by dragging the
// text, a web link, a mail link, a system report button and a close button.
//
// Its set-up (AboutBoxSetup) creates it for one showing, writes
// the system texts into its fields, fills the labels and shows it modally.
// The layout comes from the form file about_box.ui.

#include <QBrush>
#include <QDialog>
#include <QString>

#include <memory>

#include "about/version_info.h"

namespace Ui {
class AboutBox;
}

class QLabel;
class QFrame;
class QToolButton;

namespace varnel {

class Application;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr char32_t kCopyrightSign = 0x00A9;

    // `app` is the program's application object; it outlives the box.
    explicit AboutBox(Application& app, QWidget* parent = nullptr);
    ~AboutBox() override;

    // ---- components (named as in the form file)
    QLabel* headerPicture;  // across the top
    QLabel* productName;
    QLabel* copyright;
    QFrame* headerRule;  // between the header and the comments box
    QLabel* copyrightSign;
    QLabel* copyrightCaption;
    QLabel* versionCaption;
    QLabel* contactText;  // the invitation to mail or visit; its tooltip names the web pages
    QLabel* dragHint;     // under the comments box: the text can be dragged
    QLabel* buildCaption;
    QLabel* buildNumber;  // of the program file
    QLabel* releaseCaption;
    QLabel* releaseNumber;  // of the program file
    QToolButton* closeButton;
    QLabel* versionNumber;  // of the program file, major.minor
    QLabel* programIcon;
    QLabel* webLink;   // "Keltmoor (Themes)"
    QLabel* mailLink;  // "Mail me!"
    QToolButton* reportButton;
    QFrame* commentsFrame;  // the comments box
    QFrame* commentsView;   // inside the frame, the window onto the comments
    QLabel* comments;       // the comments text, scrolled by dragging

    // ---- fields written by its set-up
    int dragStartY = 0;
    bool tileBackground = false;
    QString osName;
    QString osVersion;
    QString diskInfo;
    QString memoryInfo;
    QString diskInfoMore;

    // Fills `record` from the named file's version information; leaves it
    // untouched when the file has none.
    static void readFileVersion(const QString& fileName, VersionRecord& record);
    // The program file's version as "major.minor".
    QString versionText() const;
    // Moves `control` vertically while the comments are dragged; x is not used.
    void dragControl(QWidget* control, int x, int y);
    // The text the report button shows.
    QString systemReport() const;
    // The brush the form tiles its background with when tileBackground is set.
    void setBackgroundBrush(const QBrush& brush);
    // Sets a label's caption and sizes the label to it.
    static void setCaption(QLabel* label, const QString& text);

    // ---- the maker's addresses
    // The web page opened by "Keltmoor (Themes)": an https address.
    static QString webAddress();
    // The themes page's address, shown under the web address in the tooltip of the link text.
    static QString themesAddress();
    // The mail address (without "mailto:") of "Mail me!".
    static QString mailAddress();
    // Addresses that are not https web addresses or plain mail addresses are
    // refused (the previous one stays) and false is returned.
    static bool setWebAddress(const QString& address);
    static bool setThemesAddress(const QString& address);
    static bool setMailAddress(const QString& address);

    // ---- handlers
    // The program file's name, release and build in their labels.
    void showProgramFile();
    // Lays out the comments box for its text, each time the box is shown or activated.
    void prepareOpening();
    void startCommentsDrag(Qt::MouseButton button, int x, int y);
    void dragComments(Qt::MouseButtons buttons, int x, int y);
    void endCommentsDrag(Qt::MouseButton button, int x, int y);

    // ---- operations
    // The web link: opens the maker's web page in the desktop's browser.
    void openWebPage();
    // The mail link: starts a new mail to the maker in the desktop's mail program, with the
    // program file's name as subject; reports when the desktop cannot.
    void writeMail();
    // The report button: shows the system report in a message box.
    void showSystemReport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintBackground(class QPainter& painter);
    void applyLinkTooltips();
    // Whether a point of the comments text lies in the part its container shows.
    bool commentsVisibleAt(QPoint pos) const;

    Application& app_;
    std::unique_ptr<Ui::AboutBox> ui_;
    QBrush backgroundBrush_;
    bool handCursor_ = false;
    bool dragCaptureReleased_ = false;
};

}  // namespace varnel
