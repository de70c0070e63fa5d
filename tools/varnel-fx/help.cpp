// varnel-fx's documentation and its two renderings: plain text for --help and
// roff for the manual page.
#include "tools/varnel-fx/help.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "browsers/browser_kinds.h"
#include "composer/background_modes.h"
#include "graphics/pixels/pixel_budget.h"
#include "graphics/pixels/resample_rows.h"

#ifndef VARNEL_VERSION
#define VARNEL_VERSION "unknown"
#endif

namespace varnel::fx {

std::string filterNames(const char* last) {
    std::vector<std::string> names;
    for (const FilterEntry& f : kFilterTable) names.emplace_back(f.displayName);
    return listOf(names, ", ", last);
}

namespace {

const char kProgramSummary[] = "Varnel's picture operations from the command line";

// The names the lists of the program give, for the texts that name them all.

// A background mode as the composer's radio button names it, in quotes.
std::string quoted(BackgroundMode mode) { return std::string("\"") + backgroundModeRow(mode).caption + "\""; }

// --mode's numbers and captions, one a line.
std::string modeChoices() {
    std::string text = "background mode: a number 0-" + std::to_string(kBackgroundModes.size() - 1) +
                       " or the item's name (case, spaces and punctuation ignored), default " +
                       std::to_string(modeNumber(kBackgroundModes.front().mode)) + ":";
    for (const BackgroundModeRow& row : kBackgroundModes)
        text += "\n" + std::to_string(modeNumber(row.mode)) + " " + quoted(row.mode);
    return text;
}

std::string browserKeys() {
    std::vector<std::string> keys;
    for (const browsers::Browser& b : browsers::kBrowsers) keys.emplace_back(b.key);
    return listOf(keys, ", ", " or ");
}

std::string browserNames(browsers::Family family) {
    std::vector<std::string> names;
    for (const browsers::Browser& b : browsers::kBrowsers)
        if (b.family == family) names.emplace_back(b.name);
    return listOf(names, ", ", " and ");
}

// "chromium|firefox"; backwards for the preview, whose picture shows Firefox's
// bar above the Chromium family's.
std::string familyKeys(bool backwards = false) {
    std::vector<std::string> keys;
    for (const browsers::FamilyRow& row : browsers::kFamilies) keys.emplace_back(row.key);
    if (backwards) std::reverse(keys.begin(), keys.end());
    return listOf(keys, "|", "|");
}

// What the program's help and the manual page say beyond the commands.
const std::vector<std::string>& programDescription() {
    static const std::vector<std::string> text = {
        "varnel-fx does from the command line what Varnel does to toolbar pictures: it converts JPEG pictures to "
        "bitmaps as Varnel does before showing or sending them, resamples pictures with Varnel's filters, applies "
        "the border effects of the composer's background modes, and composes toolbar backgrounds as the "
        "composer's \"Create\" does. Its results are the same, byte for byte, as the program's.",
        "IN and OUT are file names; \"-\" stands for standard input as IN (or as --picture or --tile) and for "
        "standard output as OUT. Pictures are read as Windows bitmaps (BMP files of any of the format's layouts), "
        "except by convert. An existing OUT is replaced only by a complete new file: a command that fails leaves "
        "it as it was. A symbolic link as OUT is followed and the file it names replaced; a read-only file or a "
        "folder as OUT is refused; a device or pipe is written directly.",
        "OUT's name chooses the format of the result: a name ending in \".png\" gives a PNG file, \".jpg\" or "
        "\".jpeg\" a JPEG file (quality 90), in any case of letters. Any other name, and \"-\", gives a Windows "
        "bitmap, byte for byte the file Varnel writes. PNG and JPEG files are written by varnel-fx's "
        "helper, varnel-fx-qt.",
        "A zero-byte file is read as an empty bitmap, a picture without pixels, not as an error: blend-edges, "
        "mirror-blend and flip then write a zero-byte OUT (in any format) and exit with status 0, and convert "
        "copies a zero-byte .bmp as it is. resample refuses such a picture with \"Source bitmap too small\" and "
        "edge-gradient with \"Division by zero\"; compose paints its background without it (--size is then "
        "needed).",
        "Options may come before, between or after the other arguments. An option's value is the next argument "
        "or follows an equals sign: --size 600x40 or --size=600x40. \"--\" ends the options: every argument "
        "after it is a file name, even one starting with \"-\" (varnel-fx flip -- -old.bmp new.bmp). An argument "
        "that starts with \"-\" and a digit is a negative number, not an option. --help or -h among the options shows "
        "the command's help instead of running it.",
        "Pictures are limited to " + std::to_string(kPixelBudget) +
            " pixels (2^27: a 10000 x 10000 bitmap, a 36-megapixel photograph fit easily). A file whose picture "
            "is larger is refused with \"Not enough memory for a bitmap of W x H pixels\" before anything is "
            "decoded or written.",
        "Errors are reported on standard error in one line, \"varnel-fx COMMAND: message\", with the messages "
        "Varnel itself shows (\"Cannot open file ...\", \"Bitmap image is not valid\", \"JPEG error #N\" ...).",
    };
    return text;
}

const std::vector<ArgDoc>& exitStatusDocs() {
    static const std::vector<ArgDoc> text = {
        {"0", "Success."},
        {"1",
         "Error: a file could not be read or written, a picture is not valid or too large, an effect "
         "refused its arguments (as \"Division by zero\"), or what the command prints (help, messages) could "
         "not be written to standard output (closed, or a full disk)."},
        {"2",
         "Wrong arguments: an unknown command or option, a missing or malformed value. The message ends "
         "with the command's usage."},
        {"3", "compose saved nothing (see there); OUT was left as it was."},
    };
    return text;
}

// Each one runs as it stands when pasted into a shell in a folder holding
// photo.jpg, picture.bmp and logo.bmp (a test runs them there).
const std::vector<std::string>& examples() {
    static const std::vector<std::string> text = {
        "varnel-fx convert photo.jpg toolbar.bmp",
        "varnel-fx resample Hermite 400 120 picture.bmp smaller.bmp",
        "varnel-fx resample Lanczos3 400 120 picture.bmp smaller.png",
        "varnel-fx flip picture.bmp - > flipped.bmp",
        "varnel-fx convert - - < photo.jpg | varnel-fx flip - flipped.bmp",
        "varnel-fx compose --mode \"Two way gradient\" \\\n"
        "    --color1 '#000080' --color2 '#FFFFFF' --size 600x40 \\\n"
        "    --picture logo.bmp --offset 10,4 background.bmp",
    };
    return text;
}

}  // namespace

const std::vector<CommandDoc>& commandDocs() {
    static const std::vector<CommandDoc> docs = {
        {"convert",
         "IN OUT",
         "prepare a picture as Varnel does: a .bmp is copied, anything else decoded as JPEG",
         {"Prepares a picture as Varnel does before showing or sending it. IN whose name ends in \".bmp\" (in "
          "exactly that case) is copied unchanged; anything else, standard input included, is decoded as a JPEG "
          "picture at full size and written as a bitmap: 24 bits per pixel for a colour picture, 8 bits with at "
          "most 236 grey levels for a greyscale one. CMYK and YCCK pictures are converted to colour.",
          "An OUT named as a PNG or JPEG file gets the same picture in that format: the bitmap IN, or the bitmap "
          "the conversion makes."},
         {{"IN", "the picture: a bitmap to copy or a JPEG picture to convert"},
          {"OUT", "the bitmap file to write (or a PNG or JPEG file, by its name)"}},
         {}},
        {"resample",
         "FILTER WIDTH HEIGHT IN OUT",
         "resample to WIDTH x HEIGHT (FILTER: " + filterNames(", ") + ")",
         {"Resamples the picture to WIDTH x HEIGHT pixels with one of Varnel's filters, as the composer's "
          "resample button does (which uses Hermite)."},
         {{"FILTER", filterNames(" or ") + ", in any case"},
          {"WIDTH, HEIGHT", "the size of the result, in pixels"},
          {"IN", "the picture"},
          {"OUT", "the result, 24 bits per pixel"}},
         {"A picture without pixels fails with \"Source bitmap too small\"; a WIDTH or HEIGHT of 1 from a "
          "larger picture (a scale of 0) fails with \"Floating point division by zero\"."}},
        {"blend-edges",
         "DIVISOR IN OUT",
         "blend the left and right borders of every row",
         {"Replaces a strip of (width div DIVISOR) pixels at each end of every row by a linear ramp between "
          "the row's borders, as the composer's " +
          quoted(BackgroundMode::BlendEdges) + " mode does. Strips narrower than 2 pixels change nothing."},
         {{"DIVISOR", "the divisor of the picture's width; 0 fails with \"Division by zero\""},
          {"IN", "the picture"},
          {"OUT", "the result, 24 bits per pixel"}},
         {}},
        {"edge-gradient",
         "STRIPWIDTH IN OUT",
         "build the strip leading from the last column to the first (0: the picture's width)",
         {"Builds a strip as high as the picture whose every row is a gradient from the picture row's last "
          "pixel to its first, as the composer's " +
          quoted(BackgroundMode::EdgeGradient) + " mode does."},
         {{"STRIPWIDTH", "the strip's width in pixels; 0 for the picture's width"},
          {"IN", "the picture"},
          {"OUT", "the strip, 24 bits per pixel"}},
         {}},
        {"mirror-blend",
         "IN OUT",
         "average every pixel with its left-right mirror",
         {"Sets every pixel to the average of the picture's pixel and its left-right mirror, as the "
          "composer's " +
          quoted(BackgroundMode::MirrorBlend) + " mode does."},
         {{"IN", "the picture"}, {"OUT", "the result, 24 bits per pixel"}},
         {}},
        {"flip",
         "IN OUT",
         "mirror the picture left to right",
         {"Mirrors the picture left to right, as the composer's " + quoted(BackgroundMode::FlipHorizontal) +
          " mode does."},
         {{"IN", "the picture"}, {"OUT", "the result, 24 bits per pixel"}},
         {}},
        {"compose",
         "[OPTIONS] OUT",
         "compose a toolbar background as the composer's \"Create\" does (see compose --help)",
         {"Paints a toolbar background as the composer's \"Create\" does, draws the picture on it and writes "
          "the result to OUT as a Windows bitmap (or as a PNG or JPEG file, by OUT's name)."},
         {{"--mode MODE", modeChoices()},
          {"--color1 #RRGGBB", "colour 1 (default #FFFFFF)"},
          {"--color2 #RRGGBB", "colour 2 (default #FFFFFF)"},
          {"--size WxH",
           "background width and height (default: the picture's size, its height limited to 512; required "
           "without --picture)"},
          {"--gradient-offset N", "x at which the gradients begin (default 0)"},
          {"--merge N", "divisor of the border width for " + quoted(BackgroundMode::BlendEdges) +
                            " (default 1; 0 fails with \"Division by zero\")"},
          {"--offset X,Y", "where the picture's top-left corner goes (default 0,0)"},
          {"--stretch WxH", "draw the picture at this size"},
          {"--picture FILE", "the picture (a BMP file)"},
          {"--tile FILE", "the tile image for " + quoted(BackgroundMode::Tiled) + " (a BMP file)"},
          {"--no-picture",
           "paint the background only; the picture (if given) still feeds the modes that derive the "
           "background from it"},
          {"--help", "show this text"}},
         {"The sizes are limited as the composer limits its boxes: a width above 1400 becomes 1400, a height "
          "above 1400 becomes 512, a gradient offset beyond the width becomes 0.",
          "The messages the composer would show are printed on standard output, one a line (on standard error "
          "when OUT is \"-\"). When the command saves nothing (" +
              quoted(BackgroundMode::Tiled) + " without a tile and with --no-picture, " +
              quoted(BackgroundMode::EdgeGradient) +
              " with --no-picture) OUT is left as it was, a note says so on "
              "standard error, and the exit status is 3. Errors (unreadable files, impossible sizes, messages that "
              "could not be printed) give exit status 1 and no file."}},
        {"browser",
         "list|send|remove|export|preview [OPTIONS] [ARGUMENTS]",
         "put the picture on the toolbar of Firefox and Chromium-family browsers, or take it off",
         {"varnel-fx browser list\nvarnel-fx browser send [--browser NAME] [--profile DIR] [--icons TONE] PICTURE\n"
          "varnel-fx browser remove [--browser NAME] [--profile DIR]\n"
          "varnel-fx browser export [--icons TONE] " +
              familyKeys() + " PICTURE OUTDIR\nvarnel-fx browser preview [--icons TONE] " + familyKeys(true) +
              " PICTURE OUT.png",
          "Puts the picture on the toolbar of today's browsers as the main window's Browsers menu does: 1:1, its "
          "top-left corner at the toolbar's top-left corner, repeated to the right and downwards. Firefox gets "
          "it through the profile's chrome/userChrome.css (a marked block) and a line of user.js; " +
              browserNames(browsers::Family::Chromium) +
              " get a theme, a signed package in Varnel's data folder "
              "that the user data folder's \"External Extensions\" names. A browser shows the new picture once it "
              "has been closed and started again.",
          "list prints one line per profile found, its fields separated by tabs: browser, profile name, "
          "profile folder, and \"sent\" when Varnel's picture is in it and the browser will show it, \"-\" "
          "otherwise. A Chromium-family entry is a user data folder: the theme reaches all its profiles. A "
          "browser that has uninstalled Varnel's theme (\"Use Classic\", \"Reset to default\") never takes that "
          "theme again: the next send installs it as a new theme, and says so.",
          "send puts PICTURE (a BMP or JPEG file, read as everywhere) into every profile found, or those of "
          "--browser, or the one --profile names. remove takes Varnel's picture out again and leaves every file "
          "as it was before. export writes the files for loading by hand into OUTDIR: the unpacked Chromium "
          "theme (load it on the browser's extensions page with \"Load unpacked\"), or Firefox's "
          "userChrome.css, user.js and picture.",
          "Only the toolbar changes: the Chromium theme names the browser's default light colours for the frame, "
          "the tabs behind, the address field, infobars and the New Tab page, and Firefox's rule stays on the "
          "navigation bar. The icons and labels over the picture get a colour that stands out from the mean of "
          "the picture's pixels behind them, by the WCAG contrast ratio (aiming at 4.5:1 for text, 3:1 for "
          "icons): a dark or light tone of the picture where it reaches the aim, black or white otherwise.",
          "preview writes OUT.png: the top of the browser's window as it will show PICTURE, the bars 1:1 with "
          "the picture's rows that land in each (for Firefox the navigation bar; for the Chromium family the "
          "active tab, the toolbar and the bookmark bar), dashed lines and ticks where the picture starts again, the "
          "back, "
          "forward and reload buttons in the chosen colours, and a label per bar naming its picture rows."},
         {{"--browser NAME", "only this browser: " + browserKeys()},
          {"--profile DIR",
           "only this Firefox profile folder (listed in a profiles.ini, or holding prefs.js and times.json) or "
           "Chromium-family user data folder (holding \"Local State\"), also one that no list names; any other "
           "folder is refused and nothing is written (once at most, and not empty)"},
          {"--icons TONE",
           "the colour of icons and text over the picture: auto (the default: whichever stands out more), light "
           "or dark"},
          {"PICTURE", "the picture (a BMP or JPEG file)"},
          {"OUTDIR", "the folder for export (made when missing)"},
          {"OUT.png", "the preview picture (PNG)"}},
         {"A profile that cannot be changed (a missing folder, a file Varnel cannot read the way it needs) is "
          "reported with its reason and left as it was; the others are still done, and the exit status is 1, as "
          "it is when a list of profiles could not be read and its profiles were skipped. The reminder that the "
          "browser must be closed and started again comes only when some profile was done."}},
    };
    return docs;
}

std::string listOf(const std::vector<std::string>& items, const std::string& separator, const std::string& last) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? last : separator;
        text += items[i];
    }
    return text;
}

