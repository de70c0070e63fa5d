#include "platform/desktop_shell.h"

#include <QTimer>
#include <QUrl>

#ifdef _WIN32
#include <QDesktopServices>
#endif

#include <algorithm>
#include <utility>

namespace varnel {

namespace {
// How often a running opener is asked whether it has ended: often during its
// hand-over time, so that a failure shows soon after the click, and seldom
// afterwards, only to let the system forget it once it ends.
constexpr std::chrono::milliseconds kWatchInterval{50};
constexpr std::chrono::milliseconds kReapInterval{1000};
}  // namespace

QString DesktopShell::defaultOpener() {
#ifdef _WIN32
    return {};  // the system's own shell, which answers at once
#else
    return QStringLiteral("xdg-open");
#endif
}

DesktopShell::DesktopShell(QString opener, std::chrono::milliseconds handOverTime, QObject* parent)
    : QObject(parent), opener_(std::move(opener)), handOverTime_(handOverTime), poll_(new QTimer(this)) {
    connect(poll_, &QTimer::timeout, this, &DesktopShell::pollOpeners);
}

// Openers still running are left to run: one may be the browser itself.
DesktopShell::~DesktopShell() = default;

bool DesktopShell::isOpenableAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

void DesktopShell::open(QWidget*, const QString& address, FailureHandler failed) {
    const auto fail = [this, &failed] {
        if (failed) QTimer::singleShot(0, this, std::move(failed));
    };
    if (!isOpenableAddress(address)) return fail();
    const QUrl url(address, QUrl::StrictMode);
#ifdef _WIN32
    if (opener_.isEmpty()) {
        if (!QDesktopServices::openUrl(url)) fail();
        return;
    }
#endif
    // The address starts with its scheme, so the opener cannot take it for an option.
    const process::Id id = process::start(opener_.toStdString(), QString::fromUtf8(url.toEncoded()).toStdString());
    if (id == process::kNotStarted) return fail();
    running_.push_back({id, std::chrono::steady_clock::now() + handOverTime_, std::move(failed)});
    poll_->start(kWatchInterval);
}

void DesktopShell::pollOpeners() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<FailureHandler> failures;
    bool watching = false;
    for (auto it = running_.begin(); it != running_.end();) {
        const process::State state = process::poll(it->id);
        if (state == process::State::Running) {
            if (now >= it->handOverEnd)
                it->failed = nullptr;  // it has started the program
            else
                watching = true;
            ++it;
            continue;
        }
        if (state == process::State::Failed && it->failed) failures.push_back(std::move(it->failed));
        it = running_.erase(it);
    }
    if (running_.empty())
        poll_->stop();
    else
        poll_->setInterval(watching ? kWatchInterval : kReapInterval);
    // Reported last: a handler may show a modal box, and with it run this timer again.
    for (FailureHandler& f : failures) f();
}

}  // namespace varnel
