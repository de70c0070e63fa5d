// Varnel: shows, replaces and clears the picture behind the web browser's toolbar.
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <memory>

#include "app/picture_dialog.h"
#include "app/main_window.h"
#include "composer/composer_dialog.h"
#include "platform/application.h"
#include "platform/registry/registry_store.h"
#include "platform/translations.h"

namespace {

std::shared_ptr<varnel::registry::Store> openStore() {
#ifdef _WIN32
    return varnel::registry::makeWindowsStore();
#else
    // Without a system registry the settings live in a registry export file in
    // the user's configuration folder (~/.config/Varnel/registry.reg).
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return varnel::registry::makeFileStore(QDir(dir).filePath(QStringLiteral("registry.reg")).toStdString());
#endif
}

}  // namespace

int main(int argc, char** argv) {
    varnel::GuardedApplication qapp(argc, argv);
    // The user's language, where Varnel speaks it; English otherwise.
    varnel::installTranslations(qapp);
    varnel::Application app;
    // The program's file dialogs preview the selected picture.
    app.services().newFileDialog = varnel::newPictureDialog;
    app.setTitle(QStringLiteral("Varnel"));
    // Ties the windows to the installed desktop entry (and so to its icon).
    QGuiApplication::setDesktopFileName(varnel::Application::applicationId());

    varnel::MainWindow window(app, openStore());
    // The program icon, also shown by the about box.
    qapp.setWindowIcon(window.windowIcon());

    // The composer dialog: created hidden, reused by every "Create Image".
    varnel::ComposerDialog composer(app, &window, &window);
    window.setComposer(&composer);
    window.setComposerButtons(composer.loadButton(), composer.tileButton());

    window.show();
    return qapp.exec();
}