const CommandDoc* commandDoc(const std::string& name) {
    for (const CommandDoc& d : commandDocs())
        if (d.name == name) return &d;
    return nullptr;
}

const char* programVersion() { return VARNEL_VERSION; }

// ---- plain text -----------------------------------------------------------------

namespace {

constexpr std::size_t kWidth = 79;

// Words of `text` filled into lines of at most kWidth columns, the first one
// after `first` (already printed, `used` columns wide), the others after
// `indent` spaces. "\n" breaks the line.
void fill(std::FILE* to, const std::string& text, std::size_t used, std::size_t indent) {
    std::size_t col = used;
    bool lineEmpty = true;
    std::size_t i = 0;
    auto newLine = [&] {
        std::fputc('\n', to);
        std::fprintf(to, "%*s", static_cast<int>(indent), "");
        col = indent;
        lineEmpty = true;
    };
    while (i < text.size()) {
        if (text[i] == '\n') {
            newLine();
            ++i;
            continue;
        }
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
        const std::string word = text.substr(i, end - i);
        if (!lineEmpty && col + 1 + word.size() > kWidth) newLine();
        if (!lineEmpty) {
            std::fputc(' ', to);
            ++col;
        }
        std::fputs(word.c_str(), to);
        col += word.size();
        lineEmpty = false;
        i = end;
    }
    std::fputc('\n', to);
}

void paragraph(std::FILE* to, const std::string& text) {
    fill(to, text, 0, 0);
    std::fputc('\n', to);
}

// "  NAME   text", the text in a column of its own.
void entries(std::FILE* to, const std::vector<ArgDoc>& list, std::size_t column) {
    for (const ArgDoc& a : list) {
        std::fprintf(to, "  %s", a.name.c_str());
        std::size_t used = 2 + a.name.size();
        if (used + 2 > column) {
            std::fputc('\n', to);
            used = 0;
        }
        std::fprintf(to, "%*s", static_cast<int>(column - used), "");
        fill(to, a.text, column, column);
    }
}

}  // namespace

