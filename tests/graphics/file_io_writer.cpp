// A program stopped in the middle of writing a file, for the tests of what an
// interrupted write leaves behind.
// Usage: file_io_writer TARGET unnamed|named
// Writes the first megabyte of TARGET through the file layer (with unnamed
// temporary files where the system has them, or always with named ones),
// prints "writing" and waits to be ended.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/file_io.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: file_io_writer TARGET unnamed|named\n");
        return 2;
    }
    varnel::setUnnamedTemporaryFiles(std::string(argv[2]) == "unnamed");
    varnel::OutputFile out(argv[1]);
    const std::vector<std::uint8_t> bytes(1 << 20, 'x');
    out.write(0, bytes.data(), bytes.size());
    if (!out.ok()) {
        std::fprintf(stderr, "file_io_writer: cannot write %s: %s\n", argv[1], out.failure().c_str());
        return 1;
    }
    std::printf("writing\n");
    std::fflush(stdout);
    // Ended by the test; a test that forgets ends it after a minute.
    std::this_thread::sleep_for(std::chrono::minutes(1));
    return 3;
}
