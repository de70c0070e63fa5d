// Sending the picture to a user's browsers and taking it away again, on
// profile folders made here: what lands where, and that every file Varnel
// touched is given back byte for byte.
#include <QtTest>

#if VARNEL_CRX_PACKAGES
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <zip.h>
#endif

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>

#include "browsers/chromium_theme.h"
#include "browsers/icon_colours.h"
#include "browsers/toolbar_delivery.h"
#include "core/error.h"
#include "tests/support/files.h"

using namespace varnel::browsers;

// Makes the enum storable in a QVariant, which is how Qt Test keeps the cells of a data table;
// themeNamesItsColours has a column of this type.
Q_DECLARE_METATYPE(IconTone)

namespace {

// QVERIFY returns from this helper alone: a file that cannot be written marks the test as failed,
// but the calling test runs on.
void makeFile(const QString& path, const QByteArray& bytes) { QVERIFY(support::makeFile(path, bytes)); }

// A picture whose every pixel differs from its neighbours.
QImage testPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    // The colour depends on x and y alone, so two calls with the same size give equal pictures and
    // a test can compare against a fresh one. Pixel (1, 0) is (7, 0, 1) and pixel (0, 1) is (0,
    // 13, 1). Pictures of one width also share their upper rows: 10 x 5 is 10 x 4 with one row
    // more.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return image;
}

// Lists the four-letter chunk types in file order, without checking the signature or any checksum.
QStringList pngChunks(const QByteArray& png) {
    QStringList chunks;
    // The first chunk follows the 8-byte PNG signature. The loop needs 8 bytes for a chunk's
    // length and type, so data shorter than 16 bytes gives an empty list.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 size = qFromBigEndian<quint32>(png.constData() + at);
        chunks << QString::fromLatin1(png.mid(at + 4, 4));
        // The length field counts the data alone; length, type and checksum add 4 bytes each. IHDR
        // has 13 data bytes, so the walk goes from 8 to 8 + 12 + 13 = 33.
        at += 12 + qsizetype(size);
    }
    return chunks;
}

#if VARNEL_CRX_PACKAGES
// The length-delimited fields of a protocol buffer message, by number.
QMultiMap<int, QByteArray> protoFields(const QByteArray& message) {
    QMultiMap<int, QByteArray> fields;
    qsizetype at = 0;
    // Reads one base-128 number at the cursor and moves past it: seven bits a byte, lowest group
    // first, the top bit set on all but the last byte. The bytes 82 F1 04 give 2 + 113 * 128 + 4 *
    // 16384 = 80002. The end of the message also ends the number.
    auto varint = [&] {
        quint64 v = 0;
        for (int shift = 0; at < message.size(); shift += 7) {
            const auto b = quint8(message[at++]);
            v |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80)) break;
        }
        return v;
    };
    while (at < message.size()) {
        // A key is the field number shifted left by three, with the wire type in the low bits.
        // 80002 >> 3 is 10000, the field readCrx takes the signed data from. The wire type is
        // dropped, so each field is read as a length and that many bytes.
        const quint64 key = varint();
        const qsizetype size = qsizetype(varint());
        // A multimap keeps repeated fields; value() then gives the one inserted last.
        fields.insert(int(key >> 3), message.mid(at, size));
        at += size;
    }
    return fields;
}

// Unpacks one entry of an archive held in memory. An archive that does not open and a name that is
// not in it both give empty bytes, which the callers notice when the JSON or the picture made from
// them does not match.
QByteArray zipEntry(const QByteArray& archive, const char* name) {
    zip_error_t error;
    // The 0 leaves the buffer's ownership with the caller: libzip reads straight from archive,
    // which has to outlive zip. It does, as zip is closed before the return.
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip) return {};
    QByteArray bytes;
    zip_stat_t st;
    // The entry's unpacked size comes from the archive's directory, so one read into a buffer of
    // that size fetches all of it.
    if (zip_stat(zip, name, 0, &st) == 0) {
        bytes.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen(zip, name, 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
    }
    // Closing the archive also releases source, which passed to zip when the open succeeded.
    zip_close(zip);
    return bytes;
}

// What readCrx takes out of a package. signatureHolds starts false and turns true after a
// completed check alone, so a test that verifies it also catches a file that is no package.
struct Crx {
    QByteArray publicKey, signature, signedData, archive;
    bool signatureHolds = false;
};

// Splits a version 3 package: "Cr24" at byte 0, the version at 4, the header's size at 8, the
// header from 12 and the zip archive after it, the numbers little-endian. It then checks the
// signature with the key found in the header, so the result shows that the file agrees with
// itself; whose key it is, the callers check through the extension id.
Crx readCrx(const QByteArray& file) {
    Crx crx;
    // Another magic or version gives back the empty Crx, whose signatureHolds is false.
    if (!file.startsWith("Cr24") || qFromLittleEndian<quint32>(file.constData() + 4) != 3) return crx;
    const quint32 headerSize = qFromLittleEndian<quint32>(file.constData() + 8);
    const auto header = protoFields(file.mid(12, headerSize));
    // Header field 2 is itself a message, with the public key as field 1 and the signature as
    // field 2. Field 10000 is a message too, but its raw bytes are kept, because those exact bytes
    // are what was signed.
    const auto proof = protoFields(header.value(2));
    crx.publicKey = proof.value(1);
    crx.signature = proof.value(2);
    crx.signedData = header.value(10000);
    crx.archive = file.mid(12 + headerSize);
    // The signed text carries the length of signedData as four little-endian bytes, so a length of
    // 18 goes in as 12 00 00 00.
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(crx.signedData.size()), size.data());
    // The length 16 is meant: the text has 15 characters, and the zero byte that ends the literal
    // is part of what is signed. With 15 no signature would hold.
    const QByteArray message = QByteArray("CRX3 SignedData", 16) + size + crx.signedData + crx.archive;
    // d2i_PUBKEY moves the pointer it is given past what it has read, so it gets a pointer of its
    // own.
    const auto* der = reinterpret_cast<const unsigned char*>(crx.publicKey.constData());
    EVP_PKEY* key = d2i_PUBKEY(nullptr, &der, long(crx.publicKey.size()));
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // A key that does not parse is null and stops the chain before OpenSSL uses it. The calls are
    // compared with 1 because they report failure as 0 or as a negative number, and a negative one
    // would count as true.
    crx.signatureHolds =
        key && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(crx.signature.constData()),
                         size_t(crx.signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                         size_t(message.size())) == 1;
    // Both free functions accept null, so a key that did not parse needs no branch of its own.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return crx;
}

#endif

// Text that is no JSON object gives an empty object, so a missing value turns up as an empty
// string in the caller's comparison, not as an error here.
QJsonObject readJson(const QString& path) { return QJsonDocument::fromJson(support::readFile(path)).object(); }

// Where the Chromium family gets installed themes (not on Windows: its store only).
constexpr bool kChromiumThemes = VARNEL_CRX_PACKAGES;
// Everything under root, as support::treeSnapshot, without opening what is no
// regular file (a FIFO would block), and with each entry's owner, group and
// permissions and where a link points.
QMap<QString, QByteArray> fullSnapshot(const QString& root) {
    QMap<QString, QByteArray> all;
    // Hidden brings in names that start with a dot, such as Varnel's temporary files; System
    // brings in FIFOs and links whose target is missing. FollowSymlinks is left out, so a link to
    // a folder is listed but not entered. The root folder itself is not in the result.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
#ifdef Q_OS_WIN
        // No owners or POSIX modes here: the permissions Qt reads, the bytes.
        const QFileInfo info(path);
        // Permissions in hexadecimal, a space, then the bytes if the entry is a regular file; a
        // folder has the permissions alone.
        QByteArray v = QByteArray::number(int(info.permissions()), 16) + " ";
        if (info.isFile()) v += support::readFile(path);
        all.insert(QDir(root).relativeFilePath(path), v);
#else
        struct stat st {};
        // lstat describes a link itself and not its target. An entry that has gone since the
        // iterator listed it is left out.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        // The mode is written in octal with its type bits, so a regular file reads
        // "4321:4322:100640 " followed by its bytes. A folder or a FIFO has this first part alone,
        // and a file replaced by a folder of the same name shows up as a difference.
        QByteArray v = QByteArray::number(st.st_uid) + ":" + QByteArray::number(st.st_gid) + ":" +
                       QByteArray::number(st.st_mode, 8) + " ";
        if (S_ISLNK(st.st_mode))
            v += "-> " + QFile::encodeName(QFile::symLinkTarget(path));
        else if (S_ISREG(st.st_mode))
            v += support::readFile(path);
        // Keys are relative to root, so that tests can look up "user.js" or
        // "chrome/userChrome.css" directly.
        all.insert(QDir(root).relativeFilePath(path), v);
#endif
    }
    return all;
}

