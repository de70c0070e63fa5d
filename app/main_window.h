#pragma once
// The main window: a cool bar with five command buttons and the address panel,
// the menu, and the picture state the whole program shares: the picture the
// user works with (the current picture), the one last sent to the browser
// (the toolbar picture), the preview in the cool bar, the browser's setting in the
// registry store, picture browsing and the send command.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "about/about_box_setup.h"
#include "app/browsers_menu.h"
#include "composer/picture_host.h"
#include "platform/application.h"
#include "platform/registry/registry_store.h"
#include "platform/services.h"
#include "ui_main_window.h"
#include "varnel_maker.h"

namespace varnel {

class MainWindow : public QMainWindow, public IPictureHost, public Ui::MainWindow {
    Q_OBJECT
public:
    // The browser's setting: the current user's key, its value and the filters
    // of the picture open dialog. The texts are English, as written; the window
    // shows them through tr().
    static inline const char* const kToolbarKey = "Software\\Microsoft\\Internet Explorer\\Toolbar";
    // Varnel's own settings: the Browsers menu's "Icons and text" choice.
    static inline const char* const kSettingsKey = "Software\\Varnel";
    static inline const char* const kBrowserIcons = "BrowserIcons";
    static inline const char* const kBackBitmap = "BackBitmap";
    static inline const QString kPictureFilter =
        QStringLiteral(QT_TRANSLATE_NOOP("varnel::MainWindow", "Windows Bitmaps and Jpegs |*.bmp;*.jpg;*.jpeg"));
    static inline const QString kSendReminder = QStringLiteral(QT_TRANSLATE_NOOP(
        "varnel::MainWindow",
        "Picture will be visible in Explorer and Outlook Express\n\rafter closing and restarting Explorer!"));
    static inline const QString kConversionFile = QStringLiteral("ImgFromJpg.bmp");
    static inline const QString kDefaultWebAddress = QString::fromUtf8(maker::webAddress);

    // Builds the window from its form (main_window.ui), starts following the
    // hint line and reads the browser's setting (errors of that start-up read
    // are shown in the error box; the window still opens).
    MainWindow(Application& app, std::shared_ptr<registry::Store> store, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- commands (bound to the actions, each under the application's guard)
    void browsePicture();         // "Browse Image"
    void sendToClassicBrowser();  // "Image > IE": the classic "BackBitmap" setting
    void deletePicture();         // "Delete Image"
    void showAbout();             // "About Varnel"
    void createImage();           // "Create Image": the composer dialog
    void showHelp();              // "Help me"

    // ---- operations
    // Shows the application's hint in the address panel.
    void showHint();
    // Opens the maker's web page in the desktop's browser (a click on the
    // address panel).
    void openWebPage();

    // ---- picture state
    QString currentPicture() const override { return currentPicture_; }
    void setCurrentPicture(const QString& path) override;
    void showPicture(const QString& path) override;
    void writeToolbarPicture();
    QString choosePicture(QObject* requester) override;
    // Gives a bitmap path for `path` in `result`, converting a JPEG picture to the
    // conversion file first; leaves `result` untouched when `path` is empty.
    void preparePicture(const QString& path, QString& result);
    QString toolbarPicture() const { return toolbarPicture_; }

    // ---- collaborators
    // The picture open dialog, one for the whole run, shared with the composer.
    IFileDialog& openPictureDialog() { return *openPictureDialog_; }
    // The composer's two browse buttons, told apart by identity.
    void setComposerButtons(QObject* loadButton, QObject* tileButton);
    // The composer dialog shown by "Create Image".
    void setComposer(QDialog* dlg) { composer_ = dlg; }
    // The Browsers menu, between "Create Image" and "Help".
    BrowsersMenu* browsersMenu() const { return browsersMenu_; }
    // What "About Varnel" runs: the about box's set-up, configured with the
    // program's texts.
    AboutBoxSetup* aboutBoxSetup = nullptr;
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
    void startUp();
    void bindActions();
    void addBrowsersMenu();
    void readToolbarPicture();
    void loadPreview(const QString& path);
    void clearPreview();

    Application& app_;
    std::shared_ptr<registry::Store> store_;
    std::unique_ptr<IFileDialog> openPictureDialog_;
    QString currentPicture_;
    QString toolbarPicture_;
    QPointer<QObject> composerLoadButton_;
    QPointer<QObject> composerTileButton_;
    QPointer<QDialog> composer_;
    QString webAddress_ = kDefaultWebAddress;
    BrowsersMenu* browsersMenu_ = nullptr;
    bool reduceColours_ = false;
};

}  // namespace varnel
