// varnel-fx does plain 24-bit bitmap files itself and hands every other layout
// to varnel-fx-qt beside it. Both ways must give the same file,
// byte for byte, and varnel-fx must work on its own for the cases it handles.
#include <QtTest>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>

#include "tests/support/files.h"
#include "tests/support/hand_bmp.h"
#include "tests/support/program_run.h"

namespace {

// The picture every input file holds: 37 x 11 (rows need padding), at most 256
// colours so that an 8-bit file with a palette can hold it too.
constexpr int kWidth = 37, kHeight = 11;

std::uint8_t indexAt(int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 31 + (x * y) % 5) % 256); }
// Blue, green, red of palette entry i.
void colourOf(int i, std::uint8_t bgr[3]) {
    bgr[0] = static_cast<std::uint8_t>(i * 53 + 11);
    bgr[1] = static_cast<std::uint8_t>(i * 97 + 200);
    bgr[2] = static_cast<std::uint8_t>(255 - i);
}

enum class Layout { Bits24, Bits24TopDown, Bits32, Bits8 };

QByteArray bmpFile(Layout layout) {
    const int bits = layout == Layout::Bits32 ? 32 : layout == Layout::Bits8 ? 8 : 24;
    const bool topDown = layout == Layout::Bits24TopDown;
    support::HandBmp f(kWidth, kHeight, bits, topDown);
    for (int i = 0; bits == 8 && i < 256; ++i) {
        std::uint8_t c[3];
        colourOf(i, c);
        for (int k = 0; k < 3; ++k) f.paletteEntry(i)[k] = static_cast<char>(c[k]);
    }
    for (int y = 0; y < kHeight; ++y) {
        char* row = f.row(y);
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t c[3];
            colourOf(indexAt(x, y), c);
            if (bits == 8)
                row[x] = static_cast<char>(indexAt(x, y));
            else
                for (int k = 0; k < 3; ++k) row[x * bits / 8 + k] = static_cast<char>(c[k]);
        }
    }
    return f.bytes();
}

using Run = support::ProgramRun;
using support::readFile;

Run run(const QString& program, const QStringList& args) { return support::runProgram(program, args); }

}  // namespace

class TestFxPaths : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString input(Layout layout) {
        const QString path = dir.filePath(QStringLiteral("in-%1.bmp").arg(static_cast<int>(layout)));
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly)) f.write(bmpFile(layout));
        return path;
    }

