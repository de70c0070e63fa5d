#pragma once
// Small helpers shared by the composer.

#include <QString>

namespace varnel {

// The file-system path of a special folder of the shell, by its folder number
// (5 is the user's documents folder); empty when the folder has no path.
QString GetSpecialFolderPath(int csidl);

}  // namespace varnel
