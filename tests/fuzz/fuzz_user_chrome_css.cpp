// userChrome.css on any bytes (fuzz_firefox_files.h says what is checked).
#include <cstddef>
#include <cstdint>

#include "fuzz_firefox_files.h"

namespace ff = varnel::browsers::firefox;

// Hands the bytes to checkEdits with the picture-rule functions of userChrome.css as add, remove
// and has. The picture URL and colour are fixed, so a second add can be compared with the first
// byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 16)) return -1;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::checkEdits(
        text, "userChrome.css", "a { b: c }",
        [](const QByteArray* css) {
            return ff::withPictureRule(css, QStringLiteral("file:///p/t.png"), false, qRgb(10, 11, 192));
        },
        [](const QByteArray& css) { return ff::withoutPictureRule(css); },
        [](const QByteArray& css) { return ff::hasPictureRule(css); });
    return 0;
}
