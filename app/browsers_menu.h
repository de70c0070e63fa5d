#pragma once
// The main window's Browsers menu: one entry per browser profile found on this
// machine, checked where Varnel's picture is in it now (read from the
// profile's own files each time the menu opens). Picking an unchecked entry
// sends the current picture there, picking a checked one takes it away; "Send
// to all browsers" and "Remove from all browsers" do so for every entry, and
// "Export theme..." writes a Chromium theme folder for loading by hand (the
// only way into the Chromium family on Windows). "Icons and text" chooses the
// colour of the browsers' icons and labels over the picture (Automatic, Light,
// Dark; kept in Varnel's settings), and "Preview in browsers..." shows how
// Firefox and the Chromium family will show the picture. The work itself is
// browsers/toolbar_delivery.h's.

#include <QMenu>
#include <QString>

#include <functional>

#include "browsers/browser_profiles.h"
#include "browsers/icon_colours.h"

namespace varnel {

class Application;

class BrowsersMenu : public QMenu {
    Q_OBJECT
public:
    struct Sources {
        // The picture to send: the main window's current picture.
        std::function<QString()> currentPicture;
        // Where the profiles are looked for (the user's own folders).
        std::function<browsers::Places()> places = browsers::systemPlaces;
        // Varnel's data folder for the Chromium theme's package and key.
        QString dataFolder;
        // Asks for the folder an exported theme goes into; empty when cancelled.
        std::function<QString(QWidget* parent)> chooseExportFolder;
        // The "Icons and text" choice kept in Varnel's settings ("auto",
        // "light", "dark"; anything else reads as "auto").
        std::function<QString()> loadIconTone;
        std::function<void(const QString&)> saveIconTone;
        // Shows the previews of Firefox's and the Chromium family's toolbars.
        std::function<void(QWidget* parent, const QImage& firefox, const QImage& chromium)> showPreview;
    };

    BrowsersMenu(Application& app, Sources sources, QWidget* parent = nullptr);

    const Sources& sources() const { return sources_; }
    void setSources(Sources sources);

    // Rebuilds the entries from the profiles found now (done each time the
    // menu is about to show).
    void refresh();

    // The entry of a profile folder, or nullptr.
    QAction* entryFor(const QString& folder) const;
    QAction* sendToAllAction() const { return sendToAll_; }
    QAction* removeFromAllAction() const { return removeFromAll_; }
    QAction* exportThemeAction() const { return exportTheme_; }
    // "Icons and text" and its three choices; "Preview in browsers...".
    QMenu* iconToneMenu() const { return iconToneMenu_; }
    QAction* iconToneAction(browsers::IconTone tone) const;
    QAction* previewAction() const { return preview_; }
    // The tone a send uses: the checked choice.
    browsers::IconTone iconTone() const;

    static inline const QString kNoBrowser = QStringLiteral("No browser found");
    static inline const QString kNoPicture = QStringLiteral("Choose a picture with \"Browse Image\" first.");
    // After a send, as the reminder of "Image > IE".
    static QString reminder(const QStringList& titles);

private:
    // Makes the entries of the profiles last found, then the commands.
    void fill();
    void send(const QList<browsers::Profile>& profiles);
    void remove(const QList<browsers::Profile>& profiles);
    void exportTheme();
    QImage picture();
    // The icons' and labels' tone and the preview: made once, put back after
    // the commands each time the entries are made anew.
    void makeLookCommands();
    void addLookCommands();
    bool isLookCommand(const QAction* a) const;
    void chooseIconTone(browsers::IconTone tone);
    void showPreview();

    Application& app_;
    Sources sources_;
    QList<browsers::Profile> profiles_;
    QList<QAction*> entries_;
    QAction* sendToAll_;
    QAction* removeFromAll_;
    QAction* exportTheme_;
    QMenu* iconToneMenu_ = nullptr;
    QList<QAction*> iconToneActions_;  // Automatic, Light, Dark
    QAction* preview_ = nullptr;
};

}  // namespace varnel
