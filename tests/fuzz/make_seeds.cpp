// Writes the project's own seed inputs for the fuzz targets: small files of
// every bitmap layout the reader knows, JPEG pictures of each kind the
// conversion handles (large ones too, for split decoding; scan bombs), registry files in
// both header formats with the constructs the store parses, credits text, and
// the browsers' files (profiles.ini, Local State, userChrome.css, user.js).
// Usage: make_seeds OUT-FOLDER (it fills OUT/bmp, OUT/jpeg, OUT/store, OUT/credits,
// OUT/profiles-ini, OUT/local-state, OUT/user-chrome-css, OUT/user-js)
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "tests/jpeg/jpeg_fixtures.h"
#include "tests/support/hand_bmp.h"

namespace {

// Builds seed files in memory and writes them into one subfolder per fuzz target, ending with exit
// code 1 at the first file that cannot be written. main points this shared folder at the output
// path before any seed function runs, and save resolves every name against it. bitmapSeeds moves
// it into bmp and back again, because the later functions give names that start at the top folder.
QDir out;

// The subfolder in the name must exist already, since QFile does not create folders. A short write
// counts as a failure too.
void save(const QString& name, const QByteArray& bytes) {
    QFile f(out.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// Writes the low `bytes` bytes of v, lowest first, over bytes already in the array, so callers
// size it beforehand. For example, put(head, 22, 1, 2) stores 01 00.
void put(QByteArray& b, int at, quint32 v, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// A bitmap file: file header, info header of `info` bytes (12 for OS/2 1.x),
// `extra` bytes after it (bit-field masks), a palette of `colours` entries
// (grey levels) and the pixel bytes, a pattern padded to whole rows.
QByteArray bitmap(int info, int width, int height, int bits, quint32 compression, int colours, QByteArray extra = {},
                  QByteArray pixels = {}) {
    // The 12-byte header has 16-bit sizes, which moves planes and bit count to 22 and 24, and its
    // palette entries take three bytes instead of four.
    const bool core = info == 12;
    QByteArray head(14 + info, '\0');
    head[0] = 'B';
    head[1] = 'M';
    put(head, 14, static_cast<quint32>(info));
    if (core) {
        put(head, 18, static_cast<quint32>(width), 2);
        put(head, 20, static_cast<quint32>(height), 2);
        put(head, 22, 1, 2);
        put(head, 24, static_cast<quint32>(bits), 2);
    } else {
        put(head, 18, static_cast<quint32>(width));
        // A negative height, the mark of a top-down picture, keeps its two's complement bits
        // through the cast.
        put(head, 22, static_cast<quint32>(height));
        put(head, 26, 1, 2);
        put(head, 28, static_cast<quint32>(bits), 2);
        // A field is written only when the header is long enough to hold it: compression ends at
        // byte 34, which is 14 + 20, and the colour count at 50, which is 14 + 36.
        if (info >= 20) put(head, 30, compression);
        if (info >= 36) put(head, 46, static_cast<quint32>(colours));
        // Offset 54 is where masks also stand after a 40-byte header. Here they overwrite header
        // bytes, and extra is emptied so that they are not appended a second time and do not shift
        // the pixel offset.
        if (info >= 52 && !extra.isEmpty()) {  // the masks are part of the info header
            head.replace(54, extra.size(), extra);
            extra.clear();
        }
    }
    QByteArray palette;
    for (int i = 0; i < colours; ++i) {
        // Spreads the greys evenly from 0 to 255: four colours give 0, 85, 170 and 255. The max
        // avoids a division by zero for a single colour.
        const char v = static_cast<char>(i * 255 / std::max(1, colours - 1));
        palette += QByteArray(3, v);
        if (!core) palette += '\0';
    }
    if (pixels.isEmpty()) {
        // Rows are rounded up to whole groups of 32 bits: 7 pixels of 8 bits are 56 bits, (56 +
        // 31) / 32 is 2, so a row takes 8 bytes.
        const int stride = ((width * bits + 31) / 32) * 4;
        pixels.resize(stride * (height < 0 ? -height : height));
        // The step 37 is odd, so the byte values 11, 48, 85 and so on repeat only after 256 bytes.
        for (int i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i * 37 + 11);
    }
    // Uncompressed files keep 0 here, which the format allows for them.
    if (!core && info >= 24 && compression != 0) put(head, 34, static_cast<quint32>(pixels.size()));
    const QByteArray file = head + extra + palette + pixels;
    QByteArray result = file;
    // Both fields need the final lengths, so they are filled last. For the 7 x 3 picture with four
    // colours the pixels start at 54 + 16 = 70 and the file is 94 bytes long.
    put(result, 2, static_cast<quint32>(file.size()));
    put(result, 10, static_cast<quint32>(head.size() + extra.size() + palette.size()));
    return result;
}

QByteArray masks(std::initializer_list<quint32> values) {
    QByteArray m(static_cast<int>(values.size()) * 4, '\0');
    int at = 0;
    for (quint32 v : values) put(m, at, v), at += 4;
    return m;
}

void bitmapSeeds() {
    out.mkpath(QStringLiteral("bmp"));
    out.cd(QStringLiteral("bmp"));
    support::HandBmp bottomUp(3, 2, 24, false), topDown(5, 3, 24, true), indexed(5, 3, 8, false);
    // Nine bytes are the three pixels of a row without its padding; the rows get 0x40 and 0x80.
    for (int y = 0; y < 2; ++y) std::memset(bottomUp.row(y), 0x40 * (y + 1), 9);
    for (int i = 0; i < 256; ++i) std::memset(indexed.paletteEntry(i), i, 3);
    save("24-bottom-up.bmp", bottomUp.bytes());
    save("24-top-down.bmp", topDown.bytes());
    save("8-full-palette.bmp", indexed.bytes());
    save("24-v5-header.bmp", bitmap(124, 4, 3, 24, 0, 0));
    save("24-v4-header.bmp", bitmap(108, 2, 2, 24, 0, 0));
    // The pixel pattern starts with 11, beyond the four palette entries, so this seed also holds
    // indexes without a colour.
    save("8-short-palette.bmp", bitmap(40, 7, 3, 8, 0, 4));
    save("4-bit.bmp", bitmap(40, 9, 3, 4, 0, 16));
    save("2-bit.bmp", bitmap(40, 9, 2, 2, 0, 4));
    save("1-bit.bmp", bitmap(40, 17, 2, 1, 0, 2));
    save("16-bit-555.bmp", bitmap(40, 5, 2, 16, 0, 0));
    // The 40-byte header has no room for masks, so bitmap() leaves these three between header and
    // pixels.
    save("16-bit-565-bitfields.bmp", bitmap(40, 5, 2, 16, 3, 0, masks({0xF800, 0x07E0, 0x001F})));
    save("32-bit.bmp", bitmap(40, 3, 2, 32, 0, 0));
    save("32-bit-alpha-bitfields.bmp",
         bitmap(56, 3, 2, 32, 6, 0, masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000})));
    // Ten bits per colour, so the masks cross byte borders and the top two bits belong to none.
    save("32-bit-odd-masks.bmp", bitmap(40, 3, 2, 32, 3, 0, masks({0x3FF00000, 0x000FFC00, 0x000003FF})));
    save("os2-12-24.bmp", bitmap(12, 3, 2, 24, 0, 0));
    save("os2-12-8.bmp", bitmap(12, 3, 2, 8, 0, 5));
    save("os2-64-4.bmp", bitmap(64, 5, 2, 4, 0, 16));
    // RLE8: a run, a literal, a delta, line ends, the end mark.
    const QByteArray rle8("\x03\x01\x00\x03\x02\x03\x04\x00\x00\x00\x00\x02\x01\x01\x02\x05\x00\x01", 18);
    // The stream draws three pixels of 1, then 2, 3, 4 with a pad byte, ends the line, moves one
    // right and one up, and draws two of 5. Its length is given as 18 because it contains zero
    // bytes.
    save("rle8.bmp", support::rle8File(8, 4, QByteArray(16, '\x7F'), rle8));
    // In 4-bit runs the two halves of the byte alternate: 05 12 draws 1 2 1 2 1, and the literal 3
    // 4 5 then fills the row of eight.
    QByteArray rle4 = support::rle8File(8, 4, QByteArray(64, '\x3F'),
                                        QByteArray("\x05\x12\x00\x03\x34\x50\x00\x00\x04\xAB\x00\x01", 12));
    // Turns the RLE8 header into an RLE4 one: 4 bits per pixel, compression 2 and 16 colours.
    put(rle4, 28, 4, 2);
    put(rle4, 30, 2);
    put(rle4, 46, 16);
    save("rle4.bmp", rle4);
    // Exactly 1048576 pixels, the most the bitmap target decodes, as it skips only sizes above
    // that.
    save("rle8-megapixel.bmp", support::rle8File(1024, 1024, QByteArray(8, '\x10'), support::emptyLines(3)));
    save("rle8-beyond-budget.bmp", support::rle8File(20000, 20000, QByteArray(8, '\x10'), support::emptyLines(1)));
    save("empty.bmp", QByteArray());
    // Without this step back the other seed folders would be made inside bmp.
    out.cdUp();
}

void jpegSeeds() {
    out.mkpath(QStringLiteral("jpeg"));
    const QString dir = out.filePath(QStringLiteral("jpeg"));
    // The recipe is taken by value. Names here are relative to the jpeg folder, unlike those given
    // to save, which carry the prefix themselves.
    auto jpeg = [&](const char* name, fixtures::JpegRecipe r, const fixtures::PixelFn& pixel) {
        if (!fixtures::writeJpeg(dir + QLatin1Char('/') + QLatin1String(name), r, pixel)) {
            std::fprintf(stderr, "make_seeds: cannot write %s\n", name);
            std::exit(1);
        }
    };
    // This recipe is changed from file to file, and a setting lasts until r = {} restores the
    // defaults.
    fixtures::JpegRecipe r;
    jpeg("colour-16x16.jpg", r, fixtures::colourPixel);
    // Neither side is a multiple of 8, so the last block column and row are only partly covered by
    // the picture.
    r.width = 17, r.height = 9, r.hSampling = 1, r.vSampling = 1;
    jpeg("colour-17x9-444.jpg", r, fixtures::colourPixel);
    r = {};
    r.width = 24, r.height = 8, r.components = 1, r.input = JCS_GRAYSCALE;
    jpeg("grey-24x8.jpg", r, fixtures::greyPixel);
    r = {};
    r.width = 12, r.height = 10, r.components = 4, r.input = JCS_CMYK;
    const auto ink = [](int x, int y, JSAMPLE* p) {
        // In a 12 x 10 picture these reach at most 220, 225 and 200, so no value wraps.
        p[0] = JSAMPLE(x * 20), p[1] = JSAMPLE(y * 25), p[2] = 40, p[3] = JSAMPLE(200 - x * 9);
    };
    jpeg("cmyk-adobe.jpg", r, ink);
    r.adobeMarker = false;
    jpeg("cmyk-plain.jpg", r, ink);
    // The marker returns because its transform value is what tells YCCK from CMYK.
    r.adobeMarker = true, r.stored = JCS_YCCK;
    jpeg("ycck.jpg", r, ink);
    r = {};
    r.width = 40, r.height = 40, r.restartRows = 1;
    jpeg("restarts-40x40.jpg", r, fixtures::colourPixel);
    // Two decoders share pictures of a megapixel and more.
    r = {};
    // Low quality and a slow gradient keep the file small; the JPEG target turns away inputs above
    // 131072 bytes.
    r.width = 1024, r.height = 1024, r.quality = 20;
    const auto smooth = [](int x, int y, JSAMPLE* p) {
        // At 1024 pixels wide x / 4 ends at 255; at 1280 it wraps to 0 from x = 1024, which leaves
        // a sharp edge in that picture.
        p[0] = JSAMPLE(x / 4), p[1] = JSAMPLE(y / 4), p[2] = JSAMPLE((x + y) / 8);
    };
    jpeg("megapixel.jpg", r, smooth);
    r.width = 1280, r.height = 1024, r.restartRows = 4, r.hSampling = 2, r.vSampling = 1;
    jpeg("megapixel-restarts-422.jpg", r, smooth);
    // Headers without picture data: one the decoder pads to a megapixel, one beyond the budget.
    save("jpeg/megapixel-header-only.jpg", fixtures::jpegHeaderClaiming(1024, 1024));
    save("jpeg/header-beyond-budget.jpg", fixtures::jpegHeaderClaiming(60000, 60000));
    // Scan bombs: thousands of scans without data, each of which walks every
    // block, in a few bytes a scan. The first is as large as the target
    // converts (it skips larger pictures to stay quick): a second of decoding
    // without the scan limit, a few milliseconds with it. The second is the
    // 30 KB file that took many seconds: the target reads only its header.
    save("jpeg/scan-bomb-1448x1448.jpg", fixtures::scanBomb(1448, 1448, 1, 3000));
    save("jpeg/scan-bomb-10000x10000.jpg", fixtures::scanBomb(10000, 10000, 1, 3000));
}

// A registry export file: UTF-16LE with its byte-order mark (format 5) or ANSI (REGEDIT4).
QByteArray regFile(const QString& text, bool five) {
    if (!five) return text.toLatin1();
    // Each UTF-16 unit follows low byte first, so "W" becomes 57 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text)
        bytes += static_cast<char>(c.unicode() & 0xFF), bytes += static_cast<char>(c.unicode() >> 8);
    return bytes;
}

void storeSeeds() {
    out.mkpath(QStringLiteral("store"));
    const QString five = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
    const QString toolbar = QStringLiteral("[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n");
    save("store/toolbar.reg",
         regFile(five + toolbar + QStringLiteral("\"BackBitmap\"=\"C:\\\\Pictures\\\\bar.bmp\"\r\n\r\n"), true));
    // The hex(2) bytes are "%USER%" and the hex(7) bytes the list "a", "b", both as UTF-16LE with
    // their closing zeros.
    save("store/kinds.reg",
         regFile(five + toolbar +
                     QStringLiteral(
                         "@=\"default\"\r\n"
                         "\"Count\"=dword:0000002a\r\n"
                         "\"Raw\"=hex:00,01,02,ff\r\n"
                         "\"Path\"=hex(2):25,00,55,00,53,00,45,00,52,00,25,00,00,00\r\n"
                         "\"Lines\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                         "\"Big\"=hex(b):01,02,03,04,05,06,07,08\r\n"
                         "\"Wrapped\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
                         "  17,18,19\r\n"
                         "\"Quote \\\"and\\\\ slash\"=\"a;b\"\r\n"
                         "; a comment\r\n"
                         "\"Gone\"=-\r\n"
                         "\r\n[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
                         "\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n\"x\"=\"y\"\r\n"),
                 true));
    // In this format text bytes are single: hex(1) holds "AB" and one zero.
    save("store/regedit4.reg",
         regFile(
             QStringLiteral("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Toolbar]\r\n"
                            "\"BackBitmap\"=\"C:\\\\bar.bmp\"\r\n\"Text\"=hex(1):41,42,00\r\n\"New\\nline\"=\"x\"\r\n"),
             false));
    // The last line continues past the end of the file.
    save("store/open-continuation.reg", regFile(five + toolbar + QStringLiteral("\"Raw\"=hex:00,01,\\"), true));
    save("store/lf-only.reg",
         regFile(
             QStringLiteral("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n# skipped\n"),
             true));
}

void creditsSeeds() {
    out.mkpath(QStringLiteral("credits"));
    // Each text keeps to the 8 lines and 1024 bytes the credits target accepts. In the second a
    // directive runs over a line end: plainForm drops "size=20" and starts the next line with
    // "[rest]".
    const QStringList texts = {
        QStringLiteral("[center][size=14][b]Thanks\n\n[color=255]red line\n[color=$FF0000]blue line\n[i][u]The cast"),
        QStringLiteral("a]b\n[x[y]z\nopen [size=20\nrest]of the line\nnothing here\n]"),
        QStringLiteral("[font=Times New Roman][size=1]tiny\n[font=Courier "
                       "New][size=0x10][center]mono\n[size=-3]\n[color= 0x00FF00]"),
        QStringLiteral("[size=1]a"),
        QStringLiteral("[size=6]a[\nb]c[size=6]\n[size=7][center]centred"),
        QStringLiteral("[B][Center][ size=12]shown as typed\n[size=99999999999]\n[color=abc]x"),
    };
    int i = 0;
    for (const QString& t : texts) save(QStringLiteral("credits/text-%1.txt").arg(++i), t.toUtf8());
}

void browserSeeds() {
    for (const char* folder : {"profiles-ini", "local-state", "user-chrome-css", "user-js"}) out.mkpath(folder);
    // The profile marked Default=1 stands second, while the Install section names the other one,
    // so file order alone does not put a default first.
    save("profiles-ini/two.ini",
         "[Profile1]\nName=work\nIsRelative=1\nPath=b.work\n\n[Profile0]\nName=default\nIsRelative=1\n"
         "Path=a.default\nDefault=1\n\n[General]\nStartWithLastProfile=1\nVersion=2\n"
         "[Install4F96D1932A9F858E]\nDefault=b.work\nLocked=1\n");
    save("profiles-ini/crlf.ini",
         "; made by hand\r\n[Profile0]\r\nName=Mine\r\nIsRelative=0\r\nPath=/data/ff mine\r\n");
    save("local-state/two.json",
         R"({"profile":{"info_cache":{"Default":{"name":"Person 1"},"Profile 1":{"name":"Work"}},)"
         R"("last_active_profiles":["Profile 1"]}})");
    // With no info_cache the target counts zero profiles, so a parser that accepts the file must
    // return no names.
    save("local-state/none.json", R"({"browser":{}})");
    // Braces inside a string and a comment, and a semicolon inside an unquoted url, must not be
    // taken for structure.
    save("user-chrome-css/rules.css",
         "@namespace url(\"http://www.mozilla.org/keymaster/gatekeeper/there.is.only.xul\");\n"
         "@media (min-width: 1px) { #nav-bar { background: red !important; } }\n"
         "a::after { content: \"{\" } /* } */\nb { b: url(x;y.png) }\n");
    // Already holds a part between the begin and end marks, so adding has to replace it.
    save("user-chrome-css/sent.css",
         "a { b: c }\n/* Varnel toolbar picture: begin (new file) */\n#nav-bar#nav-bar#nav-bar {\n"
         "  background-image: url(\"file:///p/t.png\") !important;\n}\n/* Varnel toolbar picture: end */");
    save("user-chrome-css/unfinished.css", "#TabsToolbar");
    // Mixes three comment styles, three call names, both quote kinds and an escaped quote.
    save("user-js/prefs.js",
         "// mine\r\nuser_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", false);\r\n"
         "pref(\"a\", -1, locked);\r\n# note\r\n/* x; */ sticky_pref('b', \"s\\\"\");\r\n");
    save("user-js/sent.js",
         "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true); // Varnel toolbar picture");
    // Stops inside a call, so a complete item added after it would not stand on its own.
    save("user-js/unfinished.js", "user_pref(\"a.b\", ");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUT-FOLDER\n");
        return 2;
    }
    out = QDir(QString::fromLocal8Bit(argv[1]));
    // Making "." creates the folder itself with any missing parents, and succeeds if it already
    // exists.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_seeds: cannot make %s\n", argv[1]);
        return 1;
    }
    bitmapSeeds();
    jpegSeeds();
    storeSeeds();
    creditsSeeds();
    browserSeeds();
    return 0;
}
