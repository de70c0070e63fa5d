// The edits of userChrome.css and user.js: Varnel's part goes last, in the
// file's own line breaks, and taking it out gives back every byte.
#include <QtTest>

#include "browsers/firefox_files.h"
#include "core/error.h"

using namespace varnel::browsers::firefox;

namespace {
// Checks functions that take the bytes of userChrome.css or user.js and return new bytes; no file
// on disk is touched. Round-trip rows pass a text through withPictureRule() or
// withStylesheetPref(), look for the added part, and hand the result to the matching "without"
// function, which must return the input exactly. Refusal rows hold texts with something unfinished
// or unreadable in them, for which the "with" functions must throw an error naming the file and
// the reason. A null pointer as input means that there is no file yet, which differs from an empty
// one.
const QString kUrl = QStringLiteral("file:///home/u/My%20Profile/chrome/varnel-toolbar.png");
// Leading zeros in every channel: the colour must stay six digits.
const QRgb kColour = qRgb(0x0a, 0x0b, 0xc0);
}  // namespace

// Qt pairs each function with the _data() function of the same name and runs it once per row.
// Texts are kept as QByteArray, so line breaks are compared as they are.
class TestFirefoxFiles : public QObject {
    Q_OBJECT
private slots:
    void stylesheetRoundTrip_data();
    void stylesheetRoundTrip();
    void stylesheetRefused_data();
    void stylesheetRefused();
    void stylesheetMadeByVarnel();
    void secondSendReplacesBlock();
    void prefRoundTrip_data();
    void prefRoundTrip();
    void prefComesLast();
    void prefRefused_data();
    void prefRefused();
};

// lineBreak is the break the added part is expected to use, which the test cannot simply assume to
// be "\n".
void TestFirefoxFiles::stylesheetRoundTrip_data() {
    QTest::addColumn<QByteArray>("css");
    QTest::addColumn<QByteArray>("lineBreak");
    // Empty but present: the test passes a pointer to it, not null, so removing the picture must
    // leave the empty file in place.
    QTest::newRow("empty file") << QByteArray() << QByteArray("\n");
    QTest::newRow("rules, LF") << QByteArray("@namespace url(x);\n/* mine */\ntoolbar { color: red }\n")
                               << QByteArray("\n");
    QTest::newRow("rules, CRLF") << QByteArray("a { b: c }\r\n/* d */\r\n") << QByteArray("\r\n");
    // The added part has to start on a line of its own, and the break put in for that must go
    // again on removal.
    QTest::newRow("no final break") << QByteArray("a { b: c }\n#nav-bar { background: blue !important }")
                                    << QByteArray("\n");
    QTest::newRow("no final break, CRLF") << QByteArray("a { b: c }\r\nd { e: f }") << QByteArray("\r\n");
    // The file's breaks are LF, and the last CR stands alone. A "\n" put behind it looks like a
    // CRLF pair, yet removal may take only the "\n".
    QTest::newRow("ends in a lone CR") << QByteArray("a { b: c }\n\r") << QByteArray("\n");
    // None of the braces in the strings and the comment may count. In the second rule \' does not
    // end the string, so the } after it is still text.
    QTest::newRow("braces in strings and comments")
        << QByteArray("a::after { content: \"{\" } /* } */\nb { content: '\\'}' }\n") << QByteArray("\n");
    QTest::newRow("at-rules ended, nested blocks, markup comment marks")
        << QByteArray("@import url(\"x.css\");\n@media (min-width: 1px) { a { b: c } }\n<!-- -->\n")
        << QByteArray("\n");
    // Inside an unquoted url( everything up to the ) is plain text, so the quote opens no string
    // and the second ( opens no bracket.
    QTest::newRow("unquoted url with ; ( and quotes") << QByteArray("a { b: url(x;y(z'.png) }") << QByteArray("\n");
    // The ) inside [ ] does not close the outer (. Only the ] ends the inner bracket, after which
    // the next ) fits.
    QTest::newRow("other bracket inside a block") << QByteArray("a:not([x)]) { b: c }\n") << QByteArray("\n");
}

