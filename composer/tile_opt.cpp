#include "composer/tile_opt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <string>

#include "composer/aspect_ratio.h"
#include "composer/composition.h"
#include "composer/picture_host.h"
#include "composer/user_folders.h"
#include "core/error.h"
#include "graphics/resample.h"
#include "platform/application.h"
#include "platform/radio_group.h"
#include "platform/services.h"
#include "platform/spin_edit.h"
#include "ui_tileopt.h"

// The button pictures live in the library's resources.
static void initComposerResources() { Q_INIT_RESOURCE(composer); }

namespace varnel {

namespace {

// The hourglass while a long command runs; the normal cursor comes back however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A picture counts only when a file (not a folder) of that name exists.
bool fileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// The largest picture the resample makes: beyond this the allocation is refused
// up front rather than left to the memory manager.
constexpr long long kMaxResamplePixels = 1LL << 26;  // 64 megapixels, 192 MB at 24 bits

// The resample button's filter (a name missing from the table would not compile).
constexpr const FilterEntry& kResampleFilter = *findFilter("Hermite");

QColor toQColor(Color c) { return QColor(colorRed(c), colorGreen(c), colorBlue(c)); }

}  // namespace

// ---- TTileOpt: construction --------------------------------------------------------

TTileOpt::TTileOpt(Application& app, IPictureHost* host, QWidget* parent)
    : QDialog(parent), app_(app), ui_(std::make_unique<Ui::TileOpt>()), host_(host) {
    initComposerResources();
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui_->RadPicture->collectItems();
    ui_->RadAspect->collectItems();
    ui_->radUseGradient->collectItems();
    BtnLoad = ui_->BtnLoad;
    BtnTileBack = ui_->BtnTileBack;

    ui_->PageControl1->setCurrentIndex(0);
    ui_->Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QFrame* swatch : {ui_->PnlColor, ui_->pnlColor2}) swatch->setAutoFillBackground(true);
    setColor(1, colors::white);
    setColor(2, colors::white);

    auto bind = [this](auto* sender, auto signal, void (TTileOpt::*handler)()) {
        connect(sender, signal, this, [this, handler](auto&&...) { app_.guard([&] { (this->*handler)(); }); });
    };
    bind(ui_->RadPicture, &RadioGroup::itemPicked, &TTileOpt::actRadioPictureUpdate);
    bind(ui_->BtnLoad, &QToolButton::clicked, &TTileOpt::actLoadNewPicExecute);
    bind(ui_->btnBack1, &QToolButton::clicked, &TTileOpt::actBackColorExecute);
    bind(ui_->BtnBack2, &QToolButton::clicked, &TTileOpt::actBackColor2Execute);
    bind(ui_->BtnTileBack, &QToolButton::clicked, &TTileOpt::actBackImgExecute);
    bind(ui_->CbxStretch, &QCheckBox::clicked, &TTileOpt::CbxStretchClick);
    bind(ui_->RadAspect, &RadioGroup::itemPicked, &TTileOpt::RadAspectClick);
    bind(ui_->SpnStretchW1, &SpinEdit::changed, &TTileOpt::SpnStretchW1Change);
    bind(ui_->SpnStretchH1, &SpinEdit::changed, &TTileOpt::SpnStretchH1Change);
    bind(ui_->SpeedButton4, &QToolButton::clicked, &TTileOpt::SpeedButton4Click);
    bind(ui_->SpeedButton2, &QToolButton::clicked, &TTileOpt::actMakeFrameImageExecute);
    bind(ui_->SpeedButton3, &QToolButton::clicked, &TTileOpt::SpeedButton3Click);
    bind(ui_->SpeedButton1, &QToolButton::clicked, &TTileOpt::SpeedButton1Click);

    // The stretch controls' idle update runs only while they are on screen.
    app_.addIdleHandler(this, [this] {
        if (ui_->CbxStretch->isVisible()) actStretchUpdate();
    });
}

TTileOpt::~TTileOpt() = default;

QObject* TTileOpt::loadButton() const { return ui_->BtnLoad; }
QObject* TTileOpt::tileButton() const { return ui_->BtnTileBack; }

// ---- opening -------------------------------------------------------------------------

void TTileOpt::setVisible(bool visible) {
    if (visible && !isVisible()) centreOnMainWindow();
    QDialog::setVisible(visible);
}

void TTileOpt::centreOnMainWindow() {
    QWidget* main = app_.mainWindow();
    if (!main && parentWidget()) main = parentWidget()->window();
    QRect area;
    if (main && main->isVisible())
        area = main->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isNull()) return;
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    // Kept on the screen: over a main window near the top edge the centred
    // dialog would otherwise lose its caption above the screen.
    if (QScreen* s = main ? main->screen() : QGuiApplication::primaryScreen()) {
        const QRect screen = s->availableGeometry();
        if (frame.right() > screen.right()) frame.moveRight(screen.right());
        if (frame.bottom() > screen.bottom()) frame.moveBottom(screen.bottom());
        if (frame.left() < screen.left()) frame.moveLeft(screen.left());
        if (frame.top() < screen.top()) frame.moveTop(screen.top());
    }
    move(frame.topLeft());
}

