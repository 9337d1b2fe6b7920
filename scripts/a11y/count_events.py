#!/usr/bin/python3
"""Listens to one application's accessibility events, as a screen reader does.

    count_events.py APP_NAME SECONDS [WARMUP_SECONDS]

Counts the events of the application whose AT-SPI name is APP_NAME over SECONDS, after
WARMUP_SECONDS, and prints them per second by type. It also finds the events a listener never
needs: a name or description change to the one the object already had (an unchanged value told again) and
any event of the blinking heading "Sample Measurement". The last line is a summary for
scripts: "quiet: EVENTS REPEATS BLINKS SECONDS". Exits 2 when the application sent nothing.
"""
import collections
import sys

import pyatspi
from gi.repository import GLib

app_name, seconds = sys.argv[1], float(sys.argv[2])
warmup = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0
counts = collections.Counter()
names = {}
state = {"counting": False, "repeats": 0, "blinks": 0, "seen": False}


def on_event(event):
    try:
        app = event.host_application.name if event.host_application else ""
    except Exception:
        app = ""
    if app != app_name:
        return
    state["seen"] = True
    try:
        source_name = event.source.name
        key = event.source.path if hasattr(event.source, "path") else hash(event.source)
    except Exception:
        source_name, key = "", None
    repeat = False
    # Qt sends the object itself with a change, not the new text: the text is asked for.
    if event.type == "object:property-change:accessible-name":
        value = source_name
    elif event.type == "object:property-change:accessible-description":
        try:
            value = event.source.description
        except Exception:
            value = None
    else:
        value = None
    if value is not None:
        repeat = names.get((key, event.type)) == value
        names[(key, event.type)] = value
    if not state["counting"]:
        return
    counts[event.type] += 1
    if repeat:
        state["repeats"] += 1
        print("told again: %s %r" % (event.type, value), flush=True)
    if source_name == "Sample Measurement":
        state["blinks"] += 1


def start():
    state["counting"] = True
    GLib.timeout_add(int(seconds * 1000), stop)
    return False


def stop():
    pyatspi.Registry.stop()
    return False


pyatspi.Registry.registerEventListener(on_event, "object", "window", "focus")
GLib.timeout_add(int(warmup * 1000), start)
pyatspi.Registry.start()
total = sum(counts.values())
print("events: %d in %.0f s, %.2f per second" % (total, seconds, total / seconds))
for kind, n in counts.most_common():
    print("  %-55s %6d  %.2f/s" % (kind, n, n / seconds))
print("quiet: %d %d %d %.0f" % (total, state["repeats"], state["blinks"], seconds), flush=True)
sys.exit(0 if state["seen"] or total else 2)
