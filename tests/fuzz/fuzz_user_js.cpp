// user.js on any bytes (fuzz_firefox_files.h says what is checked).
#include <cstddef>
#include <cstdint>

#include "fuzz_firefox_files.h"

namespace ff = varnel::browsers::firefox;

// Hands the bytes to checkEdits with the stylesheet-preference functions of user.js as add, remove
// and has. Input over 65536 bytes returns -1, which keeps libFuzzer from adding it to the corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 16)) return -1;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::checkEdits(
        text, "user.js", "user_pref(\"a\", 1);", [](const QByteArray* js) { return ff::withStylesheetPref(js); },
        [](const QByteArray& js) { return ff::withoutStylesheetPref(js); },
        [](const QByteArray& js) { return ff::hasStylesheetPref(js); });
    return 0;
}
