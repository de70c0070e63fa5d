#pragma once
// What the fuzz targets share: reporting a broken promise (the target aborts,
// so that libFuzzer keeps the input as a finding) and a scratch folder of the
// process for the files an input needs.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace fuzz {

// Reports what broke and ends the process the way libFuzzer records as a crash.
[[noreturn]] inline void fault(const std::string& what) {
    std::fprintf(stderr, "\n==== broken promise: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void expect(bool holds, const std::string& what) {
    if (!holds) fault(what);
}

// A folder of this process under the system's temporary folder, emptied and
// removed when the process ends normally.
class Scratch {
public:
    static Scratch& get() {
        static Scratch scratch;
        return scratch;
    }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }

    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Removes everything in the folder.
    void clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
    }

private:
    Scratch() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            dir_ = base / ("varnel-fuzz-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(dir_, ec)) return;
        }
        fault("no scratch folder could be made in " + base.string());
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

inline void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    expect(static_cast<bool>(out), "the scratch file " + path.string() + " could not be written");
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
