#pragma once
// Windows only: the texts the pixel code and the command-line tool hand to the
// system. Our paths and messages are UTF-8; the system's wide-character calls
// take UTF-16, which reaches every name a Windows file system can hold (the
// narrow calls would go through the code page and lose the rest).

#include <string>
#include <string_view>

namespace varnel::win32 {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);
// The system's words for an error code (GetLastError), without a line end.
std::string systemMessage(unsigned long code);

}  // namespace varnel::win32
