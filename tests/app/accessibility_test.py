#!/usr/bin/python3
"""The real program as a screen reader meets it: AT-SPI on a private session bus under Xvfb.

Run by with_xvfb.sh inside dbus-run-session. Exit 77 (skipped) when the AT-SPI pieces are
missing, except under CI, where that is a failure.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SKIP = 77


def need(condition, what):
    if not condition:
        print(f"{what} is not installed (scripts/setup.sh --tests)", file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)


need(os.access(LAUNCHER, os.X_OK), "at-spi2-core")
try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    need(False, "python3-pyatspi")

failures = []
passes = 0


def check(condition, what):
    global passes
    if condition:
        passes += 1
    else:
        failures.append(what)
        print(f"FAIL: {what}", file=sys.stderr)
    return condition


def pump(seconds):
    """Lets AT-SPI events arrive while waiting."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(predicate, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        pump(0.1)
    return predicate()


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30).stdout


def dbus(*args):
    return subprocess.run(["dbus-send", "--session", "--print-reply", *args],
                          capture_output=True, text=True, timeout=30)


def states(acc):
    return {pyatspi.stateToString(s) for s in acc.getState().getStates()}


def children(acc):
    acc.clear_cache()
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def summary(acc):
    return (acc.getRoleName(), acc.name)


def window_opacity(window_id):
    out = subprocess.run(["xprop", "-id", window_id, "_NET_WM_WINDOW_OPACITY"],
                         capture_output=True, text=True).stdout
    try:
        return int(out.split("=")[1]) / 0xFFFFFFFF
    except (IndexError, ValueError):
        return 1.0  # no property: fully opaque


class Program:
    """The executable copied into a folder of its own, so settings.json lands there."""

    def __init__(self, executable, settings):
        self.dir = tempfile.mkdtemp()
        self.path = os.path.join(self.dir, "nowstrip")
        shutil.copy(executable, self.path)
        self.settings = os.path.join(self.dir, "settings.json")
        with open(self.settings, "w") as out:
            json.dump(settings, out)
        self.process = None
        self.errors = None

    def start(self, env=None):
        self.errors = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen([self.path], env=env, stderr=self.errors)

    def window(self):
        out = xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.process.pid))
        return out.split()[0] if out.split() else None

    def saved(self):
        with open(self.settings) as f:
            return json.load(f)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        code = self.process.wait(timeout=15)
        self.errors.seek(0)
        return code, self.errors.read()

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def runs_quietly_without_a11y(executable):
    """No AT-SPI bus (none registered, or no session bus at all): no hang and no warnings."""
    environments = {"a session bus without AT-SPI": dict(os.environ),
                    "no session bus": {k: v for k, v in os.environ.items()
                                       if k != "DBUS_SESSION_BUS_ADDRESS"}}
    for name, env in environments.items():
        program = Program(executable, {"x": 100, "y": 100})
        program.start(env)
        check(program.window() is not None, f"{name}: the window is shown")
        time.sleep(2)
        code, errors = program.stop()
        # Without a session bus no player can be reached, and the strip says so, once.
        told = [line for line in errors.splitlines() if line.startswith("nowstrip.media: ")]
        noisy = [line for line in errors.splitlines()
                 if "XDG_RUNTIME_DIR" not in line and line.strip() and line not in told]
        check(len(told) == (1 if name == "no session bus" else 0),
              f"{name}: says whether players can be reached ({told})")
        check(code in (0, -15) and not noisy,
              f"{name}: ends on request and prints nothing else (exit {code}: {noisy[:5]})")
        program.remove()


