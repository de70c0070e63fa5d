#pragma once
// The composer dialog: builds a new toolbar picture from a source picture, a
// background (colour, gradient, tile or one of the border effects), sizes and
// offsets, previews it, saves it and hands it back to the main window.
//
// The dialog is created hidden at start and reused for the whole run; everything
// it holds (choices, colours, sizes, paths, the tile image, the save folder)
// carries over from one opening to the next. Its two working files live in the
// working folder (Application::workingFolder()): "ForeGnd.bmp" (the working
// copy of the source picture) and "BackGnd.bmp" (the result).

#include <QDialog>
#include <QString>

#include <memory>

#include "composer/aspect_ratio.h"
#include "composer/composition.h"
#include "graphics/bitmap.h"

class QToolButton;
class QShowEvent;
class QKeyEvent;

namespace Ui {
class ComposerDialog;
}

namespace varnel {

class Application;
class IPictureHost;
class IColorDialog;
class IFileDialog;
class SpinEdit;

class ComposerDialog : public QDialog {
    Q_OBJECT
public:
    // `app` is the program's application object; it outlives the dialog.
    ComposerDialog(Application& app, IPictureHost* host, QWidget* parent = nullptr);
    ~ComposerDialog() override;

    // The two browse buttons ("Load New Picture" and "Tiled Background"); the
    // main window's choosePicture tells its callers apart by them.
    QToolButton* loadButton() const;
    QToolButton* tileButton() const;

    // ---- handlers (bound to their controls, each under the application's guard)
    void prepareOpening();         // the opening sequence, on each opening
    void applyPictureChoice();     // picture choice picked
    void loadNewPicture();         // "Load New Picture"
    void chooseColor1();           // colour 1
    void chooseColor2();           // colour 2
    void chooseTile();             // "Tiled Background"
    void updateStretchControls();  // idle update of the stretch controls
    void applyStretchCheck();      // the stretch check box enables the stretch boxes
    void applyAspectChoice();      // the box that follows the other is disabled
    void stretchWidthChanged();
    void stretchHeightChanged();
    void createImage();  // "Create"
    void showHint();     // the application's hint changed: the hint box shows it

    // ---- operations
    // Accepts a picture file as the source: copies it to the picture working file,
    // fills the size boxes from it and shows it. A path that names no file only
    // clears the preview.
    void loadSourcePicture(const QString& path);
    // The stretched width that keeps the aspect ratio of the stretched height (disables the width box).
    int widthFromHeight();
    // The stretched height that keeps the aspect ratio of the stretched width (disables the height box).
    int heightFromWidth();
    // The resample button: resamples the picture working file to the stretch size.
    void resamplePicture();
    // "Save": saves the preview under a name the user picks in the save dialog.
    void savePreview();
    // "> Varnel": writes the preview to the result file and makes it the main window's
    // current and shown picture; the dialog stays open.
    void handBackPreview();

    // ---- state
    QString backgroundFile() const { return backgroundFile_; }
    QString pictureFile() const { return pictureFile_; }
    QString mainWindowPicture() const { return mainWindowPicture_; }
    QString newPicture() const { return newPicture_; }
    QString sourcePicture() const { return sourcePicture_; }
    QString tilePicturePath() const { return tilePicture_; }
    int aspectRatio() const { return aspectRatio_; }
    int stretchWidth() const { return stretchWidth_; }
    int stretchHeight() const { return stretchHeight_; }
    // The mode of the checked background radio button, found by the button's
    // object name in the table of modes (the first mode while none is checked).
    BackgroundMode chosenMode() const;
    Color color1() const { return color1_; }
    Color color2() const { return color2_; }
    const Bitmap& previewPicture() const { return preview_; }
    const Bitmap& tileImage() const { return tile_; }

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AspectChoice chosenAspect() const;
    void aspectRule(bool heightChanged);
    // What "Create" composes, read from the controls and fields. Applies the
    // size limits to the boxes on the way; raises for a gradient offset that
    // is no integer and for an unreadable picture working file.
    ComposeInputs readComposeInputs();
    void showPreview(const Bitmap& picture);
    void loadPreview(const QString& path);
    void setColor(int which, Color c);
    void chooseColor(int which);  // runs the colour dialog for colour 1 or 2
    IColorDialog& colorDialog();
    void centreOnMainWindow();

    Application& app_;
    std::unique_ptr<Ui::ComposerDialog> ui_;
    IPictureHost* host_;

    QString backgroundFile_, pictureFile_;
    QString mainWindowPicture_, newPicture_, sourcePicture_, tilePicture_;
    int aspectRatio_ = 0;
    int stretchWidth_ = 0, stretchHeight_ = 0;

    Color color1_ = colors::white, color2_ = colors::white;
    Bitmap preview_;  // what the preview shows
    Bitmap tile_;     // what the tile view shows
    std::unique_ptr<IColorDialog> colorDialog_;
    std::unique_ptr<IFileDialog> saveDialog_;
};

}  // namespace varnel
