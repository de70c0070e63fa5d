// about-demo: the about box with the credits scroller and the tiled
// background switched on, for looking at both outside the program.
#include <QStringList>

#include "about/about_box_setup.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    varnel::GuardedApplication qapp(argc, argv);
    varnel::Application app;
    app.setTitle(QStringLiteral("Varnel"));

    varnel::AboutBoxSetup box(app);
    varnel::configureMainAboutBox(box);
    box.setShowsCredits(true);
    box.setTilesBackground(true);
    box.setCreditsText({
        QStringLiteral("[center][size=14][b]Varnel"),
        QStringLiteral("[center]the toolbar picture editor"),
        QString(),
        QStringLiteral("[center][color=$00FFFF]Pictures[/]"),
        QStringLiteral("[center]bitmaps, JPEGs, gradients"),
        QStringLiteral("[center][i]and mirrors"),
        QString(),
        QStringLiteral("[u]Keltmoor[/u] Tools, Themes and more"),
        QStringLiteral("[center][size=20][color=255]Thanks!"),
    });
    box.exec();
    return 0;
}
