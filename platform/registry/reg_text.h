#pragma once
// Text helpers of the registry export format: UTF-8 <-> UTF-16LE, the ANSI
// reading of REGEDIT4 files, and ASCII case folding for key and value names.
// Standard C++ only.

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::registry::text {

// UTF-16 code units to UTF-8. A lone surrogate is kept as its own three-byte
// sequence, so that text read from a file is written back unchanged.
std::string utf16ToUtf8(const std::u16string& units);
// UTF-8 to UTF-16 code units; the inverse of utf16ToUtf8. Bytes that form no
// character become U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);

// UTF-16LE bytes (no BOM) to code units; an odd final byte is ignored.
std::u16string unitsFromLe(const std::uint8_t* bytes, std::size_t size);
void appendLe(std::vector<std::uint8_t>& out, const std::u16string& units);

bool isValidUtf8(const std::string& bytes);
// Bytes in the system code page of a Windows machine, to UTF-8. Bytes that are
// valid UTF-8 are taken as such; anything else is read as Windows-1252.
std::string ansiToUtf8(const std::string& bytes);

// ASCII case folding: names are compared without regard to case.
std::string fold(const std::string& text);

}  // namespace varnel::registry::text
