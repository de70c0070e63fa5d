// varnel-fx does plain 24-bit bitmap files itself and hands every other layout
// to varnel-fx-qt beside it. Both ways must give the same file,
// byte for byte, and varnel-fx must work on its own for the cases it handles.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <tuple>
#include <utility>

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
    QByteArray palette;
    for (int i = 0; i < 256; ++i) {
        std::uint8_t c[3];
        colourOf(i, c);
        palette += QByteArray(reinterpret_cast<const char*>(c), 3) + '\0';
    }
    return support::pictureFile(
        kWidth, kHeight, bits, layout == Layout::Bits24TopDown,
        [&](int x, int y, std::uint8_t* out) {
            if (bits == 8)
                *out = indexAt(x, y);
            else
                colourOf(indexAt(x, y), out);
        },
        palette);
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

    // Runs a copy of varnel-fx alone in a folder of its own, without the full
    // program beside it; OUT, appended to the arguments, is in that folder too.
    struct AloneRun {
        Run run;
        bool wroteOut = false;
    };
    static AloneRun runAlone(const QStringList& args) {
        QTemporaryDir alone;
        const QString fx = alone.filePath(QFileInfo(VARNEL_FX_PATH).fileName()), out = alone.filePath("out.bmp");
        if (!QFile::copy(VARNEL_FX_PATH, fx) || !QFile::setPermissions(fx, QFile::ReadOwner | QFile::ExeOwner))
            return {};
        const Run r = run(fx, args + QStringList{out});
        return {r, QFile::exists(out)};
    }

