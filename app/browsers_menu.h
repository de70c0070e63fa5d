#pragma once
// The main window's Browsers menu: one submenu per browser profile found on
// this machine, titled with what the profile holds now (Varnel's current
// picture, an older one, or none: read from the profile's own files and
// compared with the current picture each time the menu opens), with "Send
// picture" (which brings any profile to the current picture) and "Remove
// picture". "Send to all browsers" and "Remove from all browsers" do so for
// every profile, and "Export theme" writes the files for loading by hand: a
// Chromium theme folder (the only way into the Chromium family on Windows) or
// Firefox's stylesheet, picture and user.js. "Icons and text" chooses the
// colour of the browsers' icons and labels over the picture (Automatic,
// Light, Dark; kept in Varnel's settings), and "Preview in browsers..." shows
// how Firefox and the Chromium family will show the picture. The work itself is
// browsers/toolbar_delivery.h's.

#include <QMenu>
#include <QString>

#include <functional>

#include "browsers/browser_profiles.h"
#include "browsers/icon_colours.h"
#include "browsers/toolbar_delivery.h"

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

    // The submenu of a profile folder, its two commands, and what it holds
    // (nullptr, None when no such profile is listed).
    QMenu* entryFor(const QString& folder) const;
    QAction* sendActionFor(const QString& folder) const;
    QAction* removeActionFor(const QString& folder) const;
    browsers::Holding holdingOf(const QString& folder) const;

    QAction* sendToAllAction() const { return sendToAll_; }
    QAction* removeFromAllAction() const { return removeFromAll_; }
    QMenu* exportMenu() const { return exportMenu_; }
    QAction* exportChromiumAction() const { return exportChromium_; }
    QAction* exportFirefoxAction() const { return exportFirefox_; }
    // "Icons and text" and its three choices; "Preview in browsers...".
    QMenu* iconToneMenu() const { return iconToneMenu_; }
    QAction* iconToneAction(browsers::IconTone tone) const;
    QAction* previewAction() const { return preview_; }
    // The tone a send uses: the checked choice.
    browsers::IconTone iconTone() const;

    // The help file's topic of this menu.
    static constexpr int kHelpContext = 15;
    static inline const QString kNoBrowser =
        QStringLiteral(QT_TRANSLATE_NOOP("varnel::BrowsersMenu", "No browser found"));
    static inline const QString kNoPicture =
        QStringLiteral(QT_TRANSLATE_NOOP("varnel::BrowsersMenu", "Choose a picture with \"Browse Image\" first."));
    // What a profile's title says it holds; kSomePicture while there is no
    // current picture to compare with.
    static QString holdingText(browsers::Holding holding);
    static inline const QString kSomePicture =
        QStringLiteral(QT_TRANSLATE_NOOP("varnel::BrowsersMenu", "Varnel's picture"));
    // After a send, as the reminder of "Image > IE", and after a removal.
    static QString reminder(const QStringList& titles);
    static QString removalReminder(const QStringList& titles);

private:
    struct Entry {
        browsers::Profile profile;
        browsers::Holding holding = browsers::Holding::None;
        QMenu* menu = nullptr;
        QAction* send = nullptr;
        QAction* remove = nullptr;
    };
    // Makes the entries of the profiles last found, then the commands.
    void fill();
    const Entry* find(const QString& folder) const;
    void send(const QList<browsers::Profile>& profiles);
    void remove(const QList<browsers::Profile>& profiles);
    void exportFiles(browsers::Family family);
    QImage picture();
    // Asks for a picture first, where a command needs one and there is none.
    void tellNoPicture();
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
    QByteArray currentDigest_;
    QList<Entry> entries_;
    QList<QObject*> made_;  // what fill() made, deleted when it fills again
    QAction* sendToAll_;
    QAction* removeFromAll_;
    QMenu* exportMenu_;
    QAction* exportChromium_;
    QAction* exportFirefox_;
    QMenu* iconToneMenu_ = nullptr;
    QList<QAction*> iconToneActions_;  // Automatic, Light, Dark
    QAction* preview_ = nullptr;
};

}  // namespace varnel
