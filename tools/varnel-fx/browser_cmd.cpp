// varnel-fx browser: Varnel's picture on the toolbars of Firefox and the
// Chromium family, for scripts. The work is the program's own
// (browsers/toolbar_delivery.h), so it runs in the full program.
#include <cstdio>
#include <string>

#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/help.h"

#if VARNEL_FX_FULL_PROGRAM
#include <QDir>
#include <QString>

#include "browsers/browser_profiles.h"
#include "browsers/toolbar_delivery.h"
#include "core/error.h"
#endif

namespace varnel::fx {

#if !VARNEL_FX_FULL_PROGRAM
int runBrowser(const Args&) { throw NeedsFullProgram{}; }
#else

namespace {

using namespace varnel::browsers;

struct Choice {
    const Browser* browser = nullptr;
    QString profileFolder;
    Args rest;
};

// --browser NAME and --profile DIR (also as --name=value); "--" ends the options.
Choice readChoice(const Args& args, bool takesOptions) {
    Choice c;
    bool options = takesOptions;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!options || a == "-" || a.rfind("-", 0) != 0) {
            c.rest.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
            continue;
        }
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (name != "--browser" && name != "--profile") throw UsageError("unknown option " + a);
        std::string value;
        if (eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else {
            if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
            value = args[++i];
        }
        if (name == "--browser") {
            c.browser = findBrowser(QString::fromStdString(value));
            if (!c.browser)
                throw UsageError("unknown browser '" + value + "' (one of " + browserKeys().toStdString() + ")");
        } else {
            c.profileFolder = QString::fromStdString(value);
        }
    }
    return c;
}

// The profiles a send or remove works on: the one named, or every one found
// (of the browser named).
QList<Profile> targets(const Choice& c) {
    if (!c.profileFolder.isEmpty()) return {profileAt(c.profileFolder, c.browser)};
    const Discovery found = findProfiles(systemPlaces());
    for (const QString& problem : found.problems)
        std::fprintf(stderr, "varnel-fx browser: skipped %s\n", problem.toUtf8().constData());
    QList<Profile> list;
    for (const Profile& p : found.profiles)
        if (!c.browser || p.browser == c.browser) list << p;
    if (list.isEmpty())
        throw Error(c.browser ? std::string("no profile of ") + c.browser->name + " found"
                              : std::string("no browser profile found"));
    return list;
}

std::string line(const Profile& p) {
    return p.title().toStdString() + ", " + QDir::toNativeSeparators(p.folder).toStdString();
}

int list(const Args& args) {
    const Choice c = readChoice(args, false);
    if (!c.rest.empty()) throw UsageError("expected no arguments, got " + std::to_string(c.rest.size()));
    const Discovery found = findProfiles(systemPlaces());
    for (const QString& problem : found.problems)
        std::fprintf(stderr, "varnel-fx browser: skipped %s\n", problem.toUtf8().constData());
    // One line a profile, tab-separated: browser, profile name, folder, sent or -.
    for (const Profile& p : found.profiles)
        std::printf("%s\t%s\t%s\t%s\n", p.browser->key, p.name.toUtf8().constData(),
                    QDir::toNativeSeparators(p.folder).toUtf8().constData(), isSent(p) ? "sent" : "-");
    return kExitSuccess;
}

// Runs the work on every target; a failure is reported and the others still
// get theirs. Exit status 1 when any failed.
template <typename Work>
int onEach(const QList<Profile>& profiles, const char* done, Work work) {
    int status = kExitSuccess;
    for (const Profile& p : profiles) {
        try {
            work(p);
            std::printf("%s %s\n", done, line(p).c_str());
        } catch (const Error& e) {
            std::fprintf(stderr, "varnel-fx browser: %s: %s\n", p.title().toUtf8().constData(), e.what());
            status = kExitError;
        }
    }
    return status;
}

int send(const Args& args) {
    const Choice c = readChoice(args, true);
    if (c.rest.size() != 1) throw UsageError("expected 1 argument (PICTURE), got " + std::to_string(c.rest.size()));
    const QImage picture = loadPicture(QString::fromStdString(c.rest[0]));
    const QString data = defaultDataFolder();
    const int status = onEach(targets(c), "sent to", [&](const Profile& p) { browsers::send(p, picture, data); });
    std::printf("The picture shows once the browser is closed and started again.\n");
    return status;
}

int remove(const Args& args) {
    const Choice c = readChoice(args, true);
    if (!c.rest.empty()) throw UsageError("expected no arguments, got " + std::to_string(c.rest.size()));
    const QString data = defaultDataFolder();
    return onEach(targets(c), "removed from", [&](const Profile& p) { browsers::remove(p, data); });
}

int exportFiles(const Args& args) {
    const Choice c = readChoice(args, false);
    if (c.rest.size() != 3)
        throw UsageError("expected 3 arguments (chromium|firefox PICTURE OUTDIR), got " +
                         std::to_string(c.rest.size()));
    const std::string& kind = c.rest[0];
    if (kind != "chromium" && kind != "firefox")
        throw UsageError("export makes 'chromium' or 'firefox' files, not '" + kind + "'");
    const QImage picture = loadPicture(QString::fromStdString(c.rest[1]));
    const QString folder = QString::fromStdString(c.rest[2]);
    if (kind == "chromium")
        exportChromiumTheme(picture, folder);
    else
        exportFirefoxFiles(picture, folder);
    std::printf("%s\n", QDir::toNativeSeparators(QDir(folder).absolutePath()).toUtf8().constData());
    return kExitSuccess;
}

}  // namespace

int runBrowser(const Args& args) {
    if (args.empty()) throw UsageError("expected an action: list, send, remove or export");
    const Args rest(args.begin() + 1, args.end());
    if (args[0] == "list") return list(rest);
    if (args[0] == "send") return send(rest);
    if (args[0] == "remove") return remove(rest);
    if (args[0] == "export") return exportFiles(rest);
    throw UsageError("unknown action '" + args[0] + "' (list, send, remove or export)");
}

#endif

}  // namespace varnel::fx