void TTileOpt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) app_.guard([this] { FormActivate(); });
}

void TTileOpt::FormActivate() {
    // The memo shows the hints while the dialog is open; the main window takes
    // the handler back when it closes.
    app_.setHintHandler([this] { MyOnHint(); }, this);
    // A background as wide as the screen, unless the picture loaded below sets its width.
    if (QScreen* s = QGuiApplication::primaryScreen()) ui_->SpnWidth1->setValue(s->geometry().width());
    ui_->PageControl1->setCurrentWidget(ui_->TabSheet1);
    // The picture choice shows its controls again, with the paths left from the
    // previous opening (none on the first, where it only clears the preview).
    actRadioPictureUpdate();
    ExplorerPicture = host_ ? host_->GetCurrentPicture() : QString();
    // The working files' paths are taken afresh on every opening.
    const QString folder = app_.workingFolder();
    BackGndFile = folder + QStringLiteral("BackGnd.bmp");
    ForeGndFile = folder + QStringLiteral("ForeGnd.bmp");
    // The main window's picture becomes the source whatever the picture choice.
    LoadSourcePicture(ExplorerPicture);
}

void TTileOpt::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        QWidget* focused = focusWidget() ? focusWidget() : this;
        app_.helpTopic(Application::helpContextOf(focused));
        event->accept();
        return;
    }
    // The dialog has no Cancel button: only its close box closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TTileOpt::MyOnHint() { ui_->Memo->setPlainText(app_.hint()); }

// ---- the source picture ------------------------------------------------------------------

void TTileOpt::showPreview(const Bitmap& picture) {
    preview_ = picture;
    if (preview_.empty())
        ui_->ImgPreview->clear();
    else
        ui_->ImgPreview->setPixmap(QPixmap::fromImage(preview_.toDisplayImage()));
}

void TTileOpt::loadPreview(const QString& path) {
    Bitmap picture;
    picture.loadFromFile(path);
    showPreview(picture);
}

void TTileOpt::LoadSourcePicture(const QString& path) {
    // A path that names no file clears the preview and nothing else: the
    // previous source picture stays.
    if (!fileExists(path)) {
        showPreview(Bitmap());
        return;
    }
    // The working copy, which the resample rewrites and "Create" draws.
    Bitmap picture;
    picture.loadFromFile(path);
    picture.saveToFile(ForeGndFile);
    const int w = picture.width(), h = picture.height();
    // The stretch boxes take the picture's size as text, so a width above the
    // box's limit is kept as it is. Each text change runs the aspect rule,
    // still with the previous picture's ratio; it also copies the height into
    // the background height box and the width into the gradient offset.
    ui_->SpnStretchH1->setText(QString::number(h));
    ui_->SpnStretchW1->setText(QString::number(w));
    // The background as wide as the picture, the resample at the picture's own
    // size, and the gradients beginning right of the picture.
    ui_->SpnWidth1->setValue(w);
    StretchWidth = w;
    StretchHeight = h;
    ui_->SpnBackOffs1->setText(w < 1 ? QStringLiteral("0") : QString::number(w));
    AspectRatio = aspect::ratioOf(w, h);
    SourcePicture = path;
    loadPreview(SourcePicture);
}

void TTileOpt::actRadioPictureUpdate() {
    const int choice = ui_->RadPicture->itemIndex();
    // "No picture" hides the size settings and clears the preview. The source
    // picture and its working file stay: "Create" still derives some
    // backgrounds from them and only leaves out drawing the picture.
    if (choice == static_cast<int>(PictureChoice::None)) {
        ui_->PnlSettings->hide();
        LoadSourcePicture(QString());
        ui_->SpnBackOffs1->setText(QStringLiteral("0"));
    } else {
        ui_->PnlSettings->show();
    }
    // The browse button belongs to "Load new picture", which brings back the
    // picture last browsed.
    if (choice == static_cast<int>(PictureChoice::LoadNew)) {
        ui_->BtnLoad->show();
        LoadSourcePicture(NewPicture);
    } else {
        ui_->BtnLoad->hide();
    }
    if (choice == static_cast<int>(PictureChoice::FromExplorer)) LoadSourcePicture(ExplorerPicture);
}

void TTileOpt::actLoadNewPicExecute() {
    NewPicture = host_ ? host_->BrowsePicture(ui_->BtnLoad) : QString();
    if (fileExists(NewPicture)) LoadSourcePicture(NewPicture);
    // The text, not the value: the height may stay above its limit until the box is left.
    ui_->SpnHeight1->setText(ui_->SpnStretchH1->text());
}

