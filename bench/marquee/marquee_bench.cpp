// Scroll ticks of one row in a translucent overlay window, for counting instructions under
// callgrind (see run.sh), plus wall-clock figures for a megabyte title.
//   marquee_bench effect|plain|cached [ticks] [warm-up ticks]
//   marquee_bench megabyte
#include "marquee_label.h"
#include "marquee_probe.h"
#include "plain_scroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTimer>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <functional>

using nowstrip::MarqueeLabel;
using nowstrip::MarqueeProbe;
using nowstrip::bench::PlainScroller;

namespace {

// Width in pixels for the row in both runs. The windows are 40 wider, and the rows start at x 20,
// which leaves 20 on either side.
constexpr int ROW_WIDTH = 470;
constexpr int TITLE_SIZE = 36;
const QString FAMILY = QStringLiteral("DejaVu Sans");
const QString TITLE = QStringLiteral("Concerto for Orchestra in Five Movements - IV. Intermezzo "
                                     "interrotto (Allegretto), remastered live recording 1977");

// Used to build the plain scroller and to measure the row height and text width for every variant,
// while the cached label gets the same family and size through set_content. The size is in pixels,
// so it does not vary with the screen's DPI.
QFont title_font() {
    QFont font(FAMILY);
    font.setPixelSize(TITLE_SIZE);
    font.setWeight(QFont::Bold);
    return font;
}

// Counts the row's paints, to show that every variant painted once per tick.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the row, so counting does not stop the painting.
        return false;
    }
};

// Builds the row for one variant, then drives it by hand through warm-up and measured ticks.
// Returns 2 for an unknown variant, else 0. The window is the row's parent and deletes it on
// return.
int run_ticks(const QString& variant, int ticks, int warm_up) {
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(ROW_WIDTH + 40, 90);

    // Puts each variant's step behind one callable, so the measuring loop is the same code for
    // both kinds of row.
    std::function<void()> tick;
    QWidget* row = nullptr;
    if (variant == QLatin1String("cached")) {
        auto* label = new MarqueeLabel(true);
        label->setParent(&window);
        label->resize(ROW_WIDTH, 60);
        label->set_content(TITLE, FAMILY, TITLE_SIZE);
        // ticks are driven below, one per loop, not by the clock
        MarqueeProbe::stop_clock(*label);
        MarqueeProbe::end_hold(*label);
        tick = [label] {
            MarqueeProbe::tick(*label);
        };
        row = label;
    } else if (variant == QLatin1String("plain") || variant == QLatin1String("effect")) {
        auto* scroller = new PlainScroller(TITLE, title_font(), variant == QLatin1String("effect"));
        scroller->setParent(&window);
        tick = [scroller] {
            scroller->tick();
        };
        row = scroller;
    } else {
        std::fprintf(stderr, "unknown variant\n");
        return 2;
    }
    // Replaces the 60 px height given to the label above, so that every variant has a row of the
    // same size to paint.
    row->setGeometry(20, 10, ROW_WIDTH, QFontMetrics(title_font()).height() + 10);
    window.show();
    // Handles the events of the first showing before the filter goes in, so that the paints made
    // here are not counted.
    QCoreApplication::processEvents();
    PaintCounter counter;
    row->installEventFilter(&counter);

    for (int i = 0; i < warm_up + ticks; ++i) {
        // Clears both counts when the warm-up ends. With the defaults, 20 and 300, i runs from 0
        // to 319 and the reset comes at i = 20, just before the first of the 300 measured ticks.
        if (i == warm_up) {
            CALLGRIND_ZERO_STATS;
            counter.paints = 0;
        }
        tick();
        // A scroller's tick only schedules a paint through update(). Handling events after every
        // tick gets it painted now; several ticks in a row would merge into one paint.
        QCoreApplication::processEvents();
    }
    // Dumped before the printf, so that formatting the result is not part of the "ticks" figures.
    // Outside valgrind the callgrind macros do nothing.
    CALLGRIND_DUMP_STATS_AT("ticks");
    std::printf("%s: %d ticks, %d paints, text %d px wide, row %d x %d\n", qPrintable(variant),
                ticks, counter.paints, QFontMetrics(title_font()).horizontalAdvance(TITLE),
                row->width(), row->height());
    return 0;
}

int run_megabyte() {
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto* label = new MarqueeLabel(true);
    label->setParent(&window);
    label->setGeometry(20, 10, ROW_WIDTH, 60);
    window.resize(ROW_WIDTH + 40, 90);
    window.show();
    QCoreApplication::processEvents();

    QString huge;
    // Adds whole titles until there are at least 1,048,576 UTF-16 units, so the final size can
    // pass that by less than one title and its space.
    while (huge.size() < (1 << 20))
        huge += TITLE + QLatin1Char(' ');
    QElapsedTimer clock;
    clock.start();
    label->set_content(huge, FAMILY, TITLE_SIZE);
    const qint64 first = clock.nsecsElapsed();
    // a new snapshot brings an equal text, not the same string
    const QString same(huge.data(), huge.size());
    clock.restart();
    label->set_content(same, FAMILY, TITLE_SIZE);
    const qint64 again = clock.nsecsElapsed();
    MarqueeProbe::stop_clock(*label);
    MarqueeProbe::end_hold(*label);

    clock.restart();
    // repaint() paints before it returns, where update() would only schedule it, so the clock
    // takes in the painting itself.
    label->repaint();
    const qint64 first_paint = clock.nsecsElapsed();
    constexpr int TICKS = 500;
    clock.restart();
    for (int i = 0; i < TICKS; ++i) {
        MarqueeProbe::tick(*label);
        label->repaint();
    }
    const qint64 ticking = clock.nsecsElapsed();
    std::printf("megabyte title: %lld chars, %d px wide\n", static_cast<long long>(huge.size()),
                label->shown_width());
    std::printf("  set_content, new text:        %8.1f ms\n", first / 1e6);
    std::printf("  set_content, same text again: %8.1f ms\n", again / 1e6);
    std::printf("  first paint (builds tiles):   %8.1f ms\n", first_paint / 1e6);
    // Nanoseconds to milliseconds, then per tick: 50,000,000 ns over 500 ticks is 50 ms in all and
    // prints as 0.100.
    std::printf("  scroll tick + repaint:        %8.3f ms (mean of %d)\n", ticking / 1e6 / TICKS,
                TICKS);
    std::printf("  tiles held: %d, built: %d\n", label->strip().cached_tiles(),
                label->strip().built_tiles());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString variant = args.value(1, QStringLiteral("cached"));
    if (variant == QLatin1String("megabyte"))
        return run_megabyte();
    // toInt() gives 0 for an argument that is not a number; the defaults apply only where the
    // argument is absent.
    return run_ticks(variant, args.value(2, QStringLiteral("300")).toInt(),
                     args.value(3, QStringLiteral("20")).toInt());
}
