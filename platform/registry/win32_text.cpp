/*
 * Converts between UTF-8 and wide strings by way of UTF-16, and builds on that to give system
 * error codes as UTF-8 text.
 */
#include "platform/registry/win32_text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/registry/reg_text.h"

namespace varnel::registry::win32 {

// wchar_t is 16 bits wide on Windows, so the UTF-16 units carry over one for one.
std::wstring wide(const std::string& utf8Text) {
    const std::u16string units = text::utf8ToUtf16(utf8Text);
    return std::wstring(units.begin(), units.end());
}

std::string utf8(const std::wstring& wideText) {
    return text::utf16ToUtf8(std::u16string(wideText.begin(), wideText.end()));
}

std::string systemMessage(unsigned long code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer, hence the cast and the
    // LocalFree below. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are passed.
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message = n && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : utf8(message);
}

}  // namespace varnel::registry::win32
