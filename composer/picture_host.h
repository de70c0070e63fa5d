#pragma once
// What the composer dialog needs of the main window.
#include <QString>

class QObject;

namespace varnel {

class IPictureHost {
public:
    virtual ~IPictureHost() = default;
    virtual QString currentPicture() const = 0;
    // Runs the shared picture open dialog for `requester` (the composer's loadButton or
    // tileButton, compared by identity) and returns the chosen, prepared path, or
    // "" when cancelled. Raises varnel::Error as the main window's browse does.
    virtual QString choosePicture(QObject* requester) = 0;
    virtual void setCurrentPicture(const QString& path) = 0;
    virtual void showPicture(const QString& path) = 0;
};

}  // namespace varnel
