#pragma once
// Running the full program (varnel-fx-qt) in varnel-fx's place.

namespace varnel::fx {

// Replaces this process with the full program, passing the same arguments and
// whatever of standard input this process has read already. The full program
// is looked for where an installation puts it (the libexec folder, found from
// this program's folder) and then beside this program. Returns only when that
// fails, after printing a one-line error for `command`; the result is then the
// exit status.
int runFullProgram(const char* command, int argc, char** argv);

}  // namespace varnel::fx
