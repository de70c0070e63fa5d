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
#include "ui_aboutbox.h"
#include "varnel_maker.h"

// The pictures of the about box live in this library's resource file.
static void initAboutResources() { Q_INIT_RESOURCE(about); }

namespace varnel {

namespace {

struct Addresses {
    QString web = QString::fromUtf8(maker::webAddress);
    QString web2 = QString::fromUtf8(maker::themesAddress);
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

TAboutBox::TAboutBox(Application& app, QWidget* parent)
    : QDialog(parent), app_(app), ui_(std::make_unique<Ui::TAboutBox>()) {
    initAboutResources();
    ui_->setupUi(this);
    Image1 = ui_->Image1;
    ProductName = ui_->ProductName;
    Copyright = ui_->Copyright;
    Bevel1 = ui_->Bevel1;
    Label5 = ui_->Label5;
    Label7 = ui_->Label7;
    Label8 = ui_->Label8;
    URLlink = ui_->URLlink;
    Label9 = ui_->Label9;
    BuildL = ui_->BuildL;
    Build = ui_->Build;
    ReleaseLbl = ui_->ReleaseLbl;
    Release = ui_->Release;
    SpeedButton1 = ui_->SpeedButton1;
    VersNo = ui_->VersNo;
    ProgramIcon2 = ui_->ProgramIcon2;
    Label10 = ui_->Label10;
    Label11 = ui_->Label11;
    SpeedButton2 = ui_->SpeedButton2;
    Panel2 = ui_->Panel2;
    Panel1 = ui_->Panel1;
    Comments = ui_->Comments;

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
    Label5->setText(QString(QChar(static_cast<char16_t>(kCopyrightSign))));
    QFont lineFont = Label7->font();
    QFont plainFont = QApplication::font(Label5);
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
    Label5->setFont(signFont.value_or(lineFont));
    // Labels size themselves to their captions.
    for (QLabel* l : findChildren<QLabel*>())
        if (l != Image1 && l != ProgramIcon2 && l != Comments && !l->wordWrap()) l->adjustSize();

    applyLinkTooltips();
    for (QWidget* w : {static_cast<QWidget*>(Comments), static_cast<QWidget*>(Label10), static_cast<QWidget*>(Label11)})
        w->installEventFilter(this);
    // Handlers run under the application's guard: an error ends the handler and shows the error box.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { app_.guard([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { app_.guard([this] { SpeedButton2Click(); }); });

    FormCreate();
}

TAboutBox::~TAboutBox() {
    if (handCursor_) QApplication::restoreOverrideCursor();
}

void TAboutBox::applyLinkTooltips() {
    const Addresses& a = addresses();
    URLlink->setToolTip(a.web + QLatin1Char('\n') + a.web2);
    Label10->setToolTip(a.web);
    Label11->setToolTip(a.mail);
}

// ---- addresses ---------------------------------------------------------------

QString TAboutBox::webAddress() { return addresses().web; }
QString TAboutBox::webAddress2() { return addresses().web2; }
QString TAboutBox::mailAddress() { return addresses().mail; }

bool TAboutBox::setWebAddress(const QString& address) {
    if (!isWebAddress(address)) return false;
    addresses().web = address;
    return true;
}

bool TAboutBox::setWebAddress2(const QString& address) {
    if (!isWebAddress(address)) return false;
    addresses().web2 = address;
    return true;
}

bool TAboutBox::setMailAddress(const QString& address) {
    if (!isMailAddress(address)) return false;
    addresses().mail = address;
    return true;
}

// ---- version -------------------------------------------------------------------

void TAboutBox::FileInfo(const QString& fileName, VersionRecord& record) { readVersionRecord(fileName, record); }

QString TAboutBox::VersionText() const {
    VersionRecord r;
    FileInfo(app_.exeName(), r);
    return QStringLiteral("%1.%2").arg(r.major()).arg(r.minor());
}

void TAboutBox::setCaption(QLabel* label, const QString& text) {
    label->setText(text);
    if (!label->wordWrap()) label->adjustSize();
}

void TAboutBox::FormCreate() {
    VersionRecord r;
    FileInfo(app_.exeName(), r);
    setCaption(ProductName, QFileInfo(app_.exeName()).fileName());
    setCaption(Release, QString::number(r.release()));
    setCaption(Build, QString::number(r.build()));
}

void TAboutBox::FormActivate() {
    const int w = std::max(0, Panel2->width() - 18);
    Comments->resize(w, Comments->height());
    Panel1->resize(w, Panel1->height());
    Panel2->move(4, Panel2->y());
    Comments->move(0, Comments->y());
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Also on showing: without a window manager the window may never become active.
    FormActivate();
}

void TAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// ---- painting ------------------------------------------------------------------

void TAboutBox::setBackgroundBrush(const QBrush& brush) {
    backgroundBrush_ = brush;
    update();
}

void TAboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FormPaint(p);
}

void TAboutBox::FormPaint(QPainter& painter) {
    if (TileBackground) {
        // The pattern repeats from the form's top-left corner.
        painter.setBrushOrigin(0, 0);
        painter.fillRect(QRect(0, 0, width(), height()), backgroundBrush_);
        if (Image1->width() != 0) Image1->setGeometry(Image1->x(), Image1->y(), 0, Image1->height());
    } else {
        const QRect top(0, 0, width(), Image1->height());
        if (Image1->geometry() != top) Image1->setGeometry(top);
    }
}

// ---- dragging the comments -------------------------------------------------------

void TAboutBox::CommentsMouseDown(Qt::MouseButton, int, int y) {
    if (handCursor_)
        QApplication::changeOverrideCursor(Qt::PointingHandCursor);
    else
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    handCursor_ = true;
    dragCaptureReleased_ = false;
    DragStartY = y;
}

void TAboutBox::CommentsMouseMove(Qt::MouseButtons buttons, int x, int y) {
    if (!(buttons & Qt::LeftButton)) return;
    dragCaptureReleased_ = true;
    setobj(Comments, x, y);
}

bool TAboutBox::commentsVisibleAt(QPoint pos) const {
    return Comments->rect().contains(pos) && Panel1->rect().contains(Comments->mapTo(Panel1, pos));
}

void TAboutBox::CommentsMouseUp(Qt::MouseButton, int, int) {
    if (handCursor_) QApplication::restoreOverrideCursor();
    handCursor_ = false;
}

void TAboutBox::setobj(QWidget* control, int, int y) {
    const int newTop = control->y() + y - DragStartY;
    // Both limits are strict: the text never returns to the top nor reaches the bottom.
    if (newTop < 0 && newTop > Panel1->height() - control->height()) control->move(control->x(), newTop);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    auto run = [this](auto&& f) { app_.guard(f); };
    if (watched == Comments) {
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick)
            run([&] { CommentsMouseDown(me->button(), pos.x(), pos.y()); });
        else if (t == QEvent::MouseMove) {
            // The move handler gives up the mouse capture: from then on the
            // text hears of moves only while the pointer is over its visible part.
            if (!dragCaptureReleased_ || commentsVisibleAt(pos))
                run([&] { CommentsMouseMove(me->buttons(), pos.x(), pos.y()); });
        } else
            run([&] { CommentsMouseUp(me->button(), pos.x(), pos.y()); });
        return true;
    }
    if (watched == Label10 || watched == Label11) {
        // A click: the left button goes up over the label it went down on.
        if (t == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(pos)) {
            if (watched == Label10)
                run([&] { Label10Click(); });
            else
                run([&] { Label11Click(); });
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- links, close, report ----------------------------------------------------------

void TAboutBox::Label10Click() { OpenWebPage(); }
void TAboutBox::Label11Click() { WriteMail(); }
void TAboutBox::SpeedButton1Click() { close(); }
void TAboutBox::SpeedButton2Click() { ShowSystemReport(); }

void TAboutBox::OpenWebPage() { app_.shell().open(app_.mainWindow(), webAddress()); }

void TAboutBox::WriteMail() {
    // The subject is percent-encoded so that a file name cannot add fields to the address.
    const QString address = QStringLiteral("mailto:") + mailAddress() + QStringLiteral("?subject=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(app_.exeName()).fileName()));
    // The desktop answers later; the box may be closed by then, and the
    // message still belongs to this click.
    QPointer<TAboutBox> box(this);
    app_.shell().open(nullptr, address, [box, app = QPointer<Application>(&app_)] {
        if (!app) return;
        QWidget* owner = box ? static_cast<QWidget*>(box.data()) : app->mainWindow();
        app->guard([&] {
            app->messages().showError(owner, QStringLiteral("Error"), QStringLiteral("An Error occurred with Mail!"));
        });
    });
}

QString TAboutBox::systemReport() const {
    const QString br = QStringLiteral("\n\r");
    return QStringLiteral("You are probably Running ") + OSName + br + QStringLiteral("Version Info: ") + OSVersion +
           br + QStringLiteral("Free Memory: ") + MemoryInfo + br + QStringLiteral("Free Hard disk Space: ") + br +
           DiskInfo + br + DiskInfoMore;
}

void TAboutBox::ShowSystemReport() { app_.messages().showMessage(this, app_.title(), systemReport(), false); }

}  // namespace varnel
