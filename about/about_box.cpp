#include "about/about_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

#include "about/text_font.h"
#include "platform/application.h"
#include "ui_about_box.h"
#include "varnel_maker.h"

// The pictures of the about box live in this library's resource file.
static void initAboutResources() { Q_INIT_RESOURCE(about); }

namespace varnel {

namespace {

struct Addresses {
    QString web = QString::fromUtf8(maker::webAddress);
    QString themes = QString::fromUtf8(maker::themesAddress);
    QString mail = QString::fromUtf8(maker::mailAddress);
};

Addresses& addresses() {
    static Addresses a;
    return a;
}

bool isWebAddress(const QString& s) {
    const QUrl url(s, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool isMailAddress(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    return re.match(s).hasMatch();
}

// "MS Sans Serif" is a bitmap face: its smallest size has characters 11
// pixels high, and smaller requests are drawn at that size. Its stand-in
// follows, so that the texts wrap as designed (the link text in two lines of
// its 26-pixel box).
int drawnPixelSize(const QString& face, int px) {
    constexpr int kSmallestSansSerif = 11;
    if (face.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) return std::max(px, kSmallestSansSerif);
    return px;
}

}  // namespace

AboutBox::AboutBox(Application& app, QWidget* parent)
    : QDialog(parent), app_(app), ui_(std::make_unique<Ui::AboutBox>()) {
    initAboutResources();
    ui_->setupUi(this);
    headerPicture = ui_->headerPicture;
    productName = ui_->productName;
    copyright = ui_->copyright;
    headerRule = ui_->headerRule;
    copyrightSign = ui_->copyrightSign;
    copyrightCaption = ui_->copyrightCaption;
    versionCaption = ui_->versionCaption;
    contactText = ui_->contactText;
    dragHint = ui_->dragHint;
    buildCaption = ui_->buildCaption;
    buildNumber = ui_->buildNumber;
    releaseCaption = ui_->releaseCaption;
    releaseNumber = ui_->releaseNumber;
    closeButton = ui_->closeButton;
    versionNumber = ui_->versionNumber;
    programIcon = ui_->programIcon;
    webLink = ui_->webLink;
    mailLink = ui_->mailLink;
    reportButton = ui_->reportButton;
    commentsFrame = ui_->commentsFrame;
    commentsView = ui_->commentsView;
    comments = ui_->comments;

    // Fixed-size dialog border: no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(292, 378);
    move(321, 185);

    // The form file gives character heights in pixels; each face is
    // asked for with its stand-in, so that where the designed faces are
    // missing the texts keep to their designed boxes.
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.prepend(this);
    for (QWidget* w : widgets) {
        const QVariant px = w->property("fontPixelSize");
        if (!px.isValid()) continue;
        QFont f = w->font();
        const QString face = f.families().value(0, f.family());
        f.setPixelSize(drawnPixelSize(face, px.toInt()));
        f.setFamilies(faceFamilies(face));
        w->setFont(f);
    }
    // The copyright sign. The form asks the "Symbol" face for it, whose code
    // for the sign differs between the faces of that name; so the sign is the
    // Unicode character, drawn in the face of the copyright line beside it,
    // or in another text face where that one lacks it.
    copyrightSign->setText(QString(QChar(static_cast<char16_t>(kCopyrightSign))));
    QFont lineFont = copyrightCaption->font();
    QFont plainFont = QApplication::font(copyrightSign);
    plainFont.setPixelSize(lineFont.pixelSize());
    plainFont.setBold(lineFont.bold());
    std::optional<QFont> signFont = fontDrawing(kCopyrightSign, {lineFont, plainFont});
    if (!signFont) {
        QList<QFont> faces;
        for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
            QFont f = lineFont;
            f.setFamilies({family});
            faces << f;
        }
        signFont = fontDrawing(kCopyrightSign, faces);
    }
    copyrightSign->setFont(signFont.value_or(lineFont));
    // Labels size themselves to their captions.
    for (QLabel* l : findChildren<QLabel*>())
        if (l != headerPicture && l != programIcon && l != comments && !l->wordWrap()) l->adjustSize();

    applyLinkTooltips();
    for (QWidget* w :
         {static_cast<QWidget*>(comments), static_cast<QWidget*>(webLink), static_cast<QWidget*>(mailLink)})
        w->installEventFilter(this);
    // Handlers run under the application's guard: an error ends the handler and shows the error box.
    connect(closeButton, &QToolButton::clicked, this, [this] { app_.guard([this] { close(); }); });
    connect(reportButton, &QToolButton::clicked, this, [this] { app_.guard([this] { showSystemReport(); }); });

    showProgramFile();
}

AboutBox::~AboutBox() {
    if (handCursor_) QApplication::restoreOverrideCursor();
}

void AboutBox::applyLinkTooltips() {
    const Addresses& a = addresses();
    contactText->setToolTip(a.web + QLatin1Char('\n') + a.themes);
    webLink->setToolTip(a.web);
    mailLink->setToolTip(a.mail);
}

// ---- addresses ---------------------------------------------------------------

QString AboutBox::webAddress() { return addresses().web; }
QString AboutBox::themesAddress() { return addresses().themes; }
QString AboutBox::mailAddress() { return addresses().mail; }

bool AboutBox::setWebAddress(const QString& address) {
    if (!isWebAddress(address)) return false;
    addresses().web = address;
    return true;
}

bool AboutBox::setThemesAddress(const QString& address) {
    if (!isWebAddress(address)) return false;
    addresses().themes = address;
    return true;
}

bool AboutBox::setMailAddress(const QString& address) {
    if (!isMailAddress(address)) return false;
    addresses().mail = address;
    return true;
}

// ---- version -------------------------------------------------------------------

void AboutBox::readFileVersion(const QString& fileName, VersionRecord& record) { readVersionRecord(fileName, record); }

QString AboutBox::versionText() const {
    VersionRecord r;
    readFileVersion(app_.exeName(), r);
    return QStringLiteral("%1.%2").arg(r.major()).arg(r.minor());
}

void AboutBox::setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    if (!label->wordWrap()) label->adjustSize();
}

void AboutBox::showProgramFile() {
    VersionRecord r;
    readFileVersion(app_.exeName(), r);
    setCaption(productName, QFileInfo(app_.exeName()).fileName());
    setCaption(releaseNumber, QString::number(r.release()));
    setCaption(buildNumber, QString::number(r.build()));
}

void AboutBox::prepareOpening() {
    const int w = std::max(0, commentsFrame->width() - 18);
    comments->resize(w, comments->height());
    commentsView->resize(w, commentsView->height());
    commentsFrame->move(4, commentsFrame->y());
    comments->move(0, comments->y());
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Also on showing: without a window manager the window may never become active.
    prepareOpening();
}

void AboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) prepareOpening();
}

