// The program's working files in an installed layout and in a portable copy:
// the JPEG conversion, the value sent to the browser, the composer's working
// files and the help file all follow the one rule of Application::workingFolder().
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/main_window.h"
#include "composer/composer_dialog.h"
#include "platform/registry/registry_store.h"
#include "platform/testing/fakes.h"

using namespace varnel;

namespace {

QStringList filesUnder(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

}  // namespace

class TestInstalledProgram : public QObject {
    Q_OBJECT
private slots:
    void workingFiles_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("portable copy") << false;
    }
    void workingFiles() {
        QFETCH(bool, installed);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QDir root(tmp.path());
        // The program's tree: prefix/bin/Varnel and, installed, prefix/share/<id>/Varnel.hlp
        // (on Windows: the setup's uninstaller beside the program, and the help
        // file too); a portable copy carries its help file beside the program.
#ifdef Q_OS_WIN
        const QString helpFile = "prefix/bin/Varnel.hlp";
        const QString installMark = "prefix/bin/" + Application::uninstallerName();
#else
        const QString data = "prefix/share/" + Application::applicationId() + "/";
        const QString helpFile = installed ? data + "Varnel.hlp" : "prefix/bin/Varnel.hlp";
        const QString installMark;  // the data folder of the help file is the mark
#endif
        QVERIFY(root.mkpath(QFileInfo(root.filePath(helpFile)).path()));
        QVERIFY(root.mkpath("prefix/bin"));
        QVERIFY(QFile(root.filePath(helpFile)).open(QIODevice::WriteOnly));
        if (installed && !installMark.isEmpty()) QVERIFY(QFile(root.filePath(installMark)).open(QIODevice::WriteOnly));
        const QStringList before = filesUnder(root.filePath("prefix"));
        const QString photo = root.filePath("photo.jpg");
        QImage picture(48, 32, QImage::Format_RGB32);
        picture.fill(qRgb(200, 120, 40));
        QVERIFY(picture.save(photo, "JPEG"));

        testing::Fakes fakes;
        Application app(fakes.services());
        app.setTitle(QStringLiteral("Varnel"));  // which names the user's data folder
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(QDir(userData).removeRecursively());
        app.setExeName(root.filePath("prefix/bin/Varnel"));
        std::shared_ptr<registry::Store> store = registry::makeFileStore(root.filePath("registry.reg").toStdString());
        MainWindow window(app, store);
        ComposerDialog composer(app, &window, &window);

        const QString folder = QDir::toNativeSeparators(installed ? userData + '/' : root.filePath("prefix/bin/"));
        QCOMPARE(app.workingFolder(), folder);

        // A JPEG becomes the conversion file in the working folder, and the
        // browser's setting names it there.
        fakes.files->answers = {photo};
        window.browseAction->trigger();
        QCOMPARE(window.currentPicture(), folder + "ImgFromJpg.bmp");
        QVERIFY(QFileInfo(folder + "ImgFromJpg.bmp").isFile());
        window.sendAction->trigger();
        auto key = store->openKey(registry::Root::CurrentUser, MainWindow::kToolbarKey);
        QVERIFY(key);
        QCOMPARE(QString::fromStdString(key->readString(MainWindow::kBackBitmap)), folder + "ImgFromJpg.bmp");

        // The composer's working files.
        composer.prepareOpening();
        QCOMPARE(composer.backgroundFile(), folder + "BackGnd.bmp");
        QCOMPARE(composer.pictureFile(), folder + "ForeGnd.bmp");
        QVERIFY(QFileInfo(folder + "ForeGnd.bmp").isFile());

        window.helpAction->trigger();
        QCOMPARE(fakes.help->requests.size(), size_t(1));
        QCOMPARE(fakes.help->requests[0].file, QDir::toNativeSeparators(root.filePath(helpFile)));

        QCOMPARE(fakes.messages->errors(), std::vector<QString>{});
        // Installed, nothing is written into the program's tree.
        if (installed)
            QCOMPARE(filesUnder(root.filePath("prefix")), before);
        else
            QVERIFY(!QFileInfo::exists(userData));
        QVERIFY(QDir(userData).removeRecursively());
    }
};

int main(int argc, char** argv) {
    // The user's data folder goes to a test location, never the real one.
    QStandardPaths::setTestModeEnabled(true);
    GuardedApplication qapp(argc, argv);
    TestInstalledProgram t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_installed_program.moc"