void makeFifo(const QString& path) {
    // mkfifo makes no parent folders, and a bare fixture has no "External Extensions" for the
    // entry's FIFO to stand in.
    QDir().mkpath(QFileInfo(path).absolutePath());
#ifdef Q_OS_WIN
    // A row that needs a FIFO fails here if it ever reaches a Windows build;
    // hostileFileRefused_data stops before adding those rows.
    QFAIL(qPrintable("no FIFOs on Windows: " + path));
#else
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
#endif
}

// The process id of a program that has ended.
qint64 endedProcess() {
    QProcess p;
    p.start("true", {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}

QString temporaryNameOf(qint64 pid) {
    // The process id as eight hexadecimal digits, padded with zeros, then a fixed tail: process 1
    // gives ".vx000000010badf00d.tmp". leftoversCleaned puts the id of an ended or of a running
    // process into such names to see which files are cleaned away.
    return QStringLiteral(".vx%1%2.tmp").arg(pid, 8, 16, QChar('0')).arg("0badf00d");
}

// A bare profile of each family, a picture file, a data folder, under one root.
struct Fixture {
    // Declared first because the paths below are built from it in their initialisers. It is also
    // destroyed last, and takes the whole tree with it.
    QTemporaryDir root;
    // The spaces in the two profile paths are there to be carried through URLs, JSON entries and
    // command lines. data is a path alone: no folder is made for it here.
    QString firefox = root.filePath("ff profile"), chromium = root.filePath("chromium data"),
            data = root.filePath("data"), picture = root.filePath("pic.bmp");
    Fixture() {
        support::makeFile(firefox + "/prefs.js", "user_pref(\"x\", 1);\n");
        support::makeFile(firefox + "/times.json", "{}");  // Firefox makes both in every profile
        support::makeFile(chromium + "/Local State", "{}");
        // BMP keeps the pixels exactly, so a varnel-fx that reads this file works on the same
        // picture as testPicture(24, 6).
        testPicture(24, 6).save(picture, "BMP");
    }
    // Builds the command line for varnel-fx: "browser send <picture> --profile <profile>", or
    // "browser remove --profile <profile>", which takes no picture.
    QStringList fx(const QString& action, const QString& profile) const {
        QStringList args{"browser", action};
        if (action == "send") args << picture;
        return args << "--profile" << profile;
    }
};

#ifdef VARNEL_FX_PATH
// varnel-fx with Varnel's data folder in the fixture.
QProcess* startFx(const Fixture& f, const QStringList& args, QObject* parent) {
    // Returns without waiting, so that several runs can be at work together. The parent owns the
    // process; a caller that passes null has to delete it, as killedSendLeavesNothing does with a
    // unique_ptr. The child's data folder is not the fixture's data, so a remove that follows such
    // a run must be given <root>/Varnel.
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", f.root.path());  // the data folder: <root>/Varnel
    p->setProcessEnvironment(env);
    p->start(VARNEL_FX_PATH, args);
    return p;
}
#endif

}  // namespace

// Qt Test runs each private slot as a test, once for each row of the slot that has its name with
// _data added. Each test builds its own temporary tree, so none depends on what another left
// behind. The expected state is mostly taken as a snapshot before the work and compared after it.
class TestToolbarDelivery : public QObject {
    Q_OBJECT
private slots:
    void sendAndRemoveKeepEveryByte();
    void firefoxFiles();
    void chromiumPackage();
    void versionsAndIds_data();
    void versionsAndIds();
    void chromiumThemeImage();
    void refusedSendChangesNothing_data();
    void refusedSendChangesNothing();
    void exports();
    void exportsOfExtremeShapes_data();
    void exportsOfExtremeShapes();
    void themeNamesItsColours_data();
    void themeNamesItsColours();
    void loadsJpegAsBrowseDoes();
    void uninstalledThemeComesBackAsNewTheme_data();
    void uninstalledThemeComesBackAsNewTheme();
    void tellsCurrentFromOlderPicture();
    void wakingDormantRulesIsSaid_data();
    void wakingDormantRulesIsSaid();
    void hostileFileRefused_data();
    void hostileFileRefused();
    void ownersModesAndLinksKept();
    void leftoversCleaned_data();
    void leftoversCleaned();
    void killedSendLeavesNothing_data();
    void killedSendLeavesNothing();
    void concurrentWorkSerialised_data();
    void concurrentWorkSerialised();
};

// Sends to all profiles found in a made-up home folder, twice, then removes and compares the whole
// home with the snapshot from the start. The data folder lies outside home, because the signing
// key stays there after a remove and would spoil that comparison.
void TestToolbarDelivery::sendAndRemoveKeepEveryByte() {
    QTemporaryDir root;
    const QString home = root.filePath("home");
#ifdef Q_OS_WIN
    const QString ff = home + "/AppData/Roaming/Mozilla/Firefox";
#else
    const QString ff = home + "/.mozilla/firefox";
#endif
    // Both paths are relative to this file's folder. The second profile has a space and letters
    // beyond ASCII in its path and name, which the search must read as UTF-8 to find the folder.
    makeFile(ff + "/profiles.ini",
             "[Profile0]\nName=default-release\nIsRelative=1\nPath=a.default-release\nDefault=1\n"
             "[Profile1]\nName=Ünï côde\nIsRelative=1\nPath=b.with space é\n");
    // One profile with the user's own stylesheet (a rule for the same bar, no
    // final line break) and prefs (the stylesheet preference off, CRLF).
    makeFile(ff + "/a.default-release/prefs.js", "user_pref(\"x\", 1);\n");
    // The preference is already there with the opposite value and with CRLF line ends. The removal
    // has to bring back this line and its line ends as they were.
    makeFile(ff + "/a.default-release/user.js",
             "// mine\r\nuser_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", false);\r\n");
    makeFile(ff + "/a.default-release/chrome/userChrome.css",
             "@namespace url(\"http://www.mozilla.org/keymaster/gatekeeper/there.is.only.xul\");\n"
             "#nav-bar { background: red !important; }");
    // A stylesheet that sending has no use for, there to show that files beside Varnel's own in
    // the chrome folder are left alone.
    makeFile(ff + "/a.default-release/chrome/userContent.css", "a {}\n");
    // One with nothing of the kind.
    makeFile(ff + "/b.with space é/prefs.js", "");
    const QString chromium = home + "/.config/chromium";
    makeFile(chromium + "/Local State", R"({"profile":{"info_cache":{"Default":{"name":"P"}}}})");
    makeFile(chromium + "/Default/Preferences", "{}");
    // Another extension's entry in the folder where the theme's entry goes. It makes the count 2
    // after a send and has to outlast the remove.
    makeFile(chromium + "/External Extensions/abcdefghijklmnopabcdefghijklmnop.json",
             R"({"external_update_url": "https://example.org/u"})");
    // A second browser of the Chromium family, this one without an "External Extensions" folder,
    // so that sending starts from nothing there.
    const QString vivaldi = home + "/.config/vivaldi";
    makeFile(vivaldi + "/Local State", "{}");
    const QString data = root.filePath("data");

    const QMap<QString, QByteArray> before = support::treeSnapshot(home);
    const Discovery found = findProfiles({home, home + "/.config", home + "/AppData/Roaming"});
    // Two Firefox profiles, and one each for the chromium and vivaldi folders: a Chromium user
    // data folder counts as one target however many profiles it holds. Where no themes can be
    // installed, the Firefox two remain.
    QCOMPARE(found.profiles.size(), kChromiumThemes ? 4 : 2);
    const QImage picture = testPicture(37, 11);
    for (const Profile& p : found.profiles) {
        QVERIFY(!isSent(p));
        send(p, picture, data);
        QVERIFY2(isSent(p), qPrintable(p.title()));
    }
    // Sent twice: still one block, one line, one entry.
    for (const Profile& p : found.profiles) send(p, picture, data);
    // The user's own stylesheet has no "begin" in it, so the count is the number of blocks that
    // Varnel has put in.
    QCOMPARE(support::readFile(ff + "/a.default-release/chrome/userChrome.css").count("begin"), 1);
    if (kChromiumThemes) QCOMPARE(QDir(chromium + "/External Extensions").entryList(QDir::Files).size(), 2);
    // Shows that the sends did change the home; without this the equality after the removes could
    // hold for work never done.
    QVERIFY(support::treeSnapshot(home) != before);

    for (const Profile& p : found.profiles) {
        remove(p, data);
        QVERIFY(!isSent(p));
    }
    QCOMPARE(support::treeSnapshot(home), before);
    if (!kChromiumThemes) return;
    // The packages went with their entries; the key stays for the next send.
    QCOMPARE(QDir(data + "/chromium-theme").entryList(QDir::Files), QStringList{"key.pem"});
    // In Qt's permission bits 0x0070 is the group and 0x0007 is everybody else. The mask leaves
    // both, and the result must be empty: the key is for its owner alone.
    QCOMPARE(QFileInfo(data + "/chromium-theme/key.pem").permissions() & 0x0077, QFileDevice::Permissions());
}

// Looks at what one send writes into a profile that has no chrome folder and no user.js: the
// picture's bytes, the address by which the stylesheet finds it, and the preference that makes
// Firefox read the stylesheet.
void TestToolbarDelivery::firefoxFiles() {
    QTemporaryDir root;
    // The spaces and the ø matter below, where the path has to appear percent-encoded in the
    // stylesheet.
    const QString profile = root.filePath("prof ile ø");
    makeFile(profile + "/prefs.js", "");
    makeFile(profile + "/times.json", "{}");
    const QImage picture = testPicture(50, 20);
    send(profileAt(profile, nullptr), picture, root.filePath("data"));

    const QByteArray png = support::readFile(profile + "/chrome/varnel-toolbar.png");
    const QStringList chunks = pngChunks(png);
    QCOMPARE(chunks.first(), QStringLiteral("IHDR"));
    // These chunks describe a colour space, and a browser that honours them may shift the
    // picture's colours. Without them the stored values are all there is to go by.
    for (const char* colour : {"gAMA", "cHRM", "iCCP", "sRGB"}) QVERIFY2(!chunks.contains(colour), colour);
    // QImage's comparison also takes the format into account, and the PNG reader picks its own;
    // hence the conversion before comparing.
    QCOMPARE(QImage::fromData(png).convertToFormat(QImage::Format_RGB888), picture);

    const QByteArray css = support::readFile(profile + "/chrome/userChrome.css");
    // The expected address is built with the same Qt call, so the last check on url spells out
    // part of it by hand: a space is %20, and ø is the two UTF-8 bytes C3 B8.
    const QByteArray url = QUrl::fromLocalFile(profile + "/chrome/varnel-toolbar.png").toEncoded();
    QVERIFY2(css.contains("url(\"" + url + "\")"), css);
    QVERIFY(url.contains("prof%20ile%20%C3%B8"));
    // There was no user.js before, so the preference has to be the very first thing in the new
    // file.
    QVERIFY(support::readFile(profile + "/user.js")
                .startsWith("user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);"));
}

// Version texts count in parts below 65536, as Chromium requires; an id is
// the first half of the key's SHA-256, a letter a-p for each half byte, high
// one first (worked out here for the key bytes "abc").
void TestToolbarDelivery::versionsAndIds_data() {
    // Each row is checked in both directions. The number is middle * 65536 + low, so 65535 still
    // fits the low part, 65536 carries over to 1.1.0, and 3 * 65536 + 7 = 196615 becomes 1.3.7.
    QTest::addColumn<quint32>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << quint32(1) << "1.0.1";
    QTest::newRow("last of the low part") << quint32(65535) << "1.0.65535";
    QTest::newRow("carried into the middle part") << quint32(65536) << "1.1.0";
    QTest::newRow("both parts") << quint32(3 * 65536 + 7) << "1.3.7";
}

void TestToolbarDelivery::versionsAndIds() {
    QFETCH(quint32, n);
    QFETCH(QString, text);
    QCOMPARE(chromium::versionText(n), text);
    QCOMPARE(chromium::versionNumber(text), n);
    // The SHA-256 of "abc" starts with ba 78 16 bf. With 0 as a and f as p, b becomes l, a becomes
    // k, 7 becomes h and 8 becomes i, which gives "lkhibglp", the first eight of the 32 letters.
    QCOMPARE(chromium::extensionId("abc"), QStringLiteral("lkhibglpipabmpokebebeanofnkocccd"));
}

// Follows the path a browser takes: from the entry file to the package it names, through the
// signature to the manifest and the image inside. Then it sends again to see how the version grows
// while the id stays.
void TestToolbarDelivery::chromiumPackage() {
#if !VARNEL_CRX_PACKAGES
    QSKIP("no installed Chromium themes here");
#else
    QTemporaryDir root;
    const QString userData = root.filePath("chromium data");
    makeFile(userData + "/Local State", "{}");
    const QString data = root.filePath("data");
    const Profile p = profileAt(userData, nullptr);
    send(p, testPicture(30, 10), data);

    const QStringList entries = QDir(userData + "/External Extensions").entryList(QDir::Files);
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = readJson(userData + "/External Extensions/" + entries[0]);
    const QString first = entry.value("external_version").toString();
    const Crx crx = readCrx(support::readFile(entry.value("external_crx").toString()));
    QVERIFY(crx.signatureHolds);
    // The entry's file name has to be the id of the key that signed the package, since the browser
    // works out the id from that key.
    QCOMPARE(chromium::extensionId(crx.publicKey) + ".json", entries[0]);
    // The signed data names the package by the raw first 16 bytes of the key's hash, the same half
    // that extensionId spells out as 32 letters.
    QCOMPARE(protoFields(crx.signedData).value(1),
             QCryptographicHash::hash(crx.publicKey, QCryptographicHash::Sha256).left(16));
    const QJsonObject manifest = QJsonDocument::fromJson(zipEntry(crx.archive, "manifest.json")).object();
    // The entry and the manifest each state the version, and the two have to agree.
    QCOMPARE(manifest.value("version").toString(), first);
    QCOMPARE(manifest.value("manifest_version").toInt(), 3);
    QCOMPARE(manifest["theme"]["images"]["theme_toolbar"].toString(), QString(chromium::kImagePath));
    const QImage image = QImage::fromData(zipEntry(crx.archive, chromium::kImagePath));
    QCOMPARE(image.convertToFormat(QImage::Format_RGB888), chromium::themeImage(testPicture(30, 10)));

    // Every send raises the version, past what the browser has installed.
    send(p, testPicture(30, 10), data);
    const QString second =
        readJson(userData + "/External Extensions/" + entries[0]).value("external_version").toString();
    // Nothing is installed in the profile yet, so the count goes on from the version of the entry
    // before: one more.
    QCOMPARE(chromium::versionNumber(second), chromium::versionNumber(first) + 1);
    // Takes off ".json", five characters, to leave the id.
    const QString id = entries[0].chopped(5);
    // Stands for an installed theme: Chromium keeps each version in a folder named after it, with
    // a number behind an underscore. The empty folder is enough, as its name is what counts. It
    // lies in "Profile 2", so the other profiles of the user data folder are looked through too,
    // and 40 makes the next version 1.0.41.
    QDir().mkpath(userData + "/Profile 2/Extensions/" + id + "/1.0.40_0");
    send(p, testPicture(30, 10), data);
    QCOMPARE(readJson(userData + "/External Extensions/" + entries[0]).value("external_version").toString(),
             QStringLiteral("1.0.41"));
    // The same key signs the next package: the id stays.
    QCOMPARE(QDir(userData + "/External Extensions").entryList(QDir::Files), entries);
#endif
}

// Checks the theme image row by row against the picture it repeats, both below the toolbar's top
// and above it.
void TestToolbarDelivery::chromiumThemeImage() {
    const QImage picture = testPicture(13, 7);
    const QImage theme = chromium::themeImage(picture);
    QCOMPARE(theme.width(), 13);
    // The picture has 7 rows, fewer than the toolbar covers, so the image must be made tall enough
    // by repeating it.
    QVERIFY(theme.height() >= chromium::kToolbarTopRow + chromium::kCoveredRows);
    for (int y = 0; y < theme.height(); ++y) {
        // In C++ the remainder of a negative number is negative or zero, so for rows above the
        // toolbar 7 is added and the remainder taken again. One row above the top, -1 % 7 is -1,
        // and -1 + 7 = 6 is the picture's last row: the pattern runs on upwards without a seam.
        const int row = ((y - chromium::kToolbarTopRow) % 7 + 7) % 7;
        QCOMPARE(theme.copy(0, y, 13, 1), picture.copy(0, row, 13, 1));
    }
}

void TestToolbarDelivery::refusedSendChangesNothing_data() {
    // The damage text chooses which step of refusedSendChangesNothing spoils the profile, so a new
    // row needs a line there too; reason is a part of the expected message.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("user.js a folder") << "user.js folder"
                                      << "Cannot open file";
    QTest::newRow("stylesheet ends in a comment") << "open comment"
                                                  << "inside a comment";
    QTest::newRow("chrome a file") << "chrome file"
                                   << "not a folder";
    if (kChromiumThemes)
        QTest::newRow("External Extensions a file") << "extensions file"
                                                    << "not a folder";
    if (kChromiumThemes)
        QTest::newRow("key.pem a folder") << "key folder"
                                          << "Cannot open file";
    // The stylesheet would otherwise go on with Varnel's block right after the selector, which
    // would then be read as the start of that block's first rule.
    QTest::newRow("stylesheet ends in a bare selector") << "bare selector"
                                                        << "rule without its { } block";
    QTest::newRow("user.js ends inside a call") << "open call"
                                                << "call without its \";\"";
}

void TestToolbarDelivery::refusedSendChangesNothing() {
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString profile = root.filePath("p");
    // These two kinds of damage concern a theme's entry or its key, so the profile has to be a
    // Chromium one; the rest are Firefox profiles.
    const bool chromiumFamily = damage == "extensions file" || damage == "key folder";
    makeFile(profile + (chromiumFamily ? "/Local State" : "/prefs.js"), "{}");
    if (!chromiumFamily) makeFile(profile + "/times.json", "{}");
    if (damage == "user.js folder") QDir().mkpath(profile + "/user.js");
    if (damage == "open comment") makeFile(profile + "/chrome/userChrome.css", "a {}\n/* open");
    if (damage == "chrome file") makeFile(profile + "/chrome", "");
    if (damage == "extensions file") makeFile(profile + "/External Extensions", "");
    // A folder stands where the key file should be, so the key can neither be read nor be created.
    if (damage == "key folder") QDir().mkpath(root.filePath("data/chromium-theme/key.pem"));
    if (damage == "bare selector") makeFile(profile + "/chrome/userChrome.css", "a {}\n#TabsToolbar\n");
    if (damage == "open call") makeFile(profile + "/user.js", "user_pref(\"a.b\", ");
    // Taken after the damage is done: the refusal must leave the damaged state exactly as it is,
    // not mend it.
    const QMap<QString, QByteArray> before = support::treeSnapshot(profile);
    // The "key folder" damage makes the data folder itself, so the check at the end that a refused
    // send creates none applies to the other rows.
    const bool dataFolderBefore = QFileInfo::exists(root.filePath("data"));
    try {
        // QFAIL returns from the test and throws nothing, so the catch below cannot mistake it for
        // the refusal that is being looked for.
        send(profileAt(profile, nullptr), testPicture(4, 4), root.filePath("data"));
        QFAIL("sent");
    } catch (const varnel::Error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        // A file error says why, in the system's words: as its detail, or
        // after the file's name in its text.
        if (reason.startsWith("Cannot"))
            QVERIFY2(!e.detail().empty() || QString::fromUtf8(e.what()).section(": ", 1).size() > 0, e.what());
    }
    QCOMPARE(support::treeSnapshot(profile), before);
    if (!dataFolderBefore)
        QVERIFY2(!QFileInfo::exists(root.filePath("data")), "the refused send made Varnel's data folder");
}

// Exporting writes the same kinds of files into a folder of the user's choice, with no profile and
// no signing. Chromium's copy holds the repeated theme image, Firefox's holds the picture as it
// is.
void TestToolbarDelivery::exports() {
    QTemporaryDir root;
    const QImage picture = testPicture(9, 5);
    exportChromiumTheme(picture, root.filePath("theme"));
    QCOMPARE(QJsonDocument::fromJson(
                 support::readFile(root.filePath("theme/manifest.json")))["theme"]["images"]["theme_toolbar"]
                 .toString(),
             QString(chromium::kImagePath));
    QCOMPARE(QImage(root.filePath("theme/images/toolbar.png")).convertToFormat(QImage::Format_RGB888),
             chromium::themeImage(picture));
    exportFirefoxFiles(picture, root.filePath("ff"));
    // An exported stylesheet names the picture relative to itself, so the folder's files can be
    // moved together; a send writes the full file address, as firefoxFiles checks.
    QVERIFY(support::readFile(root.filePath("ff/userChrome.css")).contains("url(\"varnel-toolbar.png\")"));
    QCOMPARE(QImage(root.filePath("ff/varnel-toolbar.png")).convertToFormat(QImage::Format_RGB888), picture);
    QVERIFY(support::readFile(root.filePath("ff/user.js")).contains("stylesheets\", true);"));
}

// Pictures of any shape within the pixel budget: both browsers get the part a
// window can show (32767 pixels a side, the picture's top-left part), so that
// a picture of 40,000,000 x 1 pixels makes a theme image of 32767 x 216 pixels
// instead of crashing, and every PNG file stays within what PNG readers take.
void TestToolbarDelivery::exportsOfExtremeShapes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("shown");  // the part of the picture in both files
    // One row on its own: the width is cut to 32767, and the height of the theme image comes from
    // the rows the toolbar covers.
    QTest::newRow("one row of 40,000,000") << 40000000 << 1 << QSize(32767, 1);
    QTest::newRow("one column of 2,000,000") << 1 << 2000000 << QSize(1, 32767);
    // The first of two rows around the limit: 32767 is kept whole, and 32768 in the next row loses
    // its last column.
    QTest::newRow("as wide as a window can be") << 32767 << 2 << QSize(32767, 2);
    QTest::newRow("a column wider") << 32768 << 3 << QSize(32767, 3);
    QTest::newRow("taller than a window") << 5 << 40000 << QSize(5, 32767);
}

void TestToolbarDelivery::exportsOfExtremeShapes() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, shown);
    QImage picture(width, height, QImage::Format_RGB888);
    // This is null when the memory cannot be had; the widest row takes 120,000,000 bytes.
    QVERIFY(!picture.isNull());
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        // Writes the bytes directly, as setting 40,000,000 pixels one by one is slow. 251 is a
        // prime that divides neither 7 nor 13, so the pattern comes back after 251 pixels or 251
        // rows and a copy that is off by less than that is noticed.
        for (qsizetype i = 0; i < qsizetype(width) * 3; ++i) row[i] = static_cast<uchar>((i * 7 + y * 13) % 251);
    }
    QTemporaryDir root;
    exportChromiumTheme(picture, root.filePath("theme"));
    exportFirefoxFiles(picture, root.filePath("ff"));
    const QImage firefox = QImage(root.filePath("ff/varnel-toolbar.png")).convertToFormat(QImage::Format_RGB888);
    // The part kept is cut from the top left corner and not scaled: the pixels have to be
    // identical, and a resized picture would differ.
    QCOMPARE(firefox, picture.copy(QRect(QPoint(0, 0), shown)));
    const QImage theme = QImage(root.filePath("theme/images/toolbar.png")).convertToFormat(QImage::Format_RGB888);
    // The part of the picture below the toolbar's top is at least kCoveredRows high. A picture of
    // one row is repeated until it fills them, while one of 32767 rows makes the image longer.
    QCOMPARE(theme.size(),
             QSize(shown.width(), chromium::kToolbarTopRow + std::max(shown.height(), chromium::kCoveredRows)));
    // The picture's top row at the toolbar's top, its rows repeated below.
    for (int y = chromium::kToolbarTopRow; y < std::min(theme.height(), chromium::kToolbarTopRow + 300); ++y)
        QCOMPARE(theme.copy(0, y, shown.width(), 1),
                 picture.copy(0, (y - chromium::kToolbarTopRow) % shown.height(), shown.width(), 1));
}

