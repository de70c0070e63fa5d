/*
 * Converts text between UTF-8 and UTF-16 by asking the system for the length, then filling a
 * string of that size; system error texts are fetched as UTF-16 and take the same route back to
 * UTF-8.
 */
#include "graphics/pixels/win32_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace varnel::win32 {

std::wstring wide(std::string_view text) {
    // The system call rejects a length of zero, so empty text never reaches it.
    if (text.empty()) return {};
    // Invalid UTF-8 becomes U+FFFD rather than a silently shortened name.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    // The explicit input length keeps a terminator out of n: one UTF-16 unit U+00E9 gives n = 2.
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string systemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores its own allocation in buffer, hence the cast
    // pointer-to-pointer; IGNORE_INSERTS leaves placeholders like %1 unexpanded, as no arguments
    // are passed.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Copied before LocalFree releases the system's buffer.
    std::wstring message = n && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    // A code without system text, say 99999, yields "error 99999".
    return message.empty() ? "error " + std::to_string(code) : utf8(message);
}

}  // namespace varnel::win32
