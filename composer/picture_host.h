#pragma once
// What the composer dialog needs of the main window.
#include <QString>

class QObject;

namespace varnel {

class IPictureHost {
public:
    virtual ~IPictureHost() = default;
    virtual QString GetCurrentPicture() const = 0;
    // Runs the shared picture open dialog for `sender` (the composer's BtnLoad or
    // BtnTileBack, compared by identity) and returns the chosen, prepared path, or
    // "" when cancelled. Raises varnel::Error as the main window's browse does.
    virtual QString BrowsePicture(QObject* sender) = 0;
    virtual void SetCurrentPicture(const QString& path) = 0;
    virtual void ShowPicture(const QString& path) = 0;
};

}  // namespace varnel
