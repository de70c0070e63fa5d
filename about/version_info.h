#pragma once
// The fixed version record of a program file.
//
// Every program that links this library carries the record of the project's
// version: on Windows as its version resource, elsewhere as a block laid out
// like that resource (the key "VS_VERSION_INFO" in UTF-16 followed by the fixed
// record) in the section ".varnel_version". readVersionRecord() finds it by
// reading the named file itself.

#include <QString>

#include <cstdint>

namespace varnel {

struct VersionRecord {
    std::uint32_t signature = 0;  // 0xFEEF04BD
    std::uint32_t structVersion = 0;
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
    std::uint32_t flagsMask = 0;
    std::uint32_t flags = 0;
    std::uint32_t fileOS = 0;
    std::uint32_t fileType = 0;
    std::uint32_t fileSubtype = 0;

    int major() const { return static_cast<int>(fileVersionMS >> 16); }
    int minor() const { return static_cast<int>(fileVersionMS & 0xFFFF); }
    int release() const { return static_cast<int>(fileVersionLS >> 16); }
    int build() const { return static_cast<int>(fileVersionLS & 0xFFFF); }
    bool operator==(const VersionRecord&) const = default;
};

constexpr std::uint32_t kVersionSignature = 0xFEEF04BD;

// Fills `record` from the version information of the named file and returns
// true; returns false and leaves `record` untouched when the file cannot be
// read or carries no version information.
bool readVersionRecord(const QString& fileName, VersionRecord& record);

// The layout of the version block as this build embeds it in the program
// (92 bytes: header, key, padding, fixed record of 13 words). Used by tests to
// build files with and without it.
QByteArray embeddedVersionBlock();

}  // namespace varnel
