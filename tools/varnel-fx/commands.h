#pragma once
// The subcommands of varnel-fx. Each takes its arguments (without the program
// and subcommand names), does its work and returns the exit status. A bad
// argument or file is reported by throwing varnel::Error (one line of text) or
// UsageError (exit status 2, followed by the subcommand's usage line).

#include <stdexcept>
#include <string>
#include <vector>

namespace varnel::fx {

using Args = std::vector<std::string>;

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

int runConvert(const Args& args);      // convert IN OUT
int runResample(const Args& args);     // resample FILTER WIDTH HEIGHT IN OUT
int runBlendEdges(const Args& args);   // blend-edges DIVISOR IN OUT
int runEdgeGradient(const Args& args); // edge-gradient STRIPWIDTH IN OUT
int runMirrorBlend(const Args& args);  // mirror-blend IN OUT
int runFlip(const Args& args);         // flip IN OUT
int runCompose(const Args& args);      // compose [options] OUT

// Strict decimal integer argument; throws UsageError naming `what` otherwise.
int parseIntArg(const std::string& text, const char* what);

}  // namespace varnel::fx
