#pragma once
// varnel-fx's documentation, written once: the --help texts of the program and
// of every command, and the manual page, are all made from these entries.
//
// Texts are plain sentences; the renderers wrap them. A "\n" inside a text
// forces a line break (lists of items).

#include <cstdio>
#include <string>
#include <vector>

namespace varnel::fx {

// One argument or option and what it means.
struct ArgDoc {
    std::string name;  // "IN", "--mode MODE"
    std::string text;
};

struct CommandDoc {
    std::string name;                      // "resample"
    std::string args;                      // "FILTER WIDTH HEIGHT IN OUT"
    std::string summary;                   // one line for the list of commands
    std::vector<std::string> description;  // paragraphs
    std::vector<ArgDoc> arguments;
    std::vector<std::string> notes;  // paragraphs after the arguments
    std::string usage() const { return "varnel-fx " + name + " " + args; }
};

// The exit statuses, as every command uses them.
enum ExitStatus {
    kExitSuccess = 0,
    kExitError = 1,         // a file could not be read or written, a picture is invalid or too large
    kExitUsage = 2,         // wrong arguments
    kExitNothingSaved = 3,  // compose saved nothing; OUT left as it was
};

const std::vector<CommandDoc>& commandDocs();
// The entry of that command; nullptr for an unknown name.
const CommandDoc* commandDoc(const std::string& name);

// The items joined by `separator`, the last two by `last`: "a, b or c".
std::string listOf(const std::vector<std::string>& items, const std::string& separator, const std::string& last);
// The resampler's filters by name, the last two joined by `last`: "Box, ..., Lanczos3 or Mitchell".
std::string filterNames(const char* last);

// The program's version (the project's).
const char* programVersion();

// varnel-fx --help and varnel-fx COMMAND --help.
void printProgramHelp(std::FILE* to);
void printCommandHelp(const CommandDoc& doc, std::FILE* to);

// The manual page varnel-fx(1), in the man macros of roff.
std::string manPage();

}  // namespace varnel::fx
