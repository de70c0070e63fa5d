#include "composer/composer_dialog.h"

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
#include "graphics/pixels/pixel_budget.h"
#include "graphics/qt_color.h"
#include "graphics/resample.h"
#include "platform/application.h"
#include "platform/radio_group.h"
#include "platform/services.h"
#include "platform/spin_edit.h"
#include "platform/translations.h"
#include "ui_composer_dialog.h"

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

}  // namespace

// ---- ComposerDialog: construction --------------------------------------------------------

ComposerDialog::ComposerDialog(Application& app, IPictureHost* host, QWidget* parent)
    : QDialog(parent), app_(app), ui_(std::make_unique<Ui::ComposerDialog>()), host_(host) {
    initComposerResources();
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui_->pictureChoice->collectItems();
    ui_->aspectChoice->collectItems();
    ui_->backgroundMode->collectItems();

    ui_->pages->setCurrentIndex(0);
    ui_->hintBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QFrame* swatch : {ui_->colorSwatch1, ui_->colorSwatch2}) swatch->setAutoFillBackground(true);
    setColor(1, colors::white);
    setColor(2, colors::white);

    auto bind = [this](auto* control, auto signal, void (ComposerDialog::*handler)()) {
        connect(control, signal, this, [this, handler](auto&&...) { app_.guard([&] { (this->*handler)(); }); });
    };
    bind(ui_->pictureChoice, &RadioGroup::itemPicked, &ComposerDialog::applyPictureChoice);
    bind(ui_->loadButton, &QToolButton::clicked, &ComposerDialog::loadNewPicture);
    bind(ui_->colorButton1, &QToolButton::clicked, &ComposerDialog::chooseColor1);
    bind(ui_->colorButton2, &QToolButton::clicked, &ComposerDialog::chooseColor2);
    bind(ui_->tileButton, &QToolButton::clicked, &ComposerDialog::chooseTile);
    bind(ui_->stretchCheck, &QCheckBox::clicked, &ComposerDialog::applyStretchCheck);
    bind(ui_->aspectChoice, &RadioGroup::itemPicked, &ComposerDialog::applyAspectChoice);
    bind(ui_->stretchWidthBox, &SpinEdit::changed, &ComposerDialog::stretchWidthChanged);
    bind(ui_->stretchHeightBox, &SpinEdit::changed, &ComposerDialog::stretchHeightChanged);
    bind(ui_->resampleButton, &QToolButton::clicked, &ComposerDialog::resamplePicture);
    bind(ui_->createButton, &QToolButton::clicked, &ComposerDialog::createImage);
    bind(ui_->saveButton, &QToolButton::clicked, &ComposerDialog::savePreview);
    bind(ui_->handBackButton, &QToolButton::clicked, &ComposerDialog::handBackPreview);

    // The stretch controls' idle update runs only while they are on screen.
    app_.addIdleHandler(this, [this] {
        if (ui_->stretchCheck->isVisible()) updateStretchControls();
    });
}

ComposerDialog::~ComposerDialog() = default;

QToolButton* ComposerDialog::loadButton() const { return ui_->loadButton; }
QToolButton* ComposerDialog::tileButton() const { return ui_->tileButton; }

// ---- opening -------------------------------------------------------------------------

void ComposerDialog::setVisible(bool visible) {
    if (visible && !isVisible()) centreOnMainWindow();
    QDialog::setVisible(visible);
}

void ComposerDialog::centreOnMainWindow() {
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

void ComposerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) app_.guard([this] { prepareOpening(); });
}

void ComposerDialog::prepareOpening() {
    // The hint box shows the hints while the dialog is open; the main window takes
    // the handler back when it closes.
    app_.setHintHandler([this] { showHint(); }, this);
    // A background as wide as the screen, unless the picture loaded below sets its width.
    if (QScreen* s = QGuiApplication::primaryScreen()) ui_->widthBox->setValue(s->geometry().width());
    ui_->pages->setCurrentWidget(ui_->picturePage);
    // The picture choice shows its controls again, with the paths left from the
    // previous opening (none on the first, where it only clears the preview).
    applyPictureChoice();
    mainWindowPicture_ = host_ ? host_->currentPicture() : QString();
    // The working files' paths are taken afresh on every opening.
    const QString folder = app_.workingFolder();
    backgroundFile_ = folder + QStringLiteral("BackGnd.bmp");
    pictureFile_ = folder + QStringLiteral("ForeGnd.bmp");
    // The main window's picture becomes the source whatever the picture choice.
    loadSourcePicture(mainWindowPicture_);
}