void TestFirefoxFiles::stylesheetRoundTrip() {
    QFETCH(QByteArray, css);
    QFETCH(QByteArray, lineBreak);
    const QByteArray with = withPictureRule(&css, kUrl, false, kColour);
    // The user's text comes first and unchanged: the rule is only ever added behind it.
    QVERIFY(with.startsWith(css));
    QVERIFY(hasPictureRule(with));
    QVERIFY(!hasPictureRule(css));
    // The address is expected exactly as given: %20 must not be decoded or encoded a second time.
    QVERIFY(with.contains("url(\"" + kUrl.toUtf8() + "\") !important;" + lineBreak));
    // The id three times still matches the same element but raises the specificity, so the rule
    // also beats a user's "#nav-bar { ... !important }".
    QVERIFY(with.contains("#nav-bar#nav-bar#nav-bar {"));
    // 1:1 from the bar's top-left corner, repeated both ways, as in Varnel's cool bar.
    for (const char* rule : {"background-repeat: repeat !important;", "background-position: left top !important;",
                             "background-size: auto !important;"})
        QVERIFY2(with.contains(QByteArray("  ") + rule + lineBreak), rule);
    // The navigation bar's text and icons in the chosen colour.
    QVERIFY(with.contains("  color: #0a0bc0 !important;" + lineBreak));
    // Without padding, 0a 0b c0 would shrink to "#abc0", which CSS reads as a four-digit colour
    // with transparency.
    QVERIFY(with.contains("  --toolbarbutton-icon-fill: #0a0bc0 !important;" + lineBreak));
    // Only the added part is examined, since the user's text may hold a CR of its own, as in the
    // lone CR row.
    if (lineBreak == "\n") QVERIFY(!with.mid(css.size()).contains('\r'));
    const Removal back = withoutPictureRule(with);
    QCOMPARE(back.text, css);
    QVERIFY(!back.removeFile);
}

// The reason is a fragment of the error's text; where it contains a quotation, the quoted piece of
// the file is checked too. What these texts share is that a rule added behind them could be
// swallowed or changed by what comes before.
void TestFirefoxFiles::stylesheetRefused_data() {
    QTest::addColumn<QByteArray>("css");
    QTest::addColumn<QString>("reason");
    QTest::newRow("open comment") << QByteArray("a { b: c }\n/* unfinished") << "inside a comment";
    QTest::newRow("open rule") << QByteArray("a { b: c;\n") << "rule that is not closed";
    QTest::newRow("open string") << QByteArray("a { content: \"x }\n") << "string";
    QTest::newRow("stray brace") << QByteArray("}\n") << "never opened";
    // A selector without a block would join the one added next: "#TabsToolbar" followed by
    // "#nav-bar..." matches only a bar inside the tab strip.
    QTest::newRow("bare selector") << QByteArray("a { b: c }\n#TabsToolbar")
                                   << "rule without its { } block, \"#TabsToolbar\"";
    QTest::newRow("selector list cut off") << QByteArray("a {}\n#nav-bar,\n") << "rule without its { } block";
    QTest::newRow("declaration outside a block") << QByteArray("color: red;\n") << "rule without its { } block";
    // A semicolon does not end a rule at the top level. It begins the next one and would spoil the
    // selector added behind it.
    QTest::newRow("stray semicolon") << QByteArray("a {};\n") << "rule without its { } block, \";\"";
    // The quotation ends at the bracket: the line break after it is left out.
    QTest::newRow("@import without ;") << QByteArray("@import url(\"x.css\")\n")
                                       << "at-rule without its \";\" or { } block, \"@import url(\"x.css\")\"";
    QTest::newRow("@media without block") << QByteArray("@media print\n") << "at-rule without";
    QTest::newRow("open url(") << QByteArray("a {}\n@import url(x.css") << "inside url(";
    // The braces lie inside the open round bracket, so they do not count as the rule's block.
    QTest::newRow("open function") << QByteArray("a:not(.b {}\n") << "bracket that is not closed, \"a:not(.b {}\"";
    QTest::newRow("open bracket") << QByteArray("a[href {}\n") << "bracket that is not closed";
    QTest::newRow("open declaration") << QByteArray("a { color: \n") << "rule that is not closed";
    // With a begin line but no end line there is no telling where the block stops and the user's
    // rules go on.
    QTest::newRow("block without end") << QByteArray("/* Varnel toolbar picture: begin */\n#nav-bar {}\n")
                                       << "begin or end line";
}

