#include "platform/help_viewer.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>

namespace varnel {

QtHelpViewer::~QtHelpViewer() { delete browser_.data(); }

bool QtHelpViewer::load(const QString& helpFile) {
    QFile f(helpFile);
    if (!f.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Help"),
                             QStringLiteral("Cannot find the help file %1.").arg(helpFile));
        return false;
    }
    if (!browser_) {
        browser_ = new QTextBrowser;
        browser_->setAttribute(Qt::WA_DeleteOnClose);
        browser_->setOpenExternalLinks(false);
        browser_->resize(560, 480);
    }
    if (loaded_ != helpFile || !browser_->isVisible()) {
        browser_->setSearchPaths({QFileInfo(helpFile).absolutePath()});
        browser_->setHtml(QString::fromUtf8(f.readAll()));
        loaded_ = helpFile;
    }
    browser_->setWindowTitle(QStringLiteral("Varnel Help"));
    browser_->show();
    browser_->raise();
    browser_->activateWindow();
    return true;
}

void QtHelpViewer::showContents(const QString& helpFile) {
    if (load(helpFile)) browser_->scrollToAnchor(QStringLiteral("contents"));
}

void QtHelpViewer::showTopic(const QString& helpFile, int topic) {
    if (load(helpFile)) browser_->scrollToAnchor(QStringLiteral("topic%1").arg(topic));
}

}  // namespace varnel