private slots:
    // Every effect command: varnel-fx on 24-bit files (done in place), the full
    // program on the same file, and varnel-fx on 32- and 8-bit files (handed
    // over) all write the same bytes.
    void sameFileEitherWay_data() {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("resample Hermite, shrink") << QStringList{"resample", "Hermite", "13", "5"};
        QTest::newRow("resample Lanczos3, enlarge") << QStringList{"resample", "lanczos3", "70", "29"};
        QTest::newRow("resample Mitchell, width only") << QStringList{"resample", "Mitchell", "40", "11"};
        QTest::newRow("blend-edges 3") << QStringList{"blend-edges", "3"};
        QTest::newRow("blend-edges -2 (no strip)") << QStringList{"blend-edges", "-2"};
        QTest::newRow("edge-gradient, strip wider") << QStringList{"edge-gradient", "90"};
        QTest::newRow("edge-gradient, narrower") << QStringList{"edge-gradient", "10"};
        QTest::newRow("edge-gradient 0 (picture's width)") << QStringList{"edge-gradient", "0"};
        QTest::newRow("mirror-blend") << QStringList{"mirror-blend"};
        QTest::newRow("flip") << QStringList{"flip"};
    }
    void sameFileEitherWay() {
        QFETCH(QStringList, command);
        const QString out24 = dir.filePath("fast.bmp");
        QFile::remove(out24);
        Run r = run(VARNEL_FX_PATH, command + QStringList{input(Layout::Bits24), out24});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QByteArray expected = readFile(out24);
        QVERIFY(expected.size() > 54);

        struct Way {
            const char* what;
            QString program;
            Layout layout;
        };
        const Way ways[] = {
            {"full program, 24-bit", VARNEL_FX_FULL_PATH, Layout::Bits24},
            {"varnel-fx, 24-bit top-down", VARNEL_FX_PATH, Layout::Bits24TopDown},
            {"varnel-fx, 32-bit", VARNEL_FX_PATH, Layout::Bits32},
            {"varnel-fx, 8-bit", VARNEL_FX_PATH, Layout::Bits8},
        };
        for (const Way& way : ways) {
            const QString out = dir.filePath("other.bmp");
            QFile::remove(out);
            r = run(way.program, command + QStringList{input(way.layout), out});
            QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(QString(way.what) + ": " + r.err));
            QVERIFY2(readFile(out) == expected, way.what);
        }
    }

    // Alone in a folder, varnel-fx still does what it does itself; what needs
    // the full program fails with one line and writes nothing.
    void withoutFullProgram_data() {
        QTest::addColumn<QStringList>("args");  // IN and OUT are appended
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("works");
        QTest::newRow("resample 24-bit") << QStringList{"resample", "Box", "9", "9"} << int(Layout::Bits24) << true;
        QTest::newRow("flip top-down 24-bit") << QStringList{"flip"} << int(Layout::Bits24TopDown) << true;
        QTest::newRow("convert .bmp") << QStringList{"convert"} << int(Layout::Bits8) << true;
        QTest::newRow("flip 32-bit") << QStringList{"flip"} << int(Layout::Bits32) << false;
        QTest::newRow("mirror-blend 8-bit") << QStringList{"mirror-blend"} << int(Layout::Bits8) << false;
        QTest::newRow("compose") << QStringList{"compose", "--size", "4x4"} << -1 << true;
        QTest::newRow("compose 8-bit picture") << QStringList{"compose", "--size", "4x4", "--picture"} << int(Layout::Bits8) << false;
    }
    void withoutFullProgram() {
        QFETCH(QStringList, args);
        QFETCH(int, layout);
        QFETCH(bool, works);
        QTemporaryDir alone;
        const QString fx = alone.filePath(QFileInfo(VARNEL_FX_PATH).fileName());
        QVERIFY(QFile::copy(VARNEL_FX_PATH, fx));
        QVERIFY(QFile::setPermissions(fx, QFile::ReadOwner | QFile::ExeOwner));
        const QString out = alone.filePath("out.bmp");
        if (layout >= 0) args << input(static_cast<Layout>(layout));
        const Run r = run(fx, args << out);
        if (works) {
            QCOMPARE(r.err, QString());
            QCOMPARE(r.exitCode, 0);
            QVERIFY(QFile::exists(out));
        } else {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.startsWith("varnel-fx " + args[0] + ": cannot start ") && r.err.count('\n') == 1, qPrintable(r.err));
            QVERIFY(!QFile::exists(out));
        }
    }

    // Installed, the tool is in bin, its helper in libexec/varnel and its
    // manual page in man1 (on Windows all in one folder, and no manual page);
    // the tool finds the helper there.
    void installed() {
        QTemporaryDir prefix;
        QProcess install;
        install.start(VARNEL_CMAKE, {"--install", VARNEL_BUILD_DIR, "--prefix", prefix.path(), "--component", "varnel-fx"});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        const QString bin = prefix.filePath(VARNEL_INSTALL_BINDIR), helper = prefix.filePath(VARNEL_INSTALL_HELPERDIR);
        const QString fx = bin + "/" + QFileInfo(VARNEL_FX_PATH).fileName();
        const QString fullName = QFileInfo(VARNEL_FX_FULL_PATH).fileName();
        QVERIFY(QFileInfo(fx).isExecutable());
        QVERIFY(QFileInfo(helper + "/" + fullName).isExecutable());
        if (!QStringLiteral(VARNEL_INSTALL_MANDIR).isEmpty())
            QVERIFY(QFile::exists(prefix.filePath(VARNEL_INSTALL_MANDIR "/man1/varnel-fx.1")));
        if (helper != bin) QVERIFY(!QFile::exists(bin + "/" + fullName));
        const QString out = prefix.filePath("out.bmp");
        const Run r = run(fx, {"flip", input(Layout::Bits8), out});  // 8 bits: the helper's work
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo(out).size() > 54);
    }

    // The tool must not load the toolkit's libraries at all.
    void noToolkitLibraries() {
        const QByteArray binary = readFile(VARNEL_FX_PATH);
        QVERIFY(!binary.isEmpty());
        QVERIFY(!binary.contains("libQt6"));
        QVERIFY(readFile(VARNEL_FX_FULL_PATH).contains("libQt6Core"));
    }
};

QTEST_GUILESS_MAIN(TestFxPaths)
#include "test_fx_paths.moc"
