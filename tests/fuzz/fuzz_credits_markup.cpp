// The credits scroller's line markup on any text. A directive acts on the whole
// line it stands in, and the characters of the text are read by four rules
// alone (a "[" opens a directive, a "]" closes one, brackets never show, a
// directive left open runs on into the next line). So a text draws exactly as
// its plain form does: every line written as its directives first, each in
// its own brackets and in their order, then its shown characters. The plain
// form is made here from those rules, independently of the scroller, and both
// scrollers must draw the same frames, tick after tick, and end alike.
#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "about/credits_scroller.h"
#include "about/text_font.h"
#include "fuzz_support.h"
#include "platform/str_to_int.h"

namespace {

constexpr std::size_t kMaxInput = 1024;
constexpr qsizetype kMaxLines = 8;
// A low scroller with a small default font, so that every line of a short
// text passes through it within the ticks given and its end text shows.
constexpr int kWidth = 160, kHeight = 10, kFontSize = 5, kMaxTicks = 200;
// Large letters take long to draw: a text asking for them is followed for a
// few ticks only.
constexpr int kLargeFont = 24, kTicksForLargeFonts = 6;

struct Plain {
    QStringList lines;
    bool largeFont = false;  // a size directive asks for more than kLargeFont points
};

Plain plainForm(const QStringList& lines) {
    Plain out;
    bool inside = false;  // runs on from line to line
    for (const QString& line : lines) {
        QString directives, shown, directive;
        for (const QChar c : line) {
            if (c == QLatin1Char('[')) {
                if (!inside) inside = true;  // a "[" within a directive is dropped
            } else if (c == QLatin1Char(']')) {
                if (inside) {
                    directives += QLatin1Char('[') + directive + QLatin1Char(']');
                    if (directive.startsWith(QLatin1String("size="))) {
                        const auto size = varnel::parseInteger(QStringView(directive).mid(5));
                        out.largeFont = out.largeFont || (size && *size > kLargeFont);
                    }
                    directive.clear();
                    inside = false;
                }  // a "]" outside a directive is dropped
            } else if (inside) {
                directive += c;
            } else {
                shown += c;
            }
        }
        out.lines << directives + shown;  // an open directive's text is not carried over
    }
    return out;
}

std::string describe(const QStringList& lines) { return lines.join(QLatin1String("\\n")).toStdString(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_credits_markup";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;
    const QStringList text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(QLatin1Char('\n'));
    if (text.size() > kMaxLines) return -1;
    const Plain form = plainForm(text);
    const QStringList& plain = form.lines;

    varnel::CreditsScroller marked, reference;
    varnel::TextFont font;
    font.size = kFontSize;
    for (varnel::CreditsScroller* s : {&marked, &reference}) {
        s->setDefaultFont(font);
        s->resize(kWidth, kHeight);
        s->restart();
    }
    marked.setScrollText(text);
    reference.setScrollText(plain);
    const int ticks = form.largeFont ? kTicksForLargeFonts : kMaxTicks;
    for (int tick = 0; tick <= ticks && marked.timerEnabled(); ++tick) {
        if (tick > 0) {
            marked.step();
            reference.step();
        } else {
            marked.drawFrame();
            reference.drawFrame();
        }
        const std::string when = " after " + std::to_string(tick) + " ticks, for \"" + describe(text) +
                                 "\" and its plain form \"" + describe(plain) + "\"";
        fuzz::expect(marked.frame().size() == QSize(kWidth, kHeight), "the frame is not the scroller's size" + when);
        fuzz::expect(marked.scrollPos() == reference.scrollPos(), "the scroll positions differ" + when);
        fuzz::expect(marked.timerEnabled() == reference.timerEnabled(), "one text ended, the other not" + when);
        fuzz::expect(marked.frame() == reference.frame(), "the frames differ" + when);
    }
    // Fonts asked for by name stay cached until the toolkit's timers clean up.
    QCoreApplication::processEvents();
    return 0;
}
