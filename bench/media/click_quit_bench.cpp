// How long the GUI thread is held by a click, and Quit by the players, with five never-answering
// MPRIS players joined before the playing one, on a private bus, in the real window (offscreen).
//   bench_click_quit <fake player executable> [clicks]

#include "marquee_label.h"
#include "media_widget.h"
#include "platform_media_service.h"
#include "private_bus.h"
#include "shadow_button.h"
#include "strip_parts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace nowstrip;
using namespace nowstrip::testing;

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <fake_mpris_player> [clicks]\n", argv[0]);
        return 2;
    }
    PrivateBus bus; // before the application: the bus address is read once
    if (!bus.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(bus.error()));
        return 1;
    }
    QApplication app(argc, argv);
    const QString fake = QString::fromLocal8Bit(argv[1]);
    // Odd, so the player ends paused.
    const int clicks = (argc > 2 ? std::max(1, atoi(argv[2])) : 21) | 1;

    ChildProcess silent;
    ChildProcess playing;
    if (!silent.start(fake, {"--name", "silent", "--mode", "silent", "--count", "5"}, "ready") ||
        !playing.start(fake, {"--name", "good", "--status", "Playing", "--title", "good"},
                       "ready")) {
        std::fprintf(stderr, "fake players did not start\n");
        return 1;
    }
    QTemporaryDir dir;
    auto widget = std::make_unique<MediaWidget>(dir.path(), make_platform_media_service());
    widget->show();
    QElapsedTimer wait;
    wait.start();
    const MarqueeLabel* title = row(*widget, "title");
    ShadowButton* play = part<ShadowButton>(*widget, "play");
    while (title->shown_text() != QLatin1String("good") && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (title->shown_text() != QLatin1String("good")) {
        std::fprintf(stderr, "the playing player was never shown\n");
        return 1;
    }

    std::vector<double> ms;
    for (int i = 0; i < clicks; ++i) {
        // Each click toggles from the status shown, as a user would: wait for it to settle.
        const PlaybackState before = heard_state(*widget);
        QElapsedTimer click;
        click.start();
        play->click();
        ms.push_back(static_cast<double>(click.nsecsElapsed()) / 1e6);
        wait.restart();
        while (heard_state(*widget) == before && wait.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The clicks reached the player: its status is what an odd number of toggles leaves.
    wait.restart();
    while (heard_state(*widget) != PlaybackState::paused && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("after the clicks the player is %s\n", status_word(heard_state(*widget)));
    std::sort(ms.begin(), ms.end());
    std::printf("GUI thread per click, 5 silent players ahead: median %.4f ms, max %.4f ms (%d "
                "clicks)\n",
                ms[ms.size() / 2], ms.back(), clicks);

    QElapsedTimer quit;
    QTimer::singleShot(0, &app, [&] {
        quit.start();
        // On the monotonic clock, so that the caller can time Quit to the end of the process.
        std::printf("quit at %lld ns\n",
                    static_cast<long long>(quit.msecsSinceReference()) * 1000000LL);
        std::fflush(stdout);
        QApplication::quit();
    });
    const int code = QApplication::exec();
    widget.reset();
    std::printf("Quit to the end of main: %.1f ms (exit code %d)\n",
                static_cast<double>(quit.nsecsElapsed()) / 1e6, code);
    std::fflush(stdout);
    return code;
}
