"""What Orca, a real screen reader, speaks of the running program.

Started by screen_reader.sh, which has made the X server, the session bus and
the accessibility bus. This side starts Orca, starts the program after it as
a user would, drives it with xdotool from the keyboard alone and checks what
Orca speaks at each step of one table: the start, the bar's colour stages,
the popup menu, the options dialog's unit list and the about box's link.
Last, a second program whose accessibility bridge comes up only after its
window is active must still be announced. Every wait polls.
"""

import argparse
import os
import pty
import subprocess
import sys
import threading
import time
import tty

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import polling  # noqa: E402
from polling import Failure, pump  # noqa: E402

TIMEOUT = 40.0  # seconds; the sanitized build and Orca are both slow to start
QUIET = 1.2  # seconds without speech that end a step


def wait_for(what, probe, timeout=TIMEOUT):
    return polling.wait_for(what, probe, timeout)


def utterance(line):
    """The text of one SPEECH OUTPUT line, without its voice."""
    text = line.split("SPEECH OUTPUT: ", 1)[1].rstrip("\r")
    voice = text.rfind("{'")
    if voice > 0:
        text = text[:voice]
    return text.strip().strip("'").strip()


class Orca:
    """Orca in a PID namespace of its own, so that it sees no other Orca of
    this user and none is ever replaced. Its debug log goes to a terminal,
    which Python writes a line at a time (a file would be written 8 KiB at a
    time), and each utterance is collected as it comes."""

    def __init__(self, work):
        home = os.path.join(work, "home")
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=os.path.join(work, "run"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"))
        master, slave = pty.openpty()
        tty.setraw(slave)
        self.said = []
        self.lock = threading.Lock()
        self.log = open(os.path.join(work, "orca.log"), "wb")
        self.process = subprocess.Popen(
            ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child",
             "orca", "--debug", "--debug-file", os.ttyname(slave)],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, env=env)
        # Held open here too: while no one holds the terminal, reading it fails.
        self.terminal = slave
        threading.Thread(target=self.read, args=(master,), daemon=True).start()

    def read(self, master):
        pending = b""
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:
                return
            if not data:
                return
            self.log.write(data)
            self.log.flush()
            *lines, pending = (pending + data).split(b"\n")
            for line in lines:
                text = line.decode("utf-8", "replace")
                if "SPEECH OUTPUT: " in text:
                    with self.lock:
                        self.said.append(utterance(text))

    def heard(self, start=0):
        with self.lock:
            return list(self.said[start:])

    def stop(self):
        # unshare passes no signal on but SIGKILL; its child, Orca, and all
        # in the namespace end with it.
        self.process.kill()
        self.process.wait()


class Program:
    def __init__(self, command, env=None):
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.STDOUT)

    def window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid)], capture_output=True, text=True)
        return found.stdout.split()[0] if found.stdout.split() else None

    def stop(self):
        self.process.terminate()
        self.process.wait()


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


def exact(text):
    """An utterance that is this text alone (Orca may end it with a full stop)."""
    return ("exact", text)


def matches(wanted, said):
    if isinstance(wanted, tuple):
        return said.rstrip(".") == wanted[1]
    return wanted in said


def in_order(wanted, said):
    position = 0
    for item in wanted:
        while position < len(said) and not matches(item, said[position]):
            position += 1
        if position == len(said):
            return False
        position += 1
    return True


class Steps:
    def __init__(self, orca, arguments):
        self.orca = orca
        self.arguments = arguments
        self.program = None
        self.failures = []

    def set_load(self, load):
        # Same length every time, written in one go over the old text.
        text = "MemTotal:        1000000 kB\nMemAvailable:    %7d kB\n" % ((100 - load) * 10000)
        descriptor = os.open(self.arguments.meminfo, os.O_WRONLY)
        try:
            os.pwrite(descriptor, text.encode(), 0)
        finally:
            os.close(descriptor)

    def opened(self):
        if not os.path.exists(self.arguments.opened):
            return []
        with open(self.arguments.opened) as opened:
            return opened.read().split()

    def followed(self, count, address):
        """What is wrong after the link was followed count times, if anything."""
        try:
            wait_for("the address to be handed on", lambda: len(self.opened()) >= count, 10)
        except Failure as failure:
            return str(failure)
        if self.opened() != [address] * count:
            return "handed on %r" % self.opened()
        if not self.about_box_open():
            return "the about box closed"
        return None

    def about_box_open(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^バージョン情報$"],
                               capture_output=True, text=True)
        return bool(found.stdout.split())

    def start(self):
        self.program = Program(
            ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
             'mount --bind "$1" /proc/meminfo && exec "$2"', "sh", self.arguments.meminfo,
             self.arguments.program])

    def run(self, row, action, **wanted):
        """One step of the table; a step that fails is reported and the next
        one goes on, so one run tells every row."""
        try:
            self.step(row, action, **wanted)
        except Failure as failure:
            print("FAIL: %s" % failure, file=sys.stderr)
            self.failures.append(row)

    def step(self, row, action, heard=(), once=(), never=(), check=None):
        start = len(self.orca.heard())
        action()
        wait_for("%s: %r" % (row, heard), lambda: in_order(heard, self.orca.heard(start)))
        # What else the step makes Orca say comes within a moment of quiet.
        last = (len(self.orca.heard()), time.monotonic())
        while time.monotonic() - last[1] < QUIET:
            pump()
            time.sleep(0.1)
            if len(self.orca.heard()) != last[0]:
                last = (len(self.orca.heard()), time.monotonic())
        said = self.orca.heard(start)
        for item in once:
            count = sum(1 for text in said if matches(item, text))
            if count != 1:
                raise Failure("%s: %r heard %d times in %r" % (row, item, count, said))
        for item in never:
            if any(matches(item, text) for text in said):
                raise Failure("%s: %r heard in %r" % (row, item, said))
        if check is not None:
            problem = check()
            if problem:
                raise Failure("%s: %s; Orca said %r" % (row, problem, said))
        print("ok: %s: %s" % (row, " | ".join(said)))


