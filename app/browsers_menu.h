#pragma once
// The main window's Browsers menu: one entry per browser profile found on this
// machine, checked where Varnel's picture is in it now (read from the
// profile's own files each time the menu opens). Picking an unchecked entry
// sends the current picture there, picking a checked one takes it away; "Send
// to all browsers" and "Remove from all browsers" do so for every entry, and
// "Export theme..." writes a Chromium theme folder for loading by hand (the
// only way into the Chromium family on Windows). The work itself is
// browsers/toolbar_delivery.h's.

#include <QMenu>
#include <QString>

#include <functional>

#include "browsers/browser_profiles.h"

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

    Application& app_;
    Sources sources_;
    QList<browsers::Profile> profiles_;
    QList<QAction*> entries_;
    QAction* sendToAll_;
    QAction* removeFromAll_;
    QAction* exportTheme_;
};

}  // namespace varnel