void TestFirefoxFiles::stylesheetRefused() {
    QFETCH(QByteArray, css);
    QFETCH(QString, reason);
    // The returned text is ignored. QFAIL is reached only if the call did not throw.
    try {
        withPictureRule(&css, kUrl, false, kColour);
        QFAIL("accepted");
    } catch (const varnel::Error& e) {
        // The file's name leads the message, and the menu's error box puts the profile's name in
        // front of that.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith("userChrome.css: "), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
    }
}

void TestFirefoxFiles::stylesheetMadeByVarnel() {
    // Null for no file and true as the third argument: on removal both the file and its folder are
    // to go, so these facts must be recoverable from the text itself.
    const QByteArray made = withPictureRule(nullptr, kUrl, true, kColour);
    const Removal gone = withoutPictureRule(made);
    QVERIFY(gone.text.isEmpty());
    QVERIFY(gone.removeFile);
    QVERIFY(gone.removeFolder);
    // Once the user has added a rule of their own, the file stays.
    const QByteArray edited = "a { b: c }\n" + made;
    const Removal kept = withoutPictureRule(edited);
    QCOMPARE(kept.text, QByteArray("a { b: c }\n"));
    QVERIFY(!kept.removeFile);
}

void TestFirefoxFiles::secondSendReplacesBlock() {
    const QByteArray css("x { y: z }\n");
    QByteArray twice = withPictureRule(&css, kUrl, false, kColour);
    twice += "after { a: b }\n";
    // The input already holds a block with a rule behind it. The old block is taken out first,
    // then the new one goes to the end.
    twice = withPictureRule(&twice, "file:///new.png", false, kColour);
    QCOMPARE(twice.count("Varnel toolbar picture: begin"), 1);
    QVERIFY(twice.contains("file:///new.png"));
    QVERIFY(!twice.contains(kUrl.toUtf8()));
    // The block moved to the end, after the rule added since.
    QVERIFY(twice.indexOf("after { a: b }") < twice.indexOf("Varnel toolbar picture: begin"));
    // The two rules meet again in their old order, with no empty line left where the first block
    // stood.
    QCOMPARE(withoutPictureRule(twice).text, QByteArray("x { y: z }\nafter { a: b }\n"));
}

void TestFirefoxFiles::prefRoundTrip_data() {
    QTest::addColumn<QByteArray>("js");
    QTest::newRow("prefs, LF") << QByteArray("user_pref(\"a.b\", 1);\n// note\n");
    QTest::newRow("prefs, CRLF") << QByteArray("user_pref(\"a.b\", 1);\r\n");
    // Firefox takes the last value set for a preference. The user's false stays in the file, and
    // Varnel's true has to come after it.
    QTest::newRow("user's false, no final break")
        << QByteArray("user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", false);");
    // The line has no break, so text added directly behind it would become part of the comment and
    // have no effect.
    QTest::newRow("ends in a line comment") << QByteArray("user_pref(\"a\", \"x\"); // done");
    QTest::newRow("one line, ending in a lone CR") << QByteArray("// mine\r");
    // Forms that must be accepted: other function names, attributes after the value, signed
    // numbers, single quotes, a space before the semicolon and # comments. The semicolon inside
    // the block comment ends nothing.
    QTest::newRow("attributes, numbers, # and block comments")
        << QByteArray("pref(\"a\", -1, locked);\n/* x; */ sticky_pref('b', +2) ;\n# last\n");
    // The first call lacks its closing bracket, but a complete call follows. Only a broken last
    // call is refused, as the rows of prefRefused() show.
    QTest::newRow("a broken call earlier, ended by a later one")
        << QByteArray("user_pref(\"a\";\nuser_pref(\"b\", true);\n");
}

