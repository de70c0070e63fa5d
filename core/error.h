#pragma once
// The program's one error type. Every failure the user may see (a missing file,
// an invalid bitmap, a refused registry write, a division by zero ...) is raised
// as a varnel::Error carrying the text shown in the error box. Texts are UTF-8.
// An error may also carry a detail: why, in the words of the system or the
// decoder that refused ("No such file or directory", "Not a JPEG file: starts
// with 0x42 0x4d"). The window shows the text alone, as it always has;
// varnel-fx prints "text: detail" (fullText), as command-line tools do.
// Standard C++ only: the toolkit-free pixel code, the command-line tool and
// the registry store built on its own use it as the program does.

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace varnel {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    Error(const std::string& text, std::string detail) : std::runtime_error(text), detail_(std::move(detail)) {}

    // Why it failed, in the system's or the decoder's words; empty when
    // nothing more is known.
    const std::string& detail() const noexcept { return detail_; }

private:
    std::string detail_;
};

// The text, followed by ": " and the detail where there is one.
inline std::string fullText(const std::exception& e) {
    const auto* error = dynamic_cast<const Error*>(&e);
    if (!error || error->detail().empty()) return e.what();
    return std::string(e.what()) + ": " + error->detail();
}

// The texts of the errors raised in several places.
namespace msg {
inline std::string cannotOpenFile(const std::string& path) { return "Cannot open file " + path; }
inline std::string cannotCreateFile(const std::string& path) { return "Cannot create file " + path; }
inline constexpr const char* bitmapNotValid = "Bitmap image is not valid";
inline constexpr const char* divisionByZero = "Division by zero";
inline constexpr const char* floatDivisionByZero = "Floating point division by zero";
// A resample asked of a picture without pixels.
inline constexpr const char* sourceBitmapTooSmall = "Source bitmap too small";
inline std::string notValidInteger(const std::string& text) { return "'" + text + "' is not a valid integer value"; }
inline std::string invalidDataType(const std::string& name) { return "Invalid data type for '" + name + "'"; }
inline std::string failedToSetData(const std::string& name) { return "Failed to set data for '" + name + "'"; }
// A registry key that can be neither opened nor created: its full name, the
// file that holds the keys when that is not the system registry ("" for it),
// and why.
inline std::string cannotOpenKey(const std::string& key, const std::string& storeFile, const std::string& reason) {
    return "Cannot open the registry key '" + key + "'" + (storeFile.empty() ? "" : " in " + storeFile) + ": " + reason;
}
}  // namespace msg

}  // namespace varnel
