#include "browsers/firefox_files.h"

#include <QList>
#include <vector>

#include "core/error.h"

namespace varnel::browsers::firefox {

namespace {

constexpr char kBlockBegin[] = "/* Varnel toolbar picture: begin";
constexpr char kBlockEnd[] = "/* Varnel toolbar picture: end */";
constexpr char kPrefLine[] = "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);";
constexpr char kPrefMark[] = " // Varnel toolbar picture";
constexpr char kNewFile[] = "new file";
constexpr char kNewFolder[] = "new folder";

// A file refused: `why` is a message with the file's name as %1 and, where
// it has one, the quote of the part at fault as %2.
[[noreturn]] void fail(const char* file, const char* why, const std::string& quote = {}) {
    throw Error(Message{why, {file, quote}});
}

// The file's line break: CRLF when its first line ends so, else LF.
QByteArray lineBreakOf(const QByteArray& text) {
    const qsizetype n = text.indexOf('\n');
    return n > 0 && text[n - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// Whether what Varnel appends to a file is read as the file's own text ends:
// Firefox reads userChrome.css and user.js from their start, so a file that
// ends in the middle of something (a comment, a string, a rule, a call)
// swallows the block or line after it, and the picture does not show. Both
// checks follow what the browser's parser does with the file's last part,
// not merely whether brackets pair up.

// A short quote of an unfinished part for messages, on one line.
std::string quoted(const QByteArray& text, qsizetype from) {
    QByteArray part = text.mid(from).simplified();
    if (part.size() > 40) part = part.left(37) + "...";
    std::string out(1, '"');  // (not "\"" + ...: GCC 12 warns wrongly about that)
    out.append(part.constData(), size_t(part.size()));
    out.push_back('"');
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Skips a quoted string starting at `i` (its quote); the index of its closing
// quote. A string that a line break or the end cuts off is refused: CSS and
// the preferences' parser both drop what follows.
qsizetype skipString(const QByteArray& text, qsizetype i, const char* file) {
    const char quote = text[i];
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;  // an escaped character, a line break included
        } else if (text[i] == quote) {
            return i;
        } else if (text[i] == '\n' || text[i] == '\r') {
            break;
        }
    }
    fail(file, VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: it has a string that is not closed"));
}

// Skips a comment starting at `i` ("/*"); the index of its last character.
qsizetype skipComment(const QByteArray& text, qsizetype i, const char* file) {
    const qsizetype end = text.indexOf("*/", i + 2);
    if (end < 0) fail(file, VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: it ends inside a comment"));
    return end + 1;
}

// A stylesheet: rules and at-rules one after the other. Anything at the top
// level after the last complete one (a selector without its block, an
// at-rule without its ";" or block, a stray ";") takes the next rule, Varnel's,
// into its prelude; an open block, bracket or url( takes everything after it.
void checkStylesheetEnds(const QByteArray& text) {
    const char* file = "userChrome.css";
    enum class Top { Between, Rule, AtRule } top = Top::Between;
    qsizetype startedAt = 0;    // where the top level's unfinished part began
    std::vector<char> closers;  // the brackets open, innermost last
    auto token = [&](qsizetype at) {
        if (closers.empty() && top == Top::Between) top = Top::Rule, startedAt = at;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isSpace(c)) continue;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = skipComment(text, i, file);
        } else if (c == '"' || c == '\'') {
            token(i);
            i = skipString(text, i, file);
        } else if (c == '\\') {
            token(i);
            ++i;
        } else if (closers.empty() && top == Top::Between && (text.mid(i, 4) == "<!--" || text.mid(i, 3) == "-->")) {
            i += text[i] == '<' ? 3 : 2;  // the old markup comment marks, which stylesheets pass over
        } else if (c == '@' && closers.empty() && top == Top::Between) {
            top = Top::AtRule, startedAt = i;
        } else if (c == '(' && i >= 3 && text.mid(i - 3, 3).toLower() == "url" &&
                   (i == 3 || !isIdentChar(text[i - 4]))) {
            // url( with an address that is not quoted runs to its ")".
            qsizetype j = i + 1;
            while (j < text.size() && isSpace(text[j])) ++j;
            if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
                closers.push_back(')');
                continue;
            }
            for (; j < text.size() && text[j] != ')'; ++j)
                if (text[j] == '\\') ++j;
            if (j >= text.size())
                fail(file, VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: it ends inside url( without its \")\""));
            i = j;
        } else if (c == '{' || c == '(' || c == '[') {
            token(i);
            closers.push_back(c == '{' ? '}' : c == '(' ? ')' : ']');
        } else if (c == '}' || c == ')' || c == ']') {
            if (!closers.empty()) {
                if (closers.back() == c) closers.pop_back();  // a bracket of another kind inside is a mere token
                if (closers.empty() && c == '}' && top != Top::Between) top = Top::Between;
            } else if (c == '}') {
                fail(file, VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: it closes a rule that was never opened"));
            } else {
                token(i);
            }
        } else if (c == ';' && closers.empty() && top == Top::AtRule) {
            top = Top::Between;
        } else {
            token(i);
        }
    }
    if (!closers.empty())
        fail(file,
             closers.front() == '}'
                 ? VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: it ends inside a rule that is not closed")
                 : VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: it ends inside a bracket that is not closed, %2"),
             quoted(text, startedAt));
    if (top == Top::Rule)
        fail(file,
             VARNEL_TRANSLATE_NOOP("varnel::msg",
                                   "%1: it ends in a rule without its { } block, %2; finish or remove it"),
             quoted(text, startedAt));
    if (top == Top::AtRule)
        fail(file,
             VARNEL_TRANSLATE_NOOP("varnel::msg",
                                   "%1: it ends in an at-rule without its \";\" or { } block, %2; finish or remove it"),
             quoted(text, startedAt));
}

// user.js: calls one after the other, each `user_pref("name", value);`
// (or pref, sticky_pref, with attributes after the value). Firefox's parser
// skips a call it cannot read up to the next ";", so the part after the last
// ";" must be empty, and the call that ";" ends must be whole.
void checkPrefsEnd(const QByteArray& text) {
    const char* file = "user.js";
    struct Token {
        char kind;  // 's' string, 'w' word or number, else the character itself
        QByteArray word;
        qsizetype at;
    };
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isSpace(c)) continue;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = skipComment(text, i, file);
        } else if ((c == '/' && i + 1 < text.size() && text[i + 1] == '/') || c == '#') {
            while (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') ++i;
        } else if (c == '"' || c == '\'') {
            const qsizetype end = skipString(text, i, file);
            tokens.push_back({'s', {}, i});
            i = end;
        } else if (isIdentChar(c) || c == '+') {
            qsizetype j = i + 1;
            while (j < text.size() && isIdentChar(text[j]) && text[j] != '-') ++j;
            tokens.push_back({'w', text.mid(i, j - i), i});
            i = j - 1;
        } else {
            tokens.push_back({c, {}, i});
        }
    }
    qsizetype last = qsizetype(tokens.size()) - 1;
    while (last >= 0 && tokens[size_t(last)].kind != ';') --last;
    if (last + 1 < qsizetype(tokens.size()))
        fail(file,
             VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: it ends in a call without its \";\", %2; finish or remove it"),
             quoted(text, tokens[size_t(last + 1)].at));
    if (last < 0) return;  // comments alone
    qsizetype first = last - 1;
    while (first >= 0 && tokens[size_t(first)].kind != ';') --first;
    ++first;
    // The last call: name ( "pref" , value [, attribute]* ) ;
    const auto at = [&](qsizetype k) -> const Token& { return tokens[size_t(k)]; };
    auto whole = [&] {
        qsizetype k = first;
        if (last - k < 6) return false;
        const QByteArray name = at(k).word;
        if (at(k).kind != 'w' || (name != "user_pref" && name != "pref" && name != "sticky_pref")) return false;
        if (at(k + 1).kind != '(' || at(k + 2).kind != 's' || at(k + 3).kind != ',') return false;
        const Token& value = at(k + 4);
        if (value.kind != 's' && value.kind != 'w') return false;
        for (k += 5; at(k).kind == ','; k += 2)
            if (at(k + 1).kind != 'w') return false;
        return at(k).kind == ')' && k + 1 == last;
    };
    if (!whole())
        fail(file,
             VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: it ends in a call Firefox cannot read, %2; mend or remove it"),
             quoted(text.left(at(last).at + 1), at(first).at));
}

