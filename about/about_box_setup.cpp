#include "about/about_box_setup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "about/about_box.h"
#include "about/credits_scroller.h"
#include "platform/application.h"

namespace varnel {

namespace {

constexpr int kDriveC = 3;
constexpr int kDriveZ = 26;

}  // namespace

AboutBoxSetup::AboutBoxSetup(Application& app, QObject* owner)
    : QObject(owner), app_(app), systemInfo_(makeSystemInfo()) {}

AboutBoxSetup::~AboutBoxSetup() = default;

QString AboutBoxSetup::osName(const OsVersion& v) {
    switch (v.platformId) {
    case 0: return QStringLiteral("Windows 3.1");
    case 1: return QStringLiteral("Windows 95");
    case 2: return QStringLiteral("Windows NT");
    default: return v.name;
    }
}

QString AboutBoxSetup::osVersionText(const OsVersion& v) {
    return QString::asprintf("%d.%d   Build : %d", v.major, v.minor, static_cast<int>(v.build & 0xFFFF));
}

QString AboutBoxSetup::memoryText(const MemoryStatus& m) {
    const auto kb = [](std::uint64_t bytes) {
        return static_cast<long long>(std::trunc(static_cast<double>(bytes) / 1024.0));
    };
    return QCoreApplication::translate("AboutBox", "Tot: %1 KB     Avl: %2 KB")
        .arg(kb(m.totalPhysical))
        .arg(kb(m.availablePhysical));
}

void AboutBoxSetup::diskTexts(ISystemInfo& system, QString& diskInfo, QString& diskInfoMore) {
    diskInfo.clear();
    diskInfoMore.clear();
    int d = kDriveC;
    do {
        const std::int64_t free = system.freeBytes(d);
        const auto mb = static_cast<long long>(std::trunc(static_cast<double>(free) / 1024.0 / 1024.0));
        const QString text = QString::asprintf("%c: %lld MB  ", static_cast<char>(64 + d), mb);
        if (d < 7)
            diskInfo += text;
        else
            diskInfoMore += text;
        ++d;
        // There are no drive letters after Z.
    } while (d <= kDriveZ && system.freeBytes(d) != -1);
}

bool AboutBoxSetup::exec() {
    // Everything is built afresh on each call, so that the system report tells
    // the state of the moment the box opens. Creating the form fills its
    // product name, release and build from the program file.
    QPointer<AboutBox> form = new AboutBox(app_, app_.mainWindow());
    form->tileBackground = tilesBackground_;
    QPointer<CreditsScroller> scroller;
    if (showsCredits_) {
        // The credits scroll on the form itself, exactly over the comments box,
        // which shrinks to nothing together with its drag hint. The scroller
        // starts from the bottom whenever its bounds change, so placing it
        // before it is shown needs no restart of its own.
        scroller = new CreditsScroller(form);
        scroller->setGeometry(form->commentsFrame->geometry());
        scroller->setScrollText(creditsText_);
        scroller->setLoops(true);
        scroller->setTimerInterval(creditsSpeed_);
        scroller->setShadow(creditsShadow_);
        scroller->setDefaultFont(creditsFont_);
        scroller->setBackColor(creditsColor_);
        form->commentsFrame->resize(0, form->commentsFrame->height());
        form->dragHint->resize(0, form->dragHint->height());
    }
    // The form's brush always carries the background picture; the form paints
    // with it only when its background is tiled.
    {
        const QImage background = QImage(QStringLiteral(":/about/BACKGND")).convertToFormat(QImage::Format_RGB888);
        form->setBackgroundBrush(QBrush(QPixmap::fromImage(background)));
    }
    // The comments and their container follow the comments box's width (all
    // three are 0 under the scroller); the form adjusts them again when it
    // becomes active.
    const int panelWidth = form->commentsFrame->width();
    form->comments->resize(std::max(0, panelWidth - 5), form->comments->height());
    form->commentsView->resize(std::max(0, panelWidth), form->commentsView->height());
    // The system report: operating system, memory and free disk space.
    if (const std::optional<OsVersion> v = systemInfo_->osVersion()) {
        form->osName = osName(*v);
        form->osVersion = osVersionText(*v);
    }
    form->memoryInfo = memoryText(systemInfo_->memoryStatus());
    diskTexts(*systemInfo_, form->diskInfo, form->diskInfoMore);
    // The configured texts; the version shown is the program file's, not version().
    AboutBox::setCaption(form->productName, productName_);
    AboutBox::setCaption(form->versionNumber, form->versionText());
    AboutBox::setCaption(form->copyright, copyright_);
    QString comments = comments_;
    comments.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    form->comments->setText(comments);
    form->programIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    form->setWindowTitle(QCoreApplication::translate("AboutBox", "About ") + QFileInfo(app_.exeName()).fileName());
    if (beforeShow_) beforeShow_(*form);
    // The form may have been closed and deleted from beforeShow_.
    bool ok = false;
    if (form) ok = form->exec() == QDialog::Accepted;
    delete scroller.data();
    delete form.data();
    return ok;
}

void configureMainAboutBox(AboutBoxSetup& box) {
    box.setProductName(QStringLiteral("Varnel"));
    box.setVersion(QStringLiteral("1.0"));
    box.setCopyright(QStringLiteral("2024 Keltmoor"));
    box.setComments(AboutBoxSetup::tr(
        "\r\nVarnel, the toolbar picture editor from Keltmoor.\r\n\r\nVisit Keltmoor for Tools, Themes and More."));
    box.setTilesBackground(false);
    box.setShowsCredits(false);
    box.setCreditsSpeed(40);
    box.setCreditsColor(colors::black);
    TextFont f;
    f.name = QStringLiteral("Courier New");
    f.size = 9;
    f.color = colors::white;
    box.setCreditsFont(f);
    box.setCreditsShadow(true);
}

}  // namespace varnel
