// The Chromium family's "Local State" on any bytes: read or refused with a
// reason, never a crash; every profile the file lists is named once, and by
// a name that is never empty where the profile has a folder name.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "browsers/browser_profiles.h"
#include "core/error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 16)) return -1;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList names;
    try {
        names = varnel::browsers::parseLocalStateNames(text);
    } catch (const varnel::Error& e) {
        fuzz::expect(*e.what() != '\0', "a refusal without a reason");
        return 0;
    }
    // Read apart from the parser: the profiles that "info_cache" holds.
    const QJsonObject cache =
        QJsonDocument::fromJson(text).object().value("profile").toObject().value("info_cache").toObject();
    fuzz::expect(names.size() == cache.size(), "not every profile of info_cache named once");
    // A profile without a name is shown by its folder's name, so only a
    // folder of no name may give an empty one.
    fuzz::expect(names.count(QString()) <= (cache.contains(QString()) ? 1 : 0), "an empty name for a named folder");
    return 0;
}