def a11y_address():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                              None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


A11Y_BUS_XML = """<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="read"/>
    <property name="ScreenReaderEnabled" type="b" access="read"/>
  </interface>
</node>"""


def announce_a11y_bus(bus_address, a11y_bus):
    """Makes org.a11y.Bus appear on the bus at bus_address, pointing to the
    running accessibility bus, as a bus launcher started late would."""
    connection = Gio.DBusConnection.new_for_address_sync(
        bus_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def call(_connection, _sender, _path, _interface, _method, _parameters, invocation):
        invocation.return_value(GLib.Variant("(s)", (a11y_bus,)))

    def get_property(_connection, _sender, _path, _interface, _name):
        return GLib.Variant("b", True)

    for interface in Gio.DBusNodeInfo.new_for_xml(A11Y_BUS_XML).interfaces:
        connection.register_object("/org/a11y/bus", interface, call, get_property, None)
    connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "RequestName", GLib.Variant("(su)", ("org.a11y.Bus", 4)),
                         GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
    return connection


def main():
    parser = argparse.ArgumentParser()
    for option in ("--work", "--program", "--late-program", "--late-bus", "--meminfo",
                   "--opened", "--address"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()

    orca = Orca(arguments.work)
    steps = Steps(orca, arguments)
    late = None
    try:
        wait_for("Orca to start", lambda: "Screen reader on." in orca.heard())
        print("ok: Orca speaks")
        address = arguments.address
        run = steps.run
        # The start: a window that holds a reading, its bar's value once.
        run("start", steps.start, heard=["10%(878MB/976MB) frame", "メモリ使用率 10 percent"],
            once=["10 percent"], never=[exact("frame")])
        # Colour stages, heard once per change, never while the stage holds.
        run("red", lambda: steps.set_load(85), heard=["バーの色: 赤"], once=["バーの色: 赤"])
        run("still red", lambda: (steps.set_load(86), time.sleep(1.5)), never=["バーの色"])
        run("yellow", lambda: steps.set_load(65), heard=["バーの色: 黄"], once=["バーの色: 黄"])
        run("green", lambda: steps.set_load(45), heard=["バーの色: 緑"], once=["バーの色: 緑"])
        # The popup menu from the keyboard, and back on the bar.
        for opening in (("shift+F10",), ("Menu",)):
            run("menu by " + opening[0], lambda: keys(*opening), heard=["オプション(O)"])
            run("menu closed", lambda: keys("Escape"), heard=["メモリ使用率"])
        # The options dialog's unit list: its value on focus and each change.
        run("options", lambda: keys("shift+F10", "o"),
            heard=["オプション dialog", "メモリの表示単位(U): combo box", exact("MB")])
        run("unit down", lambda: keys("Down"), heard=[exact("GB")])
        run("unit up", lambda: keys("Up"), heard=[exact("MB")])
        run("options cancelled", lambda: keys("Escape"), heard=["メモリ使用率"])
        # The about box: the link is one tab stop; Enter and Space follow it.
        run("about", lambda: keys("shift+F10", "a"), heard=["バージョン情報 dialog", "OK push button"])
        run("to the link", lambda: keys("Tab"), heard=["作者のサイトにアクセス link"])
        for count, key in enumerate(("Return", "space"), start=1):
            run("link by " + key, lambda: keys(key),
                check=lambda: steps.followed(count, address))
        run("to OK", lambda: keys("Tab"), heard=["OK push button"])
        run("to the link again", lambda: keys("Tab"), heard=["作者のサイトにアクセス link"])
        run("about closed", lambda: keys("Escape"), heard=["メモリ使用率"],
            check=lambda: steps.about_box_open() and "the about box is still open")
        steps.program.stop()

        # A program whose bridge to the screen reader comes up only after its
        # window is active: no accessibility bus on its session bus at first,
        # and none named on the X root window.
        subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], check=True)
        late = Program([arguments.late_program],
                       env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=arguments.late_bus))
        window = wait_for("the late program's window", late.window)
        wait_for("its window to be active", lambda: subprocess.run(
            ["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()
            == window)
        a11y_bus = a11y_address()
        stand_in = []
        run("bridge after activation",
            lambda: stand_in.append(announce_a11y_bus(arguments.late_bus, a11y_bus)),
            heard=["frame", "メモリ使用率"])
        if steps.failures:
            raise Failure("%d steps failed: %s" % (len(steps.failures), ", ".join(steps.failures)))
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
        return 1
    finally:
        for program in (steps.program, late):
            if program is not None and program.process.poll() is None:
                program.stop()
        orca.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