void ComposerDialog::keyPressEvent(QKeyEvent* event) {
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

void ComposerDialog::showHint() { ui_->hintBox->setPlainText(app_.hint()); }

// ---- the source picture ------------------------------------------------------------------

void ComposerDialog::showPreview(const Bitmap& picture) {
    preview_ = picture;
    if (preview_.empty())
        ui_->preview->clear();
    else
        ui_->preview->setPixmap(QPixmap::fromImage(preview_.toDisplayImage()));
}

void ComposerDialog::loadPreview(const QString& path) {
    Bitmap picture;
    picture.loadFromFile(path);
    showPreview(picture);
}

void ComposerDialog::loadSourcePicture(const QString& path) {
    // A path that names no file clears the preview and nothing else: the
    // previous source picture stays.
    if (!fileExists(path)) {
        showPreview(Bitmap());
        return;
    }
    // The working copy, which the resample rewrites and "Create" draws.
    Bitmap picture;
    picture.loadFromFile(path);
    picture.saveToFile(pictureFile_);
    const int w = picture.width(), h = picture.height();
    // The stretch boxes take the picture's size as text, so a width above the
    // box's limit is kept as it is. Each text change runs the aspect rule,
    // still with the previous picture's ratio; it also copies the height into
    // the background height box and the width into the gradient offset.
    ui_->stretchHeightBox->setText(QString::number(h));
    ui_->stretchWidthBox->setText(QString::number(w));
    // The background as wide as the picture, the resample at the picture's own
    // size, and the gradients beginning right of the picture.
    ui_->widthBox->setValue(w);
    stretchWidth_ = w;
    stretchHeight_ = h;
    ui_->gradientOffsetBox->setText(w < 1 ? QStringLiteral("0") : QString::number(w));
    aspectRatio_ = aspect::ratioOf(w, h);
    sourcePicture_ = path;
    loadPreview(sourcePicture_);
}

void ComposerDialog::applyPictureChoice() {
    const int choice = ui_->pictureChoice->itemIndex();
    // "No picture" hides the size settings and clears the preview. The source
    // picture and its working file stay: "Create" still derives some
    // backgrounds from them and only leaves out drawing the picture.
    if (choice == static_cast<int>(PictureChoice::None)) {
        ui_->settingsPanel->hide();
        loadSourcePicture(QString());
        ui_->gradientOffsetBox->setText(QStringLiteral("0"));
    } else {
        ui_->settingsPanel->show();
    }
    // The browse button belongs to "Load new picture", which brings back the
    // picture last browsed.
    if (choice == static_cast<int>(PictureChoice::LoadNew)) {
        ui_->loadButton->show();
        loadSourcePicture(newPicture_);
    } else {
        ui_->loadButton->hide();
    }
    if (choice == static_cast<int>(PictureChoice::MainWindowPicture)) loadSourcePicture(mainWindowPicture_);
}

void ComposerDialog::loadNewPicture() {
    newPicture_ = host_ ? host_->choosePicture(ui_->loadButton) : QString();
    if (fileExists(newPicture_)) loadSourcePicture(newPicture_);
    // The text, not the value: the height may stay above its limit until the box is left.
    ui_->heightBox->setText(ui_->stretchHeightBox->text());
}

// ---- colours and tile ------------------------------------------------------------------------

IColorDialog& ComposerDialog::colorDialog() {
    if (!colorDialog_) colorDialog_ = app_.services().newColorDialog();
    return *colorDialog_;
}

void ComposerDialog::setColor(int which, Color c) {
    QFrame* swatch = which == 1 ? ui_->colorSwatch1 : ui_->colorSwatch2;
    (which == 1 ? color1_ : color2_) = c;
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, toQColor(c));
    swatch->setPalette(pal);
}

// The shared dialog opens at the colour the button's swatch shows; a cancelled
// dialog changes nothing.
void ComposerDialog::chooseColor(int which) {
    IColorDialog& dialog = colorDialog();
    dialog.setColor(toQColor(which == 1 ? color1_ : color2_));
    if (dialog.execute(this)) {
        const QColor c = dialog.color();
        setColor(which, rgbColor(c.red(), c.green(), c.blue()));
    }
}

