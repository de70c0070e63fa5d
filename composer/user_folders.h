#pragma once
// The folders of the shell that the composer offers, found by their folder number.

#include <QString>

namespace varnel {

// The shell's folder numbers (its CSIDL values) that have a counterpart on
// every system the program runs on.
namespace shellFolder {
inline constexpr int desktop = 0x0000;
inline constexpr int documents = 0x0005;  // CSIDL_PERSONAL: where the composer saves first
inline constexpr int music = 0x000d;
inline constexpr int videos = 0x000e;
inline constexpr int desktopDirectory = 0x0010;
inline constexpr int applicationData = 0x001a;
inline constexpr int pictures = 0x0027;
inline constexpr int profile = 0x0028;
}  // namespace shellFolder

// The file-system path of a special folder of the shell, by its folder number
// (one of shellFolder); empty when the folder has no path.
QString GetSpecialFolderPath(int csidl);

}  // namespace varnel
