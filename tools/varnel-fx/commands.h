#pragma once
// The subcommands of varnel-fx. Each takes its command line taken apart by the
// one parser all of them share (parseArgs), does its work and returns the exit
// status. A bad argument or file is reported by throwing varnel::Error (one
// line of text) or UsageError (exit status 2, followed by the subcommand's
// usage line).
//
// varnel-fx itself is free of the toolkit so that it starts at once. It does
// the common cases (plain 24-bit bitmap files, JPEG conversion) itself; for
// everything else a command throws NeedsQtProgram and varnel-fx runs the Qt
// program (varnel-fx-qt, the same commands built on the program's bitmap code)
// with the same arguments. Every command is written once, for both programs;
// only reading a bitmap differs between them (input_picture.h).
//
// A new command is its run function declared here, its entry in help.cpp
// (usage, texts, options) and a row in main.cpp's table naming its options
// and its number of operands; the parser, --help and the man page follow.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_io.h"
#include "graphics/pixels/resample_rows.h"

namespace varnel {
class Bmp24Image;
}

namespace varnel::fx {

using Args = std::vector<std::string>;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command is left to the Qt program. Thrown before anything is written.
struct NeedsQtProgram {};

// ---- the command line -------------------------------------------------------
//
// Every command's arguments go through parseArgs, so that all of them read
// alike:
//   --name VALUE, --name=VALUE   an option that takes a value (the value may
//                                start with "-": "--offset -5,7")
//   --name                       a flag ("--name=..." is refused)
//   --help, -h                   the command's help, whatever else is given
//   --                           ends the options: everything after it is an
//                                operand, so that files named "-x" or
//                                "--help" can be given
//   -                            an operand (standard input or output)
//   -5                           an operand: a "-" followed by a digit is a
//                                negative number, never an option
// Anything else starting with "-" is an unknown option.

// One option of a command.
struct Option {
    std::string name;  // "--mode"
    bool takesValue = false;
};

// A command line taken apart.
struct ParsedArgs {
    // The options in the order given, each with its value ("" for a flag).
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> operands;
    // --help or -h was given among the options.
    bool help = false;

    bool has(std::string_view option) const;
};

// Takes the arguments apart by the rules above for a command with these
// options and exactly `operands` operands (the last is OUT for every command
// that writes a picture). Throws UsageError for an unknown option ("unknown
// option X"), a missing value ("X needs a value"), a value given to a flag
// ("X takes no value") or another number of operands ("expected N arguments,
// got M"), unless --help was given: then the result says so and nothing is
// refused.
ParsedArgs parseArgs(const Args& args, const std::vector<Option>& options, std::size_t operands);
// For `operands`: a command whose operands vary with its first one (browser
// ACTION ...) counts them itself.
inline constexpr std::size_t kAnyOperands = static_cast<std::size_t>(-1);

// The message for a wrong number of operands, the same for every command.
std::string argumentCountMessage(std::size_t expected, std::size_t got);

int runConvert(const ParsedArgs& args);         // convert IN OUT
int runResample(const ParsedArgs& args);        // resample FILTER WIDTH HEIGHT IN OUT
int runBlendEdges(const ParsedArgs& args);      // blend-edges DIVISOR IN OUT
int runEdgeGradient(const ParsedArgs& args);    // edge-gradient STRIPWIDTH IN OUT
int runMirrorBlend(const ParsedArgs& args);     // mirror-blend IN OUT
int runFlipHorizontal(const ParsedArgs& args);  // flip IN OUT
int runCompose(const ParsedArgs& args);         // compose [options] OUT
int runBrowser(const ParsedArgs& args);         // browser list|send|remove|export ...

// compose's options.
const std::vector<Option>& composeOptions();
// browser's options.
const std::vector<Option>& browserOptions();

// Strict decimal integer argument; throws UsageError naming `what` otherwise.
int parseIntArg(const std::string& text, const char* what);
// The same, refusing negative values.
int sizeArg(const std::string& text, const char* what);
// The filter of that display name, compared without regard to case.
const FilterEntry& filterNamed(const std::string& name);

// "-" as a file name: standard input as IN, standard output as OUT.
inline bool isStandardStream(const std::string& name) { return name == "-"; }
// Standard input as IN: the bytes of a picture file, read to its end on the
// first call (every later one gives the same bytes) and refused beyond the
// largest picture file the pixel budget admits; nullptr where it cannot be read.
const std::vector<std::uint8_t>* standardInputPicture();

// ---- outputs ------------------------------------------------------------------
//
// OUT's name chooses the format of the result, as it does for the usual
// picture tools: ".png" a PNG file, ".jpg" or ".jpeg" a JPEG file (any case);
// anything else, "-" included, a Windows bitmap. PNG and JPEG are written by
// the Qt program with the toolkit's writers; varnel-fx hands such a command
// over before reading anything. An empty picture (from a zero-byte input) gives
// a zero-byte OUT whatever its format.
enum class OutputFormat { Bitmap, Png, Jpeg };
OutputFormat outputFormatOf(const std::string& name);

// The largest side each picture format holds: JPEG's own limit (libjpeg's
// 65500), and for PNG what libpng writes and reads by default (1,000,000; the
// format itself would allow more, but no common reader takes it).
inline constexpr std::int64_t kLargestJpegSide = 65500;
inline constexpr std::int64_t kLargestPngSide = 1000000;

// Raises "Cannot create file OUT: a PNG picture holds at most 1000000 pixels a
// side, not W x H" (or the JPEG one) when OUT's format cannot hold a picture
// of that size; commands call it before their work.
void checkOutputHolds(const std::string& name, std::int64_t width, std::int64_t height);

// The file OUT names, opened for a bitmap's bytes (standard output for "-").
std::unique_ptr<OutputFile> openOutput(const std::string& name);
// Writes the picture to OUT in the format its name chooses.
void writeOutput(const std::string& name, Bmp24Image& image);

}  // namespace varnel::fx