// ---- painting ------------------------------------------------------------------

void AboutBox::setBackgroundBrush(const QBrush& brush) {
    backgroundBrush_ = brush;
    update();
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBackground(p);
}

void AboutBox::paintBackground(QPainter& painter) {
    if (tileBackground) {
        // The pattern repeats from the form's top-left corner.
        painter.setBrushOrigin(0, 0);
        painter.fillRect(QRect(0, 0, width(), height()), backgroundBrush_);
        if (headerPicture->width() != 0)
            headerPicture->setGeometry(headerPicture->x(), headerPicture->y(), 0, headerPicture->height());
    } else {
        const QRect top(0, 0, width(), headerPicture->height());
        if (headerPicture->geometry() != top) headerPicture->setGeometry(top);
    }
}

// ---- dragging the comments -------------------------------------------------------

void AboutBox::startCommentsDrag(Qt::MouseButton, int, int y) {
    if (handCursor_)
        QApplication::changeOverrideCursor(Qt::PointingHandCursor);
    else
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    handCursor_ = true;
    dragCaptureReleased_ = false;
    dragStartY = y;
}

void AboutBox::dragComments(Qt::MouseButtons buttons, int x, int y) {
    if (!(buttons & Qt::LeftButton)) return;
    dragCaptureReleased_ = true;
    dragControl(comments, x, y);
}

bool AboutBox::commentsVisibleAt(QPoint pos) const {
    return comments->rect().contains(pos) && commentsView->rect().contains(comments->mapTo(commentsView, pos));
}

void AboutBox::endCommentsDrag(Qt::MouseButton, int, int) {
    if (handCursor_) QApplication::restoreOverrideCursor();
    handCursor_ = false;
}

void AboutBox::dragControl(QWidget* control, int, int y) {
    const int newTop = control->y() + y - dragStartY;
    // Both limits are strict: the text never returns to the top nor reaches the bottom.
    if (newTop < 0 && newTop > commentsView->height() - control->height()) control->move(control->x(), newTop);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    auto run = [this](auto&& f) { app_.guard(f); };
    if (watched == comments) {
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
            run([&] { startCommentsDrag(me->button(), pos.x(), pos.y()); });
        else if (t == QEvent::MouseMove) {
            // The move handler gives up the mouse capture: from then on the
            // text hears of moves only while the pointer is over its visible part.
            if (!dragCaptureReleased_ || commentsVisibleAt(pos))
                run([&] { dragComments(me->buttons(), pos.x(), pos.y()); });
        } else
            run([&] { endCommentsDrag(me->button(), pos.x(), pos.y()); });
        return true;
    }
    if (watched == webLink || watched == mailLink) {
        // A click: the left button goes up over the label it went down on.
        if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(pos)) {
            if (watched == webLink)
                run([&] { openWebPage(); });
            else
                run([&] { writeMail(); });
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- links, close, report ----------------------------------------------------------

void AboutBox::openWebPage() { app_.shell().open(app_.mainWindow(), webAddress()); }

void AboutBox::writeMail() {
    // The subject is percent-encoded so that a file name cannot add fields to the address.
    const QString address = QStringLiteral("mailto:") + mailAddress() + QStringLiteral("?subject=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(app_.exeName()).fileName()));
    // The desktop answers later; the box may be closed by then, and the
    // message still belongs to this click.
    QPointer<AboutBox> box(this);
    app_.shell().open(nullptr, address, [box, app = QPointer<Application>(&app_)] {
        if (!app) return;
        QWidget* owner = box ? static_cast<QWidget*>(box.data()) : app->mainWindow();
        app->guard([&] {
            app->messages().showError(owner, AboutBox::tr("Error"), AboutBox::tr("An Error occurred with Mail!"));
        });
    });
}

QString AboutBox::systemReport() const {
    const QString br = QStringLiteral("\n\r");
    return tr("You are probably Running ") + osName + br + tr("Version Info: ") + osVersion + br + tr("Free Memory: ") +
           memoryInfo + br + tr("Free Hard disk Space: ") + br + diskInfo + br + diskInfoMore;
}

void AboutBox::showSystemReport() { app_.messages().showMessage(this, app_.title(), systemReport(), false); }

}  // namespace varnel
