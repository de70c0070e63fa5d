// Every file the program writes follows one set of rules, whichever writer
// makes it: the program's bitmap files, the 24-bit files of the command-line
// tool, the JPEG conversion and plain copies. A complete new file takes an
// existing file's place (its permissions kept); links are followed and stay
// links; read-only files and folders are refused; pipes are written directly.
// Readers refuse anything but regular files at once. Names as long as the
// system takes work; a write stopped by a signal leaves nothing behind.
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#endif

#include "core/error.h"
#include "graphics/bitmap.h"
#include "graphics/bmp_io.h"
#include "graphics/jpeg_convert.h"
#include "graphics/pixels/bmp24_file.h"
#include "files/file_io.h"
#include "tests/jpeg/jpeg_fixtures.h"
#include "tests/support/bitmap_checks.h"
#include "tests/support/files.h"
#include "tests/support/ordinary_user.h"

using namespace varnel;

namespace {

// The file layer's names are UTF-8 on every system.
std::string native(const QString& path) { return path.toStdString(); }

// Writes its file at the target; the folder holds the inputs it needs.
using Writer = std::function<void(const QString& folder, const QString& target)>;
// Prepares what stands at the target's name in the folder; gives the target.
using Prepare = std::function<QString(const QString& folder)>;
// Reads a picture file.
using Reader = std::function<void(const QString& path)>;

const QMap<QString, Writer>& writers() {
    static const QMap<QString, Writer> all = {
        {"program's bitmap file",
         [](const QString&, const QString& target) {
             Bitmap b(5, 3, PixelFormat::Bit24);
             b.canvas().setBrushColor(rgbColor(10, 200, 30));
             b.canvas().fillRect({1, 1, 4, 2});
             b.saveToFile(target);
         }},
        {"24-bit bitmap file",
         [](const QString&, const QString& target) {
             Bmp24Image image(4, 2);
             for (int y = 0; y < 2; ++y)
                 for (int i = 0; i < 12; ++i) image.rows().row(y)[i] = static_cast<std::uint8_t>(20 * y + i);
             image.save(native(target));
         }},
        {"JPEG conversion",
         [](const QString& folder, const QString& target) {
             const QString jpg = folder + "/input.jpg";
             if (!QFile::exists(jpg)) {
                 fixtures::JpegRecipe recipe;
                 recipe.width = 9, recipe.height = 7;
                 fixtures::writeJpeg(jpg, recipe, fixtures::colourPixel);
             }
             convertJpegToBitmapFile(jpg, target);
         }},
        {"copy",
         [](const QString& folder, const QString& target) {
             const QString source = folder + "/input.bin";
             if (!QFile::exists(source)) support::writeFile(source, "the bytes of a copy");
             copyFileBytes(native(source), native(target));
         }},
    };
    return all;
}

// What the writer writes at a fresh place.
QByteArray referenceOf(const Writer& write) {
    QTemporaryDir dir;
    write(dir.path(), dir.filePath("reference"));
    return support::readFile(dir.filePath("reference"));
}

// Everything in the folder: links and their targets, files with their
// permissions (on Windows: whether they are read-only) and bytes, folders.
QMap<QString, QString> snapshot(const QString& folder) {
    QMap<QString, QString> out;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (f.isSymLink())
            out[f.fileName()] = "link to " + f.symLinkTarget();
        else if (f.isDir())
            out[f.fileName()] = "folder";
        else if (!f.isFile())
            out[f.fileName()] = "FIFO";
        else
            out[f.fileName()] = QStringLiteral("file %1 %2")
                                    .arg(static_cast<int>(f.permissions()), 0, 16)
                                    .arg(QString::fromLatin1(support::readFile(f.filePath()).toHex()));
    }
    return out;
}

using support::errorOf;

#ifndef _WIN32  // Windows has no FIFOs in its folders
// Runs `fn` while a watchdog, after a while, opens the FIFO's other end so
// that a call that wrongly waits on it comes back (and the test fails rather
// than hangs). A reading end stays open until `fn` is done, so that a writer
// let through writes instead of being stopped by a broken pipe; a writing end
// is closed at once, so that a reader let through meets the end of the file.
void withWatchdog(const QString& fifo, int otherEnd, const std::function<void()>& fn) {
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    int opened = -1;
    std::thread dog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (done.wait_for(lock, std::chrono::seconds(10), [&] { return finished; })) return;
        opened = ::open(QFile::encodeName(fifo).constData(), otherEnd | O_NONBLOCK);
        if (opened >= 0 && otherEnd != O_RDONLY) ::close(opened), opened = -1;
    });
    fn();
    {
        std::lock_guard<std::mutex> lock(m);
        finished = true;
    }
    done.notify_all();
    dog.join();
    if (opened >= 0) ::close(opened);
}

bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }
#endif

}  // namespace

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(Reader)

class TestFileIo : public QObject {
    Q_OBJECT

private slots:
    void targetsWritten_data();
    void targetsWritten();
    void targetsRefused_data();
    void targetsRefused();
    void pipes_data();
    void pipes();
    void pipeWithoutReader_data();
    void pipeWithoutReader();
    void inputsThatAreNoFiles_data();
    void inputsThatAreNoFiles();
    void interruptedWrite_data();
    void interruptedWrite();
    void wholeFileBounded_data();
    void wholeFileBounded();
    void folderLock();
    void ownerKept();
};

// Every writer replaces what is at the target, or writes through links to the
// file they lead to; nothing else in the folder changes.
void TestFileIo::targetsWritten_data() {
    QTest::addColumn<Writer>("write");
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("written");  // the file that receives the bytes
    QTest::addColumn<bool>("named");       // temporary files with names from the start, as without O_TMPFILE
    const QByteArray old("old content");
    struct Case {
        const char* what;
        Prepare prepare;
        QString written;
    };
    const Case cases[] = {
        {"nothing there", [](const QString& d) { return d + "/out.bmp"; }, "out.bmp"},
        {"a file, its permissions kept",
         [=](const QString& d) {
             support::writeFile(d + "/out.bmp", old);
             QFile::setPermissions(d + "/out.bmp", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
             return d + "/out.bmp";
         },
         "out.bmp"},
#ifndef _WIN32  // only privileged users may make symbolic links on Windows
        {"a link to a file",
         [=](const QString& d) {
             support::writeFile(d + "/real.bmp", old);
             QFile::link("real.bmp", d + "/out.bmp");
             return d + "/out.bmp";
         },
         "real.bmp"},
#endif
#ifndef _WIN32  // only privileged users may make symbolic links on Windows
        {"a link to a link to a file in a folder",
         [=](const QString& d) {
             QDir(d).mkdir("sub");
             support::writeFile(d + "/sub/real.bmp", old);
             QFile::link("sub/real.bmp", d + "/middle.bmp");
             QFile::link(d + "/middle.bmp", d + "/out.bmp");
             return d + "/out.bmp";
         },
         "sub/real.bmp"},
#endif
#ifndef _WIN32  // Windows limits a path to 260 characters unless a program says otherwise
        {"a new name of 255 bytes", [](const QString& d) { return d + "/" + QString(251, 'n') + ".bmp"; },
         QString(251, 'n') + ".bmp"},
        {"an existing file whose path is 10 bytes short of the longest path",
         [=](const QString& d) {
             QString path = QDir(d).absolutePath();
             const QString folder(200, 'f');
             while (path.size() + 1 + folder.size() + 1 + 20 < PATH_MAX - 10) path += "/" + folder;
             QDir().mkpath(path);
             path += "/" + QString(PATH_MAX - 11 - path.size() - 1 - 4, 'e') + ".bmp";
             support::writeFile(path, old);
             return path;
         },
         "deep"},
#endif
#ifndef _WIN32  // only privileged users may make symbolic links on Windows
        {"a link to nothing",
         [](const QString& d) {
             QFile::link("made.bmp", d + "/out.bmp");
             return d + "/out.bmp";
         },
         "made.bmp"},
#endif
    };
    for (auto w = writers().begin(); w != writers().end(); ++w)
        for (const Case& c : cases)
            QTest::addRow("%s, %s", qPrintable(w.key()), c.what) << w.value() << c.prepare << c.written << false;
    // The way of systems without unnamed files, the same for every writer.
    for (const Case& c : cases)
        QTest::addRow("named temporary file, %s", c.what)
            << writers().value("24-bit bitmap file") << c.prepare << c.written << true;
}

void TestFileIo::targetsWritten() {
    QFETCH(Writer, write);
    QFETCH(Prepare, prepare);
    QFETCH(QString, written);
    QFETCH(bool, named);
    setUnnamedTemporaryFiles(!named);
    const auto restore = qScopeGuard([] { setUnnamedTemporaryFiles(true); });
    const bool deep = written == "deep";  // the target itself, below its first folder
    const QByteArray reference = referenceOf(write);
    QVERIFY(!reference.isEmpty());
    QTemporaryDir dir;
    write(dir.path(), dir.filePath("warm-up"));  // the writer's inputs, made before the snapshot
    QFile::remove(dir.filePath("warm-up"));
    const QString target = prepare(dir.path());
    QMap<QString, QString> expected = snapshot(dir.path());
    QCOMPARE(errorOf([&] { write(dir.path(), target); }), QString());
    if (deep) {
        written = QString(200, 'f') + "/";
        // Only the target in the deepest folder: no temporary file beside it.
        QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(target).fileName()});
    }
    QCOMPARE(support::readFile(deep ? target : dir.filePath(written)), reference);
    // Nothing else changed: links are still the same links, no temporary file
    // is left, and a replaced file has the permissions it had.
    QMap<QString, QString> now = snapshot(dir.path());
    const QString top = written.section('/', 0, 0);
    if (top == written) {
        const QString before = expected.value(written);
        const QString mode = before.isEmpty() ? now.value(written).section(' ', 1, 1) : before.section(' ', 1, 1);
        expected[written] = QStringLiteral("file %1 %2").arg(mode, QString::fromLatin1(reference.toHex()));
    } else {
        now.remove(top), expected.remove(top);  // the folder itself
    }
    QCOMPARE(now, expected);
}