void checkEndsCleanly(const QByteArray& text, bool stylesheet) {
    if (stylesheet)
        checkStylesheetEnds(text);
    else
        checkPrefsEnd(text);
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
    // The break is a CR LF only where the text before it breaks its lines so:
    // a lone CR at the end of the user's text is the user's.
    if (from > 0 && text[from - 1] == '\n') {
        --from;
        if (from > 0 && text[from - 1] == '\r' && lineBreakOf(text.left(from - 1)) == "\r\n") --from;
    }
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
        fail("userChrome.css",
             VARNEL_TRANSLATE_NOOP("varnel::msg",
                                   "%1: Varnel's block has lost its begin or end line; mend or remove it by hand"));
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
    if (at > 0 && js[at - 1] != '\n')
        fail("user.js", VARNEL_TRANSLATE_NOOP("varnel::msg",
                                              "%1: Varnel's line does not start a line; mend or remove it by hand"));
    qsizetype end = js.indexOf('\n', at);
    if (end < 0) end = js.size();
    if (end > at && js[end - 1] == '\r') --end;
    m.begin = at;
    m.end = end;
    m.firstLine = js.mid(at, end - at);
    if (js.indexOf(line, end) >= 0)
        fail("user.js", VARNEL_TRANSLATE_NOOP("varnel::msg", "%1: Varnel's line is there twice; remove one by hand"));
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
        checkEndsCleanly(base, true);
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
        checkEndsCleanly(base, false);
    }
    return append(base, QByteArray(kPrefLine) + kPrefMark + flags(newFile, false));
}

bool hasRules(const QByteArray& css) {
    for (qsizetype i = 0; i < css.size(); ++i) {
        if (css[i] == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const qsizetype end = css.indexOf("*/", i + 2);
            if (end < 0) return false;
            i = end + 1;
        } else if (css[i] == '"' || css[i] == '\'') {
            const char quote = css[i];
            for (++i; i < css.size() && css[i] != quote && css[i] != '\n'; ++i)
                if (css[i] == '\\') ++i;
        } else if (css[i] == '{') {
            return true;
        }
    }
    return false;
}

int stylesheetPrefValue(const QByteArray& js) {
    int value = -1;
    for (QByteArray line : js.split('\n')) {
        line = line.trimmed();
        if (line.startsWith("//") || line.contains(kPrefMark)) continue;
        const qsizetype at = line.indexOf(kStylesheetPref);
        if (at < 0 || !(line.startsWith("user_pref(") || line.startsWith("pref("))) continue;
        QByteArray rest = line.mid(at + qsizetype(sizeof kStylesheetPref - 1));
        rest = rest.mid(rest.indexOf(',') + 1).trimmed();
        if (rest.startsWith("true"))
            value = 1;
        else if (rest.startsWith("false"))
            value = 0;
    }
    return value;
}

}  // namespace varnel::browsers::firefox
