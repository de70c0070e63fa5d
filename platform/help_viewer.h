#pragma once
// The help viewer: shows "Varnel.hlp", an HTML file whose topics are the
// anchors "topic1", "topic2" ... A missing file is reported by the viewer.
#include <QPointer>
#include "platform/services.h"

class QTextBrowser;

namespace varnel {

class QtHelpViewer : public IHelpViewer {
public:
    ~QtHelpViewer() override;
    void showContents(const QString& helpFile) override;
    void showTopic(const QString& helpFile, int topic) override;

private:
    bool load(const QString& helpFile);
    QPointer<QTextBrowser> browser_;
    QString loaded_;
};

}  // namespace varnel
