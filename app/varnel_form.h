#pragma once
// The main window: a cool bar with five command buttons and the address panel,
// the menu, and the picture state the whole program shares: the picture the
// user works with (CurrentPicture), the one last sent to the browser
// (ToolbarPicture), the preview in the cool bar, the browser's setting in the
// registry store, picture browsing and the send command.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "about/about_dlg.h"
#include "app/browsers_menu.h"
#include "composer/picture_host.h"
#include "platform/application.h"
#include "platform/registry/registry_store.h"
#include "platform/services.h"
#include "ui_mainform.h"
#include "varnel_maker.h"

namespace varnel {

// The components keep the names of the form file (mainform.ui). Those whose
// names say little:
//   CoolBar1       the cool bar: ToolBar1 above ToolBar2, the toolbar picture
//                  behind both
//   ToolButton1-5  ToolBar1's buttons "Browse Image", "Image > IE", "About
//                  Varnel", "Delete Image" and "Create Image"
//   Label1         ToolBar2's caption "My Address"
//   Panel1         the address panel beside it: shows the hint of the control
//                  under the pointer (the maker's web address when there is
//                  none) and opens the maker's web page when clicked
//   MainMenu1      the menu bar; Open1, ShowinIE1, DeleteImage1 and MnuOptions
//                  are its commands, Help1 its help menu with AboutVarnel2 and
//                  Helpme2
class TForm1 : public QMainWindow, public IPictureHost, public Ui::TForm1 {
    Q_OBJECT
public:
    // The browser's setting: the current user's key, its value and the filters
    // of the picture open dialog.
    static inline const char* const kToolbarKey = "Software\\Microsoft\\Internet Explorer\\Toolbar";
    static inline const char* const kBackBitmap = "BackBitmap";
    static inline const QString kPictureFilter = QStringLiteral("Windows Bitmaps and Jpegs |*.bmp;*.jpg;*.jpeg");
    static inline const QString kBitmapFilter = QStringLiteral("Windows Bitmap |*.bmp;");
    static inline const QString kSendReminder = QStringLiteral(
        "Picture will be visible in Explorer and Outlook Express\n\rafter closing and restarting Explorer!");
    static inline const QString kConversionFile = QStringLiteral("ImgFromJpg.bmp");
    static inline const QString kDefaultWebAddress = QString::fromUtf8(maker::webAddress);

    // Builds the window from its form (mainform.ui) and runs FormCreate (errors
    // of the start-up read are shown in the error box; the window still opens).
    TForm1(Application& app, std::shared_ptr<registry::Store> store, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- handlers
    void FormCreate(QObject* sender);
    void MyOnHint(QObject* sender);
    void Panel1Click(QObject* sender);  // OpenWebPage
    void OpenActionExecute(QObject* sender);
    void ShowinIEActionExecute(QObject* sender);
    void DelimgActionExecute(QObject* sender);
    void AboutActionExecute(QObject* sender);
    void actCreateExecute(QObject* sender);
    void actHelpExecute(QObject* sender);

    // ---- operations
    // Opens the maker's web page in the desktop's browser.
    void OpenWebPage();

    // ---- picture state
    QString GetCurrentPicture() const override { return CurrentPicture; }
    void SetCurrentPicture(const QString& path) override;
    void ShowPicture(const QString& path) override;
    void WriteToolbarPicture();
    QString BrowsePicture(QObject* sender) override;
    // Gives a bitmap path for `path` in `result`, converting a JPEG picture to the
    // conversion file first; leaves `result` untouched when `path` is empty.
    void PreparePicture(const QString& path, QString& result);
    QString toolbarPicture() const { return ToolbarPicture; }

    // ---- collaborators
    // The picture open dialog, one for the whole run, shared with the composer.
    IFileDialog& openPictureDialog() { return *OpenPictureDialog1; }
    // The composer's two browse buttons, told apart by identity.
    void setComposerButtons(QObject* btnLoad, QObject* btnTileBack);
    // The composer dialog shown by "Create Image".
    void setComposer(QDialog* dlg) { composer_ = dlg; }
    // The Browsers menu, between "Create Image" and "Help".
    BrowsersMenu* browsersMenu() const { return browsersMenu_; }
    // What "About Varnel" runs.
    // The about dialog component, configured with the program's texts.
    TAboutBoxDlg* AboutBox = nullptr;
    // The maker's web page: the form's and the panel's hint, the panel's caption
    // and tooltip, and the only address the panel opens. The form file
    // leaves them empty; the window sets them from kDefaultWebAddress.
    QString webAddress() const { return webAddress_; }
    void setWebAddress(const QString& address);
    // Whether JPEG pictures are reduced to 236 colours (a screen of 256 colours or
    // fewer when the program started).
    bool reducesColours() const { return reduceColours_; }
    void setReducesColours(bool on) { reduceColours_ = on; }

    // The file-name part of a path (after its last separator) and its folder part
    // (up to and including the last separator).
    static QString fileNamePart(const QString& path);
    static QString folderPart(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindActions();
    void addBrowsersMenu();
    void readToolbarPicture();
    void loadPreview(const QString& path);
    void clearPreview();

    Application& app_;
    std::shared_ptr<registry::Store> store_;
    std::unique_ptr<IFileDialog> OpenPictureDialog1;
    QString CurrentPicture;
    QString ToolbarPicture;
    QPointer<QObject> btnLoad_;
    QPointer<QObject> btnTileBack_;
    QPointer<QDialog> composer_;
    QString webAddress_ = kDefaultWebAddress;
    BrowsersMenu* browsersMenu_ = nullptr;
    bool reduceColours_ = false;
};

}  // namespace varnel
