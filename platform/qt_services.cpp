// The real services on Qt widgets.
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

#include "platform/desktop_shell.h"
#include "platform/file_dialog.h"
#include "platform/help_viewer.h"
#include "platform/services.h"

namespace varnel {

namespace {

// The plain message box, optionally centred on its screen once it has its
// final size (the box sizes itself as it is shown).
class PlainMessageBox : public QMessageBox {
public:
    PlainMessageBox(const QString& title, const QString& text, QWidget* owner, bool centre)
        : QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner), centre_(centre) {
        setTextFormat(Qt::PlainText);
    }

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        centre();
    }
    // The box may settle its size after the first showing.
    void resizeEvent(QResizeEvent* e) override {
        QMessageBox::resizeEvent(e);
        if (isVisible()) centre();
    }

private:
    void centre() {
        if (!centre_) return;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    bool centre_;
};

class QtMessageBoxes : public IMessageBoxes {
public:
    void showMessage(QWidget* owner, const QString& title, const QString& text, bool centreOnScreen) override {
        // A line feed followed by a carriage return is one line break on screen.
        QString shown = text;
        shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"))
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        PlainMessageBox box(title, shown, owner, centreOnScreen);
        box.exec();
    }
    void showError(QWidget* owner, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, owner);
        box.setTextFormat(Qt::PlainText);
        box.exec();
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
    s.shell = std::make_shared<DesktopShell>();
    s.help = std::make_shared<QtHelpViewer>();
    s.newFileDialog = [](FileDialogKind kind) -> std::unique_ptr<IFileDialog> {
        return std::make_unique<QtFileDialog>(kind);
    };
    s.newColorDialog = [] { return std::unique_ptr<IColorDialog>(std::make_unique<QtColorDialog>()); };
    return s;
}

}  // namespace varnel
