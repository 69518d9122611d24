"""Waiting by polling, for the end-to-end checks that drive the program over
the session's buses: every wait lets GLib's main context run between probes."""

import time

from gi.repository import GLib


class Failure(Exception):
    pass


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, timeout):
    """Polls probe() until it returns something true and returns that."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            result = probe()
        except GLib.Error:
            result = None  # an object that went away meanwhile
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)
