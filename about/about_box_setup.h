#pragma once
// AboutBoxSetup: the set-up of the about box, not a window itself. A window
// holds one, configures its texts, scroller and background through the
// properties below, and calls exec() to show the about box: it builds an
// AboutBox, fills it with these texts, the program file's version and a short
// report on the running system, shows it modally and destroys it again.
//
// The main window configures its set-up with configureMainAboutBox().

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include "about/system_info.h"
#include "about/text_font.h"

namespace varnel {

class Application;
class AboutBox;
class CreditsScroller;

class AboutBoxSetup : public QObject {
    Q_OBJECT
public:
    // `app` is the program's application object; it outlives the component.
    explicit AboutBoxSetup(Application& app, QObject* owner = nullptr);
    ~AboutBoxSetup() override;

    const QString& productName() const { return productName_; }
    void setProductName(const QString& s) { productName_ = s; }
    // Kept only; the about box shows the program file's version.
    const QString& version() const { return version_; }
    void setVersion(const QString& s) { version_ = s; }
    const QString& copyright() const { return copyright_; }
    void setCopyright(const QString& s) { copyright_ = s; }
    // Line breaks are carriage return and line feed pairs.
    const QString& comments() const { return comments_; }
    void setComments(const QString& s) { comments_ = s; }
    const QStringList& creditsText() const { return creditsText_; }
    void setCreditsText(const QStringList& lines) { creditsText_ = lines; }
    bool tilesBackground() const { return tilesBackground_; }
    void setTilesBackground(bool on) { tilesBackground_ = on; }
    bool showsCredits() const { return showsCredits_; }
    void setShowsCredits(bool on) { showsCredits_ = on; }
    // Milliseconds per scroller step: 1 to 99; any other value is taken as 50.
    int creditsSpeed() const { return creditsSpeed_; }
    void setCreditsSpeed(int ms) { creditsSpeed_ = ms >= 1 && ms <= 99 ? ms : 50; }
    Color creditsColor() const { return creditsColor_; }
    void setCreditsColor(Color c) { creditsColor_ = c; }
    const TextFont& creditsFont() const { return creditsFont_; }
    void setCreditsFont(const TextFont& f) { creditsFont_ = f; }
    bool creditsShadow() const { return creditsShadow_; }
    void setCreditsShadow(bool on) { creditsShadow_ = on; }

    // Shows the about box modally; true when it ended with the OK result.
    bool exec();

    // The system queries (the running system's unless replaced).
    void setSystemInfo(std::shared_ptr<ISystemInfo> info) { systemInfo_ = std::move(info); }
    // Called with the filled form just before it is shown (tests look at it there).
    void setBeforeShow(std::function<void(AboutBox&)> fn) { beforeShow_ = std::move(fn); }

    // The texts exec() writes into the form, from the given system.
    static QString osName(const OsVersion& v);
    static QString osVersionText(const OsVersion& v);
    static QString memoryText(const MemoryStatus& m);
    // diskInfo (drives C to F) and diskInfoMore (G onward).
    static void diskTexts(ISystemInfo& system, QString& diskInfo, QString& diskInfoMore);

private:
    Application& app_;
    QString productName_;
    QString version_;
    QString copyright_;
    QString comments_;
    QStringList creditsText_;
    bool tilesBackground_ = false;
    bool showsCredits_ = false;
    int creditsSpeed_ = 40;
    Color creditsColor_ = colors::black;
    TextFont creditsFont_;
    bool creditsShadow_ = true;

    std::shared_ptr<ISystemInfo> systemInfo_;
    std::function<void(AboutBox&)> beforeShow_;
};

// The settings of the main window's about box: product "Varnel", version
// "1.0", the copyright line and comments, no scroller, no tiled background,
// scroller speed 40, black, "Courier New" 9 points white with shadow.
void configureMainAboutBox(AboutBoxSetup& box);

}  // namespace varnel
