#!/usr/bin/env bash
# A flood of PropertiesChanged signals under one MPRIS name among 500 paused players (or -n N), on a
# private bus, against the real program (headless). For each program: the CPU its mirror thread, Qt's
# D-Bus thread and the whole program spend per signal at about 1,000 signals/s (less their idle
# cost), and its resident memory before, right after and 5 s after a 6 s flood at 8,000/s.
# Several programs can be compared in one run (e.g. an older build).
#   bench/media/flood.sh [-n PLAYERS] BUILD_DIR [OTHER_NOWSTRIP...]
# BUILD_DIR holds bin/nowstrip and bin/fake_mpris_player.
set -euo pipefail
count=500
[ "${1:-}" = -n ] && { count=$2; shift 2; }
build=$(cd "$1" && pwd); shift
python3 - "$count" "$build/bin/fake_mpris_player" "$build/bin/nowstrip" "$@" <<'PY'
import os, shutil, subprocess, sys, tempfile, time

count, fake, programs = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
hz = os.sysconf("SC_CLK_TCK")
page_kib = os.sysconf("SC_PAGE_SIZE") / 1024

def cpu_of(pid, thread=None):
    """Seconds of CPU of a process, or of its threads named `thread`."""
    total = 0
    tasks = f"/proc/{pid}/task"
    for tid in os.listdir(tasks):
        try:
            if thread and open(f"{tasks}/{tid}/comm").read().strip() != thread:
                continue
            fields = open(f"{tasks}/{tid}/stat").read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total / hz

def rss_mib(pid):
    return int(open(f"/proc/{pid}/statm").read().split()[1]) * page_kib / 1024

def sample(pid):
    return {"mirror": cpu_of(pid, "nowstrip-mpris"), "dbus": cpu_of(pid, "QDBusConnection"),
            "program": cpu_of(pid)}

def start_player(args, env):
    p = subprocess.Popen([fake] + args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, bufsize=1)
    if p.stdout.readline().strip() != "ready":
        sys.exit("a fake player did not start")
    return p

def flood(flooder, rate, seconds):
    flooder.stdin.write(f"flood {rate} {seconds}\n")
    flooder.stdin.flush()
    while True:
        line = flooder.stdout.readline().strip()
        if line.startswith("flooded"):
            return int(line.split()[1])

CONF = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path={dir}/bus.sock</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy>
<limit name="max_completed_connections">100000</limit>
<limit name="max_connections_per_user">100000</limit>
<limit name="max_match_rules_per_connection">50000</limit>
<limit name="max_replies_per_connection">50000</limit></busconfig>
"""

print("%d players and a flooder" % count)
print("%-34s %-6s %9s %9s %9s %9s %9s %9s" % ("program", "signals", "mirror", "qtdbus",
      "program", "RSS MiB", "after", "+5 s"))
print("%-34s %-6s %9s %9s %9s %9s %9s %9s" % ("", "/s", "us/sig", "us/sig", "us/sig",
      "before", "flood", ""))
for program in programs:
    work = tempfile.mkdtemp()
    try:
        open(f"{work}/bus.conf", "w").write(CONF.format(dir=work))
        daemon = subprocess.Popen(["dbus-daemon", f"--config-file={work}/bus.conf", "--nofork"],
                                  stderr=subprocess.DEVNULL)
        while not os.path.exists(f"{work}/bus.sock"):
            time.sleep(0.05)
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=f"unix:path={work}/bus.sock",
                   QT_QPA_PLATFORM="offscreen")
        flooder = start_player(["--name", "flooder", "--status", "Paused"], env)
        many = start_player(["--name", "many", "--status", "Paused", "--count", str(count)], env)
        shown = start_player(["--name", "shown", "--status", "Playing"], env)
        # A copy of its own, so no settings file lands beside the real one.
        shutil.copy(program, f"{work}/nowstrip")
        app = subprocess.Popen([f"{work}/nowstrip"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        time.sleep(8)  # start-up and the first reads of every player
        a, at_a = sample(app.pid), time.monotonic()
        time.sleep(10)
        b, at_b = sample(app.pid), time.monotonic()
        sent = flood(flooder, 1000, 10)
        time.sleep(3)  # what is still queued
        d, at_d = sample(app.pid), time.monotonic()
        per_signal = {}
        for key in a:
            idle_rate = (b[key] - a[key]) / (at_b - at_a)
            per_signal[key] = (d[key] - b[key] - idle_rate * (at_d - at_b)) / sent * 1e6
        before = rss_mib(app.pid)
        flood(flooder, 8000, 6)
        right_after = rss_mib(app.pid)
        time.sleep(5)
        later = rss_mib(app.pid)
        name = "/".join(program.split("/")[-4:])
        print("%-34s %6d %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f" % (
            name, sent / 10, per_signal["mirror"], per_signal["dbus"], per_signal["program"],
            before, right_after, later), flush=True)
        for p in (app, flooder, many, shown, daemon):
            p.kill()
            p.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)
PY