void TestToolbarDelivery::loadsJpegAsBrowseDoes() {
    QTemporaryDir root;
    const QImage picture = testPicture(16, 8);
    QVERIFY(picture.save(root.filePath("p.jpg"), "JPEG"));
    QVERIFY(picture.save(root.filePath("p.bmp"), "BMP"));
    // BMP is lossless and can be compared pixel by pixel. JPEG is not, so for it the size has to
    // do.
    QCOMPARE(loadPicture(root.filePath("p.bmp")), picture);
    QCOMPARE(loadPicture(root.filePath("p.jpg")).size(), picture.size());
    // Both endings are tried, so that a missing JPEG is reported in the same way as a missing file
    // of another format.
    for (const char* missing : {"missing.bmp", "missing.jpg"}) {
        try {
            loadPicture(root.filePath(missing));
            QFAIL("loaded");
        } catch (const varnel::Error& e) {
            // The system's reason, as every other file error of the program carries it.
            QCOMPARE(QString::fromUtf8(e.what()), "Cannot open file " + root.filePath(missing));
#ifndef Q_OS_WIN
            // This is the text Linux gives for a missing file; on Windows the check below asks for
            // some reason, whatever its words.
            QCOMPARE(QString::fromStdString(e.detail()), QStringLiteral("No such file or directory"));
#endif
            QVERIFY(!e.detail().empty());
        }
    }
    // The file exists and opens but holds no picture: that must be an error too, and not a null
    // image handed on to the caller.
    QVERIFY(support::writeFile(root.filePath("empty.bmp"), {}));
    QVERIFY_THROWS_EXCEPTION(varnel::Error, loadPicture(root.filePath("empty.bmp")));
}