void printProgramHelp(std::FILE* to) {
    std::fprintf(to,
                 "Usage: varnel-fx COMMAND ARGUMENTS...\n"
                 "       varnel-fx COMMAND --help\n"
                 "       varnel-fx --help | --version\n\n");
    paragraph(to, std::string(kProgramSummary) + ".");
    std::fputs("Commands:\n", to);
    std::vector<ArgDoc> list;
    for (const CommandDoc& d : commandDocs()) list.push_back({d.name + " " + d.args, d.summary});
    entries(to, list, 40);
    std::fputc('\n', to);
    for (const std::string& p : programDescription()) paragraph(to, p);
    std::fputs("Exit status:\n", to);
    entries(to, exitStatusDocs(), 6);
    std::fputs("\nExamples:\n", to);
    for (const std::string& e : examples()) {
        // Kept as they are, so that they can be pasted; the indent is only
        // the first line's, continuation lines bring their own.
        std::fprintf(to, "  %s\n", e.c_str());
    }
}

void printCommandHelp(const CommandDoc& doc, std::FILE* to) {
    std::fprintf(to, "Usage: %s\n\n", doc.usage().c_str());
    for (const std::string& p : doc.description) paragraph(to, p);
    entries(to, doc.arguments, 24);
    if (!doc.arguments.empty()) std::fputc('\n', to);
    for (const std::string& p : doc.notes) paragraph(to, p);
    fill(to,
         std::string("\"-\" as IN or FILE reads standard input, as OUT writes standard output; an OUT named "
                     ".png, .jpg or .jpeg is written in that format. \"--\" ends the options. Exit status: 0 "
                     "success, 1 error, 2 wrong arguments") +
             (doc.name == "compose" ? ", 3 nothing saved" : "") + " (see varnel-fx --help).",
         0, 0);
}

