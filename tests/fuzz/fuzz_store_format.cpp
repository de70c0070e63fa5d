// The registry store's file format on any bytes: whatever parses is written
// back in the exported form (byte-order mark, header, CRLF line ends), reads
// back to the same keys, values and comments, and keeps them when a value is
// set (reg_round_trip.h says exactly what is checked).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/registry/reg_round_trip.h"

namespace {
constexpr std::size_t kMaxInput = 1 << 16;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;
    const std::string fault = varnel::registry::roundTripFault(data, size);
    if (!fault.empty()) fuzz::fault(fault);
    return 0;
}
