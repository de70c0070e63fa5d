// Firefox's profiles.ini on any bytes: read or refused with a reason, never a
// crash; every profile read has an absolute, clean folder under the root it
// was read from or where the file says, and the default ones come first.
#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "browsers/browser_profiles.h"
#include "core/error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 16)) return -1;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<varnel::browsers::FirefoxProfileEntry> profiles;
    try {
        profiles = varnel::browsers::parseProfilesIni(text, QStringLiteral("/root of profiles"));
    } catch (const varnel::Error& e) {
        fuzz::expect(*e.what() != '\0', "a refusal without a reason");
        return 0;
    }
    bool defaults = true;
    for (const auto& p : profiles) {
        fuzz::expect(QDir::isAbsolutePath(p.path), "a profile folder that is not absolute: " + p.path.toStdString());
        fuzz::expect(QDir::cleanPath(p.path) == p.path, "a profile folder that is not clean: " + p.path.toStdString());
        fuzz::expect(defaults || !p.isDefault, "a default profile after one that is not");
        defaults = p.isDefault;
    }
    return 0;
}
