#!/usr/bin/python3
"""A blind analyst's walk through the program, with the Orca screen reader and keys only.

    orca_walk.py PROGRAM WORKDIR

Runs inside the headless desktop of desktop.sh. Starts PROGRAM on the settings in
WORKDIR/settings, starts Orca with its debug log, and presses keys as a user would: the set-up
page, the acquisition page with channel 1's mV and temperature, a manual record, a calibration
with its reading and slope, and the report with a record search found and not found. After
each step it waits for what Orca must say ("SPEECH OUTPUT" lines of the log) and fails the
step when Orca does not say it in time. Meanwhile a listener counts the acquisition page's
accessibility events. Prints one line per check and "N passed, M failed" at the end; exits 1
when a check failed.
"""
import os
import re
import subprocess
import sys
import time

PROGRAM, WORK = sys.argv[1], sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
ORCA_LOG = os.path.join(WORK, "orca.log")
WAIT = float(os.environ.get("ORCA_WALK_WAIT", "30"))  # seconds for one utterance

results = []


class Speech:
    """What Orca has said so far, read from its debug log."""

    LINE = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*[\[{]")

    def __init__(self, path):
        self.path = path
        self.said = []
        self.offset = 0
        self.mark = 0

    def read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                chunk = f.read()
        except FileNotFoundError:
            return
        end = chunk.rfind(b"\n")
        if end < 0:
            return
        self.offset += end + 1
        for line in chunk[: end + 1].decode("utf-8", "replace").splitlines():
            m = self.LINE.search(line)
            if m:
                self.said.append(m.group(1))

    def since_mark(self):
        self.read()
        return self.said[self.mark:]

    def wait_for(self, pattern, timeout=WAIT):
        """Waits until Orca says something matching `pattern` after the mark."""
        rx = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            for text in self.since_mark():
                if rx.search(text):
                    return text
            if time.monotonic() > deadline:
                return None
            time.sleep(0.1)

    def set_mark(self):
        self.read()
        self.mark = len(self.said)


speech = Speech(ORCA_LOG)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def focus_window(window):
    """Gives the X focus to a window (there is no window manager to do it)."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window], stderr=subprocess.DEVNULL)


def press(*keys):
    """Presses keys one after the other, the mark set before the first."""
    speech.set_mark()
    for k in keys:
        xdotool("key", "--clearmodifiers", k)
        time.sleep(0.25)


def type_text(text):
    speech.set_mark()
    xdotool("type", "--delay", "40", text)


def type_and_wait_for_orca(text, timeout=WAIT * 2):
    """Types a text into a file dialog and waits until Orca has dealt with the event of its
    last key. The dialog sends dozens of events for each key (its list filters as one types);
    on a slow machine Orca's queue fills, and what comes while it is full (the announcement
    that follows the dialog) is dropped as a deluge. Going on only once the queue has caught up
    makes the walk test the program, not the machine's speed."""
    try:
        start = os.path.getsize(ORCA_LOG)
    except OSError:
        start = 0
    type_text(text)
    last = re.compile(r"Dequeued object:text-changed:insert \[.*?\] \(%d,1,%s\)"
                      % (len(text) - 1, re.escape(text[-1])))
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(ORCA_LOG, "rb") as f:
            f.seek(start)
            if last.search(f.read().decode("utf-8", "replace")):
                time.sleep(0.5)
                return True
        time.sleep(0.5)
    return False


def check(name, pattern, timeout=WAIT):
    said = speech.wait_for(pattern, timeout)
    results.append(said is not None)
    if said is not None:
        print("ok    %s: %r" % (name, said), flush=True)
    else:
        print("FAIL  %s: nothing like %r; Orca said %r" % (name, pattern, speech.since_mark()[-12:]),
              flush=True)
    return said


def check_silent(name, pattern, seconds):
    """Orca must not say `pattern` within `seconds` after the mark."""
    said = speech.wait_for(pattern, seconds)
    results.append(said is None)
    print("%s  %s%s" % ("ok   " if said is None else "FAIL ", name,
                        "" if said is None else ": Orca said %r" % said), flush=True)


def press_until(name, key, pattern, tries):
    """Presses `key` until Orca says `pattern` (the Tab key through a page). Each press waits
    for what Orca says about the new focus before the next."""
    for _ in range(tries):
        press(key)
        # Anything but the echo of a key ("tab ") tells where the focus went.
        if speech.wait_for(r"[^ ]$", 10) is None:
            continue
        time.sleep(0.5)
        if speech.wait_for(pattern, 0.5) is not None:
            break
    return check(name, pattern, 1)


def wait_for_window(title, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--name", title], capture_output=True,
                             text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.2)
    return None


def come_to(title, timeout=WAIT):
    """Waits for a window and gives it the X focus; returns it, or None when it never showed."""
    window = wait_for_window(title, timeout)
    if window:
        focus_window(window)
    return window


def main():
    data = os.path.join(WORK, "data")
    os.makedirs(data, exist_ok=True)
    app = subprocess.Popen([PROGRAM, "--settings-dir", os.path.join(WORK, "settings")],
                           stdout=open(os.path.join(WORK, "app.log"), "w"),
                           stderr=subprocess.STDOUT, cwd=data)
    orca = subprocess.Popen(["orca", "--debug-file=" + ORCA_LOG],
                            stdout=open(os.path.join(WORK, "orca.out"), "w"),
                            stderr=subprocess.STDOUT)
    listener = None
    try:
        check("Orca runs", r"Screen reader on", 60)
        wait_for_window("Korvalen")
        time.sleep(2)
        press("Return")  # the splash window's OK
        main_window = wait_for_window("Korvalen: Setup")
        if not main_window:
            raise RuntimeError("the main window did not show")
        speech.set_mark()
        focus_window(main_window)
        check("set-up page", r"Setup")

        # Set-up page: a list is heard with what it chooses and the entry chosen, and a change
        # made with the arrow keys is spoken.
        press("alt+p")
        check("type list of channel 1", r"Type channel 1")
        check("its entry", r"^Ca\b")
        press("alt+t")
        check("sensor list of channel 1", r"Temp\. Sensor channel 1")
        press("Down")
        check("a closed list changed by arrow", r"^(notification )?2\.?$")
        press("Up")
        check("and back", r"^(notification )?1\.?$")

        # The acquisition page: announced by the focus moving onto it.
        press("alt+m")
        check("acquisition page", r"Data Acquisition")
        check_silent("no menu bar after Alt+M", r"^Help", 2)
        press_until("the reading grid", "Tab", r"Type channel 1: Ca", 8)
        press("Down", "Down")
        check("channel 1's mV", r"mV channel 1: -?[0-9]")
        press("Down", "Down", "Down", "Down", "Down")
        check("channel 1's temperature", r"Temp\. \(.*\) channel 1: -?[0-9]")

        # The page's accessibility events while it reads, with a listener as a screen reader.
        listener = subprocess.run(
            ["/usr/bin/python3", os.path.join(HERE, "count_events.py"), "korvalen", "15", "1"],
            capture_output=True, text=True, timeout=60)
        print(listener.stdout, end="", flush=True)
        quiet = re.search(r"quiet: (\d+) (\d+) (\d+)", listener.stdout)
        results.append(bool(quiet) and quiet.group(2) == "0")
        print("%s  no event for an unchanged value" % ("ok   " if results[-1] else "FAIL "))
        results.append(bool(quiet) and quiet.group(3) == "0")
        print("%s  no event for the blinking heading" % ("ok   " if results[-1] else "FAIL "))

        # A manual record, heard with its new count.
        press("alt+r")
        if wait_for_window("Save", 10) or wait_for_window("Measurement", 5):
            time.sleep(1)
            type_and_wait_for_orca(os.path.join(data, "walk.4ch"))
            press("Return")
        check("first record", r"Stored Records: 1\b")
        time.sleep(1)
        focus_window(main_window)  # no window manager gives it back after the dialog
        press("alt+r")
        check("second record", r"Stored Records: 2\b")

        # A calibration of channel 1: its stored summary, a reading, and the new slope.
        press("alt+b")
        check("back on the set-up page", r"Setup")
        check_silent("no menu bar after Back", r"^Help", 2)
        press("alt+p")
        time.sleep(1)
        # Type, S/N, reference type and S/N, sensor, then the channel's Calibrate button.
        for _ in range(5):
            press("Tab")
            time.sleep(0.8)
        check("channel 1's Calibrate button", r"Calibrate channel 1")
        press("space")
        calibration = come_to("Calibration Summary")
        check("stored calibration", r"Calibration Summary")
        press_until("the stored summary", "Tab", r"Calibration Summary, 2 points.*slope", 6)
        press("alt+u")
        check("first standard", r"Standard point 1")
        type_text("1")
        press("Return")
        time.sleep(4)
        # The next stop after the standard box is its reading; the reading goes on meanwhile.
        press("Tab")
        check("the reading", r"Signal \(mV\) point 1: -?[0-9]")
        press("alt+r")
        check("second standard", r"Standard point 2")
        type_text("10")
        press("Return")
        time.sleep(4)
        press("alt+r")
        check("Finish after the last point", r"Finish")
        press("alt+f")
        check("the new slope", r"Calibration Summary, 2 points.*slope -?[0-9]")
        press("alt+f")
        time.sleep(1)
        focus_window(main_window)
        check("focus back on the Calibrate button", r"Calibrate channel 1")

        # The report with a record search found and not found.
        press("alt+v")
        report = come_to("Report - ")
        check("report window", r"Report")
        press("alt+f", "o")
        if wait_for_window("Open", 10) or wait_for_window("Measurement", 5):
            time.sleep(1)
            type_and_wait_for_orca(os.path.join(data, "walk.4ch"))
            press("Return")
        wait_for_window("walk.4ch", WAIT)
        time.sleep(1)
        if report:
            focus_window(report)
        # On the mode tabs the first Alt+T chooses "&Text"; anywhere, or again, it opens Tools.
        press("alt+t")
        if check("Alt+T: the Text tab or Tools", r"Text page tab|Tools|Calculator") and \
                speech.wait_for(r"Tools|Calculator", 1) is None:
            press("alt+t")
        check("Alt+T opens Tools", r"Tools|Calculator")
        press("r")
        search = come_to("Record Search")
        check("record search", r"Record Number")
        type_text("2")
        press("Return")
        check("record found", r"Record 2: [0-9]{2}:[0-9]{2}:[0-9]{2}")
        press("ctrl+a")
        type_text("99")
        press("Return")
        check("record not found", r"Not Found")
        press("Escape")
        if report:
            focus_window(report)
        press("alt+b")
        time.sleep(1)
        focus_window(main_window)
        check("back from the report", r"Calibrate channel 1")  # where the user opened it
        check_silent("no menu bar after the report", r"^Help", 2)
    except Exception as error:  # the run ends, the checks so far stand
        results.append(False)
        print("FAIL  walk stopped: %s" % error, flush=True)
    finally:
        for proc in (orca, app):
            proc.terminate()
        for proc in (orca, app):
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()

    failed = results.count(False)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
