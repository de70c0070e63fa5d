#pragma once
// Running the full program (varnel-fx-qt) in varnel-fx's place.

namespace varnel::fx {

// Replaces this process with the full program found beside this one, passing
// the same arguments. Returns only when that fails, after printing a one-line
// error for `command`; the result is then the exit status.
int runFullProgram(const char* command, int argc, char** argv);

}  // namespace varnel::fx