// ---- colours and tile ------------------------------------------------------------------------

IColorDialog& TTileOpt::colorDialog() {
    if (!CDlg) CDlg = app_.services().newColorDialog();
    return *CDlg;
}

void TTileOpt::setColor(int which, Color c) {
    QFrame* swatch = which == 1 ? ui_->PnlColor : ui_->pnlColor2;
    (which == 1 ? color1_ : color2_) = c;
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, toQColor(c));
    swatch->setPalette(pal);
}

// The shared dialog opens at the colour the button's swatch shows; a cancelled
// dialog changes nothing.
void TTileOpt::chooseColor(int which) {
    IColorDialog& dialog = colorDialog();
    dialog.setColor(toQColor(which == 1 ? color1_ : color2_));
    if (dialog.execute(this)) {
        const QColor c = dialog.color();
        setColor(which, rgbColor(c.red(), c.green(), c.blue()));
    }
}

void TTileOpt::actBackColorExecute() { chooseColor(1); }

void TTileOpt::actBackColor2Execute() { chooseColor(2); }

void TTileOpt::actBackImgExecute() {
    TilePicture = host_ ? host_->BrowsePicture(ui_->BtnTileBack) : QString();
    if (!fileExists(TilePicture)) return;
    Bitmap tile;
    tile.loadFromFile(TilePicture);
    tile_ = tile;
    if (tile_.empty())
        ui_->Image1->clear();
    else
        ui_->Image1->setPixmap(QPixmap::fromImage(tile_.toDisplayImage()));
    // The old result no longer matches: it becomes a zero-byte file.
    Bitmap().saveToFile(BackGndFile);
}

// ---- stretch controls --------------------------------------------------------------------------

AspectChoice TTileOpt::aspectChoice() const { return static_cast<AspectChoice>(ui_->RadAspect->itemIndex()); }

int TTileOpt::WidthFromHeight() {
    ui_->SpnStretchW1->setEnabled(false);
    return aspect::widthFor(ui_->SpnStretchH1->value(), AspectRatio);
}

int TTileOpt::HeightFromWidth() {
    ui_->SpnStretchH1->setEnabled(false);
    return aspect::heightFor(ui_->SpnStretchW1->value(), AspectRatio, ui_->SpnStretchH1->value());
}

void TTileOpt::aspectRule(bool heightChanged) {
    // The box that follows the other is set from the ratio. Setting it runs
    // this rule once more, nested; the nested run computes the same value,
    // which changes no text, so the nesting ends there.
    switch (aspectChoice()) {
    case AspectChoice::Vertical: ui_->SpnStretchW1->setValue(WidthFromHeight()); break;
    case AspectChoice::Horizontal: ui_->SpnStretchH1->setValue(HeightFromWidth()); break;
    default: break;
    }
    // The resample's size follows the boxes.
    StretchWidth = ui_->SpnStretchW1->value();
    StretchHeight = ui_->SpnStretchH1->value();
    // The changed size carries over to the background: the stretched height
    // becomes its height, the stretched width the gradient offset (each box
    // applying its own limits).
    if (heightChanged)
        ui_->SpnHeight1->setValue(ui_->SpnStretchH1->value());
    else
        ui_->SpnBackOffs1->setValue(ui_->SpnStretchW1->value());
}

void TTileOpt::SpnStretchW1Change() { aspectRule(false); }
void TTileOpt::SpnStretchH1Change() { aspectRule(true); }

void TTileOpt::CbxStretchClick() {
    const bool on = ui_->CbxStretch->isChecked();
    ui_->SpnStretchW1->setEnabled(on);
    ui_->SpnStretchH1->setEnabled(on);
    ui_->RadAspect->setEnabled(on);
}

void TTileOpt::actStretchUpdate() {
    if (aspectChoice() != AspectChoice::None) return;
    CbxStretchClick();
}

void TTileOpt::RadAspectClick() {
    ui_->SpnStretchW1->setEnabled(true);
    ui_->SpnStretchH1->setEnabled(true);
    switch (aspectChoice()) {
    case AspectChoice::Vertical: ui_->SpnStretchW1->setEnabled(false); break;
    case AspectChoice::Horizontal: ui_->SpnStretchH1->setEnabled(false); break;
    default: break;
    }
}

// ---- resample -------------------------------------------------------------------------------------

void TTileOpt::SpeedButton4Click() { StretchPicture(); }