private slots:
    // Every effect command: varnel-fx on 24-bit files (done in place), the full
    // program on the same file, and varnel-fx on top-down 24-bit, 32- and
    // 8-bit files (handed over) all write the same bytes.
    void sameFileEitherWay_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("in");
        const std::pair<const char*, QStringList> commands[] = {
            {"resample Hermite, shrink", {"resample", "Hermite", "13", "5"}},
            {"resample Lanczos3, enlarge", {"resample", "lanczos3", "70", "29"}},
            {"resample Mitchell, width only", {"resample", "Mitchell", "40", "11"}},
            {"blend-edges 3", {"blend-edges", "3"}},
            {"blend-edges -2 (no strip)", {"blend-edges", "-2"}},
            {"edge-gradient, strip wider", {"edge-gradient", "90"}},
            {"edge-gradient, narrower", {"edge-gradient", "10"}},
            {"edge-gradient 0 (picture's width)", {"edge-gradient", "0"}},
            {"mirror-blend", {"mirror-blend"}},
            {"flip", {"flip"}},
        };
        const std::tuple<const char*, QString, Layout> ways[] = {
            {"Qt program, 24-bit", VARNEL_FX_QT_PATH, Layout::Bits24},
            {"varnel-fx, 24-bit top-down", VARNEL_FX_PATH, Layout::Bits24TopDown},
            {"varnel-fx, 32-bit", VARNEL_FX_PATH, Layout::Bits32},
            {"varnel-fx, 8-bit", VARNEL_FX_PATH, Layout::Bits8},
        };
        for (const auto& [name, command] : commands)
            for (const auto& [way, program, layout] : ways)
                QTest::addRow("%s; %s", name, way) << command << program << input(layout);
    }
    void sameFileEitherWay() {
        QFETCH(QStringList, command);
        QFETCH(QString, program);
        QFETCH(QString, in);
        const QString fast = dir.filePath("fast.bmp"), out = dir.filePath("other.bmp");
        QFile::remove(fast);
        QFile::remove(out);
        Run r = run(VARNEL_FX_PATH, command + QStringList{input(Layout::Bits24), fast});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        const QByteArray expected = readFile(fast);
        QVERIFY(expected.size() > 54);
        r = run(program, command + QStringList{in, out});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readFile(out), expected);
    }

    // Alone in a folder, varnel-fx still does what it does itself.
    void withoutQtProgramWorks_data() {
        QTest::addColumn<QStringList>("args");  // OUT is appended
        QTest::newRow("resample 24-bit") << QStringList{"resample", "Box", "9", "9", input(Layout::Bits24)};
        QTest::newRow("flip top-down 24-bit") << QStringList{"flip", input(Layout::Bits24TopDown)};
        QTest::newRow("convert .bmp") << QStringList{"convert", input(Layout::Bits8)};
        QTest::newRow("compose") << QStringList{"compose", "--size", "4x4"};
    }
    void withoutQtProgramWorks() {
        QFETCH(QStringList, args);
        const AloneRun alone = runAlone(args);
        QCOMPARE(alone.run.err, QString());
        QCOMPARE(alone.run.exitCode, 0);
        QVERIFY(alone.wroteOut);
    }

    // What needs the Qt program fails with one line and writes nothing.
    void withoutQtProgramRefuses_data() {
        QTest::addColumn<QStringList>("args");  // OUT is appended
        QTest::newRow("flip 32-bit") << QStringList{"flip", input(Layout::Bits32)};
        QTest::newRow("mirror-blend 8-bit") << QStringList{"mirror-blend", input(Layout::Bits8)};
        QTest::newRow("compose 8-bit picture")
            << QStringList{"compose", "--size", "4x4", "--picture", input(Layout::Bits8)};
    }
    void withoutQtProgramRefuses() {
        QFETCH(QStringList, args);
        const AloneRun alone = runAlone(args);
        QCOMPARE(alone.run.exitCode, 1);
        // The rest of the line names the folders searched, which depend on the
        // machine: one where the helper is installed beside the tool (Windows).
        const bool oneFolder = QStringLiteral(VARNEL_INSTALL_BINDIR) == QStringLiteral(VARNEL_INSTALL_HELPERDIR);
        const QString start = "varnel-fx " + args[0] + ": cannot start " + QFileInfo(VARNEL_FX_QT_PATH).fileName() +
                              (oneFolder ? ": not found in " : ": found neither in ");
        QVERIFY2(alone.run.err.startsWith(start) && alone.run.err.count('\n') == 1, qPrintable(alone.run.err));
        QVERIFY(!alone.wroteOut);
    }

    // Installed, the tool is in bin, its helper in libexec/varnel and its
    // manual page in man1 (on Windows all in one folder, and no manual page);
    // the tool finds the helper there. CTest installs the tool's component
    // into VARNEL_FX_INSTALL_PREFIX before this test runs.
    void installed() {
        const QDir prefix(QStringLiteral(VARNEL_FX_INSTALL_PREFIX));
        const QString bin = prefix.filePath(VARNEL_INSTALL_BINDIR), helper = prefix.filePath(VARNEL_INSTALL_HELPERDIR);
        const QString fx = bin + "/" + QFileInfo(VARNEL_FX_PATH).fileName();
        const QString fullName = QFileInfo(VARNEL_FX_QT_PATH).fileName();
        QVERIFY(QFileInfo(fx).isExecutable());
        QVERIFY(QFileInfo(helper + "/" + fullName).isExecutable());
        if (!QStringLiteral(VARNEL_INSTALL_MANDIR).isEmpty())
            QVERIFY(QFile::exists(prefix.filePath(VARNEL_INSTALL_MANDIR "/man1/varnel-fx.1")));
        if (helper != bin) QVERIFY(!QFile::exists(bin + "/" + fullName));
        const QString out = dir.filePath("installed-out.bmp");
        const Run r = run(fx, {"flip", input(Layout::Bits8), out});  // 8 bits: the helper's work
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFileInfo(out).size() > 54);
    }

    // The tool must not load the toolkit's libraries at all, nor hold them
    // linked in. A program linked to the shared toolkit names its library
    // (libQt6Core); one with the toolkit linked in (the static Windows build)
    // holds its class names.
    void noToolkitLibraries() {
        const auto hasToolkit = [](const QByteArray& binary) {
            return binary.contains("libQt6") || binary.contains("Qt6Core") || binary.contains("QCoreApplication");
        };
        const QByteArray binary = readFile(VARNEL_FX_PATH);
        QVERIFY(!binary.isEmpty());
        QVERIFY(!hasToolkit(binary));
        QVERIFY(hasToolkit(readFile(VARNEL_FX_QT_PATH)));
    }
};

QTEST_GUILESS_MAIN(TestFxPaths)
#include "test_fx_paths.moc"
