// The real services on Qt widgets.
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

#include "platform/help_viewer.h"
#include "platform/picture_dialog.h"
#include "platform/services.h"

namespace varnel {

namespace {

// Keeps a window at the centre of its screen while it is shown and sized.
class CentreOnShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                if (QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
                    w->move(s->availableGeometry().center() - w->rect().center());
            }
        }
        return false;
    }
};

class QtMessageBoxes : public IMessageBoxes {
public:
    void showMessage(QWidget* owner, const QString& title, const QString& text, bool centreOnScreen) override {
        // A line feed followed by a carriage return is one line break on screen.
        QString shown = text;
        shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        CentreOnShow centre;
        if (centreOnScreen) box.installEventFilter(&centre);
        box.exec();
    }
    void showError(QWidget* owner, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
};

class QtShell : public IShell {
public:
    bool open(QWidget*, const QString& address) override {
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // Only web pages and mail addresses are handed to the desktop.
        if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))) return false;
        return QDesktopServices::openUrl(url);
    }
};

class QtColorDialog : public IColorDialog {
public:
    bool execute(QWidget* parent) override {
        QColor c = QColorDialog::getColor(color(), parent);
        if (!c.isValid()) return false;
        setColor(c);
        return true;
    }
};

}  // namespace

Services makeQtServices() {
    Services s;
    s.messages = std::make_shared<QtMessageBoxes>();
    s.shell = std::make_shared<QtShell>();
    s.help = std::make_shared<QtHelpViewer>();
    s.newFileDialog = [](FileDialogKind kind) -> std::unique_ptr<IFileDialog> {
        return std::make_unique<QtPictureDialog>(kind);
    };
    s.newColorDialog = [] { return std::unique_ptr<IColorDialog>(std::make_unique<QtColorDialog>()); };
    return s;
}

}  // namespace varnel
