#!/usr/bin/env python3
"""Records the kept replays: real plays in a window, with the mouse.

Run under a virtual display, from the repository:
    xvfb-run -a -s '-screen 0 1080x1920x24' tests/replays/record.py build/dev/app/knot-today
Each play starts the game in a window on its level (--level N --tap, a fresh
data folder), waits for the drawing phase, drags the mouse with xdotool from
knob to knob (window pixels, top-left origin, for the default 540x960
window), swipes where a cut is wanted, waits for the verdict and closes the
game, which ends its --record file. Re-record after a level file changes.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# name: (level, [strokes]); a stroke is ("rope", from, to) or ("wait", s) or ("swipe", from, to).
PLAYS = {
    "2-tip-win": ("2", [("rope", (192, 170), (255, 330))]),
    "3-tip-win": ("3", [("rope", (114, 186), (207, 366)), ("wait", 0.3), ("rope", (426, 186), (333, 366))]),
    # Not the tip's ropes: their hands tied together, and her other hand to the right nail.
    "3-other-win": ("3", [("rope", (207, 366), (363, 366)), ("wait", 0.3), ("rope", (333, 366), (426, 186))]),
    # A rope to the low nail lets him down onto the spikes.
    "6-lose": ("6", [("rope", (114, 492), (285, 342))]),
    # The tip's ropes, then a swipe across the demon's ready-made rope.
    "12-cut-win": ("12", [("rope", (54, 204), (93, 480)), ("wait", 0.3), ("rope", (453, 287), (174, 439)),
                          ("wait", 0.9), ("swipe", (250, 274), (140, 274))]),
    # Other ropes than the tip's (the crate to her hand), and the swipe: the demon drops into the fire.
    "12-cut-other-ropes": ("12", [("rope", (453, 287), (93, 480)), ("wait", 0.3), ("rope", (63, 480), (54, 204)),
                           ("wait", 1.2), ("swipe", (245, 291), (140, 287))]),
}


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


def drag(win, a, b, steps=8, pause=0.03):
    xdo("mousemove", "--window", win, *a)
    time.sleep(pause)
    xdo("mousedown", "1")
    for k in range(1, steps + 1):
        t = k / steps
        xdo("mousemove", "--window", win, round(a[0] + (b[0] - a[0]) * t), round(a[1] + (b[1] - a[1]) * t))
        time.sleep(pause)
    xdo("mouseup", "1")


def record(game, name, level, strokes):
    data = tempfile.mkdtemp(prefix="knot-record-")
    out = os.path.join(HERE, name + ".replay")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    proc = subprocess.Popen([game, "--data-dir", data, "--level", level, "--tap", "--record", out],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        win = xdo("search", "--sync", "--onlyvisible", "--pid", proc.pid).split()[0]
        time.sleep(4)  # the launch, the jump to the level, its opening stretch of normal time
        for s in strokes:
            if s[0] == "wait":
                time.sleep(s[1])
            else:
                drag(win, s[1], s[2], steps=8 if s[0] == "rope" else 6)
        time.sleep(12)  # the judgement, and a little after
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=20)
        shutil.rmtree(data, ignore_errors=True)
    verdicts = [line for line in open(out) if '"verdict"' in line]
    print(name, "->", verdicts[0].strip() if verdicts else "no verdict", flush=True)


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else "build/dev/app/knot-today"
    only = sys.argv[2:]
    for name, (level, strokes) in PLAYS.items():
        if not only or name in only:
            record(game, name, level, strokes)


if __name__ == "__main__":
    main()