void ComposerDialog::chooseColor1() { chooseColor(1); }

void ComposerDialog::chooseColor2() { chooseColor(2); }

void ComposerDialog::chooseTile() {
    tilePicture_ = host_ ? host_->choosePicture(ui_->tileButton) : QString();
    if (!fileExists(tilePicture_)) return;
    Bitmap tile;
    tile.loadFromFile(tilePicture_);
    tile_ = tile;
    if (tile_.empty())
        ui_->tileView->clear();
    else
        ui_->tileView->setPixmap(QPixmap::fromImage(tile_.toDisplayImage()));
    // The old result no longer matches: it becomes a zero-byte file.
    Bitmap().saveToFile(backgroundFile_);
}

// ---- stretch controls --------------------------------------------------------------------------

AspectChoice ComposerDialog::chosenAspect() const { return static_cast<AspectChoice>(ui_->aspectChoice->itemIndex()); }

int ComposerDialog::widthFromHeight() {
    ui_->stretchWidthBox->setEnabled(false);
    return aspect::widthFor(ui_->stretchHeightBox->value(), aspectRatio_);
}

int ComposerDialog::heightFromWidth() {
    ui_->stretchHeightBox->setEnabled(false);
    return aspect::heightFor(ui_->stretchWidthBox->value(), aspectRatio_, ui_->stretchHeightBox->value());
}

void ComposerDialog::aspectRule(bool heightChanged) {
    // The box that follows the other is set from the ratio. Setting it runs
    // this rule once more, nested; the nested run computes the same value,
    // which changes no text, so the nesting ends there.
    switch (chosenAspect()) {
    case AspectChoice::Vertical: ui_->stretchWidthBox->setValue(widthFromHeight()); break;
    case AspectChoice::Horizontal: ui_->stretchHeightBox->setValue(heightFromWidth()); break;
    default: break;
    }
    // The resample's size follows the boxes.
    stretchWidth_ = ui_->stretchWidthBox->value();
    stretchHeight_ = ui_->stretchHeightBox->value();
    // The changed size carries over to the background: the stretched height
    // becomes its height, the stretched width the gradient offset (each box
    // applying its own limits).
    if (heightChanged)
        ui_->heightBox->setValue(ui_->stretchHeightBox->value());
    else
        ui_->gradientOffsetBox->setValue(ui_->stretchWidthBox->value());
}

void ComposerDialog::stretchWidthChanged() { aspectRule(false); }
void ComposerDialog::stretchHeightChanged() { aspectRule(true); }

void ComposerDialog::applyStretchCheck() {
    const bool on = ui_->stretchCheck->isChecked();
    ui_->stretchWidthBox->setEnabled(on);
    ui_->stretchHeightBox->setEnabled(on);
    ui_->aspectChoice->setEnabled(on);
}

void ComposerDialog::updateStretchControls() {
    if (chosenAspect() != AspectChoice::None) return;
    applyStretchCheck();
}

void ComposerDialog::applyAspectChoice() {
    ui_->stretchWidthBox->setEnabled(true);
    ui_->stretchHeightBox->setEnabled(true);
    switch (chosenAspect()) {
    case AspectChoice::Vertical: ui_->stretchWidthBox->setEnabled(false); break;
    case AspectChoice::Horizontal: ui_->stretchHeightBox->setEnabled(false); break;
    default: break;
    }
}

// ---- resample -------------------------------------------------------------------------------------

void ComposerDialog::resamplePicture() {
    WaitCursor wait;
    const long long w = stretchWidth_, h = stretchHeight_;
    // A size without pixels would leave an empty working file, and the picture lost.
    if (w < 1 || h < 1)
        throw Error(
            Message{VARNEL_TRANSLATE_NOOP(
                        "varnel::msg",
                        "The picture cannot be stretched to %1 x %2 pixels: width and height must be at least 1"),
                    {std::to_string(w), std::to_string(h)}});
    if (w * h > kMaxResamplePixels) throw Error(notEnoughMemoryFor(w, h));
    Bitmap target(static_cast<int>(w), static_cast<int>(h));
    Bitmap source;
    source.loadFromFile(pictureFile_);
    // The resampler's work picture is the target's width by the source's height.
    if (w * source.height() > kMaxResamplePixels) throw Error(notEnoughMemoryFor(w, source.height()));
    resampleBitmap(source, target, kResampleFilter.kernel, kResampleFilter.support);
    target.saveToFile(pictureFile_);
    loadPreview(pictureFile_);
}

