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
#include <string_view>
#include <utility>
#include <vector>

// Marks the English source of a message for the translation tools: lupdate
// reads it as QT_TRANSLATE_NOOP (see resources/CMakeLists.txt). The text itself
// is left as it is. Messages of the toolkit-free code use the context
// "varnel::msg".
#define VARNEL_TRANSLATE_NOOP(context, text) text

namespace varnel {

// Puts `args` into `text` in place of %1 ... %9 in one pass (an argument's own
// "%2" stays as it is); a marker without an argument stays too.
inline std::string fillIn(std::string_view text, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && c >= '1' && c <= '9' && static_cast<std::size_t>(c - '1') < args.size()) {
            out += args[static_cast<std::size_t>(c - '1')];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A message with its arguments apart from its words: the English source (one
// marked with VARNEL_TRANSLATE_NOOP, with %1 ... for the arguments) and the
// arguments. The command line prints it in English, as written; the window
// looks the source up in the user's language and fills in the same arguments
// (platform/translations.h), so that both keep one source text.
struct Message {
    const char* source = "";
    std::vector<std::string> args;

    std::string english() const { return fillIn(source, args); }
    operator std::string() const { return english(); }
};

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    Error(const std::string& text, std::string detail) : std::runtime_error(text), detail_(std::move(detail)) {}
    // An error whose text is a message: what() is its English.
    Error(const Message& message, std::string detail = {})
        : std::runtime_error(message.english()), detail_(std::move(detail)), message_(message) {}

    // Why it failed, in the system's or the decoder's words; empty when
    // nothing more is known.
    const std::string& detail() const noexcept { return detail_; }

    // The message the text was made from; null for a text given as it is.
    const Message* message() const noexcept { return message_.source[0] ? &message_ : nullptr; }

private:
    std::string detail_;
    Message message_;
};

// The text, followed by ": " and the detail where there is one.
inline std::string fullText(const std::exception& e) {
    const auto* error = dynamic_cast<const Error*>(&e);
    if (!error || error->detail().empty()) return e.what();
    return std::string(e.what()) + ": " + error->detail();
}

// The texts of the errors raised in several places. Texts without arguments
// are marked too: the window looks them up as they are.
namespace msg {
inline Message cannotOpenFile(const std::string& path) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot open file %1"), {path}};
}
inline Message cannotCreateFile(const std::string& path) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot create file %1"), {path}};
}
inline constexpr const char* bitmapNotValid = VARNEL_TRANSLATE_NOOP("varnel::msg", "Bitmap image is not valid");
inline constexpr const char* divisionByZero = VARNEL_TRANSLATE_NOOP("varnel::msg", "Division by zero");
inline constexpr const char* floatDivisionByZero =
    VARNEL_TRANSLATE_NOOP("varnel::msg", "Floating point division by zero");
// A resample asked of a picture without pixels.
inline constexpr const char* sourceBitmapTooSmall = VARNEL_TRANSLATE_NOOP("varnel::msg", "Source bitmap too small");
inline Message notValidInteger(const std::string& text) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "'%1' is not a valid integer value"), {text}};
}
inline Message invalidDataType(const std::string& name) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Invalid data type for '%1'"), {name}};
}
inline Message failedToSetData(const std::string& name) {
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Failed to set data for '%1'"), {name}};
}
// A registry key that can be neither opened nor created: its full name, the
// file that holds the keys when that is not the system registry ("" for it),
// and why.
inline Message cannotOpenKey(const std::string& key, const std::string& storeFile, const std::string& reason) {
    if (storeFile.empty())
        return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot open the registry key '%1': %2"), {key, reason}};
    return {VARNEL_TRANSLATE_NOOP("varnel::msg", "Cannot open the registry key '%1' in %2: %3"),
            {key, storeFile, reason}};
}
}  // namespace msg

}  // namespace varnel
