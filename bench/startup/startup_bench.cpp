// Start-up time: from process start to the first paint of Varnel's main window,
// beside the same for a bare QWidget window, on the offscreen platform. A third
// window, bare but for one text label, shows what the first text costs (the
// font configuration is read then).
//
//   bench_startup [runs]      (default 15 runs of each, alternating)
//
// Each run is a fresh process (this program started with --child bare|label|varnel),
// so that library loading, plug-ins and fonts count as they do for the user.
// The child reports the time from its main() to the first paint; the parent
// also measures the whole process from launch to exit.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "bench/common/process_timing.h"
#include "platform/application.h"
#include "platform/registry/registry_store.h"

namespace {

// Stops the clock once the first paint of the watched window is complete (the
// window's own paint event comes before its children's; the zero timer fires
// after the whole paint pass) and ends the loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}
    qint64 nanos = -1;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, [this] {
                nanos = clock_.nsecsElapsed();
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
    bool seen_ = false;
};

int child(const char* mode, int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    FirstPaint watch(clock);
    if (std::strcmp(mode, "bare") == 0 || std::strcmp(mode, "label") == 0) {
        QApplication qapp(argc, argv);
        QWidget w;
        w.resize(465, 97);
        if (std::strcmp(mode, "label") == 0) (new QLabel(QStringLiteral("Browse Image"), &w))->move(10, 10);
        w.installEventFilter(&watch);
        w.show();
        qapp.exec();
    } else {
        varnel::GuardedApplication qapp(argc, argv);
        varnel::Application app;
        app.setTitle(QStringLiteral("Varnel"));
        QTemporaryDir dir;
        varnel::MainWindow window(app, varnel::registry::makeFileStore(dir.filePath("registry.reg").toStdString()));
        window.installEventFilter(&watch);
        window.show();
        qapp.exec();
    }
    std::printf("%lld\n", static_cast<long long>(watch.nanos));
    return watch.nanos < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) return child(argv[2], argc, argv);
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString self = QString::fromLocal8Bit(argv[0]);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");

    constexpr int kModes = 3;
    std::vector<double> inner[kModes], whole[kModes];
    const char* modes[kModes] = {"bare", "varnel", "label"};
    for (int r = 0; r < runs + 1; ++r) {
        for (int m = 0; m < kModes; ++m) {
            QProcess p;
            p.setProcessEnvironment(env);
            QElapsedTimer t;
            t.start();
            p.start(self, {"--child", modes[m]});
            if (!p.waitForFinished(60000) || p.exitCode() != 0) {
                std::fprintf(stderr, "child %s failed: %s\n", modes[m], p.readAllStandardError().constData());
                return 1;
            }
            const double wall = t.nsecsElapsed() / 1e6;
            const double paint = p.readAllStandardOutput().trimmed().toLongLong() / 1e6;
            if (r == 0) continue;  // warm-up: fills the file cache
            inner[m].push_back(paint);
            whole[m].push_back(wall);
        }
    }
    std::printf("first paint, offscreen, %d runs each (medians)\n", runs);
    std::printf("%-28s %12s %12s\n", "", "main()->paint", "process");
    const char* names[kModes] = {"bare QWidget window", "Varnel main window", "bare window + one label"};
    for (int m = 0; m < kModes; ++m)
        std::printf("%-28s %9.1f ms %9.1f ms\n", names[m], bench::median(inner[m]), bench::median(whole[m]));
    std::printf("%-28s %10.2fx %10.2fx   (goal: at most 1.20x)\n", "ratio Varnel / bare",
                bench::median(inner[1]) / bench::median(inner[0]), bench::median(whole[1]) / bench::median(whole[0]));
    std::printf("%-28s %10.2fx %10.2fx\n", "ratio Varnel / label", bench::median(inner[1]) / bench::median(inner[2]),
                bench::median(whole[1]) / bench::median(whole[2]));
    return 0;
}