// ---- Create -----------------------------------------------------------------------------------------

void ComposerDialog::createImage() {
    // The preview is cleared first: a command that stops on an error, wherever
    // it stops, leaves it empty.
    showPreview(Bitmap());
    ComposeInputs in = readComposeInputs();
    ComposeResult result;
    {
        WaitCursor wait;
        result = composeBackground(std::move(in));
    }
    for (const QString& text : result.messages) app_.showMessage(translatedMessage(text));
    WaitCursor wait;
    if (result.save) result.background.saveToFile(backgroundFile_);
    // The preview shows the result file, also when the command left it as it was.
    loadPreview(backgroundFile_);
}

// The buttons stand for their modes by name, not by their place in the group.
BackgroundMode ComposerDialog::chosenMode() const {
    const int index = ui_->backgroundMode->itemIndex();
    if (index < 0) return kBackgroundModes.front().mode;
    const QString name = ui_->backgroundMode->item(index)->objectName();
    if (const BackgroundModeRow* row = backgroundModeOfObject(name.toStdString())) return row->mode;
    throw Error("The background mode " + name.toStdString() + " is not known");
}

ComposeInputs ComposerDialog::readComposeInputs() {
    ComposeInputs in;
    // The picture counts once a picture has been accepted in this run.
    if (!sourcePicture_.isEmpty()) {
        in.picture.loadFromFile(pictureFile_);
        in.havePicture = true;
    }
    // The background's size limits, written back to the boxes before anything
    // else can stop the command.
    const BackgroundSize typed{ui_->widthBox->value(), ui_->heightBox->value()};
    const BackgroundSize limited = limitBackgroundSize(typed);
    if (limited.width != typed.width) ui_->widthBox->setValue(limited.width);
    if (limited.height != typed.height) ui_->heightBox->setValue(limited.height);
    const int W = ui_->widthBox->value();
    const int H = ui_->heightBox->value();
    // The offset's text is read strictly here, so text that is no integer
    // stops the command.
    const QString offsetText = ui_->gradientOffsetBox->text();
    const std::optional<int> offset = SpinEdit::parseInteger(offsetText);
    if (!offset) throw Error(msg::notValidInteger(offsetText.toStdString()));
    if (gradientOffsetBeyond(*offset, W)) ui_->gradientOffsetBox->setText(QStringLiteral("0"));

    in.choice = static_cast<PictureChoice>(std::max(0, ui_->pictureChoice->itemIndex()));
    in.mode = chosenMode();
    in.color1 = color1_;
    in.color2 = color2_;
    in.width = W;
    in.height = H;
    in.gradientOffset = ui_->gradientOffsetBox->value();
    in.mergeDivisor = ui_->mergeBox->value();
    in.offsetH = ui_->horizontalOffsetBox->value();
    in.offsetV = ui_->verticalOffsetBox->value();
    in.stretch = ui_->stretchCheck->isChecked();
    in.stretchWidth = ui_->stretchWidthBox->value();
    in.stretchHeight = ui_->stretchHeightBox->value();
    in.tile = tile_;
    return in;
}

// ---- Save and hand-back ------------------------------------------------------------------------------

void ComposerDialog::savePreview() {
    if (!saveDialog_) {
        saveDialog_ = app_.services().newFileDialog(FileDialogKind::SavePicture);
        saveDialog_->setDefaultExt(QStringLiteral("*.bmp"));
    }
    // The first save offers the documents folder, later ones the folder of the last save.
    saveDialog_->setFilter(IFileDialog::bitmapFilterText());
    if (saveDialog_->initialDir().isEmpty()) saveDialog_->setInitialDir(documentsFolder());
    if (!saveDialog_->execute(this)) return;
    // The preview is written as a bitmap whatever extension was typed, replacing
    // a file of that name; an empty preview writes nothing.
    const QString name = saveDialog_->fileName();
    if (!preview_.empty()) preview_.saveToFile(name);
    QString folder = QFileInfo(name).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    saveDialog_->setInitialDir(QDir::toNativeSeparators(folder));
}

void ComposerDialog::handBackPreview() {
    preview_.saveToFile(backgroundFile_);
    if (host_) {
        host_->setCurrentPicture(backgroundFile_);
        host_->showPicture(backgroundFile_);
    }
}

}  // namespace varnel
