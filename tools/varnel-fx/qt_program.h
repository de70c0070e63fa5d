#pragma once
// Running the Qt program (varnel-fx-qt) in varnel-fx's place.

namespace varnel::fx {

// Replaces this process with the Qt program, passing the same arguments and
// whatever of standard input this process has read already. The Qt program
// is looked for where an installation puts it (the libexec folder, found from
// this program's folder) and then beside this program. Returns only when that
// fails, after printing a one-line error for `command`; the result is then the
// exit status.
int runQtProgram(const char* command, int argc, char** argv);

}  // namespace varnel::fx
