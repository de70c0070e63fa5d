#pragma once
// The help viewer: shows "Varnel.hlp", an HTML file whose contents start at the
// anchor "contents" and whose numbered topics are the anchors "topic1",
// "topic2" ... A missing or unreadable file is reported by the viewer itself;
// a topic the file lacks shows its contents.
#include <QList>
#include <QPointer>
#include "platform/services.h"

class QTextBrowser;

namespace varnel {

class QtHelpViewer : public IHelpViewer {
public:
    ~QtHelpViewer() override;
    void showContents(const QString& helpFile) override;
    void showTopic(const QString& helpFile, int topic) override;

    // The numbers of the topics a help file holds, in the order they appear
    // (none for a file that cannot be read), found as the viewer finds them.
    static QList<int> topicsOf(const QString& helpFile);

private:
    void show(const QString& helpFile, const QString& anchor);
    QPointer<QTextBrowser> browser_;
    QString loaded_;
};

}  // namespace varnel
