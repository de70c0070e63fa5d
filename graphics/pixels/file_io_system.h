#pragma once
// Inside the file layer: what each system's implementation (file_io_posix.cpp,
// file_io_win32.cpp) provides to the shared part (file_io.cpp).

#include <cstdint>
#include <vector>

namespace varnel::fileio {

// Reads standard input to its end; false when reading fails.
bool readAllOfStandardInput(std::vector<std::uint8_t>& bytes);

}  // namespace varnel::fileio