// A target no writer may replace is refused with its name, and the folder
// stays as it was.
void TestFileIo::targetsRefused_data() {
    QTest::addColumn<Writer>("write");
    QTest::addColumn<Prepare>("prepare");
    const QByteArray old("old content");
    struct Case {
        const char* what;
        Prepare prepare;
    };
    const Case cases[] = {
        {"a read-only file",
         [=](const QString& d) {
             support::writeFile(d + "/out.bmp", old);
             QFile::setPermissions(d + "/out.bmp", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return d + "/out.bmp";
         }},
#ifndef _WIN32  // only privileged users may make symbolic links on Windows
        {"a link to a read-only file",
         [=](const QString& d) {
             support::writeFile(d + "/real.bmp", old);
             QFile::setPermissions(d + "/real.bmp", QFile::ReadOwner);
             QFile::link("real.bmp", d + "/out.bmp");
             return d + "/out.bmp";
         }},
#endif
        {"a folder",
         [](const QString& d) {
             QDir(d).mkdir("out.bmp");
             return d + "/out.bmp";
         }},
        {"a missing folder", [](const QString& d) { return d + "/missing/out.bmp"; }},
    };
    for (auto w = writers().begin(); w != writers().end(); ++w)
        for (const Case& c : cases) QTest::addRow("%s, %s", qPrintable(w.key()), c.what) << w.value() << c.prepare;
}

void TestFileIo::targetsRefused() {
    QFETCH(Writer, write);
    QFETCH(Prepare, prepare);
    QTemporaryDir dir;
    write(dir.path(), dir.filePath("warm-up"));  // the writer's inputs, made before the snapshot
    QFile::remove(dir.filePath("warm-up"));
    const QString target = prepare(dir.path());
    const QMap<QString, QString> before = snapshot(dir.path());
    QCOMPARE(errorOf([&] { write(dir.path(), target); }), "Cannot create file " + target);
    QCOMPARE(snapshot(dir.path()), before);
}

// A FIFO with a reader (as a terminal or a pipe behind /dev/stdout) is written
// directly, and stays a FIFO; so does one behind a link.
void TestFileIo::pipes_data() {
    QTest::addColumn<Writer>("write");
    QTest::addColumn<bool>("throughLink");
    for (auto w = writers().begin(); w != writers().end(); ++w) {
        QTest::addRow("%s, FIFO", qPrintable(w.key())) << w.value() << false;
        QTest::addRow("%s, link to a FIFO", qPrintable(w.key())) << w.value() << true;
    }
}

void TestFileIo::pipes() {
#ifdef _WIN32
    QSKIP("Windows has no FIFOs in its folders");
#else
    QFETCH(Writer, write);
    QFETCH(bool, throughLink);
    const QByteArray reference = referenceOf(write);
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo"), target = throughLink ? dir.filePath("link") : fifo;
    QVERIFY(makeFifo(fifo));
    if (throughLink) QVERIFY(QFile::link(fifo, target));
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // The files are small: they fit the pipe without a reader draining it.
    QString error;
    withWatchdog(fifo, O_RDONLY, [&] { error = errorOf([&] { write(dir.path(), target); }); });
    QByteArray received(1 << 16, '\0');
    const ssize_t n = ::read(reader, received.data(), static_cast<std::size_t>(received.size()));
    ::close(reader);
    QCOMPARE(error, QString());
    QCOMPARE(received.left(n < 0 ? 0 : n), reference);
    QCOMPARE(snapshot(dir.path()).value("fifo"), QString("FIFO"));
#endif
}

// Without a reader a FIFO is refused at once rather than waited for.
void TestFileIo::pipeWithoutReader_data() {
    QTest::addColumn<Writer>("write");
    for (auto w = writers().begin(); w != writers().end(); ++w) QTest::newRow(qPrintable(w.key())) << w.value();
}

void TestFileIo::pipeWithoutReader() {
#ifdef _WIN32
    QSKIP("Windows has no FIFOs in its folders");
#else
    QFETCH(Writer, write);
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    QVERIFY(makeFifo(fifo));
    write(dir.path(), dir.filePath("warm-up"));
    QString error;
    withWatchdog(fifo, O_RDONLY, [&] { error = errorOf([&] { write(dir.path(), fifo); }); });
    QCOMPARE(error, "Cannot create file " + fifo);
#endif
}

// A FIFO named like a picture is no file to read: every reader says so at
// once instead of waiting for a writer.
void TestFileIo::inputsThatAreNoFiles_data() {
    QTest::addColumn<Reader>("read");
    QTest::addColumn<QString>("name");
    QTest::newRow("bitmap") << Reader([](const QString& p) { Bitmap().loadFromFile(p); }) << "pipe.bmp";
    QTest::newRow("bitmap preview") << Reader([](const QString& p) { bmp::readPreview(p, QSize(50, 50)); })
                                    << "pipe.bmp";
    QTest::newRow("JPEG conversion") << Reader([](const QString& p) { convertJpegToBitmapFile(p, p + ".bmp"); })
                                     << "pipe.jpg";
    QTest::newRow("copy") << Reader([](const QString& p) { copyFileBytes(native(p), native(p + ".copy")); })
                          << "pipe.bmp";
}

void TestFileIo::inputsThatAreNoFiles() {
#ifdef _WIN32
    QSKIP("Windows has no FIFOs in its folders");
#else
    QFETCH(Reader, read);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(name);
    QVERIFY(makeFifo(fifo));
    QString error;
    withWatchdog(fifo, O_WRONLY, [&] { error = errorOf([&] { read(fifo); }); });
    QCOMPARE(error, "Cannot open file " + fifo);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList{name});
#endif
}