void TestToolbarDelivery::uninstalledThemeComesBackAsNewTheme_data() {
    // The path is relative to the user data folder. The third row puts the record into another
    // profile than Default, and it counts as well: "External Extensions" is one folder for all
    // profiles under it.
    QTest::addColumn<QString>("settingsFile");  // where the browser recorded the uninstall
    QTest::newRow("Preferences of the profile") << "Default/Preferences";
    QTest::newRow("Secure Preferences") << "Default/Secure Preferences";
    QTest::newRow("another profile of the folder") << "Profile 3/Preferences";
}

// Chromium remembers an external extension that the user has removed and refuses its id from then
// on. The test walks through that: send, the browser's record of the removal, a send under a new
// id, one more send, and the remove.
void TestToolbarDelivery::uninstalledThemeComesBackAsNewTheme() {
#if !VARNEL_CRX_PACKAGES
    QSKIP("no installed Chromium themes here");
#else
    QFETCH(QString, settingsFile);
    QTemporaryDir root;
    const QString userData = root.filePath("chromium");
    makeFile(userData + "/Local State", "{}");
    // There is a list of uninstalled extensions already, but it does not name Varnel's theme, so
    // the first send must not take it for a refusal.
    makeFile(userData + "/Default/Preferences", R"({"extensions":{"external_uninstalls":["abc"]}})");
    const QString data = root.filePath("data");
    const Profile p = profileAt(userData, nullptr);
    const SendReport first = send(p, testPicture(8, 3), data);
    QVERIFY(!first.newTheme);
    QVERIFY(first.notes.isEmpty());
    const QStringList firstEntries = QDir(userData + "/External Extensions").entryList(QDir::Files);
    QCOMPARE(firstEntries.size(), 1);
    // The entry is named <id>.json; without the five characters of ".json" this is the id that the
    // browser will then refuse.
    const QString oldId = firstEntries[0].chopped(5);
    QVERIFY(isSent(p));

    // The user removed the theme in the browser: the browser keeps the entry
    // but never installs that id again, so nothing of Varnel's shows.
    makeFile(
        userData + "/" + settingsFile,
        R"({"extensions":{"external_uninstalls":["abcdefghijklmnopabcdefghijklmnop",")" + oldId.toLatin1() + R"("]}})");
    QVERIFY(!isSent(p));
    // The entry and the package are still on disk with the very same picture, yet the state is
    // None: a theme the browser refuses to install does not count as sent.
    QCOMPARE(holding(p, pictureDigest(testPicture(8, 3))), Holding::None);

    const SendReport again = send(p, testPicture(8, 3), data);
    QVERIFY(again.newTheme);
    // The user is told, as the theme that now comes up in the browser is another one than the one
    // removed there.
    QCOMPARE(again.notes.size(), 1);
    const QString note = QString::fromStdString(again.notes[0].english());
    QVERIFY2(note.contains("new theme"), qPrintable(note));
    const QStringList entries = QDir(userData + "/External Extensions").entryList(QDir::Files);
    QCOMPARE(entries.size(), 1);  // the refused entry went
    const QString newId = entries[0].chopped(5);
    QVERIFY(newId != oldId);
    const QJsonObject entry = readJson(userData + "/External Extensions/" + entries[0]);
    const Crx crx = readCrx(support::readFile(entry.value("external_crx").toString()));
    QVERIFY(crx.signatureHolds);
    QCOMPARE(chromium::extensionId(crx.publicKey), newId);
    // The new id has neither an entry nor an installed version to get past, so its count starts at
    // 1.
    QCOMPARE(entry.value("external_version").toString(), QStringLiteral("1.0.1"));
    QVERIFY(isSent(p));
    QCOMPARE(holding(p, pictureDigest(testPicture(8, 3))), Holding::Current);
    // The old key is kept aside under its id; the next send keeps the new one.
    QVERIFY(QFileInfo::exists(data + "/chromium-theme/key-" + oldId + ".pem"));
    QVERIFY(!send(p, testPicture(8, 3), data).newTheme);
    QCOMPARE(QDir(userData + "/External Extensions").entryList(QDir::Files), entries);

    remove(p, data);
    // The fixture had no such folder; the first send made it, so the remove has to take it away
    // and not merely empty it.
    QVERIFY(!QFileInfo::exists(userData + "/External Extensions"));
    // The packages and the .sha256 files go with the remove. The keys are .pem files, which
    // neither filter picks out.
    QCOMPARE(QDir(data + "/chromium-theme").entryList(QDir::Files).filter(".crx"), QStringList());
    QCOMPARE(QDir(data + "/chromium-theme").entryList(QDir::Files).filter(".sha256"), QStringList());
#endif
}

