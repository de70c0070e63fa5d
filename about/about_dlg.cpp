#include "about/about_dlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "about/about_box.h"
#include "about/movie_scroll.h"
#include "platform/application.h"

namespace varnel {

namespace {

constexpr int kDriveC = 3;
constexpr int kDriveZ = 26;

}  // namespace

TAboutBoxDlg::TAboutBoxDlg(Application& app, QObject* owner)
    : QObject(owner), app_(app), systemInfo_(makeSystemInfo()) {}

TAboutBoxDlg::~TAboutBoxDlg() = default;

QString TAboutBoxDlg::osName(const OsVersion& v) {
    switch (v.platformId) {
    case 0: return QStringLiteral("Windows 3.1");
    case 1: return QStringLiteral("Windows 95");
    case 2: return QStringLiteral("Windows NT");
    default: return v.name;
    }
}

QString TAboutBoxDlg::osVersionText(const OsVersion& v) {
    return QString::asprintf("%d.%d   Build : %d", v.major, v.minor, static_cast<int>(v.build & 0xFFFF));
}

QString TAboutBoxDlg::memoryText(const MemoryStatus& m) {
    const auto kb = [](std::uint64_t bytes) {
        return static_cast<long long>(std::trunc(static_cast<double>(bytes) / 1024.0));
    };
    return QString::asprintf("Tot: %lld KB     Avl: %lld KB", kb(m.totalPhysical), kb(m.availablePhysical));
}

void TAboutBoxDlg::diskTexts(ISystemInfo& system, QString& diskInfo, QString& diskInfoMore) {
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

bool TAboutBoxDlg::Execute() {
    // Everything is built afresh on each call, so that the system report tells
    // the state of the moment the box opens. Creating the form fills its
    // product name, release and build from the program file.
    QPointer<TAboutBox> form = new TAboutBox(app_, app_.mainWindow());
    form->TileBackground = useBackBMP_;
    QPointer<TMovieScroll> movie;
    if (useMovie_) {
        // The credits scroll on the form itself, exactly over the comments box,
        // which shrinks to nothing together with its drag hint. The scroller
        // starts from the bottom whenever its bounds change, so placing it
        // before it is shown needs no restart of its own.
        movie = new TMovieScroll(form);
        movie->setGeometry(form->Panel2->geometry());
        movie->setScrollText(movieText_);
        movie->setLoop(true);
        movie->setTimerInterval(movieSpeed_);
        movie->setShadow(aShadow_);
        movie->setDefaultFont(aFont_);
        movie->setBackColor(backCol_);
        form->Panel2->resize(0, form->Panel2->height());
        form->Label9->resize(0, form->Label9->height());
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
    const int panelWidth = form->Panel2->width();
    form->Comments->resize(std::max(0, panelWidth - 5), form->Comments->height());
    form->Panel1->resize(std::max(0, panelWidth), form->Panel1->height());
    // The system report: operating system, memory and free disk space.
    if (const std::optional<OsVersion> v = systemInfo_->osVersion()) {
        form->OSName = osName(*v);
        form->OSVersion = osVersionText(*v);
    }
    form->MemoryInfo = memoryText(systemInfo_->memoryStatus());
    diskTexts(*systemInfo_, form->DiskInfo, form->DiskInfoMore);
    // The configured texts; the version shown is the program file's, not Version.
    TAboutBox::setCaption(form->ProductName, productName_);
    TAboutBox::setCaption(form->VersNo, form->VersionText());
    TAboutBox::setCaption(form->Copyright, copyright_);
    QString comments = comments_;
    comments.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    form->Comments->setText(comments);
    form->ProgramIcon2->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    form->setWindowTitle(QStringLiteral("About ") + QFileInfo(app_.exeName()).fileName());
    if (beforeShow_) beforeShow_(*form);
    // The form may have been closed and deleted from beforeShow_.
    bool ok = false;
    if (form) ok = form->exec() == QDialog::Accepted;
    delete movie.data();
    delete form.data();
    return ok;
}

void configureMainAboutBox(TAboutBoxDlg& box) {
    box.setProductName(QStringLiteral("Varnel"));
    box.setVersion(QStringLiteral("1.0"));
    box.setCopyright(QStringLiteral("2024 Keltmoor"));
    box.setComments(QStringLiteral(
        "\r\nVarnel, the toolbar picture editor from Keltmoor.\r\n\r\nVisit Keltmoor for Tools, Themes and More."));
    box.setUseBackBMP(false);
    box.setUseMovie(false);
    box.setMovieSpeed(40);
    box.setBackCol(colors::black);
    TextFont f;
    f.name = QStringLiteral("Courier New");
    f.size = 9;
    f.color = colors::white;
    box.setAFont(f);
    box.setaShadow(true);
}

}  // namespace varnel
