// Every caption fits the room its widget gives it, in English and in every
// language Varnel has a catalogue of: the main window with its menu bar and the
// hints its hint field shows, every page of the composer, the about box and the
// browsers' preview. A caption's room is measured with the widget's own font
// metrics; a caption wider (or, on several lines, higher) than its room is cut
// off. Captions of neighbouring widgets must not overlap where they do not
// overlap in English.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

#include <memory>

#include "about/about_box.h"
#include "about/about_box_setup.h"
#include "app/browser_preview_dialog.h"
#include "app/main_window.h"
#include "composer/composer_dialog.h"
#include "platform/application.h"
#include "platform/testing/fakes.h"
#include "platform/translations.h"
#include "tests/support/modal_watchdog.h"

using namespace varnel;

namespace {

QString shownText(QString text) {
    // "&&" shows one ampersand, a lone "&" underlines the next letter.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QChar(1), QLatin1Char('&'));
}

QString nameOf(const QWidget* w) {
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            name = p->objectName() + '/' + name;
            break;
        }
    return name;
}

// The widest line of a caption and the height of its lines down to the last
// line's baseline (a single line is never too high: the forms' captions sit in
// boxes as high as their letters, descenders reaching the edge).
QSize textSize(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    return {width, int(lines.size() - 1) * fm.lineSpacing() + (lines.size() > 1 ? fm.ascent() : 0)};
}

// The part of a widget its caption takes, in its parent's coordinates (for
// telling overlaps), and whether the caption fits its room.
struct Caption {
    const QWidget* widget;
    QString text;
    QRect ink;
    QString cut;  // why the caption does not fit; empty when it does
};

// The part of a widget its window shows: its rectangle cut by every parent's.
QRect shownRect(const QWidget* w) {
    QRect shown = w->rect();
    for (const QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
        const QPoint offset = w->mapTo(p->parentWidget(), QPoint(0, 0));
        shown &= QRect(QPoint(0, 0), p->parentWidget()->size()).translated(-offset);
    }
    return shown;
}

std::optional<Caption> captionOf(const QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    // Pictures and icon-only buttons have no caption but take room a caption
    // may run into.
    const auto picture = [w]() { return Caption{w, QString(), w->geometry(), QString()}; };
    const auto fits = [&](const QString& text, QSize need, QSize room) -> QString {
        if (need.width() <= room.width() && need.height() <= room.height()) return {};
        return QStringLiteral("\"%1\" needs %2 x %3 pixels, has %4 x %5")
            .arg(text)
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height());
    };
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return label->pixmap().isNull() ? std::nullopt : std::optional(picture());
        if (Qt::mightBeRichText(label->text())) return std::nullopt;
        const QString text = label->buddy() ? shownText(label->text()) : label->text();
        const QRect room = label->contentsRect()
                               .adjusted(label->margin(), label->margin(), -label->margin(), -label->margin())
                               .intersected(shownRect(label));
        QSize need;
        if (label->wordWrap()) {
            need = fm.boundingRect(QRect(0, 0, room.width(), 100000), int(label->alignment()) | Qt::TextWordWrap, text)
                       .size();
        } else {
            need = textSize(fm, text);
        }
        const QRect ink = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                              need.boundedTo(room.size().expandedTo(need)), room);
        return Caption{w, text, ink.translated(w->pos()), fits(text, need, room.size())};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const auto* tool = qobject_cast<const QToolButton*>(w);
        if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return picture();
        const QString text = shownText(button->text());
        if (text.isEmpty()) return std::nullopt;
        const QSize need = textSize(fm, text);
        QSize room = shownRect(button).size();
        if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            // The box or circle and the gap before the caption.
            const int indicator = w->style()->pixelMetric(
                qobject_cast<const QCheckBox*>(w) ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                nullptr, w);
            const int spacing =
                w->style()->pixelMetric(qobject_cast<const QCheckBox*>(w) ? QStyle::PM_CheckBoxLabelSpacing
                                                                          : QStyle::PM_RadioButtonLabelSpacing,
                                        nullptr, w);
            room.rwidth() -= indicator + spacing;
        } else if (tool) {
            room.rwidth() -= 4;  // the raised frame, 2 pixels a side
            if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) room.rheight() -= tool->iconSize().height();
            if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) room.rwidth() -= tool->iconSize().width() + 4;
        } else if (qobject_cast<const QPushButton*>(w)) {
            room.rwidth() -= 2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
        }
        const QRect ink(w->pos(), QSize(std::min(w->width(), need.width()), w->height()));
        return Caption{w, text, ink, fits(text, need, room)};
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty()) return std::nullopt;
        const QString text = shownText(group->title());
        QFont titleFont = group->font();
        const QSize need(QFontMetrics(titleFont).horizontalAdvance(text) + 2 * 4, 0);
        // The title only: the box's other edges lie under its controls.
        return Caption{w, text, QRect(w->pos(), QSize(std::min(need.width(), w->width()), fm.height())),
                       fits(text, need, QSize(w->width(), 0))};
    }
    return std::nullopt;
}

struct Walk {
    QStringList cuts;
    QStringList overlaps;  // "first / second" by name
    // What an entry of `overlaps` is; the walk of hints lists the hints that scroll.
    QString kind = QStringLiteral("overlap");
};