// ---- roff -------------------------------------------------------------------------

namespace {

// Text for a roff line: backslashes and minus signs escaped, and no line that
// starts with a control character or a blank. "\n" becomes a line break.
std::string roff(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (c == '\n') {
            out += "\n.br\n";
            lineStart = true;
            continue;
        }
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (lineStart && c == ' ') continue;
        lineStart = false;
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// Lines kept as they are (after .nf), escaped alike. These are commands to be
// pasted: a quote stays the typewriter quote the shell knows, not a typeset one.
std::string roffLines(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (!out.empty()) out += '\n';
        std::string line = text.substr(start, end - start);
        const std::size_t indent = line.find_first_not_of(' ');
        out += std::string(indent == std::string::npos ? 0 : indent, ' ');
        for (char c : roff(line))
            if (c == '\'')
                out += "\\(aq";
            else
                out += c;
        start = end + 1;
    }
    return out;
}

void roffEntries(std::ostringstream& m, const std::vector<ArgDoc>& list) {
    for (const ArgDoc& a : list) m << ".TP\n\\fB" << roff(a.name) << "\\fR\n" << roff(a.text) << "\n";
}

}  // namespace

std::string manPage() {
    std::ostringstream m;
    m << ".\\\" The manual page of varnel-fx, made from its --help texts; do not edit.\n";
    m << ".TH VARNEL\\-FX 1 \"\" \"Varnel " << roff(programVersion()) << "\" \"User Commands\"\n";
    m << ".SH NAME\nvarnel\\-fx \\- " << roff(kProgramSummary) << "\n";
    m << ".SH SYNOPSIS\n";
    for (const CommandDoc& d : commandDocs())
        m << ".B varnel\\-fx " << roff(d.name) << "\n.I " << roff(d.args) << "\n.br\n";
    m << ".B varnel\\-fx\n.I COMMAND\n.B \\-\\-help\n.br\n";
    m << ".B varnel\\-fx \\-\\-help\n.br\n.B varnel\\-fx \\-\\-version\n";
    m << ".SH DESCRIPTION\n";
    bool first = true;
    for (const std::string& p : programDescription()) {
        if (!first) m << ".PP\n";
        m << roff(p) << "\n";
        first = false;
    }
    m << ".SH COMMANDS\n";
    for (const CommandDoc& d : commandDocs()) {
        m << ".SS \"" << roff(d.name + " " + d.args) << "\"\n";
        first = true;
        for (const std::string& p : d.description) {
            if (!first) m << ".PP\n";
            m << roff(p) << "\n";
            first = false;
        }
        roffEntries(m, d.arguments);
        for (const std::string& p : d.notes) m << ".PP\n" << roff(p) << "\n";
    }
    m << ".SH ENVIRONMENT\n"
      << roff(
             "varnel-fx speaks English whatever the locale (LANG, LC_ALL, LC_MESSAGES): its messages, reports "
             "and help are the same in every language, for scripts to read. The Varnel windows speak the "
             "user's language.")
      << "\n";
    m << ".SH \"EXIT STATUS\"\n";
    roffEntries(m, exitStatusDocs());
    m << ".SH EXAMPLES\n";
    for (const std::string& e : examples()) m << ".PP\n.nf\n" << roffLines(e) << "\n.fi\n";
    m << ".SH FILES\n.TP\n\\fIlibexec\\fR/varnel/varnel\\-fx\\-qt\n"
      << roff(
             "The helper that varnel-fx starts for the bitmap layouts it does not read itself (anything but "
             "plain 24-bit files) and for PNG and JPEG outputs; it is looked for in the libexec folder of the "
             "installation "
             "(varnel-fx's folder/../libexec/varnel) and then beside varnel-fx.")
      << "\n";
    return m.str();
}

}  // namespace varnel::fx