// Runs one profile of each family through all three states: None before a send and after a remove,
// Current when the digest matches, and Older for any other digest.
void TestToolbarDelivery::tellsCurrentFromOlderPicture() {
    QTemporaryDir root;
    const QString firefox = root.filePath("ff");
    makeFile(firefox + "/prefs.js", "");
    makeFile(firefox + "/times.json", "{}");
    const QString userData = root.filePath("chromium");
    makeFile(userData + "/Local State", "{}");
    // b is a with one row added at the bottom, so the two differ in height while their first four
    // rows are equal.
    const QImage a = testPicture(10, 4), b = testPicture(10, 5);
    // QImage shares its data until one copy is written to, so the change on the next line leaves a
    // as it was.
    QImage aChanged = a;
    aChanged.setPixelColor(9, 3, Qt::white);
    QList<Profile> profiles{profileAt(firefox, nullptr)};
    if (kChromiumThemes) profiles << profileAt(userData, nullptr);
    for (const Profile& p : profiles) {
        QCOMPARE(holding(p, pictureDigest(a)), Holding::None);
        send(p, a, root.filePath("data"));
        QCOMPARE(holding(p, pictureDigest(a)), Holding::Current);
        QCOMPARE(holding(p, pictureDigest(b)), Holding::Older);
        QCOMPARE(holding(p, pictureDigest(aChanged)), Holding::Older);  // one pixel tells
        QCOMPARE(holding(p, QByteArray()), Holding::Older);             // no current picture
        // Sent over the older picture without a remove in between: the new one has to replace it.
        send(p, b, root.filePath("data"));
        QCOMPARE(holding(p, pictureDigest(b)), Holding::Current);
        remove(p, root.filePath("data"));
        QCOMPARE(holding(p, pictureDigest(b)), Holding::None);
    }
}

