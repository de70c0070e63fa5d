#pragma once
// TAboutBoxDlg: the about dialog component. A window holds one, configures
// its texts, scroller and background through the properties below, and calls
// Execute() to show the about box: it builds a TAboutBox, fills it with these
// texts, the program file's version and a short report on the running system,
// shows it modally and destroys it again.
//
// The main window configures its component with configureMainAboutBox().

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "about/system_info.h"
#include "about/text_font.h"

namespace varnel {

class Application;
class TAboutBox;
class TMovieScroll;

class TAboutBoxDlg : public QObject {
    Q_OBJECT
public:
    // `app` is the program's application object; it outlives the component.
    explicit TAboutBoxDlg(Application& app, QObject* owner = nullptr);
    ~TAboutBoxDlg() override;

    const QString& ProductName() const { return productName_; }
    void setProductName(const QString& s) { productName_ = s; }
    // Kept only; the about box shows the program file's version.
    const QString& Version() const { return version_; }
    void setVersion(const QString& s) { version_ = s; }
    const QString& Copyright() const { return copyright_; }
    void setCopyright(const QString& s) { copyright_ = s; }
    // Line breaks are carriage return and line feed pairs.
    const QString& Comments() const { return comments_; }
    void setComments(const QString& s) { comments_ = s; }
    const QStringList& MovieText() const { return movieText_; }
    void setMovieText(const QStringList& lines) { movieText_ = lines; }
    bool UseBackBMP() const { return useBackBMP_; }
    void setUseBackBMP(bool on) { useBackBMP_ = on; }
    bool UseMovie() const { return useMovie_; }
    void setUseMovie(bool on) { useMovie_ = on; }
    // Milliseconds per scroller step: 1 to 99; any other value is taken as 50.
    int MovieSpeed() const { return movieSpeed_; }
    void setMovieSpeed(int ms) { movieSpeed_ = ms >= 1 && ms <= 99 ? ms : 50; }
    Color BackCol() const { return backCol_; }
    void setBackCol(Color c) { backCol_ = c; }
    const TextFont& AFont() const { return aFont_; }
    void setAFont(const TextFont& f) { aFont_ = f; }
    bool aShadow() const { return aShadow_; }
    void setaShadow(bool on) { aShadow_ = on; }

    // Shows the about box modally; true when it ended with the OK result.
    bool Execute();

    // The system queries (the running system's unless replaced).
    void setSystemInfo(std::shared_ptr<ISystemInfo> info) { systemInfo_ = std::move(info); }
    // Called with the filled form just before it is shown (tests look at it there).
    void setBeforeShow(std::function<void(TAboutBox&)> fn) { beforeShow_ = std::move(fn); }

    // The texts Execute writes into the form, from the given system.
    static QString osName(const OsVersion& v);
    static QString osVersionText(const OsVersion& v);
    static QString memoryText(const MemoryStatus& m);
    // DiskInfo (drives C to F) and DiskInfoMore (G onward).
    static void diskTexts(ISystemInfo& system, QString& diskInfo, QString& diskInfoMore);

private:
    Application& app_;
    QString productName_;
    QString version_;
    QString copyright_;
    QString comments_;
    QStringList movieText_;
    bool useBackBMP_ = false;
    bool useMovie_ = false;
    int movieSpeed_ = 40;
    Color backCol_ = colors::black;
    TextFont aFont_;
    bool aShadow_ = true;

    std::shared_ptr<ISystemInfo> systemInfo_;
    std::function<void(TAboutBox&)> beforeShow_;
};

// The settings of the main window's about box: product "Varnel", version
// "1.0", the copyright line and comments, no scroller, no tiled background,
// scroller speed 40, black, "Courier New" 9 points white with shadow.
void configureMainAboutBox(TAboutBoxDlg& box);

}  // namespace varnel
