#include "composer/user_folders.h"

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#else
#include <QStandardPaths>
#endif

namespace varnel {

#ifdef _WIN32

QString GetSpecialFolderPath(int csidl) {
    LPITEMIDLIST idList = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &idList)) || !idList) return {};
    wchar_t buffer[MAX_PATH + 1] = {};
    const bool ok = SHGetPathFromIDListW(idList, buffer);
    CoTaskMemFree(idList);
    if (!ok) return {};
    return QString::fromWCharArray(buffer);  // up to the first NUL
}

#else

// The shell's folder numbers that have a counterpart here.
QString GetSpecialFolderPath(int csidl) {
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case shellFolder::desktop:
    case shellFolder::desktopDirectory: location = QStandardPaths::DesktopLocation; break;
    case shellFolder::documents: location = QStandardPaths::DocumentsLocation; break;
    case shellFolder::music: location = QStandardPaths::MusicLocation; break;
    case shellFolder::videos: location = QStandardPaths::MoviesLocation; break;
    case shellFolder::pictures: location = QStandardPaths::PicturesLocation; break;
    case shellFolder::applicationData: location = QStandardPaths::GenericDataLocation; break;
    case shellFolder::profile: location = QStandardPaths::HomeLocation; break;
    default: return {};
    }
    return QStandardPaths::writableLocation(location);
}

#endif

}  // namespace varnel
