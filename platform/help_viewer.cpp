#include "platform/help_viewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>

namespace varnel {

QtHelpViewer::~QtHelpViewer() { delete browser_.data(); }

void QtHelpViewer::show(const QString& helpFile, const QString& anchor) {
    QFile f(helpFile);
    if (!QFileInfo(helpFile).isFile() || !f.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Help"),
                             QStringLiteral("Cannot open the help file %1.").arg(helpFile));
        return;
    }
    if (!browser_) {
        browser_ = new QTextBrowser;
        browser_->setAttribute(Qt::WA_DeleteOnClose);
        // The help window stands apart from the program's own windows: closing
        // the main window still ends the program while help is open.
        browser_->setAttribute(Qt::WA_QuitOnClose, false);
        browser_->setOpenExternalLinks(false);
        browser_->setWindowTitle(QStringLiteral("Varnel Help"));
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
    QPointer<QTextBrowser> b = browser_;
    QTimer::singleShot(0, b, [b, anchor] {
        if (b) b->scrollToAnchor(anchor);
    });
}

void QtHelpViewer::showContents(const QString& helpFile) { show(helpFile, QStringLiteral("contents")); }

void QtHelpViewer::showTopic(const QString& helpFile, int topic) { show(helpFile, QStringLiteral("topic%1").arg(topic)); }

}  // namespace varnel