void TTileOpt::StretchPicture() {
    WaitCursor wait;
    const long long w = StretchWidth, h = StretchHeight;
    // A size without pixels would leave an empty working file, and the picture lost.
    if (w < 1 || h < 1)
        throw Error("The picture cannot be stretched to " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels: width and height must be at least 1");
    if (w * h > kMaxResamplePixels)
        throw Error("Not enough memory for a bitmap of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
    Bitmap target(static_cast<int>(w), static_cast<int>(h));
    Bitmap source;
    source.loadFromFile(ForeGndFile);
    // The resampler's work picture is the target's width by the source's height.
    if (w * source.height() > kMaxResamplePixels)
        throw Error("Not enough memory for a bitmap of " + std::to_string(w) + " x " + std::to_string(source.height()) +
                    " pixels");
    ResampleBitmap(source, target, kResampleFilter.Kernel, kResampleFilter.Support);
    target.saveToFile(ForeGndFile);
    loadPreview(ForeGndFile);
}

// ---- Create -----------------------------------------------------------------------------------------

void TTileOpt::actMakeFrameImageExecute() {
    // The preview is cleared first: a command that stops on an error, wherever
    // it stops, leaves it empty.
    showPreview(Bitmap());
    ComposeInputs in = readComposeInputs();
    ComposeResult result;
    {
        WaitCursor wait;
        result = composeBackground(std::move(in));
    }
    for (const QString& text : result.messages) app_.showMessage(text);
    WaitCursor wait;
    if (result.save) result.background.saveToFile(BackGndFile);
    // The preview shows the result file, also when the command left it as it was.
    loadPreview(BackGndFile);
}

ComposeInputs TTileOpt::readComposeInputs() {
    ComposeInputs in;
    // The picture counts once a picture has been accepted in this run.
    if (!SourcePicture.isEmpty()) {
        in.picture.loadFromFile(ForeGndFile);
        in.havePicture = true;
    }
    // The background's size limits, written back to the boxes before anything
    // else can stop the command.
    const BackgroundSize typed{ui_->SpnWidth1->value(), ui_->SpnHeight1->value()};
    const BackgroundSize limited = limitBackgroundSize(typed);
    if (limited.width != typed.width) ui_->SpnWidth1->setValue(limited.width);
    if (limited.height != typed.height) ui_->SpnHeight1->setValue(limited.height);
    const int W = ui_->SpnWidth1->value();
    const int H = ui_->SpnHeight1->value();
    // The offset's text is read strictly here, so text that is no integer
    // stops the command.
    const QString offsetText = ui_->SpnBackOffs1->text();
    const std::optional<int> offset = SpinEdit::parseInteger(offsetText);
    if (!offset) throw Error(msg::notValidInteger(offsetText.toStdString()));
    if (gradientOffsetBeyond(*offset, W)) ui_->SpnBackOffs1->setText(QStringLiteral("0"));

    in.choice = static_cast<PictureChoice>(std::max(0, ui_->RadPicture->itemIndex()));
    in.mode = static_cast<BackgroundMode>(std::max(0, ui_->radUseGradient->itemIndex()));
    in.color1 = color1_;
    in.color2 = color2_;
    in.width = W;
    in.height = H;
    in.gradientOffset = ui_->SpnBackOffs1->value();
    in.mergeDivisor = ui_->SpnMerge->value();
    in.offsetH = ui_->SpnOfsH1->value();
    in.offsetV = ui_->SpnOfsV1->value();
    in.stretch = ui_->CbxStretch->isChecked();
    in.stretchWidth = ui_->SpnStretchW1->value();
    in.stretchHeight = ui_->SpnStretchH1->value();
    in.tile = tile_;
    return in;
}

// ---- Save and hand-back ------------------------------------------------------------------------------

void TTileOpt::SpeedButton3Click() { SavePreview(); }
void TTileOpt::SpeedButton1Click() { HandPreviewToMainWindow(); }

void TTileOpt::SavePreview() {
    if (!SavePic) {
        SavePic = app_.services().newFileDialog(FileDialogKind::SavePicture);
        SavePic->setDefaultExt(QStringLiteral("*.bmp"));
    }
    // The first save offers the documents folder, later ones the folder of the last save.
    SavePic->setFilter(QStringLiteral("Windows Bitmap |*.bmp;"));
    if (SavePic->initialDir().isEmpty()) SavePic->setInitialDir(GetSpecialFolderPath(shellFolder::documents));
    if (!SavePic->execute(this)) return;
    // The preview is written as a bitmap whatever extension was typed, replacing
    // a file of that name; an empty preview writes nothing.
    const QString name = SavePic->fileName();
    if (!preview_.empty()) preview_.saveToFile(name);
    QString folder = QFileInfo(name).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    SavePic->setInitialDir(QDir::toNativeSeparators(folder));
}

void TTileOpt::HandPreviewToMainWindow() {
    preview_.saveToFile(BackGndFile);
    if (host_) {
        host_->SetCurrentPicture(BackGndFile);
        host_->ShowPicture(BackGndFile);
    }
}

}  // namespace varnel
