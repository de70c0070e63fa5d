#pragma once
// A backstop for checks that run inside a modal window's event loop. A check
// that fails there returns from its lambda before the window is closed, and
// the test would wait for ever; the watchdog fails the test and closes every
// modal window (and popup) once its time is up, so the run goes on.
//
//   support::ModalWatchdog watchdog;  // before the modal window is shown
//   QTimer::singleShot(0, &dlg, [&] {
//       const auto close = qScopeGuard([&] { dlg.reject(); });  // closes even when a check fails
//       QVERIFY(...);
//   });
//   dlg.exec();
//
// Close the window first where the test can (a scope guard at the top of the
// lambda, as above): a failed check then ends the test at once, and the
// watchdog only catches a window whose checks never ran.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace support {

inline void closeModalWindows() {
    // Bounded: a window that refuses to close is hidden instead.
    for (int i = 0; i < 32; ++i) {
        QWidget* w = QApplication::activePopupWidget();
        if (!w) w = QApplication::activeModalWidget();
        if (!w) return;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        if (w->isVisible()) w->hide();
    }
}

class ModalWatchdog {
public:
    // The failure names the place where the watchdog was set up.
    explicit ModalWatchdog(int timeoutMs = 20000, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : file_(file), line_(line) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QTest::qFail("a modal window was still open when the watchdog's time was up", file_, line_);
            closeModalWindows();
        });
        timer_.start(timeoutMs);
    }
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;

private:
    const char* file_;
    int line_;
    QTimer timer_;
};

}  // namespace support
