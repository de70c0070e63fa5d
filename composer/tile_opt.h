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
class TileOpt;
}

namespace varnel {

class Application;
class IPictureHost;
class IColorDialog;
class IFileDialog;
class SpinEdit;

// The components keep the names of the form file (tileopt.ui). Those whose
// names say little:
//   PageControl1   the pages TabSheet1 "Choose Picture", TabSheet2 "Image
//                  Dimensions" and TabSheet3 "Background"
//   GroupBox5      "Choose Picture": the picture choice and BtnLoad
//   PnlSettings    everything on "Image Dimensions"; hidden under "No picture"
//   GroupBox6      "Base Image Offset": where the picture is drawn
//   GroupBox3      "Stretch Image": CbxStretch, the stretch boxes, SpeedButton4
//   SpeedButton4   the resample button
//   GroupBox1      "Colors": the colour buttons btnBack1 and BtnBack2 and
//                  their swatches PnlColor and pnlColor2
//   Image1         the tile image under BtnTileBack
//   GroupBox4      "Background Size": width, height, gradient offset, merge
//   Panel1         the command panel at the right: SpeedButton2 "Create",
//                  SpeedButton3 "Save", SpeedButton1 "> Varnel", and Memo,
//                  which shows the hint of the control under the pointer
//   GroupBox2      "Preview", around ImgPreview
class TTileOpt : public QDialog {
    Q_OBJECT
public:
    // `app` is the program's application object; it outlives the dialog.
    TTileOpt(Application& app, IPictureHost* host, QWidget* parent = nullptr);
    ~TTileOpt() override;

    // The two browse buttons; the main window's BrowsePicture tells its callers apart by them.
    QToolButton* BtnLoad = nullptr;
    QToolButton* BtnTileBack = nullptr;
    QObject* loadButton() const;
    QObject* tileButton() const;

    // ---- handlers (bound to their controls, each under the application's guard)
    void FormActivate();           // the opening sequence, on each opening
    void actRadioPictureUpdate();  // picture choice picked
    void actLoadNewPicExecute();   // "Load New Picture"
    void actBackColorExecute();    // colour 1
    void actBackColor2Execute();   // colour 2
    void actBackImgExecute();      // "Tiled Background"
    void actStretchUpdate();       // idle update of the stretch controls
    void CbxStretchClick();
    void RadAspectClick();
    void SpnStretchW1Change();
    void SpnStretchH1Change();
    void SpeedButton4Click();         // the resample button: StretchPicture
    void actMakeFrameImageExecute();  // "Create"
    void SpeedButton3Click();         // "Save": SavePreview
    void SpeedButton1Click();         // "> Varnel": HandPreviewToMainWindow
    void MyOnHint();                  // the application's hint changed

    // ---- operations
    // Accepts a picture file as the source: copies it to the picture working file,
    // fills the size boxes from it and shows it. A path that names no file only
    // clears the preview.
    void LoadSourcePicture(const QString& path);
    // The stretched width that keeps the aspect ratio of the stretched height (disables the width box).
    int WidthFromHeight();
    // The stretched height that keeps the aspect ratio of the stretched width (disables the height box).
    int HeightFromWidth();
    // Resamples the picture working file to StretchWidth x StretchHeight.
    void StretchPicture();
    // Saves the preview under a name the user picks in the save dialog.
    void SavePreview();
    // Writes the preview to the result file and makes it the main window's
    // current and shown picture; the dialog stays open.
    void HandPreviewToMainWindow();

    // ---- state
    QString backGndFile() const { return BackGndFile; }
    QString foreGndFile() const { return ForeGndFile; }
    QString explorerPicture() const { return ExplorerPicture; }
    QString newPicture() const { return NewPicture; }
    QString sourcePicture() const { return SourcePicture; }
    QString tilePicturePath() const { return TilePicture; }
    int aspectRatio() const { return AspectRatio; }
    int stretchWidth() const { return StretchWidth; }
    int stretchHeight() const { return StretchHeight; }
    Color color1() const { return color1_; }
    Color color2() const { return color2_; }
    const Bitmap& previewPicture() const { return preview_; }
    const Bitmap& tileImage() const { return tile_; }

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AspectChoice aspectChoice() const;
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
    std::unique_ptr<Ui::TileOpt> ui_;
    IPictureHost* host_;

    QString BackGndFile, ForeGndFile;
    QString ExplorerPicture, NewPicture, SourcePicture, TilePicture;
    int AspectRatio = 0;
    int StretchWidth = 0, StretchHeight = 0;

    Color color1_ = colors::white, color2_ = colors::white;
    Bitmap preview_;  // what ImgPreview shows
    Bitmap tile_;     // what Image1 shows
    std::unique_ptr<IColorDialog> CDlg;
    std::unique_ptr<IFileDialog> SavePic;
};

}  // namespace varnel
