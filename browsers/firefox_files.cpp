#include "browsers/firefox_files.h"

#include "core/error.h"

namespace varnel::browsers::firefox {

namespace {

constexpr char kBlockBegin[] = "/* Varnel toolbar picture: begin";
constexpr char kBlockEnd[] = "/* Varnel toolbar picture: end */";
constexpr char kPrefLine[] = "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);";
constexpr char kPrefMark[] = " // Varnel toolbar picture";
constexpr char kNewFile[] = "new file";
constexpr char kNewFolder[] = "new folder";

[[noreturn]] void fail(const char* file, const std::string& why) { throw Error(std::string(file) + ": " + why); }

// The file's line break: CRLF when its first line ends so, else LF.
QByteArray lineBreakOf(const QByteArray& text) {
    const qsizetype n = text.indexOf('\n');
    return n > 0 && text[n - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// Where a text that was cut off would leave what follows it. CSS and the
// JavaScript of user.js share comments and quoted strings; CSS adds rules in
// braces, JavaScript line comments.
enum class Syntax { Css, Js };

void checkEndsCleanly(const QByteArray& text, Syntax syntax, const char* file) {
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const qsizetype end = text.indexOf("*/", i + 2);
            if (end < 0) fail(file, "it ends inside a comment");
            i = end + 1;
        } else if (syntax == Syntax::Js && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < text.size() && text[i] != c && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
            if (i >= text.size() || text[i] != c) fail(file, "it has a string that is not closed");
        } else if (c == '\\') {
            ++i;
        } else if (syntax == Syntax::Css && c == '{') {
            ++depth;
        } else if (syntax == Syntax::Css && c == '}') {
            if (--depth < 0) fail(file, "it closes a rule that was never opened");
        }
    }
    if (depth > 0) fail(file, "it ends inside a rule that is not closed");
}

// A marked part: from the start of its first line to the end of its last.
struct Marked {
    qsizetype begin = -1;  // start of the first line
    qsizetype end = -1;    // just after the last line's text, before its break
    QByteArray firstLine;
};

// Cuts a marked part out of the text, with the line break that came with it:
// its own, or, where it ends the file without one, the one Varnel put before it.
QByteArray cut(const QByteArray& text, const Marked& m) {
    const qsizetype end = m.end;
    if (end < text.size() && text[end] == '\n') return text.left(m.begin) + text.mid(end + 1);
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
        return text.left(m.begin) + text.mid(end + 2);
    qsizetype from = m.begin;
    if (from > 0 && text[from - 1] == '\n') --from;
    if (from > 0 && from < m.begin && text[from - 1] == '\r') --from;
    return text.left(from) + text.mid(end);
}

// Appends a part to the text, on lines of its own, in the text's line breaks.
QByteArray append(const QByteArray& text, const QByteArray& part) {
    const QByteArray br = lineBreakOf(text);
    if (text.isEmpty() || text.endsWith('\n')) return text + part + br;
    // No break at the end: one goes before the part and none after it, so
    // that taking the part out gives the text back as it was.
    return text + br + part;
}

QByteArray flags(bool newFile, bool newFolder) {
    if (!newFile) return {};
    return newFolder ? QByteArray(" (") + kNewFile + ", " + kNewFolder + ")" : QByteArray(" (") + kNewFile + ")";
}

Marked findBlock(const QByteArray& css) {
    Marked m;
    const qsizetype begin = css.indexOf(kBlockBegin);
    const qsizetype end = css.indexOf(kBlockEnd);
    if (begin < 0 && end < 0) return m;
    if (begin < 0 || end < begin || css.indexOf(kBlockBegin, begin + 1) >= 0 || css.indexOf(kBlockEnd, end + 1) >= 0)
        fail("userChrome.css", "Varnel's block has lost its begin or end line; mend or remove it by hand");
    m.begin = begin;
    m.end = end + qsizetype(sizeof kBlockEnd - 1);
    m.firstLine = css.mid(begin, css.indexOf('\n', begin) - begin);
    return m;
}

Marked findPrefLine(const QByteArray& js) {
    Marked m;
    const QByteArray line = QByteArray(kPrefLine) + kPrefMark;
    const qsizetype at = js.indexOf(line);
    if (at < 0) return m;
    if (at > 0 && js[at - 1] != '\n') fail("user.js", "Varnel's line does not start a line; mend or remove it by hand");
    qsizetype end = js.indexOf('\n', at);
    if (end < 0) end = js.size();
    if (end > at && js[end - 1] == '\r') --end;
    m.begin = at;
    m.end = end;
    m.firstLine = js.mid(at, end - at);
    if (js.indexOf(line, end) >= 0) fail("user.js", "Varnel's line is there twice; remove one by hand");
    return m;
}

Removal removal(const QByteArray& text, const Marked& m) {
    Removal r;
    if (m.begin < 0) {
        r.text = text;
        return r;
    }
    r.text = cut(text, m);
    r.removeFile = m.firstLine.contains(kNewFile) && r.text.isEmpty();
    r.removeFolder = r.removeFile && m.firstLine.contains(kNewFolder);
    return r;
}

}  // namespace

bool hasPictureRule(const QByteArray& css) { return findBlock(css).begin >= 0; }

Removal withoutPictureRule(const QByteArray& css) { return removal(css, findBlock(css)); }

QByteArray withPictureRule(const QByteArray* existing, const QString& pictureUrl, bool newFolder, QRgb colour) {
    bool newFile = !existing;
    QByteArray base;
    if (existing) {
        const Marked old = findBlock(*existing);
        const Removal before = removal(*existing, old);
        base = before.text;
        if (before.removeFile) {
            newFile = true;
            newFolder = before.removeFolder;
        }
        checkEndsCleanly(base, Syntax::Css, "userChrome.css");
    }
    const QByteArray br = lineBreakOf(base);
    const QByteArray name = QByteArray::number(qRed(colour) << 16 | qGreen(colour) << 8 | qBlue(colour), 16)
                                .rightJustified(6, '0')
                                .prepend('#');
    // Three ids outweigh a rule of the user's for the same bar, and the
    // important marks Firefox's own theme; the picture starts at the bar's
    // top-left corner and repeats both ways, 1:1, as in Varnel's cool bar.
    const QByteArray block =
        QByteArray(kBlockBegin) + flags(newFile, newFolder) + " */" + br +  //
        "#nav-bar#nav-bar#nav-bar {" + br +                                 //
        "  background-image: url(\"" + pictureUrl.toUtf8() + "\") !important;" + br +
        "  background-repeat: repeat !important;" + br +      //
        "  background-position: left top !important;" + br +  //
        "  background-size: auto !important;" + br +          //
        "  background-color: transparent !important;" + br +
        // The address and search fields are see-through until focused; they
        // keep their focused look, so that their text stays readable over
        // any picture.
        "  --toolbar-field-background-color: var(--toolbar-field-background-color-focus, Field) !important;" + br +
        // Text and icons in a colour that stands out from the picture; the
        // icons are drawn in their fill colour, the text's by default.
        "  color: " + name + " !important;" + br +            //
        "  --toolbar-color: " + name + " !important;" + br +  //
        "  --toolbarbutton-icon-fill: " + name + " !important;" + br + "}" + br + kBlockEnd;
    return append(base, block);
}

bool hasStylesheetPref(const QByteArray& js) { return findPrefLine(js).begin >= 0; }

Removal withoutStylesheetPref(const QByteArray& js) { return removal(js, findPrefLine(js)); }

QByteArray withStylesheetPref(const QByteArray* existing) {
    bool newFile = !existing;
    QByteArray base;
    if (existing) {
        // Taken out and put back at the end: a later line of the user's for
        // the same preference would otherwise win.
        const Removal before = removal(*existing, findPrefLine(*existing));
        base = before.text;
        newFile = before.removeFile;
        checkEndsCleanly(base, Syntax::Js, "user.js");
    }
    return append(base, QByteArray(kPrefLine) + kPrefMark + flags(newFile, false));
}

}  // namespace varnel::browsers::firefox
