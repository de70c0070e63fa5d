// varnel-fx: Varnel's picture operations from the command line.
// It never starts a GUI application object. The same dispatcher serves the
// Qt program (varnel-fx-qt), which varnel-fx runs for the cases it leaves to
// it; there VARNEL_FX_QT_PROGRAM is defined.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/error.h"
#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/help.h"
#include "tools/varnel-fx/standard_output.h"
#include "tools/varnel-fx/system.h"
#if VARNEL_FX_QT_PROGRAM
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#else
#include "tools/varnel-fx/qt_program.h"
#endif

namespace {

using varnel::fx::kExitError;
using varnel::fx::kExitSuccess;
using varnel::fx::kExitUsage;
using varnel::fx::Option;

struct Command {
    const char* name;
    const std::vector<Option>& options;
    std::size_t operands;  // the last one is OUT
    int (*run)(const varnel::fx::ParsedArgs&);
};

const std::vector<Option> kNoOptions;

const Command kCommands[] = {
    {"convert", kNoOptions, 2, varnel::fx::runConvert},
    {"resample", kNoOptions, 5, varnel::fx::runResample},
    {"blend-edges", kNoOptions, 3, varnel::fx::runBlendEdges},
    {"edge-gradient", kNoOptions, 3, varnel::fx::runEdgeGradient},
    {"mirror-blend", kNoOptions, 2, varnel::fx::runMirrorBlend},
    {"flip", kNoOptions, 2, varnel::fx::runFlipHorizontal},
    {"compose", varnel::fx::composeOptions(), 1, varnel::fx::runCompose},
    {"browser", varnel::fx::browserOptions(), varnel::fx::kAnyOperands, varnel::fx::runBrowser},
};

bool isHelp(const char* a) { return !std::strcmp(a, "--help") || !std::strcmp(a, "-h"); }

// The exit status once standard output has been closed: what was printed must
// have been written, or the command fails.
int finish(const char* command, int status) {
    std::string reason;
    if (varnel::fx::closeStandardOutput(reason) || status != kExitSuccess) return status;
    const std::string message = varnel::fx::cannotWriteMessage(stdout, reason);
    if (command)
        std::fprintf(stderr, "varnel-fx %s: %s\n", command, message.c_str());
    else
        std::fprintf(stderr, "varnel-fx: %s\n", message.c_str());
    return kExitError;
}

}  // namespace

int main(int argc, char** argv) {
    varnel::fx::sys::prepareProgram(argc, argv);
    varnel::fx::holdStandardStreams();
#if VARNEL_FX_QT_PROGRAM
    // The tool reports every failure in one line of its own; the toolkit's
    // warnings (as "QImage: out of memory") would only add lines no one asked for.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
#ifdef Q_OS_WIN
    // In the Windows program folder Qt's plug-ins (the JPEG writer among
    // them) sit in folders beside the programs; with no application object
    // Qt would look for them only where its own DLLs were built to live.
    const std::string folder = varnel::fx::sys::ownFolder();
    if (!folder.empty()) QCoreApplication::addLibraryPath(QString::fromStdString(folder));
#endif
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
                return finish(nullptr, kExitSuccess);
            }
            std::fprintf(stderr, "varnel-fx help: unknown command '%s' (try varnel-fx --help)\n", argv[2]);
            return kExitUsage;
        }
        varnel::fx::printProgramHelp(stdout);
        return finish(nullptr, kExitSuccess);
    }
    if (first == "--version") {
        std::printf("varnel-fx %s\n", varnel::fx::programVersion());
        return finish(nullptr, kExitSuccess);
    }
    for (const Command& c : kCommands) {
        if (first != c.name) continue;
        const varnel::fx::CommandDoc& doc = *varnel::fx::commandDoc(c.name);
        try {
            const varnel::fx::ParsedArgs args =
                varnel::fx::parseArgs(varnel::fx::Args(argv + 2, argv + argc), c.options, c.operands);
            if (args.help) {
                varnel::fx::printCommandHelp(doc, stdout);
                return finish(c.name, kExitSuccess);
            }
#if !VARNEL_FX_QT_PROGRAM
            // PNG and JPEG files are the Qt program's to write: it gets the
            // command before anything is read.
            if (c.operands != varnel::fx::kAnyOperands &&
                varnel::fx::outputFormatOf(args.operands.back()) != varnel::fx::OutputFormat::Bitmap)
                return varnel::fx::runQtProgram(c.name, argc, argv);
#endif
            return finish(c.name, c.run(args));
        } catch (const varnel::fx::NeedsQtProgram&) {
#if VARNEL_FX_QT_PROGRAM
            std::fprintf(stderr, "varnel-fx %s: cannot handle this input\n", c.name);
            return kExitError;
#else
            return varnel::fx::runQtProgram(c.name, argc, argv);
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
