#include "platform/help_viewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QWindow>

#include "platform/translations.h"

namespace varnel {

namespace {

// The help window stays usable while a modal dialog runs: the dialog's F1
// opens it, and the user reads, scrolls, follows links and closes it without
// first closing the dialog. A modal dialog blocks every window but itself and
// its own secondary windows, so whenever the help window is about to be
// blocked it becomes a secondary window of the modal one (for the toolkit
// only: on the desktop it stays a window of its own), and lets go again once
// that window has closed.
class HelpWindow : public QTextBrowser {
public:
    HelpWindow() = default;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowBlocked) stayUsable();
        return QTextBrowser::event(e);
    }

private:
    void stayUsable() {
        QWindow* self = windowHandle();
        QWindow* modal = QGuiApplication::modalWindow();
        if (!self || !modal || modal == self || self->transientParent() == modal) return;
        disconnect(modalClosed_);
        // Let go once the modal window is hidden (queued: it is still on the
        // modal stack while it announces that it is hiding).
        modalClosed_ = connect(modal, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible)
                QMetaObject::invokeMethod(
                    this, [this] { letGo(); }, Qt::QueuedConnection);
        });
        self->setTransientParent(modal);  // the toolkit re-checks the blocking at once
    }
    void letGo() {
        QWindow* self = windowHandle();
        if (!self || (self->transientParent() && self->transientParent()->isVisible())) return;
        disconnect(modalClosed_);
        // Another modal window still open blocks the help window again, which
        // then turns to that one.
        self->setTransientParent(nullptr);
    }
    QMetaObject::Connection modalClosed_;
};

// The anchor names of a document, in the order they appear: the names the
// viewer scrolls to.
QStringList anchorNames(const QTextDocument& doc) {
    QStringList names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) names += it.fragment().charFormat().anchorNames();
    return names;
}

QString topicAnchor(int topic) { return QStringLiteral("topic%1").arg(topic); }

}  // namespace

QList<int> QtHelpViewer::topicsOf(const QString& helpFile) {
    QFile f(helpFile);
    if (!QFileInfo(helpFile).isFile() || !f.open(QIODevice::ReadOnly)) return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    static const QRegularExpression topicName(QStringLiteral("^topic([1-9][0-9]*)$"));
    QList<int> topics;
    for (const QString& name : anchorNames(doc))
        if (const QRegularExpressionMatch m = topicName.match(name); m.hasMatch()) topics << m.captured(1).toInt();
    return topics;
}

QtHelpViewer::~QtHelpViewer() { delete browser_.data(); }

void QtHelpViewer::show(const QString& englishHelpFile, const QString& anchor) {
    // The same topics in the user's language where the help file has them
    // (localizedHelpFile gives a translated file only where it is a file; the
    // English one is looked at here).
    const QString helpFile = localizedHelpFile(englishHelpFile);
    QFile f(helpFile);
    if ((helpFile == englishHelpFile && !QFileInfo(helpFile).isFile()) || !f.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(
            QApplication::activeWindow(), QCoreApplication::translate("varnel::QtHelpViewer", "Help"),
            QCoreApplication::translate("varnel::QtHelpViewer", "Cannot open the help file %1.").arg(helpFile));
        return;
    }
    if (!browser_) {
        browser_ = new HelpWindow;
        browser_->setAttribute(Qt::WA_DeleteOnClose);
        // The help window stands apart from the program's own windows: closing
        // the main window still ends the program while help is open.
        browser_->setAttribute(Qt::WA_QuitOnClose, false);
        browser_->setOpenExternalLinks(false);
        browser_->setWindowTitle(QCoreApplication::translate("varnel::QtHelpViewer", "Varnel Help"));
        browser_->resize(560, 480);
        loaded_.clear();
    }
    if (loaded_ != helpFile) {
        browser_->setSearchPaths({QFileInfo(helpFile).absolutePath()});
        browser_->setHtml(QString::fromUtf8(f.readAll()));
        loaded_ = helpFile;
    }
    // Blank room after the last topic, so that every topic, the last ones
    // included, can be scrolled to the top of the window.
    QTextFrame* root = browser_->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setBottomMargin(browser_->height());
    root->setFrameFormat(format);
    browser_->show();
    browser_->raise();
    browser_->activateWindow();
    // Scroll once the window has its size, so that the topic lands at the top.
    // A topic the file lacks shows the contents rather than whatever was shown last.
    const QString target = anchorNames(*browser_->document()).contains(anchor) ? anchor : QStringLiteral("contents");
    QPointer<QTextBrowser> b = browser_;
    QTimer::singleShot(0, b, [b, target] {
        if (b) b->scrollToAnchor(target);
    });
}

void QtHelpViewer::showContents(const QString& helpFile) { show(helpFile, QStringLiteral("contents")); }

void QtHelpViewer::showTopic(const QString& helpFile, int topic) { show(helpFile, topicAnchor(topic)); }

}  // namespace varnel
