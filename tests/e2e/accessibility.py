"""What a screen reader is told by the running program, read over AT-SPI.

Started by accessibility.sh, which runs the program with its memory reading
steered through a file and its web opener recorded. This side finds the
program on the accessibility bus, drives it with xdotool as a keyboard user
would and checks what a screen reader hears: names, roles, values,
descriptions, states, actions and where focus goes. Every wait polls.
"""

import argparse
import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

import polling  # noqa: E402
from polling import Failure, pump  # noqa: E402

TIMEOUT = 30.0  # seconds; the sanitized build starts and draws slowly


def wait_for(what, probe, timeout=TIMEOUT):
    return polling.wait_for(what, probe, timeout)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def typed(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def description(accessible):
    accessible.clearCache()  # read what the program says now
    return accessible.description


def states(accessible):
    return set(accessible.getState().getStates())


def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def find(root, role, name=None):
    for accessible in descendants(root):
        if accessible.getRole() == role and (name is None or accessible.name == name):
            return accessible
    return None


def expect(what, actual, wanted):
    if actual != wanted:
        raise Failure("%s: %r, expected %r" % (what, actual, wanted))
    print("ok: %s = %r" % (what, actual))


class Focus:
    """The objects that announced they took focus, as a screen reader hears it."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(self.heard, "object:state-changed:focused")

    def heard(self, event):
        if event.detail1 == 1:
            try:
                self.events.append((event.source.getRole(), event.source.name, event.source))
            except GLib.Error:
                pass

    def clear(self):
        pump()
        self.events.clear()

    def wait(self, what, role, name, after=None):
        """Waits until the object of this role and name announced focus, after
        the one given as (role, name) when there is one; returns it."""
        def heard():
            waiting_for_first = after is not None
            for event in self.events:
                if waiting_for_first:
                    waiting_for_first = event[:2] != after
                elif event[:2] == (role, name):
                    return event[2]
            return None

        source = wait_for("focus on %s %s" % (name, what), heard)
        print("ok: focus on %s %s" % (name, what))
        self.events.clear()
        return source


class Program:
    def __init__(self, pid, meminfo):
        self.pid = pid
        self.meminfo = meminfo
        self.app = wait_for("the program on the accessibility bus", self.find_app)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == self.pid:
                return app
        return None

    def window(self, role, name=None):
        for index in range(self.app.childCount):
            child = self.app.getChildAtIndex(index)
            if child is not None and child.getRole() == role and (name is None or child.name == name):
                return child
        return None

    def set_load(self, load):
        # Same length every time, written in one go over the old text.
        text = "MemTotal:        1000000 kB\nMemAvailable:    %7d kB\n" % ((100 - load) * 10000)
        descriptor = os.open(self.meminfo, os.O_WRONLY)
        try:
            os.pwrite(descriptor, text.encode(), 0)
        finally:
            os.close(descriptor)


def check_bar(program):
    changes = []

    def changed(event):
        try:
            changes.append(event.source.getRole())
        except GLib.Error:
            pass

    pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-value")
    # As a screen reader does; the program then tells of description changes.
    pyatspi.Registry.registerEventListener(lambda event: None,
                                           "object:property-change:accessible-description")
    frame = wait_for("the main window", lambda: program.window(pyatspi.ROLE_FRAME))
    bar = wait_for("the memory bar", lambda: find(frame, pyatspi.ROLE_PROGRESS_BAR))
    expect("bar name", bar.name, "メモリ使用率")
    wait_for("the bar to hold focus", lambda: pyatspi.STATE_FOCUSED in states(bar))
    print("ok: the bar holds focus in the main window")
    value = bar.queryValue()
    for load, stage in ((30, "緑"), (65, "黄"), (90, "赤")):
        program.set_load(load)
        wait_for("load %d on the bar" % load,
                 lambda: value.currentValue == load and description(bar) == "バーの色: " + stage)
        print("ok: load %d%% read as value %g, description %r" % (load, value.currentValue,
                                                                   bar.description))
    # The program sends the events listened for; from here on focus events
    # can be waited for.
    wait_for("the bar to announce its value", lambda: pyatspi.ROLE_PROGRESS_BAR in changes)
    expect("bar range", (value.minimumValue, value.maximumValue), (0.0, 100.0))
    return bar


def check_stay_on_top(focus):
    """The item's check state, off, then on and off again through the menu."""
    checked = False
    for toggle in (False, True, True):
        if toggle:
            focus.clear()
            keys("shift+F10", "t")
            focus.wait("after choosing the stay-on-top item", pyatspi.ROLE_PROGRESS_BAR, "メモリ使用率",
                       after=(pyatspi.ROLE_MENU_ITEM, "最前面に表示(T)"))
            checked = not checked
        focus.clear()
        keys("shift+F10", "Down", "Down")
        item = focus.wait("in the menu", pyatspi.ROLE_MENU_ITEM, "最前面に表示(T)")
        expect("stay-on-top item checked", pyatspi.STATE_CHECKED in states(item), checked)
        keys("Escape")
        focus.wait("after the menu closed", pyatspi.ROLE_PROGRESS_BAR, "メモリ使用率")


def check_spin(field, value, minimum, maximum):
    got = field.queryValue()
    return (got.currentValue, got.minimumValue, got.maximumValue, got.minimumIncrement) == (
        value, minimum, maximum, 1.0)


def check_options(program, focus, bar):
    focus.clear()
    keys("shift+F10", "o")
    dialog = wait_for("the options dialog", lambda: program.window(pyatspi.ROLE_DIALOG, "オプション"))
    focus.wait("as the options dialog opened", pyatspi.ROLE_COMBO_BOX, "Byte")
    fields = {}
    for name, value, minimum in (("黄(Y):", 60, 1), ("赤(R):", 80, 2)):
        field = wait_for("the field " + name, lambda: find(dialog, pyatspi.ROLE_SPIN_BUTTON, name))
        expect(name + " description", field.description, "%以上")
        wait_for("%s to read %d in %d..100" % (name, value, minimum),
                 lambda: check_spin(field, value, minimum, 100))
        print("ok: %s value %d, range %d..100, step 1" % (name, value, minimum))
        fields[name] = field

    steps = (
        ("黄(Y):", ["alt+y"], "45", 45, 1),
        ("黄(Y):", ["Up"], None, 46, 1),
        ("黄(Y):", ["Down", "Down"], None, 44, 1),
        ("赤(R):", ["alt+r"], "150", 150, 2),  # typed text is read unclamped
        ("赤(R):", ["Up"], None, 100, 2),  # an arrow step brings it into range
        ("赤(R):", ["Down"], None, 99, 2),
    )
    for name, pressed, text, value, minimum in steps:
        keys(*pressed)
        if text is not None:
            typed(text)
        wait_for("%s to read %d after %s" % (name, value, " ".join(pressed + [text or ""])),
                 lambda: check_spin(fields[name], value, minimum, 100))
        print("ok: %s value %d after %s" % (name, value, " ".join(pressed + [text or ""]).strip()))

    # Colouring off (a mnemonic clicks its box a moment later), confirmed
    # with Enter: red 99 lies above yellow 44.
    colouring = find(dialog, pyatspi.ROLE_CHECK_BOX, "メモリ使用率の値によってバーの色を変える(C)")
    keys("alt+c")
    wait_for("colouring to be off", lambda: pyatspi.STATE_CHECKED not in states(colouring))
    focus.clear()
    keys("Return")
    focus.wait("after the options dialog closed", pyatspi.ROLE_PROGRESS_BAR, "メモリ使用率")
    wait_for("the bar's description to go with colouring off", lambda: description(bar) == "")
    print("ok: with colouring off the bar has no description")


def check_about(program, focus, opened, address):
    focus.clear()
    keys("shift+F10", "a")
    dialog = wait_for("the about box", lambda: program.window(pyatspi.ROLE_DIALOG, "バージョン情報"))
    focus.wait("as the about box opened", pyatspi.ROLE_PUSH_BUTTON, "OK")
    link = find(dialog, pyatspi.ROLE_LINK)
    action = link.queryAction()
    names = [action.getName(index) for index in range(action.nActions)]
    if "Press" not in names:
        raise Failure("the link offers no press action: %r" % names)
    action.doAction(names.index("Press"))
    wait_for("the address to be handed on",
             lambda: os.path.exists(opened) and open(opened).read().split() == [address])
    print("ok: the link's press action handed on %s" % address)
    if program.window(pyatspi.ROLE_DIALOG, "バージョン情報") is None:
        raise Failure("the about box closed when the link was followed")
    focus.clear()
    keys("Escape")
    focus.wait("after the about box closed", pyatspi.ROLE_PROGRESS_BAR, "メモリ使用率")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--meminfo", required=True)
    parser.add_argument("--opened", required=True)
    parser.add_argument("--address", required=True)
    arguments = parser.parse_args()

    focus = Focus()
    try:
        program = Program(arguments.pid, arguments.meminfo)
        bar = check_bar(program)
        check_stay_on_top(focus)
        check_options(program, focus, bar)
        check_about(program, focus, arguments.opened, arguments.address)
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