def start_atspi():
    """The accessibility bus, and the switch a screen reader throws when it starts."""
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"])
    owned = wait_for(lambda: "true" in dbus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus.NameHasOwner",
                                            "string:org.a11y.Bus").stdout)
    check(owned, "the AT-SPI bus launcher is on the session bus")
    set_on = dbus("--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                  "string:org.a11y.Status", "string:ScreenReaderEnabled", "variant:boolean:true")
    check(set_on.returncode == 0, f"screen reader switched on: {set_on.stderr}")
    return launcher


def find_application(pid):
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clear_cache()
        for app in children(desktop):
            if app is not None and app.get_process_id() == pid:
                return app
        return None
    return wait_for(look, 20)


STRIP = [("label", "Now playing"), ("push button", "PREV"), ("push button", "PLAY"),
         ("push button", "NEXT"), ("label", "Desktop"), ("label", "Waiting...")]

# Submenu, then its entries as (role, name, value range or None).
MENU = {
    "Layout": [("menu item", "Width", (400, 1200)), ("menu item", "Global Scale", (50, 200))],
    "Typography": [("menu item", "Artist Size", (50, 300)), ("menu item", "Title Size", (50, 300)),
                   ("separator", "", None), ("menu item", "Font Family", None)],
    "Appearance": [("menu item", "Opacity", (20, 100)), ("menu item", "Change Color...", None),
                   ("menu item", "Always on Top", None),
                   ("menu item", "Hide When Nothing Plays", None),
                   ("menu item", "Tray Icon", None),
                   ("menu item", "Hide Over Full Screen", None),
                   ("menu item", "Shortcut...", None),
                   ("menu item", "Start at Login", None),
                   ("menu item", "Click Through (a second start turns it off)", None)],
    # No player on this bus: the automatic rule alone, heard as a choice.
    "Player": [("check box", "Automatic", None)],
}


def strip_tree(app):
    windows = children(app)
    check([summary(w) for w in windows] == [("frame", "nowstrip")],
          f"one window, a frame named after the program: {[summary(w) for w in windows]}")
    window = windows[0]
    check(window.description == "Nothing playing", f"window description: {window.description!r}")
    # The rows are named by the first snapshot once the poller has read it, which on a busy
    # machine can come after the window is on the bus.
    wait_for(lambda: [summary(p) for p in children(window)] == STRIP, 10)
    parts = children(window)
    check([summary(p) for p in parts] == STRIP,
          f"window's children, no divider: {[summary(p) for p in parts]}")
    for index, part in enumerate(parts):
        check(part.getIndexInParent() == index and part.parent == window,
              f"{part.name} knows its place in the window")
    for button in parts[1:4]:
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("Press" in names, f"{button.name} can be pressed: {names}")
    return window, parts


def popup(item):
    """A submenu entry holds its popup menu."""
    inner = children(item)
    return inner[0] if inner and inner[0].getRoleName() == "popup menu" else None


def slider_row(row, lowest, highest):
    value = row.queryValue()
    check((value.minimumValue, value.maximumValue) == (lowest, highest),
          f"{row.name}: range {value.minimumValue}..{value.maximumValue}")
    inner = children(row)
    check([summary(c) for c in inner] == [("slider", row.name)],
          f"{row.name} holds its slider: {[summary(c) for c in inner]}")
    if inner:
        check(inner[0].parent == row and inner[0].queryValue().currentValue == value.currentValue,
              f"{row.name}: the slider's parent is the row and shares its value")


def main():
    executable = sys.argv[1]
    runs_quietly_without_a11y(executable)

    launcher = start_atspi()
    focused = []
    pyatspi.Registry.registerEventListener(
        lambda event: focused.append(event.source) if event.detail1 else None,
        "object:state-changed:focused")

    program = Program(executable, {"x": 100, "y": 100, "opacity": 0.8})
    program.start()
    try:
        app = find_application(program.process.pid)
        if not check(app is not None, "the program is on the AT-SPI bus"):
            return
        window, parts = strip_tree(app)
        window_id = program.window()

        # Keyboard only from here. The strip never takes the keyboard by itself: the user asks for
        # it by starting the program again, which hands over to this one. Then Tab to a button,
        # Menu key for the menu.
        check(subprocess.run([program.path], timeout=30).returncode == 0,
              "a second start hands over and ends")
        check(wait_for(lambda: xdotool("getwindowfocus").strip() == window_id),
              "the second start gives the strip the keyboard")
        pump(0.5)
        xdotool("key", "Tab")
        check(wait_for(lambda: any("focused" in states(p) for p in parts[1:4])),
              "Tab puts the keyboard on a button")

        focused.clear()
        xdotool("key", "Menu")
        pump(1)
        xdotool("key", "Down")
        item = wait_for(lambda: focused[-1] if focused else None)
        if not check(item is not None and item.name == "Layout", "Menu key, Down: Layout"):
            return
        top = item.parent
        check([summary(c) for c in children(top)] ==
              [("menu item", "Layout"), ("menu item", "Typography"), ("menu item", "Appearance"),
               ("menu item", "Player"), ("separator", ""), ("menu item", "Quit")],
              f"the menu: {[summary(c) for c in children(top)]}")
        for submenu in children(top):
            expected = MENU.get(submenu.name)
            if expected is None:
                continue
            entries = children(popup(submenu))
            check([summary(e) for e in entries] == [e[:2] for e in expected],
                  f"{submenu.name}: {[summary(e) for e in entries]}")
            for entry, (_, _, limits) in zip(entries, expected):
                if limits:
                    slider_row(entry, *limits)
        families = children(popup(children(popup(children(top)[1]))[3]))
        check([summary(f) for f in families] ==
              [("check box", "Arial"), ("check box", "Segoe UI"), ("check box", "Other Font...")],
              f"the family entries can be checked: {[summary(f) for f in families]}")
        for index, family in enumerate(families):
            check(family.getIndexInParent() == index and family.parent.parent.name == "Font Family",
                  f"{family.name} knows its place under Font Family")
        check(sum("checked" in states(f) for f in families) == 1, "one family entry is checked")

        # Appearance, into it: the keyboard lands on the Opacity row's slider.
        focused.clear()
        xdotool("key", "Down", "Down", "Right")
        landed = wait_for(lambda: focused[-1] if focused and
                          focused[-1].getRoleName() == "slider" else None, 5)
        check(landed is not None and landed.name == "Opacity",
              f"the keyboard lands on the Opacity slider: {[summary(f) for f in focused]}")
        if landed is None:
            return
        row = landed.parent
        check(row.queryValue().currentValue == 80, "Opacity opens at 80")

        xdotool("key", "Right", "Right", "Right")
        check(wait_for(lambda: row.queryValue().currentValue == 83, 5), "Right x3: 83")
        check(abs(window_opacity(window_id) - 0.83) < 0.01,
              f"the window follows at once: {window_opacity(window_id)}")
        check(wait_for(lambda: program.saved().get("opacity") == 0.83, 5),
              f"saved once adjusting ends: {program.saved()}")

        xdotool("key", "Next")  # Page Down
        check(wait_for(lambda: row.queryValue().currentValue == 73, 5), "Page Down: 73")
        xdotool("key", "Escape")  # closing the submenu ends adjusting at once
        check(wait_for(lambda: program.saved().get("opacity") == 0.73, 0.4),
              f"saved when the menu closes: {program.saved()}")
        check(abs(window_opacity(window_id) - 0.73) < 0.01,
              f"window opacity: {window_opacity(window_id)}")

        # Up and Down still move between rows after the slider has been used.
        focused.clear()
        xdotool("key", "Right", "Down")
        check(wait_for(lambda: focused and focused[-1].name == "Change Color...", 5),
              f"Down moves on to Change Color...: {[summary(f) for f in focused]}")
        xdotool("key", "Escape", "Escape")
    finally:
        code, errors = program.stop()
        launcher.terminate()
        launcher.wait(timeout=15)
        program.remove()
    print(f"{passes} passed, {len(failures)} failed")


if __name__ == "__main__":
    try:
        main()
    except Exception:
        import traceback
        traceback.print_exc()
        failures.append("exception")
    sys.exit(1 if failures else 0)