// The user's rules sleep while the stylesheet preference is off, and a send has to switch it on
// for Varnel's block, which wakes them as well. The rows say when there is something to wake.
void TestToolbarDelivery::wakingDormantRulesIsSaid_data() {
    QTest::addColumn<QByteArray>("css");  // the user's userChrome.css; "-": none
    // "-" means that the file is not made at all, which is a different case from an empty one.
    // prefs.js has no such mark, as it is made in each row.
    QTest::addColumn<QByteArray>("userJs");
    QTest::addColumn<QByteArray>("prefsJs");
    QTest::addColumn<bool>("said");
    const QByteArray rules = "#TabsToolbar { background: blue !important; }\n";
    const QByteArray on = "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);\n";
    const QByteArray off = "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", false);\n";
    QTest::newRow("rules, preference not set") << rules << QByteArray("-") << QByteArray("") << true;
    QTest::newRow("rules, off in user.js") << rules << off << QByteArray("") << true;
    QTest::newRow("rules, off in prefs.js") << rules << QByteArray("-") << off << true;
    // The last line in user.js decides, and user.js outweighs prefs.js. The preference is on in
    // two places here and still counts as off.
    QTest::newRow("rules, on in user.js then off") << rules << on + off << on << true;
    QTest::newRow("rules, on in user.js") << rules << on << QByteArray("") << false;
    QTest::newRow("rules, on in prefs.js") << rules << QByteArray("-") << on << false;
    // Neither a comment nor, in the next row, a @namespace line styles anything, so switching the
    // preference on wakes nothing and nothing is said.
    QTest::newRow("rules commented out") << QByteArray("/* a { color: red } */\n") << QByteArray("-") << QByteArray("")
                                         << false;
    QTest::newRow("a namespace only")
        << QByteArray("@namespace url(\"http://www.mozilla.org/keymaster/gatekeeper/there.is.only.xul\");\n")
        << QByteArray("-") << QByteArray("") << false;
    QTest::newRow("no stylesheet") << QByteArray("-") << off << QByteArray("") << false;
}

void TestToolbarDelivery::wakingDormantRulesIsSaid() {
    QFETCH(QByteArray, css);
    QFETCH(QByteArray, userJs);
    QFETCH(QByteArray, prefsJs);
    QFETCH(bool, said);
    QTemporaryDir root;
    const QString profile = root.filePath("p");
    makeFile(profile + "/prefs.js", prefsJs);
    makeFile(profile + "/times.json", "{}");
    if (css != "-") makeFile(profile + "/chrome/userChrome.css", css);
    if (userJs != "-") makeFile(profile + "/user.js", userJs);
    const Profile p = profileAt(profile, nullptr);
    const SendReport report = send(p, testPicture(4, 4), root.filePath("data"));
    QCOMPARE(report.notes.size(), said ? 1 : 0);
    if (said) {
        const QString note = QString::fromStdString(report.notes[0].english());
        // The note has to name the stylesheet in the platform's way of writing paths, so that the
        // user can find the rules it speaks of.
        QVERIFY2(note.contains(QDir::toNativeSeparators(profile + "/chrome/userChrome.css")), qPrintable(note));
    }
    // Said once: from then on the preference is Varnel's and the rules live.
    QVERIFY(send(p, testPicture(4, 4), root.filePath("data")).notes.isEmpty());
}

// Files in a profile's or the data folder's places that are not what they
// seem: refused at once with the reason, nothing changed, nothing outside
// the profile touched.
void TestToolbarDelivery::hostileFileRefused_data() {
    QTest::addColumn<QString>("file");  // in the Firefox profile, or "data/..." or "chromium/..."
    // Chooses how hostileFileRefused makes the file. The word has to match one of the conditions
    // there, or no file is made and the send goes through.
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("reason");
    QTest::newRow("user.js of 5 MiB") << "user.js"
                                      << "5 MiB"
                                      << "larger than 4 MiB, more than Varnel reads of a user.js";
#ifdef Q_OS_WIN
    // Ends the table here on Windows: the rows after this are not added at all, rather than
    // skipped one by one.
    return;  // FIFOs, devices, links and POSIX modes are the Linux build's rows; no Chromium themes here
#endif
    QTest::newRow("user.js a FIFO") << "user.js"
                                    << "fifo"
                                    << "user.js: Not a regular file: a FIFO";
    QTest::newRow("userChrome.css a link to /dev/zero") << "chrome/userChrome.css"
                                                        << "zero"
                                                        << "userChrome.css: Not a regular file: a device";
    QTest::newRow("user.js a link out of the profile") << "user.js"
                                                       << "outside"
                                                       << "user.js: it leads outside ";
    QTest::newRow("chrome a link out of the profile") << "chrome"
                                                      << "outside folder"
                                                      << "it leads outside ";
    QTest::newRow("the theme's entry a FIFO") << "chromium/entry"
                                              << "fifo"
                                              << ".json: Not a regular file: a FIFO";
    QTest::newRow("key.pem a FIFO") << "data/key.pem"
                                    << "fifo"
                                    << "key.pem: Not a regular file: a FIFO";
    QTest::newRow("key.pem readable by others") << "data/key.pem"
                                                << "0644"
                                                << "key.pem can be read by others";
}

void TestToolbarDelivery::hostileFileRefused() {
    QFETCH(QString, file);
    QFETCH(QString, make);
    QFETCH(QString, reason);
    Fixture f;
    const QString theme = f.data + "/chromium-theme";
    // The right place for the Firefox rows; the rows that start with "data/" or "chromium/"
    // replace it below.
    QString path = f.firefox + "/" + file;
    const bool chromiumFamily = file.startsWith("data/") || file.startsWith("chromium/");
#if VARNEL_CRX_PACKAGES
    // Makes the signing key ahead of the send. The entry's file name is the id of this key, so it
    // has to exist before the test can put a FIFO under exactly the name that the send will use.
    const chromium::SigningKey key = chromium::SigningKey::loadOrCreate(theme + "/key.pem");
    // Takes off "data/", five characters: "data/key.pem" becomes key.pem in the theme's folder.
    if (file.startsWith("data/")) path = theme + "/" + file.mid(5);
    if (file == "chromium/entry")
        path = f.chromium + "/External Extensions/" + chromium::extensionId(key.publicKey()) + ".json";
#endif
    const QString outside = f.root.filePath("outside");
    // A harmless file with valid content, so that the refusal can come from where the link leads
    // and not from what it finds there.
    makeFile(outside + "/user.js", "user_pref(\"mine\", 1);\n");
    // Frees the name. In the key.pem rows the key made above stands there, and mkfifo fails on a
    // name that exists.
    QFile::remove(path);
    if (make == "fifo") makeFifo(path);
    if (make == "zero") QVERIFY(QDir().mkpath(f.firefox + "/chrome") && QFile::link("/dev/zero", path));
    // 5 << 20 is 5,242,880 bytes, above the 4,194,304 that Varnel reads of a user.js.
    if (make == "5 MiB") makeFile(path, QByteArray(5 << 20, ' '));
    if (make == "outside") QVERIFY(QFile::link(outside + "/user.js", path));
    if (make == "outside folder") QVERIFY(QFile::link(outside, path));
#ifndef Q_OS_WIN
    if (make == "0644") {
        // Makes a whole, valid key again in place of the one removed above, so that its
        // permissions are the one thing left to object to.
        chromium::SigningKey::loadOrCreate(path);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    }
#endif
    const QString profile = chromiumFamily ? f.chromium : f.firefox;
    // Covers the whole root and not just the profile, so that a change to the file outside or to
    // the data folder would show as well.
    const auto before = fullSnapshot(f.root.path());
    QElapsedTimer took;
    took.start();
    try {
        send(profileAt(profile, nullptr), testPicture(4, 4), f.data);
        QFAIL("sent");
    } catch (const varnel::Error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
    }
    // Opening a FIFO to read waits for a writer, and /dev/zero never comes to an end. The refusal
    // therefore has to come from looking at the kind of file before reading it.
    QVERIFY(took.elapsed() < 10000);
    QCOMPARE(fullSnapshot(f.root.path()), before);
}

