// varnel-fx: Varnel's picture operations from the command line.
// It never starts a GUI application object. The same dispatcher serves the
// full program (varnel-fx-qt), which varnel-fx runs for the cases it leaves to
// it; there VARNEL_FX_FULL_PROGRAM is defined.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/error.h"
#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/help.h"
#include "tools/varnel-fx/system.h"
#if VARNEL_FX_FULL_PROGRAM
#include <QtGlobal>
#else
#include "tools/varnel-fx/full_program.h"
#endif

namespace {

using varnel::fx::kExitError;
using varnel::fx::kExitSuccess;
using varnel::fx::kExitUsage;

struct Command {
    const char* name;
    int (*run)(const varnel::fx::Args&);
};

const Command kCommands[] = {
    {"convert", varnel::fx::runConvert},          {"resample", varnel::fx::runResample},
    {"blend-edges", varnel::fx::runBlendEdges},   {"edge-gradient", varnel::fx::runEdgeGradient},
    {"mirror-blend", varnel::fx::runMirrorBlend}, {"flip", varnel::fx::runFlip},
    {"compose", varnel::fx::runCompose},
};

bool isHelp(const char* a) { return !std::strcmp(a, "--help") || !std::strcmp(a, "-h"); }

}  // namespace

int main(int argc, char** argv) {
    varnel::fx::sys::prepareProgram(argc, argv);
#if VARNEL_FX_FULL_PROGRAM
    // The tool reports every failure in one line of its own; the toolkit's
    // warnings (as "QImage: out of memory") would only add lines no one asked for.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
#endif
    if (argc < 2) {
        varnel::fx::printProgramHelp(stderr);
        return kExitUsage;
    }
    const std::string first = argv[1];
    if (isHelp(argv[1]) || first == "help") {
        // "help COMMAND" is that command's --help.
        if (first == "help" && argc > 2) {
            if (const varnel::fx::CommandDoc* doc = varnel::fx::commandDoc(argv[2])) {
                varnel::fx::printCommandHelp(*doc, stdout);
                return kExitSuccess;
            }
        }
        varnel::fx::printProgramHelp(stdout);
        return kExitSuccess;
    }
    if (first == "--version") {
        std::printf("varnel-fx %s\n", varnel::fx::programVersion());
        return kExitSuccess;
    }
    for (const Command& c : kCommands) {
        if (first != c.name) continue;
        const varnel::fx::CommandDoc& doc = *varnel::fx::commandDoc(c.name);
        varnel::fx::Args args(argv + 2, argv + argc);
        for (const std::string& a : args)
            if (isHelp(a.c_str())) {
                varnel::fx::printCommandHelp(doc, stdout);
                return kExitSuccess;
            }
        try {
            return c.run(args);
        } catch (const varnel::fx::NeedsFullProgram&) {
#if VARNEL_FX_FULL_PROGRAM
            std::fprintf(stderr, "varnel-fx %s: cannot handle this input\n", c.name);
            return kExitError;
#else
            return varnel::fx::runFullProgram(c.name, argc, argv);
#endif
        } catch (const varnel::fx::UsageError& e) {
            std::fprintf(stderr, "varnel-fx %s: %s (usage: %s)\n", c.name, e.what(), doc.usage().c_str());
            return kExitUsage;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "varnel-fx %s: %s\n", c.name, varnel::fullText(e).c_str());
            return kExitError;
        }
    }
    std::fprintf(stderr, "varnel-fx: unknown command '%s' (try varnel-fx --help)\n", argv[1]);
    return kExitUsage;
}
