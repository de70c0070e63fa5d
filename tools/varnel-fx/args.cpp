// Argument checks and outputs shared by the commands.
#include <cstdint>
#include <cstdio>
#include <exception>

#include "graphics/pixels/bmp24_file.h"
#include "tools/varnel-fx/commands.h"

namespace varnel::fx {

int parseIntArg(const std::string& text, const char* what) {
    std::size_t pos = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &pos, 10);
    } catch (const std::exception&) {
        pos = 0;
    }
    if (text.empty() || pos != text.size() || v < INT32_MIN || v > INT32_MAX)
        throw UsageError(std::string(what) + " must be an integer, not '" + text + "'");
    return static_cast<int>(v);
}

int sizeArg(const std::string& text, const char* what) {
    const int v = parseIntArg(text, what);
    if (v < 0) throw UsageError(std::string(what) + " must not be negative");
    return v;
}

void expectArgs(const Args& args, std::size_t n) {
    if (args.size() != n)
        throw UsageError("expected " + std::to_string(n) + " arguments, got " + std::to_string(args.size()));
}

const FilterEntry& filterNamed(const std::string& name) {
    if (const FilterEntry* f = findFilter(name)) return *f;
    std::string names;
    for (const FilterEntry& f : FilterTable) names += std::string(names.empty() ? "" : ", ") + f.DisplayName;
    throw UsageError("unknown filter '" + name + "' (one of " + names + ")");
}

std::unique_ptr<OutputFile> openOutput(const std::string& name) {
    if (!isStandardStream(name)) return std::make_unique<OutputFile>(name);
    // The file goes straight to the descriptor: what the program printed
    // before must be out first.
    std::fflush(stdout);
    return std::make_unique<OutputFile>(OutputFile::StandardOutput{});
}

void writeOutput(const std::string& name, const Bmp24Image& image) { image.save(*openOutput(name)); }

}  // namespace varnel::fx
