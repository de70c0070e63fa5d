#include "composer/comon.h"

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
    case 0x0000:  // desktop
    case 0x0010:  // desktop directory
        location = QStandardPaths::DesktopLocation;
        break;
    case 0x0005:  // personal: the documents folder
        location = QStandardPaths::DocumentsLocation;
        break;
    case 0x000d:  // my music
        location = QStandardPaths::MusicLocation;
        break;
    case 0x000e:  // my video
        location = QStandardPaths::MoviesLocation;
        break;
    case 0x0027:  // my pictures
        location = QStandardPaths::PicturesLocation;
        break;
    case 0x001a:  // application data
        location = QStandardPaths::GenericDataLocation;
        break;
    case 0x0028:  // profile
        location = QStandardPaths::HomeLocation;
        break;
    default:
        return {};
    }
    return QStandardPaths::writableLocation(location);
}

#endif

}  // namespace varnel
