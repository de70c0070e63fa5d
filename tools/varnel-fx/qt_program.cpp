// The commands varnel-fx leaves to the Qt program, and where it is found.
// Starting it is the system's business (system.h).
#include "tools/varnel-fx/qt_program.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.h"
#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/help.h"
#include "tools/varnel-fx/system.h"

#ifndef VARNEL_FX_QT_NAME
#define VARNEL_FX_QT_NAME "varnel-fx-qt"
#endif
// The Qt program's folder relative to varnel-fx's in an installation.
#ifndef VARNEL_FX_HELPER_FROM_BIN
#define VARNEL_FX_HELPER_FROM_BIN "../libexec/varnel"
#endif

namespace varnel::fx {

int runQtProgram(const char* command, int argc, char** argv) {
    const std::string folder = sys::ownFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "varnel-fx %s: cannot find the folder of varnel-fx to start %s\n", command,
                     VARNEL_FX_QT_NAME);
        return kExitError;
    }
    // Standard input read so far goes to the Qt program as its standard input.
    const std::vector<std::uint8_t>* input = nullptr;
    if (standardInputWasRead()) {
        static const std::vector<std::uint8_t> none;
        input = standardInputPicture();
        if (!input) input = &none;
    }
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Where the installation keeps the helper apart (Linux), that place comes
    // first and the build tree's layout (beside varnel-fx) second; where it
    // sits beside varnel-fx anyway (the Windows folder), there is one place.
    constexpr bool oneFolder = std::string_view(VARNEL_FX_HELPER_FROM_BIN) == ".";
    std::vector<std::string> places;
    if (!oneFolder) places.push_back(folder + VARNEL_FX_HELPER_FROM_BIN "/" VARNEL_FX_QT_NAME);
    places.push_back(folder + VARNEL_FX_QT_NAME);
    for (const std::string& path : places) {
        const sys::Handover h = sys::runInstead(path, arguments, input);
        if (h.ran) return h.exitStatus;
        if (h.inputFailed) {
            std::fprintf(stderr, "varnel-fx %s: cannot pass standard input on to %s\n", command, VARNEL_FX_QT_NAME);
            return kExitError;
        }
        // Not there: try the next place; anything else is the answer.
        if (!h.notFound) {
            std::fprintf(stderr, "varnel-fx %s: cannot start %s: %s\n", command, path.c_str(), h.failure.c_str());
            return kExitError;
        }
    }
    if (oneFolder)
        std::fprintf(stderr, "varnel-fx %s: cannot start %s: not found in %s\n", command, VARNEL_FX_QT_NAME,
                     folder.c_str());
    else
        std::fprintf(stderr, "varnel-fx %s: cannot start %s: found neither in %s nor in %s\n", command,
                     VARNEL_FX_QT_NAME, (folder + VARNEL_FX_HELPER_FROM_BIN).c_str(), folder.c_str());
    return kExitError;
}

}  // namespace varnel::fx
