// The command line's parser, the argument checks and the outputs shared by the
// commands.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "core/error.h"
#include "graphics/pixels/bmp24_file.h"
#include "graphics/pixels/jpeg_to_bmp.h"
#include "graphics/pixels/pixel_budget.h"
#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/help.h"
#if VARNEL_FX_QT_PROGRAM
#include "tools/varnel-fx/image_output.h"
#endif

namespace varnel::fx {

// Options are kept as given, repeats included, so this stops at the first match and ignores its
// value.
bool ParsedArgs::has(std::string_view option) const {
    for (const auto& [name, value] : options)
        if (name == option) return true;
    return false;
}

// Only the expected count picks singular or plural: 1 and 3 give "expected 1 argument, got 3".
std::string argumentCountMessage(std::size_t expected, std::size_t got) {
    return "expected " + std::to_string(expected) + (expected == 1 ? " argument" : " arguments") + ", got " +
           std::to_string(got);
}

namespace {

bool isHelpOption(const std::string& a) { return a == "--help" || a == "-h"; }

// "-" alone is standard input or output and "-5" a negative number: operands.
bool looksLikeOption(const std::string& a) {
    // The size test comes first so that a[1] exists: "" and "-" stop there. The cast is needed
    // because isdigit is undefined for a negative char, such as a byte of a UTF-8 name.
    return a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1]));
}

}  // namespace

ParsedArgs parseArgs(const Args& args, const std::vector<Option>& options, std::size_t operands) {
    ParsedArgs parsed;
    // The first mistake is reported, but only once the whole line has been
    // read: --help anywhere among the options wins over any of them.
    std::string mistake;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || !looksLikeOption(a)) {
            parsed.operands.push_back(a);
            continue;
        }
        // The test of optionsEnded above comes first, so a second "--" is an operand.
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (isHelpOption(a)) {
            parsed.help = true;
            continue;
        }
        // Only a "--" option is split, at its first '=': "--size=4x5" gives equals 6, name
        // "--size" and value "4x5". Without a '=', npos makes substr take the whole argument as
        // the name.
        const std::size_t equals = a.starts_with("--") ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, equals);
        const Option* known = nullptr;
        for (const Option& o : options)
            if (o.name == name) known = &o;
        if (!known) {
            // The loop goes on without knowing whether the unknown option wanted a value, so a
            // word after it may land among the operands.
            if (mistake.empty()) mistake = "unknown option " + name;
            continue;
        }
        if (!known->takesValue) {
            if (equals != std::string::npos && mistake.empty()) mistake = name + " takes no value";
            parsed.options.emplace_back(name, std::string());
        } else if (equals != std::string::npos) {
            // "--name=" counts as a value given, an empty one; a command that cannot use it must
            // refuse it itself.
            parsed.options.emplace_back(name, a.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            // The next argument is consumed whatever it looks like, so in "--tile --help" the word
            // "--help" is the value of --tile and asks for no help.
            parsed.options.emplace_back(name, args[++i]);
        } else if (mistake.empty()) {
            mistake = name + " needs a value";
        }
    }
    if (parsed.help) return parsed;
    // This goes before the operand count, which a misread option can upset: the option is the
    // mistake worth naming.
    if (!mistake.empty()) throw UsageError(mistake);
    if (operands != kAnyOperands && parsed.operands.size() != operands)
        throw UsageError(argumentCountMessage(operands, parsed.operands.size()));
    return parsed;
}

int parseIntArg(const std::string& text, const char* what) {
    std::size_t pos = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &pos, 10);
    } catch (const std::exception&) {
        pos = 0;
    }
    // stoll stops at the first character that is no digit, so "12px" leaves pos at 2 of 4 and is
    // refused. A throw leaves pos 0, which matches only an empty text, hence the separate test for
    // that. The wider type lets 3000000000 be read and then refused by range instead of wrapping
    // in the cast.
    if (text.empty() || pos != text.size() || v < INT32_MIN || v > INT32_MAX)
        throw UsageError(std::string(what) + " must be an integer, not '" + text + "'");
    return static_cast<int>(v);
}

int sizeArg(const std::string& text, const char* what) {
    const int v = parseIntArg(text, what);
    if (v < 0) throw UsageError(std::string(what) + " must not be negative");
    return v;
}

const std::vector<std::uint8_t>* standardInputPicture() { return standardInputBytes(kLargestPictureFile); }

const FilterEntry& filterNamed(const std::string& name) {
    if (const FilterEntry* f = findFilter(name)) return *f;
    throw UsageError("unknown filter '" + name + "' (one of " + filterNames(", ") + ")");
}

OutputFormat outputFormatOf(const std::string& name) {
    if (isStandardStream(name)) return OutputFormat::Bitmap;
    std::string ext(pathExtension(name));
    // As with isdigit, tolower needs an unsigned char value.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return OutputFormat::Png;
    if (ext == ".jpg" || ext == ".jpeg") return OutputFormat::Jpeg;
    return OutputFormat::Bitmap;
}

void checkOutputHolds(const std::string& name, std::int64_t width, std::int64_t height) {
    const OutputFormat format = outputFormatOf(name);
    if (format == OutputFormat::Bitmap) return;
    const std::int64_t largest = format == OutputFormat::Png ? kLargestPngSide : kLargestJpegSide;
    // The limit is inclusive and applies to each side alone: a JPEG 65500 wide passes, 65501 does
    // not, whatever the height.
    if (width <= largest && height <= largest) return;
    throw Error(msg::cannotCreateFile(name).english() + ": a " + (format == OutputFormat::Png ? "PNG" : "JPEG") +
                " picture holds at most " + std::to_string(largest) + " pixels a side, not " + std::to_string(width) +
                " x " + std::to_string(height));
}

std::unique_ptr<OutputFile> openOutput(const std::string& name) {
    if (!isStandardStream(name)) return std::make_unique<OutputFile>(name);
    // The file goes straight to the descriptor: what the program printed
    // before must be out first.
    std::fflush(stdout);
    return std::make_unique<OutputFile>(OutputFile::StandardOutput{});
}

void writeOutput(const std::string& name, Bmp24Image& image) {
    const OutputFormat format = outputFormatOf(name);
    if (format == OutputFormat::Bitmap) {
        // The temporary pointer owns the file until the end of this statement, so it stays open
        // for the whole save.
        image.save(*openOutput(name));
        return;
    }
#if VARNEL_FX_QT_PROGRAM
    writeImageFile(name, image.rows(), format);
#else
    // Only the bitmap branch above opens OUT, so it is still untouched here when the command is
    // handed over.
    throw NeedsQtProgram{};
#endif
}

}  // namespace varnel::fx