void walk(const QWidget* parent, Walk& out) {
    QList<Caption> captions;
    for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible()) continue;
        if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            // Every tab shows its whole title: the bar needs no more than the pages have.
            const QTabBar* bar = tabs->tabBar();
            if (bar->sizeHint().width() > tabs->width())
                out.cuts << QStringLiteral("%1: the tabs need %2 pixels, have %3")
                                .arg(nameOf(w))
                                .arg(bar->sizeHint().width())
                                .arg(tabs->width());
        }
        if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                if (a->isVisible() &&
                    (bar->actionGeometry(a).isEmpty() || bar->actionGeometry(a).right() >= bar->width()))
                    out.cuts << QStringLiteral("%1: \"%2\" beyond the menu bar").arg(nameOf(w), a->text());
        }
        if (const std::optional<Caption> c = captionOf(w)) {
            if (!c->cut.isEmpty()) out.cuts << nameOf(w) + ": " + c->cut;
            captions << *c;
        }
        walk(w, out);
    }
    for (qsizetype i = 0; i < captions.size(); ++i)
        for (qsizetype j = i + 1; j < captions.size(); ++j)
            if (captions[i].ink.intersects(captions[j].ink))
                out.overlaps << nameOf(captions[i].widget) + " / " + nameOf(captions[j].widget);
}

// The widgets' walk of a window shown on screen.
Walk walkWindow(QWidget& window) {
    Walk out;
    walk(&window, out);
    return out;
}

}  // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void windows_data();
    void windows();

private:
    // The overlaps each window has in English, the measure for the others.
    QMap<QString, QStringList> englishOverlaps_;
};

void TestTextFit::cleanup() {
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

void TestTextFit::windows_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";  // first: the overlaps English has are the measure
    for (const QString& language : availableLanguages()) QTest::newRow(qPrintable(language)) << language;
}

void TestTextFit::windows() {
    QFETCH(QString, language);
    installTranslations(*QCoreApplication::instance(), QLocale(language));
    support::ModalWatchdog watchdog;
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    testing::Fakes fakes;
    Application app(fakes.services());
    app.setExeName(tmp.filePath(QStringLiteral("Varnel")));
    QStringList failures;
    const auto record = [&](const QString& window, const Walk& w) {
        if (language == QLatin1String("en")) englishOverlaps_[window] = w.overlaps;
        QStringList problems = w.cuts;
        for (const QString& overlap : w.overlaps)
            if (!englishOverlaps_.value(window).contains(overlap)) problems << w.kind + QStringLiteral(": ") + overlap;
        if (!problems.isEmpty()) failures << window + ":\n  " + problems.join(QStringLiteral("\n  "));
    };

    // The main window, its menu bar and the hints of its buttons and menus.
    MainWindow window(app, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    record(QStringLiteral("main window"), walkWindow(window));
    {
        const QFontMetrics metrics = window.addressPanel->fontMetrics();
        const int room = window.addressPanel->contentsRect().width();
        QStringList cut;
        QList<QObject*> carriers = window.findChildren<QObject*>();
        for (QObject* o : std::as_const(carriers)) {
            const QString hint = Application::longHint(o->property("hint").toString());
            if (o == &window || o == window.addressPanel || hint.isEmpty()) continue;
            if (metrics.horizontalAdvance(hint) > room)
                cut << QStringLiteral("hint \"%1\" needs %2 pixels, the hint field has %3")
                           .arg(hint)
                           .arg(metrics.horizontalAdvance(hint))
                           .arg(room);
        }
        if (!cut.isEmpty()) failures << QStringLiteral("main window's hints:\n  ") + cut.join(QStringLiteral("\n  "));
    }

    // The composer, page by page.
    ComposerDialog composer(app, &window, &window);
    composer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composer));
    auto* pages = composer.findChild<QTabWidget*>(QStringLiteral("pages"));
    QVERIFY(pages);
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        record(QStringLiteral("composer, page %1").arg(i + 1), walkWindow(composer));
    }
    {
        // The composer's hint box shows a control's long hint whole, without
        // scrolling, wherever the English one needs none.
        auto* hintBox = composer.findChild<QPlainTextEdit*>(QStringLiteral("hintBox"));
        QVERIFY(hintBox);
        Walk hints;
        hints.kind = QStringLiteral("hint needs scrolling");
        for (QObject* o : composer.findChildren<QObject*>()) {
            const QString hint = Application::longHint(o->property("hint").toString());
            if (hint.isEmpty()) continue;
            hintBox->setPlainText(hint);
            QApplication::processEvents();
            if (hintBox->verticalScrollBar()->maximum() > 0) hints.overlaps << o->objectName();
        }
        // English's own long hints that scroll are the measure (as overlaps are).
        record(QStringLiteral("composer's hints (scrolling)"), hints);
    }
    composer.hide();

    // The about box, as "About Varnel" fills it.
    AboutBoxSetup about(app);
    configureMainAboutBox(about);
    about.setBeforeShow([&](AboutBox& box) {
        QTimer::singleShot(0, &box, [&] {
            const auto close = qScopeGuard([&box] { box.reject(); });
            record(QStringLiteral("about box"), walkWindow(box));
        });
    });
    about.exec();

    // The browsers' preview.
    QImage strip(600, 80, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    BrowserPreviewDialog preview(strip, strip, &window);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    record(QStringLiteral("browsers' preview"), walkWindow(preview));

    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTextFit)
#include "test_text_fit.moc"
