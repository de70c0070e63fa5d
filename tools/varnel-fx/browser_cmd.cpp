// varnel-fx browser: Varnel's picture on the toolbars of Firefox and the
// Chromium family, for scripts. The work is the program's own
// (browsers/toolbar_delivery.h), so it runs in the Qt program.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/varnel-fx/commands.h"
#include "tools/varnel-fx/help.h"
#include "tools/varnel-fx/system.h"

#if VARNEL_FX_QT_PROGRAM
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include "browsers/browser_profiles.h"
#include "browsers/toolbar_delivery.h"
#include "browsers/toolbar_preview.h"
#include "core/error.h"
#include "tools/varnel-fx/image_output.h"
#endif

namespace varnel::fx {

const std::vector<Option>& browserOptions() {
    static const std::vector<Option> options = {{"--browser", true}, {"--profile", true}, {"--icons", true}};
    return options;
}

#if !VARNEL_FX_QT_PROGRAM
int runBrowser(const ParsedArgs&) { throw NeedsQtProgram{}; }
#else

namespace {

using namespace varnel::browsers;

// A browser reads the files at its start only.
constexpr char kShowsAfterRestart[] = "The picture shows once the browser is closed and started again.";
constexpr char kGoesAfterRestart[] = "The picture goes once the browser is closed and started again.";

// What --browser and --profile chose.
struct Choice {
    const Browser* browser = nullptr;
    QString profileFolder;
    IconTone tone = IconTone::Automatic;
};

Choice readChoice(const ParsedArgs& args, const std::string& action) {
    Choice c;
    bool browserGiven = false, profileGiven = false, toneGiven = false;
    for (const auto& [name, value] : args.options) {
        // --icons goes with what writes colours; --browser and --profile with what picks profiles.
        const bool picksProfiles = action == "send" || action == "remove";
        const bool writesColours = action == "send" || action == "export" || action == "preview";
        if (name == "--icons" ? !writesColours : !picksProfiles)
            throw UsageError("browser " + action + " takes no option " + name);
        // One browser, one profile and one tone at most: a second value would
        // silently replace the first, and an empty folder would mean every profile.
        bool& given = name == "--browser" ? browserGiven : name == "--profile" ? profileGiven : toneGiven;
        if (given) throw UsageError(name + " given more than once");
        given = true;
        if (name == "--profile" && value.empty())
            throw UsageError("--profile needs a profile folder, not an empty name");
        if (name == "--icons") {
            const auto tone = iconToneFromKey(QString::fromStdString(value));
            if (!tone) throw UsageError("--icons takes auto, light or dark, not '" + value + "'");
            c.tone = *tone;
        } else if (name == "--browser") {
            c.browser = findBrowser(QString::fromStdString(value));
            if (!c.browser)
                throw UsageError("unknown browser '" + value + "' (one of " + browserKeys().toStdString() + ")");
        } else {
            c.profileFolder = QString::fromStdString(value);
        }
    }
    return c;
}

void expectOperands(const ParsedArgs& args, std::size_t n) {
    // The action is the first operand; the count is of those after it.
    if (args.operands.size() != n + 1) throw UsageError(argumentCountMessage(n, args.operands.size() - 1));
}

// Every profile found; files that could not be read are reported and
// skipped, and make the exit status 1. With a browser named, only its own
// lists count.
QList<Profile> foundProfiles(int& status, const Browser* browser = nullptr) {
    const Discovery found = findProfiles(systemPlaces());
    for (const DiscoveryProblem& problem : found.problems) {
        if (browser && problem.family != browser->family) continue;
        std::fprintf(stderr, "varnel-fx browser: skipped %s\n", problem.text.toUtf8().constData());
        status = kExitError;
    }
    return found.profiles;
}

// The profiles a send or remove works on: the one named, or every one found
// (of the browser named).
QList<Profile> targets(const Choice& c, int& status) {
    if (!c.profileFolder.isEmpty()) return {profileAt(c.profileFolder, c.browser)};
    QList<Profile> list;
    for (const Profile& p : foundProfiles(status, c.browser))
        if (!c.browser || p.browser == c.browser) list << p;
    if (list.isEmpty())
        throw Error(c.browser ? std::string("no profile of ") + c.browser->name + " found"
                              : std::string("no browser profile found"));
    return list;
}

std::string line(const Profile& p) {
    return p.title().toStdString() + ", " + QDir::toNativeSeparators(p.folder).toStdString();
}

int list(const ParsedArgs& args) {
    readChoice(args, "list");
    expectOperands(args, 0);
    int status = kExitSuccess;
    // One line a profile, tab-separated: browser, profile name, folder, sent or -.
    for (const Profile& p : foundProfiles(status))
        std::printf("%s\t%s\t%s\t%s\n", p.browser->key, p.name.toUtf8().constData(),
                    QDir::toNativeSeparators(p.folder).toUtf8().constData(), isSent(p) ? "sent" : "-");
    return status;
}

// Runs the work on every target; a failure is reported and the others still
// get theirs. The exit status becomes 1 when any failed; gives how many were done.
template <typename Work>
int onEach(const QList<Profile>& profiles, const char* done, int& status, Work work) {
    int doneCount = 0;
    for (const Profile& p : profiles) {
        try {
            const QList<Message> notes = work(p);
            std::printf("%s %s\n", done, line(p).c_str());
            for (const Message& note : notes) std::printf("  %s\n", note.english().c_str());
            ++doneCount;
        } catch (const Error& e) {
            std::fprintf(stderr, "varnel-fx browser: %s: %s\n", p.title().toUtf8().constData(), fullText(e).c_str());
            status = kExitError;
        }
    }
    return doneCount;
}

int send(const ParsedArgs& args) {
    const Choice c = readChoice(args, "send");
    expectOperands(args, 1);
    const QImage picture = loadPicture(args.operands[1]);  // the name's bytes as given
    const QString data = defaultDataFolder();
    int status = kExitSuccess;
    const QList<Profile> profiles = targets(c, status);
    const int done = onEach(profiles, "sent to", status,
                            [&](const Profile& p) { return browsers::send(p, picture, data, c.tone).notes; });
    if (done > 0) std::printf("%s\n", kShowsAfterRestart);
    return status;
}

int remove(const ParsedArgs& args) {
    const Choice c = readChoice(args, "remove");
    expectOperands(args, 0);
    int status = kExitSuccess;
    const QList<Profile> profiles = targets(c, status);
    const int done = onEach(profiles, "removed from", status, [&](const Profile& p) {
        browsers::remove(p);
        return QList<Message>();
    });
    if (done > 0) std::printf("%s\n", kGoesAfterRestart);
    return status;
}

// The family named on the command line (export, preview).
Family familyOperand(const std::string& kind, const char* before, const char* after) {
    if (const FamilyRow* row = familyNamed(kind)) return row->family;
    std::vector<std::string> keys;
    for (const FamilyRow& row : kFamilies) keys.push_back("'" + std::string(row.key) + "'");
    throw UsageError(before + listOf(keys, ", ", " or ") + after + ", not '" + kind + "'");
}

int exportFiles(const ParsedArgs& args) {
    const Choice c = readChoice(args, "export");
    expectOperands(args, 3);
    const Family family = familyOperand(args.operands[1], "export makes ", " files");
    const QImage picture = loadPicture(args.operands[2]);
    const std::string& name = args.operands[3];
    QString folder = QString::fromStdString(name);
#ifndef _WIN32
    // A folder name that is no UTF-8 cannot be held by the toolkit: the folder
    // is made and entered by its own bytes, and the files go into ".".
    if (folder.toStdString() != name) {
        sys::enterNewFolder(name);
        folder = QStringLiteral(".");
    }
#endif
    browsers::exportFiles(family, picture, folder, c.tone);
#ifndef _WIN32
    if (folder == QStringLiteral(".")) {
        std::printf("%s\n", sys::currentFolder().c_str());
        return kExitSuccess;
    }
#endif
    std::printf("%s\n", QDir::toNativeSeparators(QDir(folder).absolutePath()).toUtf8().constData());
    return kExitSuccess;
}

int preview(const ParsedArgs& args) {
    const Choice c = readChoice(args, "preview");
    expectOperands(args, 3);
    const Family family = familyOperand(args.operands[1], "preview shows ", "");
    const std::string& out = args.operands[3];
    if (outputFormatOf(out) != OutputFormat::Png) throw UsageError("preview writes a PNG file (OUT.png)");
    const QImage picture = loadPicture(QString::fromStdString(args.operands[2]));
    // The labels need fonts, and fonts an application object; no window is shown.
    static int argc = 3;
    static char name[] = "varnel-fx", platform[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    QGuiApplication app(argc, argv);
    const QImage image = renderPreview(family, picture, c.tone);
    writeImageFile(out, image, OutputFormat::Png);
    return kExitSuccess;
}

}  // namespace

int runBrowser(const ParsedArgs& args) {
    if (args.operands.empty()) throw UsageError("expected an action: list, send, remove, export or preview");
    const std::string& action = args.operands[0];
    if (action == "list") return list(args);
    if (action == "send") return send(args);
    if (action == "remove") return remove(args);
    if (action == "export") return exportFiles(args);
    if (action == "preview") return preview(args);
    throw UsageError("unknown action '" + action + "' (list, send, remove, export or preview)");
}

#endif

}  // namespace varnel::fx
