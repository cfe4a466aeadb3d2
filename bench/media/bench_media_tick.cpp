// Cost of one poller tick against the number of MPRIS players on a private bus.
//   bench_media_tick <fake player executable> [ticks]
// Every player is paused, so a tick reads every player's status (the slowest case).

#include "media_worker.h"
#include "platform_media_service.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace nowstrip;
using namespace nowstrip::testing;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <fake_mpris_player> [ticks]\n", argv[0]);
        return 2;
    }
    const QString fake = QString::fromLocal8Bit(argv[1]);
    // At least 1, also for text that atoi reads as 0, so the list of timings is never empty when
    // the median, first and last are taken from it.
    const int ticks = argc > 2 ? std::max(1, atoi(argv[2])) : 200;

    PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(bus.error()));
        return 1;
    }
    auto service = make_platform_media_service();
    std::printf("players  ticks  median ms  mean ms  min ms  max ms\n");
    // Each round starts its own set of players and asks the one service for a manager, then stops
    // the players and releases the manager before the next round.
    for (int players : {1, 10, 50}) {
        ChildProcess player;
        if (!player.start(fake,
                          {QStringLiteral("--name"), QStringLiteral("bench"),
                           QStringLiteral("--status"), QStringLiteral("Paused"),
                           QStringLiteral("--count"), QString::number(players)},
                          "ready")) {
            std::fprintf(stderr, "fake players did not start\n");
            return 1;
        }
        auto manager = service->request_manager();
        // The mirror lasts from one round to the next: wait until it has read this round's
        // players.
        const auto all_read = [&] {
            // The count must match exactly, so players still listed from the round before keep the
            // wait going, as do missing ones. A failed status counts as not read yet.
            const auto listed = manager->sessions().value;
            return listed.size() == std::size_t(players) &&
                   std::all_of(listed.begin(), listed.end(), [](const auto& session) {
                       return session->playback_status().status != CallStatus::failed;
                   });
        };
        QElapsedTimer joined;
        joined.start();
        // The manager is tested first because all_read() dereferences it. The wait gives up after
        // 10 seconds, and the check below then decides whether the round can run.
        while (manager && !all_read() && joined.elapsed() < 10000)
            QThread::msleep(20);
        if (!manager || !all_read()) {
            std::fprintf(stderr, "expected %d players on the bus\n", players);
            return 1;
        }
        // Ten reads outside the timing, so that first-time costs stay out of the figures. Their
        // results are ignored.
        for (int i = 0; i < 10; ++i)
            MediaWorker::read_snapshot(*manager);
        std::vector<double> ms;
        for (int i = 0; i < ticks; ++i) {
            QElapsedTimer timer;
            timer.start();
            // One failed read ends the whole program with 1, so the printed figures come from
            // successful ticks alone.
            if (!MediaWorker::read_snapshot(*manager)) {
                std::fprintf(stderr, "a tick failed\n");
                return 1;
            }
            ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        // Once sorted, the ends are the minimum and maximum, and the middle element is the median.
        // For 200 ticks that is index 100, the upper of the two middle values, not their mean.
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double m : ms)
            sum += m;
        std::printf("%7d  %5d  %9.3f  %7.3f  %6.3f  %6.3f\n", players, ticks, ms[ms.size() / 2],
                    sum / static_cast<double>(ms.size()), ms.front(), ms.back());
        // Gets each row out as its round ends, also when the output is a pipe and would otherwise
        // be buffered.
        std::fflush(stdout);
        player.stop();
        manager.reset();
    }
    return 0;
}