// Run by the administrator on a user's profile, every file stays the user's,
// with its permissions; a link stays a link, and its target (inside the
// profile) is what changes.
void TestToolbarDelivery::ownersModesAndLinksKept() {
#ifdef Q_OS_WIN
    QSKIP("POSIX owners, modes and links");
#else
    // lchown to another user's id needs root's rights, so any other account skips the test.
    if (::geteuid() != 0) QSKIP("only the administrator can give files to other users");
    Fixture f;
    const QString p = f.firefox;
    makeFile(p + "/my prefs.js", "user_pref(\"mine\", 1);\n");
    // The link's target is relative and lies in the same folder, so it stays inside the profile,
    // unlike the links that hostileFileRefused makes.
    QVERIFY(QFile::link("my prefs.js", p + "/user.js"));
    makeFile(p + "/chrome/userChrome.css", "a { b: c }\n");
    const QByteArray name = QFile::encodeName(p);
    // 0640 here and 0604 below are unlike the usual 0644 and 0600, so a file written anew with
    // default permissions would not match by chance.
    QCOMPARE(::chmod((name + "/my prefs.js").constData(), 0640), 0);
    QCOMPARE(::chmod((name + "/chrome/userChrome.css").constData(), 0604), 0);
    // The empty name is the profile folder itself.
    for (const char* sub : {"", "/prefs.js", "/my prefs.js", "/chrome", "/chrome/userChrome.css"})
        QCOMPARE(::lchown((name + sub).constData(), 4321, 4322), 0);
    // lchown changes the link and not the file it leads to, so the link has an owner of its own
    // for the comparison to check.
    QCOMPARE(::lchown((name + "/user.js").constData(), 4321, 4322), 0);
    const auto before = fullSnapshot(p);

    send(profileAt(p, nullptr), testPicture(5, 3), f.data);
    const auto sent = fullSnapshot(p);
    // fullSnapshot records a link by its own owner, mode and target and not by the target's
    // content. It stays equal even though the file behind it has changed.
    QCOMPARE(sent.value("user.js"), before.value("user.js"));  // the same link
    // The user's line comes first and unchanged, Varnel's is added behind it, and owner and mode
    // 0640 are as before, although root did the writing.
    QVERIFY(sent.value("my prefs.js").startsWith("4321:4322:100640 user_pref(\"mine\", 1);\nuser_pref("));
    QVERIFY(sent.value("chrome/userChrome.css").startsWith("4321:4322:100604 a { b: c }\n"));
    QVERIFY(sent.value("chrome/varnel-toolbar.png").startsWith("4321:4322:"));
    remove(profileAt(p, nullptr), f.data);
    QCOMPARE(fullSnapshot(p), before);

    // A bare profile: what Varnel makes there is the profile owner's too.
    const QString bare = f.root.filePath("bare");
    makeFile(bare + "/times.json", "{}");
    makeFile(bare + "/prefs.js", "");
    // The folder alone is given away, while the two files in it still belong to root. What the
    // send makes has to follow the owner of the folder.
    QCOMPARE(::chown(QFile::encodeName(bare).constData(), 4321, 4322), 0);
    send(profileAt(bare, nullptr), testPicture(5, 3), f.data);
    for (const char* made : {"/chrome", "/chrome/userChrome.css", "/chrome/varnel-toolbar.png", "/user.js"}) {
        struct stat st {};
        QCOMPARE(::stat((QFile::encodeName(bare) + made).constData(), &st), 0);
        QVERIFY2(st.st_uid == 4321 && st.st_gid == 4322, made);
    }
#endif
}

// What a Varnel killed at work leaves goes with the next send or remove;
// what a running one has under way stays.
void TestToolbarDelivery::leftoversCleaned_data() {
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<QString>("then");
    // Whether the leftover must be gone after the action in the column before; for the file of a
    // running writer it is false.
    QTest::addColumn<bool>("gone");
    QTest::newRow("temporary file beside userChrome.css") << "chrome/file"
                                                          << "send" << true;
    QTest::newRow("temporary file beside user.js") << "file"
                                                   << "remove" << true;
    QTest::newRow("chrome folder being filled") << "folder"
                                                << "remove" << true;
    QTest::newRow("temporary file of a running writer") << "running"
                                                        << "send" << false;
    if (kChromiumThemes)
        QTest::newRow("package without its entry") << "package"
                                                   << "remove" << true;
}

void TestToolbarDelivery::leftoversCleaned() {
    QFETCH(QString, leftover);
    QFETCH(QString, then);
    QFETCH(bool, gone);
    Fixture f;
    const QString p = leftover == "package" ? f.chromium : f.firefox;
    // A temporary name with the id of a process that no longer runs: the mark of a writer that was
    // ended halfway.
    const QString dead = temporaryNameOf(endedProcess());
    QString path;
    if (leftover == "chrome/file") makeFile(path = p + "/chrome/" + dead, "half");
    if (leftover == "file") makeFile(path = p + "/" + dead, "half");
    // Here the leftover is a whole folder with a file in it, and path is set to the folder, so
    // that is what has to disappear.
    if (leftover == "folder") makeFile((path = p + "/" + dead) + "/userChrome.css", "half");
#ifdef Q_OS_WIN
    const qint64 running = QCoreApplication::applicationPid();  // Windows has no process 1
#else
    const qint64 running = 1;  // init, which runs as long as the system
#endif
    if (leftover == "running") makeFile(path = p + "/" + temporaryNameOf(running), "under way");
    // Reaches the state by a real send whose entry is then deleted: the package is there and
    // nothing refers to it. Its path has to be read from the entry before the entry goes.
    if (leftover == "package") {
        send(profileAt(p, nullptr), testPicture(4, 4), f.data);
        const QStringList entries = QDir(p + "/External Extensions").entryList(QDir::Files);
        QCOMPARE(entries.size(), 1);
        path = readJson(p + "/External Extensions/" + entries[0]).value("external_crx").toString();
        QVERIFY(QFile::remove(p + "/External Extensions/" + entries[0]));  // ended before it wrote the entry
    }
    // Shows that the leftover was made; without it a wrong path would pass for a cleaned one.
    QVERIFY(QFileInfo::exists(path));
    if (then == "send")
        send(profileAt(p, nullptr), testPicture(4, 4), f.data);
    else
        remove(profileAt(p, nullptr), f.data);
    QCOMPARE(QFileInfo::exists(path), !gone);
}

// varnel-fx sends killed at moments spread over the whole send: once a
// remove has run, the profile is as it was and the data folder holds no
// package.
void TestToolbarDelivery::killedSendLeavesNothing_data() {
    QTest::addColumn<QString>("family");
    QTest::newRow("Firefox, bare profile") << "firefox";
    QTest::newRow("Chromium, no key yet") << "chromium";
}

// Runs the real program and ends it with SIGKILL, which a process can neither catch nor tidy up
// after. What is left of the send must be within reach of the remove that follows.
void TestToolbarDelivery::killedSendLeavesNothing() {
    QFETCH(QString, family);
#ifndef VARNEL_FX_PATH
    QSKIP("varnel-fx is run, and killed, by the Linux build of this test");
#else
    Fixture f;
    const QString p = family == "firefox" ? f.firefox : f.chromium;
    const auto before = fullSnapshot(p);
    // How long a whole send takes here, then kills spread over it.
    QElapsedTimer whole;
    whole.start();
    {
        // The process has no parent object, so the unique_ptr is its one owner and ends it at the
        // end of the block.
        std::unique_ptr<QProcess> run(startFx(f, f.fx("send", p), nullptr));
        QVERIFY(run->waitForFinished(60000));
        QCOMPARE(run->exitCode(), 0);
    }
    const qint64 took = whole.elapsed();
    // The remove runs in this process but on the data folder the child used. Deleting that folder
    // afterwards takes the key as well, so the first killed send has to begin without one, as the
    // Chromium row says.
    remove(profileAt(p, nullptr), f.root.filePath("Varnel"));
    QDir(f.root.filePath("Varnel")).removeRecursively();
    for (int round = 0; round < 12; ++round) {
        std::unique_ptr<QProcess> run(startFx(f, f.fx("send", p), nullptr));
        QVERIFY(run->waitForStarted());
        // The kills come at twelfths of the measured time. If a send takes 240 ms, they fall at 0,
        // 20, 40 and so on up to 220 ms.
        QThread::msleep(ulong(took * round / 12));
        ::kill(pid_t(run->processId()), SIGKILL);
        // Waits until the killed process is really gone, so that the remove does not meet a writer
        // that still counts as running.
        run->waitForFinished();
        remove(profileAt(p, nullptr), f.root.filePath("Varnel"));
        QCOMPARE(fullSnapshot(p), before);
        // Hidden is needed because the temporary files start with a dot and would go unnoticed
        // otherwise.
        const QStringList left = QDir(f.root.filePath("Varnel/chromium-theme")).entryList(QDir::Files | QDir::Hidden);
        // Nothing is left if the kill came before the key was written, else the key alone. The
        // data folder is not cleared between rounds, so a key once made serves the later ones.
        QVERIFY2(left.isEmpty() || left == QStringList{"key.pem"}, qPrintable(left.join(", ")));
    }
#endif
}

// Sends and removes of several varnel-fx at once: each ends as one complete
// send or removal after another, so that the profile is either sent (with
// one entry, of a package signed for its own id) or as it was.
void TestToolbarDelivery::concurrentWorkSerialised_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("first sends into one Chromium folder") << "chromium" << QStringList{"send", "send", "send"};
    QTest::newRow("sends and removes in one Chromium folder") << "chromium" << QStringList{"send", "remove", "send"};
    QTest::newRow("first sends into a bare Firefox profile") << "firefox" << QStringList{"send", "send", "send"};
    QTest::newRow("sends and removes in one Firefox profile") << "firefox" << QStringList{"send", "remove", "send"};
    // Two user data folders and no key yet: one key is made, and signs both.
    QTest::newRow("first sends into two Chromium folders")
        << "two chromium" << QStringList{"send", "send", "send", "send"};
}