// A command stopped while it writes (Ctrl+C, `timeout`, a closed terminal)
// leaves the target as it was and no temporary file: the signal handlers
// remove a named temporary file, and an unnamed one (Linux) vanishes with the
// program, even when it is killed outright.
void TestFileIo::interruptedWrite_data() {
#ifndef _WIN32
    QTest::addColumn<QString>("temporary");  // "unnamed" where the system has such files, or "named"
    QTest::addColumn<int>("signal");
    struct Ending {
        QString name;
        int number;
    };
    const Ending endings[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const QString temporary : {"unnamed", "named"})
        for (const Ending& e : endings)
            QTest::newRow(qPrintable(temporary + " temporary file, " + e.name)) << temporary << e.number;
    QTest::newRow("unnamed temporary file, SIGKILL") << "unnamed" << int(SIGKILL);
    QTest::newRow("named temporary file, SIGKILL, gone at the next write") << "named" << int(SIGKILL);
#endif
}

void TestFileIo::interruptedWrite() {
#ifdef _WIN32
    QSKIP("no signals to send on Windows");
#else
    QFETCH(QString, temporary);
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString target = dir.filePath("out.bmp");
    QVERIFY(support::writeFile(target, "the old picture"));
    const QMap<QString, QString> before = snapshot(dir.path());

    QProcess writer;
    writer.start(QStringLiteral(FILE_IO_WRITER_PATH), {target, temporary});
    QVERIFY(writer.waitForStarted(10000));
    while (!writer.canReadLine() && writer.state() == QProcess::Running) writer.waitForReadyRead(10000);
    QCOMPARE(writer.readLine(), QByteArray("writing\n"));
    // Midway: the temporary file has a short name of its own, or none at all.
    QMap<QString, QString> midway = snapshot(dir.path());
    if (temporary == "named") {
        const QStringList added = QStringList(midway.keys()).filter(QRegularExpression("^\\.vx[0-9a-f]{16}\\.tmp$"));
        QCOMPARE(added.size(), 1);
        midway.remove(added.first());
    }
    QCOMPARE(midway, before);

    QCOMPARE(::kill(static_cast<pid_t>(writer.processId()), signal), 0);
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);  // ended by the signal, as without the handlers
    QMap<QString, QString> after = snapshot(dir.path());
    if (signal == SIGKILL && temporary == "named") {
        // Nothing removes a file when SIGKILL ends its writer: the next
        // write into the folder does, once that writer no longer runs.
        QCOMPARE(after.size(), before.size() + 1);
        OutputFile next(native(dir.filePath("next")));
        next.write(0, "n", 1);
        QVERIFY(next.commit());
        after = snapshot(dir.path());
        after.remove("next");
    }
    QCOMPARE(after, before);
