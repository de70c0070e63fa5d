#pragma once
// The subcommands of varnel-fx. Each takes its arguments (without the program
// and subcommand names), does its work and returns the exit status. A bad
// argument or file is reported by throwing varnel::Error (one line of text) or
// UsageError (exit status 2, followed by the subcommand's usage line).
//
// varnel-fx itself is free of the toolkit so that it starts at once. It does
// the common cases (plain 24-bit bitmap files, JPEG conversion) itself; for
// everything else a command throws NeedsFullProgram and varnel-fx runs the full
// program (varnel-fx-qt, the same commands built on the program's bitmap code)
// with the same arguments. Every command is written once, for both programs;
// only reading a bitmap differs between them (input_picture.h).

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/pixels/file_io.h"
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

// The command is left to the full program. Thrown before anything is written.
struct NeedsFullProgram {};

int runConvert(const Args& args);       // convert IN OUT
int runResample(const Args& args);      // resample FILTER WIDTH HEIGHT IN OUT
int runBlendEdges(const Args& args);    // blend-edges DIVISOR IN OUT
int runEdgeGradient(const Args& args);  // edge-gradient STRIPWIDTH IN OUT
int runMirrorBlend(const Args& args);   // mirror-blend IN OUT
int runFlip(const Args& args);          // flip IN OUT
int runCompose(const Args& args);       // compose [options] OUT
int runBrowser(const Args& args);       // browser list|send|remove|export ...

// Strict decimal integer argument; throws UsageError naming `what` otherwise.
int parseIntArg(const std::string& text, const char* what);
// The same, refusing negative values.
int sizeArg(const std::string& text, const char* what);
// UsageError unless there are exactly n arguments.
void expectArgs(const Args& args, std::size_t n);
// The filter of that display name, compared without regard to case.
const FilterEntry& filterNamed(const std::string& name);

// "-" as a file name: standard input as IN, standard output as OUT.
inline bool isStandardStream(const std::string& name) { return name == "-"; }
// The output OUT names.
std::unique_ptr<OutputFile> openOutput(const std::string& name);
// Writes the bitmap file to OUT.
void writeOutput(const std::string& name, const Bmp24Image& image);

}  // namespace varnel::fx