void TestToolbarDelivery::concurrentWorkSerialised() {
    QFETCH(QString, family);
    QFETCH(QStringList, actions);
#if !defined(VARNEL_FX_PATH) || !VARNEL_CRX_PACKAGES
    QSKIP("several varnel-fx at once are run by the Linux build of this test");
#else
    // How the processes overlap is left to the system, so a few rounds on fresh folders give
    // different orders a chance to occur.
    for (int round = 0; round < 4; ++round) {
        Fixture f;
        const QString p = family == "firefox" ? f.firefox : f.chromium;
        const QString second = f.root.filePath("chromium 2");
        makeFile(second + "/Local State", "{}");
        const auto before = fullSnapshot(p);
        // Parent of all the processes of a round. It is declared after the fixture and so
        // destroyed before it: the processes are gone by the time the folders are deleted.
        QObject owner;
        QList<QProcess*> runs;
        // The processes start one after another without waiting, so they compete for the same
        // folders. With two Chromium folders the number of runs so far picks the target: runs 0
        // and 2 go to the first folder, 1 and 3 to the second.
        for (const QString& action : actions)
            runs << startFx(f, f.fx(action, family == "two chromium" && runs.size() % 2 ? second : p), &owner);
        for (QProcess* run : runs) {
            QVERIFY(run->waitForFinished(60000));
            // Each run has to succeed, also a remove that gets its turn before any send and finds
            // nothing to take away.
            QVERIFY2(run->exitCode() == 0, run->readAllStandardError().constData());
        }
        const Profile profile = profileAt(p, nullptr);
        // Which run came last is open, so a row with a remove may end either way. The entry and
        // its package can be looked at when the theme is there; a Firefox profile has neither.
        if (isSent(profile) && family != "firefox") {
            const QStringList entries = QDir(p + "/External Extensions").entryList(QDir::Files);
            QCOMPARE(entries.size(), 1);
            const Crx crx = readCrx(
                support::readFile(readJson(p + "/External Extensions/" + entries[0]).value("external_crx").toString()));
            QVERIFY(crx.signatureHolds);
            // If two sends had each made a key, the entry could carry the id of one and the
            // package the signature of the other.
            QCOMPARE(chromium::extensionId(crx.publicKey) + ".json", entries[0]);
            // Equal file names mean equal ids, so both folders hold a theme signed with the same
            // key.
            if (family == "two chromium")
                QCOMPARE(QDir(second + "/External Extensions").entryList(QDir::Files), entries);
        }
        // Also run when the profile is not sent: either way it has to end up as it was before the
        // round.
        remove(profile, f.root.filePath("Varnel"));
        QCOMPARE(fullSnapshot(p), before);
    }
#endif
}

// Outside the toolbar the theme names Chromium's default light look (as
// measured in chromium 156 without a theme), so that the browser works out
// nothing from the picture; the icons and labels get the colours chosen for
// the picture and tone. Firefox's block gets its colour too.
void TestToolbarDelivery::themeNamesItsColours_data() {
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<IconTone>("tone");
    // What is expected of the icons: true for light ones, false for dark ones. In the two forced
    // rows this is the opposite of what the picture would get by itself.
    QTest::addColumn<bool>("lightIcons");
    QTest::newRow("dark picture") << QColor(20, 30, 60) << IconTone::Automatic << true;
    QTest::newRow("light picture") << QColor(230, 235, 240) << IconTone::Automatic << false;
    QTest::newRow("dark picture, dark forced") << QColor(20, 30, 60) << IconTone::Dark << false;
    QTest::newRow("light picture, light forced") << QColor(230, 235, 240) << IconTone::Light << true;
    // Mid tones, where a tone of the picture only just reaches the aim or does not.
    QTest::newRow("mid blue") << QColor(70, 110, 170) << IconTone::Automatic << true;
    QTest::newRow("mid grey") << QColor(128, 128, 128) << IconTone::Automatic << false;
    QTest::newRow("mid orange") << QColor(200, 120, 40) << IconTone::Automatic << false;
}

void TestToolbarDelivery::themeNamesItsColours() {
    QFETCH(QColor, fill);
    QFETCH(IconTone, tone);
    QFETCH(bool, lightIcons);
    QTemporaryDir root;
    QImage picture(12, 20, QImage::Format_RGB888);
    // With one colour throughout, the background behind each icon and label is known exactly, so
    // the contrast can be worked out below.
    picture.fill(fill);
    exportChromiumTheme(picture, root.filePath("theme"), tone);
    const QJsonObject colours =
        QJsonDocument::fromJson(support::readFile(root.filePath("theme/manifest.json")))["theme"]["colors"].toObject();
    const auto rgb = [&](const char* key) {
        const QJsonArray a = colours.value(key).toArray();
        // A missing or malformed entry gives a fully transparent value, which equals none of the
        // opaque colours it is compared with.
        return a.size() == 3 ? qRgb(a[0].toInt(), a[1].toInt(), a[2].toInt()) : qRgba(0, 0, 0, 0);
    };
    const QRgb frame = qRgb(211, 227, 253), white = qRgb(255, 255, 255), ink = qRgb(31, 31, 31);
    for (const char* key : {"frame", "frame_inactive", "background_tab", "background_tab_inactive"})
        QCOMPARE(rgb(key), frame);
    for (const char* key : {"toolbar", "ntp_background"}) QCOMPARE(rgb(key), white);
    for (const char* key : {"tab_background_text", "tab_background_text_inactive", "ntp_text", "omnibox_text"})
        QCOMPARE(rgb(key), ink);
    QCOMPARE(rgb("omnibox_background"), qRgb(237, 242, 250));
    // The manifest is compared with what the function chooses for the same picture and tone. The
    // checks on luminance and contrast further down test the choice itself.
    const ChromiumColours chosen = chromiumColours(picture, tone);
    QCOMPARE(rgb("toolbar_button_icon"), chosen.buttonIcons);
    QCOMPARE(rgb("toolbar_text"), chosen.toolbarText);
    QCOMPARE(rgb("tab_text"), chosen.tabText);
    QCOMPARE(rgb("bookmark_text"), chosen.bookmarkText);
    QCOMPARE(relativeLuminance(chosen.buttonIcons) > 0.5, lightIcons);
    // 4 for frame and background tabs, 2 white ones, 4 texts, the address bar's background and the
    // 4 chosen ones make 15, so a colour that is added without a check here fails the test.
    QCOMPARE(colours.size(), 15);
    // A forced tone is left out, because dark icons over a dark picture cannot reach these ratios.
    if (tone == IconTone::Automatic) {
        // The aims: 4.5:1 for text, 3:1 for icons, over a picture of one colour.
        const QRgb behind = fill.rgb();
        QVERIFY(contrastRatio(chosen.buttonIcons, behind) >= 3.0);
        for (const QRgb text : {chosen.toolbarText, chosen.tabText, chosen.bookmarkText, firefoxColour(picture, tone)})
            QVERIFY2(contrastRatio(text, behind) >= 4.5, qPrintable(colourName(text)));
    }

    exportFirefoxFiles(picture, root.filePath("ff"), tone);
    const QByteArray css = support::readFile(root.filePath("ff/userChrome.css"));
    const QByteArray name = colourName(firefoxColour(picture, tone)).toLatin1();
    // The exact declarations are searched for, with !important so that they win over Firefox's own
    // rules; the text and the icon fill get one and the same colour.
    QVERIFY2(css.contains("  color: " + name + " !important;\n"), css.constData());
    QVERIFY(css.contains("  --toolbarbutton-icon-fill: " + name + " !important;\n"));
    // Firefox's colour has to fall on the same side, light or dark, as Chromium's icons for the
    // same picture and tone.
    QCOMPARE(relativeLuminance(firefoxColour(picture, tone)) > 0.5, lightIcons);
}

// Runs on a QCoreApplication, without a display, which is enough for QImage. The class is declared
// in a .cpp file, so the moc output for it has to be included below.
QTEST_GUILESS_MAIN(TestToolbarDelivery)
#include "test_toolbar_delivery.moc"
