/*
 * Finds the user's documents folder through the Windows shell, or through Qt elsewhere; a failed
 * shell lookup gives an empty string.
 */
#include "composer/user_folders.h"

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#else
#include <QStandardPaths>
#endif

namespace varnel {

#ifdef _WIN32

QString documentsFolder() {
    LPITEMIDLIST idList = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &idList)) || !idList) return {};
    wchar_t buffer[MAX_PATH + 1] = {};
    const bool ok = SHGetPathFromIDListW(idList, buffer);
    // The caller owns the shell's list; freeing it before the check covers both outcomes.
    CoTaskMemFree(idList);
    if (!ok) return {};
    return QString::fromWCharArray(buffer);  // up to the first NUL
}

#else

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

#endif

}  // namespace varnel
