#pragma once
// Command lines for Windows, where a program receives one line and its C
// runtime splits it into arguments again (the rules of CommandLineToArgvW).

#include <cstddef>
#include <string>

namespace varnel {

// One argument written so that the started program gets it back unchanged:
// quoted when it holds blanks or quotes or is empty; backslashes doubled only
// where a quote follows them.
inline std::wstring quotedArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');  // before the closing quote
    return out + L'"';
}

}  // namespace varnel
