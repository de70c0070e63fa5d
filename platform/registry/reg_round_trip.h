#pragma once
// The promise of the store's file format, checked on any input: by the tests
// on inputs chosen by hand, and by a fuzzer on any bytes (a libFuzzer target
// aborts when this reports a fault). Standard C++ only.

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel::registry {

// When `data` parse as a registry export file, checks that
// - the written form starts with the byte-order mark FF FE and the header
//   "Windows Registry Editor Version 5.00", and every line ends with CRLF;
// - it parses to the same keys, values, comments and skipped lines, and writing
//   that again gives the same bytes;
// - setting a REG_SZ (a new value and existing ones, in existing keys and in a
//   new one, as a quoted string and as hex(1):) changes that value and no other,
//   also after writing and parsing again.
// Returns what broke, or "" when all holds or the input is no registry file.
std::string roundTripFault(const std::uint8_t* data, std::size_t size);

}  // namespace varnel::registry
