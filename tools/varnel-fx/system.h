#pragma once
// The few things varnel-fx asks of the operating system beyond files: its
// arguments and standard streams as the commands expect them, its own folder,
// and running another program in its place. One implementation per system
// (system_posix.cpp, system_win32.cpp).

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::fx::sys {

// Called first thing in main(). Leaves argc and argv as the commands take
// them: UTF-8 text (on Windows, rebuilt from the wide-character command line,
// so that no name is lost to the code page) and standard streams that pass
// bytes unchanged (binary mode on Windows: no "\r" added before "\n").
// Outputs are not flushed to the disk before they replace a file (see
// setOutputsDurable in files/file_io.h): a command's output is
// made again at will, and flushing would cost a small picture's command a
// sixth of its time; a failure still never leaves half a file.
void prepareProgram(int& argc, char**& argv);

// The folder of this program's file, links resolved, with its separator at
// the end; empty when the system does not tell.
std::string ownFolder();

// How running another program in this one's place went.
struct Handover {
    bool notFound = false;     // no program file at that path: the caller may try another
    bool inputFailed = false;  // `input` could not be passed on
    std::string failure;       // any other reason it could not be started
    bool ran = false;          // the program ran and ended (where this process waits for it)
    int exitStatus = 0;        // then its exit status
};

// Runs `program` (a full path) with the arguments (its own name not among
// them) in this program's place; `input`, where not null, is its standard
// input instead of this program's own. Where the system can replace a
// process (POSIX), this returns only when the program could not be started;
// elsewhere (Windows) it waits for the program and gives its exit status.
Handover runInstead(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::uint8_t>* input);

#ifndef _WIN32
// Makes the folder of that name, in the system's bytes, with any folders above
// it that are missing, and makes it the current folder. Raises "Cannot create
// folder NAME" with the system's reason when it cannot. For names the toolkit
// cannot hold (bytes that are no UTF-8): files are then made in "." instead.
void enterNewFolder(const std::string& name);
// The current folder's absolute name, in the system's bytes.
std::string currentFolder();
#endif

}  // namespace varnel::fx::sys
