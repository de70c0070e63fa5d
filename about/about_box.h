#pragma once
// TAboutBox: the about window. A fixed-size white dialog with a header
// picture, the program icon, product name, version, release and build of the
// program file, a copyright line, a box of comments scrolled by dragging the
// text, a web link, a mail link, a system report button and a close button.
//
// The about dialog component (TAboutBoxDlg) creates it for one showing, writes
// the system texts into its fields, fills the labels and shows it modally.
// The layout comes from the form file aboutbox.ui.

#include <QBrush>
#include <QDialog>
#include <QString>

#include <memory>

#include "about/version_info.h"

namespace Ui {
class TAboutBox;
}

class QLabel;
class QFrame;
class QToolButton;

namespace varnel {

class Application;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr char32_t kCopyrightSign = 0x00A9;

    // `app` is the program's application object; it outlives the box.
    explicit TAboutBox(Application& app, QWidget* parent = nullptr);
    ~TAboutBox() override;

    // ---- components (named as in the form file)
    QLabel* Image1;  // the header picture across the top
    QLabel* ProductName;
    QLabel* Copyright;          // the copyright line
    QFrame* Bevel1;             // the rule between the header and the comments box
    QLabel* Label5;             // the copyright sign before the copyright line
    QLabel* Label7;             // the caption "Copyright"
    QLabel* Label8;             // the caption "Version"
    QLabel* URLlink;            // the invitation to mail or visit; its tooltip names the web pages
    QLabel* Label9;             // the hint under the comments box: the text can be dragged
    QLabel* BuildL;             // the caption "Build"
    QLabel* Build;              // the program file's build number
    QLabel* ReleaseLbl;         // the caption "Release"
    QLabel* Release;            // the program file's release number
    QToolButton* SpeedButton1;  // the close button
    QLabel* VersNo;             // the program file's version, major.minor
    QLabel* ProgramIcon2;       // the program icon
    QLabel* Label10;            // the web link "Keltmoor (Themes)"
    QLabel* Label11;            // the mail link "Mail me!"
    QToolButton* SpeedButton2;  // the system report button
    QFrame* Panel2;             // the comments box: its frame
    QFrame* Panel1;             // inside the frame, the window onto the comments
    QLabel* Comments;           // the comments text, scrolled by dragging

    // ---- fields written by the about dialog
    int DragStartY = 0;
    bool TileBackground = false;
    QString OSName;
    QString OSVersion;
    QString DiskInfo;
    QString MemoryInfo;
    QString DiskInfoMore;

    // Fills `record` from the named file's version information; leaves it
    // untouched when the file has none.
    static void FileInfo(const QString& fileName, VersionRecord& record);
    // The program file's version as "major.minor".
    QString VersionText() const;
    // Moves `control` vertically while the comments are dragged; x is not used.
    void setobj(QWidget* control, int x, int y);
    // The text the report button shows.
    QString systemReport() const;
    // The brush the form tiles its background with when TileBackground is set.
    void setBackgroundBrush(const QBrush& brush);
    // Sets a label's caption and sizes the label to it.
    static void setCaption(QLabel* label, const QString& text);

    // ---- the maker's addresses
    // The web page opened by "Keltmoor (Themes)": an https address.
    static QString webAddress();
    // The second web address shown in the tooltip of the link text.
    static QString webAddress2();
    // The mail address (without "mailto:") of "Mail me!".
    static QString mailAddress();
    // Addresses that are not https web addresses or plain mail addresses are
    // refused (the previous one stays) and false is returned.
    static bool setWebAddress(const QString& address);
    static bool setWebAddress2(const QString& address);
    static bool setMailAddress(const QString& address);

    // ---- handlers
    void FormCreate();
    void FormActivate();
    void CommentsMouseDown(Qt::MouseButton button, int x, int y);
    void CommentsMouseMove(Qt::MouseButtons buttons, int x, int y);
    void CommentsMouseUp(Qt::MouseButton button, int x, int y);
    void Label10Click();       // OpenWebPage
    void Label11Click();       // WriteMail
    void SpeedButton1Click();  // closes the box
    void SpeedButton2Click();  // ShowSystemReport

    // ---- operations
    // Opens the maker's web page in the desktop's browser.
    void OpenWebPage();
    // Starts a new mail to the maker in the desktop's mail program, with the
    // program file's name as subject; reports when the desktop cannot.
    void WriteMail();
    // Shows the system report in a message box.
    void ShowSystemReport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormPaint(class QPainter& painter);
    void applyLinkTooltips();
    // Whether a point of Comments lies in the part its container shows.
    bool commentsVisibleAt(QPoint pos) const;

    Application& app_;
    std::unique_ptr<Ui::TAboutBox> ui_;
    QBrush backgroundBrush_;
    bool handCursor_ = false;
    bool dragCaptureReleased_ = false;
};

}  // namespace varnel
