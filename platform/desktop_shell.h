#pragma once
// The shell on the desktop: opens web pages and mail addresses with the
// desktop's opener program ("xdg-open"), without waiting for it.
//
// The opener either hands the address over to the browser or mail program and
// ends, or, on some desktops, runs that program itself until it closes. So a
// request counts as failed when the opener cannot be started, or when it ends
// with a failure status (no program for the address, or one that could not
// start) within the hand-over time; an opener still running after that time
// has started the program and is left alone: it is never ended by us, not even
// when Varnel quits.

#include <QObject>
#include <QString>

#include <chrono>
#include <vector>

#include "platform/process_watch.h"
#include "platform/services.h"

class QTimer;

namespace varnel {

class DesktopShell : public QObject, public IShell {
    Q_OBJECT
public:
    static QString defaultOpener();
    static constexpr std::chrono::milliseconds kHandOverTime{10000};

    // `opener`: the program started with the address as its one argument.
    explicit DesktopShell(QString opener = defaultOpener(), std::chrono::milliseconds handOverTime = kHandOverTime,
                          QObject* parent = nullptr);
    ~DesktopShell() override;

    void open(QWidget* owner, const QString& address, FailureHandler failed) override;

    // Only web pages and mail addresses are handed to the desktop.
    static bool isOpenableAddress(const QString& address);

private:
    void pollOpeners();
    struct Opener {
        process::Id id;
        std::chrono::steady_clock::time_point handOverEnd;
        FailureHandler failed;  // emptied once the opener has had its time
    };
    QString opener_;
    std::chrono::milliseconds handOverTime_;
    std::vector<Opener> running_;
    QTimer* poll_;
};

}  // namespace varnel
