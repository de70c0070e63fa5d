/*
 * Replaces each system service with one that shows nothing, records what it was asked and answers
 * from a script. Fakes owns the recorders and scripts, and services() hands the program shared
 * pointers to them, so a test can queue answers and read records while the program runs. File and
 * colour dialogs are made anew on request, so their answers and records live in a shared script
 * that outlasts each dialog.
 */
#pragma once
// Scripted stand-ins for the system services, for the test suite.
//
//   varnel::testing::Fakes fakes;               // all fakes
//   varnel::Application app(fakes.services());
//   fakes.files->answers.push_back("/tmp/x.bmp"); // next file dialog: OK with this path
//   fakes.files->answers.push_back(std::nullopt); // the one after: cancelled
//   ... fakes.messages->shown, fakes.shell->opened, fakes.help->requests

#include <QColor>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/services.h"

namespace varnel::testing {

// Both kinds of box go into one list, which keeps their order relative to each other; errors() and
// messages() pick out the texts of one kind.
struct FakeMessageBoxes : IMessageBoxes {
    struct Shown {
        bool error = false;
        QString title, text;
        bool centred = false;
    };
    std::vector<Shown> shown;
    void showMessage(QWidget*, const QString& title, const QString& text, bool centreOnScreen) override {
        shown.push_back({false, title, text, centreOnScreen});
    }
    void showError(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({true, title, text, false});
    }
    std::vector<QString> errors() const {
        std::vector<QString> out;
        for (const auto& s : shown)
            if (s.error) out.push_back(s.text);
        return out;
    }
    std::vector<QString> messages() const {
        std::vector<QString> out;
        for (const auto& s : shown)
            if (!s.error) out.push_back(s.text);
        return out;
    }
};

// Answers at once: with `result` false every request fails.
struct FakeShell : IShell {
    std::vector<QString> opened;
    bool result = true;
    // The address is recorded even when the request fails, and it is not checked: with `result`
    // true any address succeeds. `failed` runs before open() returns, so callers meet the earliest
    // moment the interface allows.
    void open(QWidget*, const QString& address, FailureHandler failed) override {
        opened.push_back(address);
        if (!result && failed) failed();
    }
};

struct FakeHelpViewer : IHelpViewer {
    struct Request {
        QString file;
        int topic = -1;  // -1: contents
    };
    std::vector<Request> requests;
    void showContents(const QString& helpFile) override { requests.push_back({helpFile, -1}); }
    void showTopic(const QString& helpFile, int topic) override { requests.push_back({helpFile, topic}); }
};

// One script serves the open and the save dialogs alike, so answers are used up in the order of
// showing, whatever the kind; `kind` in each record tells them apart.
struct FileDialogScript {
    struct Shown {
        FileDialogKind kind;
        QString filter, initialDir, fileName;
    };
    std::deque<std::optional<QString>> answers;  // empty queue: cancel
    std::vector<Shown> shown;
};

class FakeFileDialog : public IFileDialog {
public:
    FakeFileDialog(FileDialogKind kind, std::shared_ptr<FileDialogScript> script)
        : kind_(kind), script_(std::move(script)) {}
    bool execute(QWidget*) override {
        // Recorded before the answer is applied, so fileName is the name the dialog opened with,
        // not the one chosen.
        script_->shown.push_back({kind_, filter(), initialDir(), fileName()});
        if (script_->answers.empty()) return false;
        std::optional<QString> a = script_->answers.front();
        script_->answers.pop_front();
        // A scripted cancel uses up its entry and leaves the file name as it was.
        if (!a) return false;
        setFileName(*a);
        return true;
    }

private:
    FileDialogKind kind_;
    std::shared_ptr<FileDialogScript> script_;
};

struct ColorDialogScript {
    std::deque<std::optional<QColor>> answers;  // empty queue: cancel
    std::vector<QColor> shownWith;              // the colour each showing opened at
};

class FakeColorDialog : public IColorDialog {
public:
    explicit FakeColorDialog(std::shared_ptr<ColorDialogScript> script) : script_(std::move(script)) {}
    bool execute(QWidget*) override {
        // With black set and red queued, the record holds black and color() is red afterwards.
        // With an empty queue the showing is still recorded, but color() stays black.
        script_->shownWith.push_back(color());
        if (script_->answers.empty()) return false;
        std::optional<QColor> a = script_->answers.front();
        script_->answers.pop_front();
        if (!a) return false;
        setColor(*a);
        return true;
    }

private:
    std::shared_ptr<ColorDialogScript> script_;
};

struct Fakes {
    std::shared_ptr<FakeMessageBoxes> messages = std::make_shared<FakeMessageBoxes>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeHelpViewer> help = std::make_shared<FakeHelpViewer>();
    std::shared_ptr<FileDialogScript> files = std::make_shared<FileDialogScript>();
    std::shared_ptr<ColorDialogScript> colors = std::make_shared<ColorDialogScript>();

    // May be called more than once; each set shares the same recorders and scripts.
    Services services() const {
        Services s;
        s.messages = messages;
        s.shell = shell;
        s.help = help;
        // The lambda holds its own pointer rather than `this`, so the services still work after
        // the Fakes object is gone. Add answers to the existing script: a new one assigned to
        // `files` later would not reach services already handed out.
        auto f = files;
        s.newFileDialog = [f](FileDialogKind kind) -> std::unique_ptr<IFileDialog> {
            return std::make_unique<FakeFileDialog>(kind, f);
        };
        auto c = colors;
        s.newColorDialog = [c]() -> std::unique_ptr<IColorDialog> { return std::make_unique<FakeColorDialog>(c); };
        return s;
    }
};

}  // namespace varnel::testing