#endif
}

// Reading a whole file that is not the program's own: what is there, what
// stands in a file's place, and the bound, also for a file whose size the
// system does not tell.
void TestFileIo::wholeFileBounded_data() {
    QTest::addColumn<QString>("make");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("result");  // WholeFile
    QTest::addColumn<QString>("reason");
    QTest::newRow("file within the bound") << "8 bytes" << 8 << int(WholeFile::Read) << "";
    QTest::newRow("file one byte over") << "9 bytes" << 8 << int(WholeFile::TooLarge) << "";
    QTest::newRow("system file of no stated size") << "/proc/self/maps" << 16 << int(WholeFile::TooLarge) << "";
    QTest::newRow("nothing") << "" << 8 << int(WholeFile::Missing) << "";
    QTest::newRow("link to nothing") << "dangling" << 8 << int(WholeFile::Missing) << "";
    QTest::newRow("FIFO") << "fifo" << 8 << int(WholeFile::Refused) << "Not a regular file: a FIFO";
    QTest::newRow("link to a device") << "/dev/zero" << 8 << int(WholeFile::Refused) << "Not a regular file: a device";
    QTest::newRow("folder") << "folder" << 8 << int(WholeFile::Refused) << "Is a directory";
}

void TestFileIo::wholeFileBounded() {
    QFETCH(QString, make);
    QFETCH(int, limit);
    QFETCH(int, result);
    QFETCH(QString, reason);
#ifdef _WIN32
    if (!make.isEmpty() && !make.endsWith(" bytes")) QSKIP("FIFOs, devices, links and /proc are POSIX's");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath("file");
    if (make.endsWith(" bytes")) QVERIFY(support::writeFile(path, QByteArray(make.left(1).toInt(), 'b')));
    if (make.startsWith('/')) QVERIFY(QFile::link(make, path));
    if (make == "dangling") QVERIFY(QFile::link(dir.filePath("nowhere"), path));
#ifndef _WIN32
    if (make == "fifo") QVERIFY(makeFifo(path));
#endif
    if (make == "folder") QVERIFY(QDir().mkdir(path));
    std::vector<std::uint8_t> bytes;
    QCOMPARE(int(readWholeFile(native(path), std::uint64_t(limit), bytes)), result);
    if (result == int(WholeFile::Read)) QCOMPARE(bytes.size(), size_t(limit));
    if (!reason.isEmpty()) QCOMPARE(QString::fromStdString(lastReadFailureReason()), reason);
}

// A folder's lock excludes a second one, in this process as in another,
// until it is released; nothing is written into the folder.
void TestFileIo::folderLock() {
    QTemporaryDir dir;
    const std::string folder = native(dir.path());
    {
        const FolderLock first(folder, 0);
        QVERIFY(first.locked());
        const FolderLock second(folder, 100);
        QVERIFY(!second.locked());
        QVERIFY2(second.failure().find("locked by another Varnel") != std::string::npos, second.failure().c_str());
    }
    QVERIFY(FolderLock(folder, 0).locked());
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(!FolderLock(native(dir.filePath("missing")), 0).locked());
}

// A replaced file keeps its owner and group with its permissions: the
// administrator writing into a user's file leaves it the user's, and a user
// who may write a file but not give it its owner's name is refused rather
// than made its owner.
void TestFileIo::ownerKept() {
#ifdef _WIN32
    QSKIP("owners are POSIX's here");
#else
    if (::geteuid() != 0) QSKIP("only the administrator can give files to other users");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    const QString path = dir.filePath("theirs.bmp");
    QVERIFY(support::writeFile(path, "old"));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), 4321, 4322), 0);
    QCOMPARE(::chmod(name.constData(), 0646), 0);
    auto write = [&](const char* bytes) {
        OutputFile out(native(path));
        out.write(0, bytes, std::strlen(bytes));
        return out.commit();
    };
    QVERIFY(write("new"));
    struct stat st {};
    QCOMPARE(::stat(name.constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(4321));
    QCOMPARE(st.st_gid, gid_t(4322));
    QCOMPARE(st.st_mode & 07777, mode_t(0646));
    {
        const support::AsOrdinaryUser nobody;  // may write the file (0646), not make it 4321's
        QVERIFY(!write("nobody's"));
    }
    QCOMPARE(support::readFile(path), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"theirs.bmp"});
#endif
}

QTEST_GUILESS_MAIN(TestFileIo)
#include "test_file_io.moc"
