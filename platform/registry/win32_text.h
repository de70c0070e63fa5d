#pragma once
// Texts at the Windows API: UTF-8 to wide characters and back, and the
// system's own words for an error code.

#include <string>

namespace varnel::registry::win32 {

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& wide);
// The system's message for an error code (GetLastError, LSTATUS), without the
// line end it comes with; "error N" when the system has none.
std::string systemMessage(unsigned long code);

}  // namespace varnel::registry::win32