void TestFirefoxFiles::prefRoundTrip() {
    QFETCH(QByteArray, js);
    const QByteArray with = withStylesheetPref(&js);
    QVERIFY(hasStylesheetPref(with));
    // Searches from the end, so this is the last line that turns the preference on.
    const qsizetype ours =
        with.lastIndexOf("user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);");
    QVERIFY(ours > 0);
    // Matters in the row with the user's false. Where there is no "false", lastIndexOf() gives -1
    // and the check holds anyway.
    QVERIFY(ours > with.lastIndexOf("false"));
    QCOMPARE(withoutStylesheetPref(with).text, js);
    QVERIFY(!withoutStylesheetPref(with).removeFile);
    // Made from nothing, so nothing of the user's is left after removal and the file itself is to
    // go.
    const QByteArray none = withStylesheetPref(nullptr);
    QVERIFY(withoutStylesheetPref(none).removeFile);
}

void TestFirefoxFiles::prefComesLast() {
    // A line the user added after Varnel's would win: a new send moves Varnel's to the end.
    const QByteArray before("user_pref(\"a\", 1);\n");
    QByteArray js = withStylesheetPref(&before);
    js += "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", false);\n";
    js = withStylesheetPref(&js);
    // Varnel's line ends in this marker comment, so finding it last shows that the whole line
    // moved behind the user's false. trimmed() drops the final line break.
    QVERIFY(js.trimmed().endsWith("// Varnel toolbar picture"));
    QCOMPARE(js.count("// Varnel toolbar picture"), 1);
    // Removal takes out only the marked line: the user's false for the same preference stays, in
    // its old place.
    QCOMPARE(withoutStylesheetPref(js).text,
             QByteArray("user_pref(\"a\", 1);\nuser_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", "
                        "false);\n"));
}

void TestFirefoxFiles::prefRefused_data() {
    QTest::addColumn<QByteArray>("js");
    QTest::addColumn<QString>("reason");
    QTest::newRow("open string") << QByteArray("user_pref(\"a\", \"unfinished);\n") << "string that is not closed";
    QTest::newRow("open comment") << QByteArray("user_pref(\"a\", 1);\n/* x") << "inside a comment";
    // The quotation stops at the comma; the space after it is trimmed.
    QTest::newRow("call cut off after the name")
        << QByteArray("user_pref(\"a.b\", ") << "call without its \";\", \"user_pref(\"a.b\",\"";
    QTest::newRow("call without ;") << QByteArray("user_pref(\"a.b\", true)\n") << "call without its \";\"";
    QTest::newRow("a word alone") << QByteArray("user_pref(\"a\", 1);\nfoo\n") << "call without its \";\", \"foo\"";
    // The same kind of fault as in the round trip's broken call, but here no good call follows it,
    // so a line added behind it could be lost with it.
    QTest::newRow("last call broken before its ;")
        << QByteArray("user_pref(\"a.b\" true);\n") << "call Firefox cannot read, \"user_pref(\"a.b\" true);\"";
    QTest::newRow("last call without value") << QByteArray("user_pref(\"a.b\");\n") << "call Firefox cannot read";
    QTest::newRow("unknown function") << QByteArray("set(\"a\", 1);\n") << "call Firefox cannot read";
}

void TestFirefoxFiles::prefRefused() {
    QFETCH(QByteArray, js);
    QFETCH(QString, reason);
    try {
        // Called only for the error it must throw; the text is not used.
        withStylesheetPref(&js);
        QFAIL("accepted");
    } catch (const varnel::Error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith("user.js: "), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
    }
}

// The functions work on bytes alone, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestFirefoxFiles)
#include "test_firefox_files.moc"
