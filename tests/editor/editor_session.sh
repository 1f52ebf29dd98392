#!/bin/sh
# A designer's session in a real window, driven by the mouse and keys:
# open level 2, drag its high knob, play, come back, move the low nail,
# undo that, save, leave. The saved copy must load and differ from the
# original by exactly the knob that was dragged.
# usage: editor_session.sh GAME LEVEL_TOOL SOURCE_LEVEL WORK
set -eu
if [ "${1:-}" = "--inside" ]; then
    shift
    GAME=$1 WORK=$2
    "$GAME" --edit 2 --size 1280x860 --data-dir "$WORK/data" --screenshot "$WORK/last.png" \
        >"$WORK/game.out" 2>&1 &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --name "level editor" | head -n 1)
    knobs() {  # waits for the n-th layout of the knobs, prints its line
        i=0
        while [ "$(grep -c 'knobs at window pixels' "$WORK/data/log.txt" 2>/dev/null || true)" -lt "$1" ]; do
            i=$((i + 1)); [ $i -lt 300 ] || { echo "the editor never laid out its knobs" >&2; exit 1; }
            sleep 0.1
        done
        grep 'knobs at window pixels' "$WORK/data/log.txt" | sed -n "$1p"
    }
    at() { echo "$1" | tr ' ' '\n' | grep "^$2@" | cut -d@ -f2 | tr ',' ' '; }
    drag() {  # from x y, by dx (pixels), in steps as a hand would
        xdotool mousemove --window "$wid" "$1" "$2" mousedown 1
        for s in 1 2 3 4 5 6 7 8; do
            xdotool mousemove --window "$wid" $(($1 + $3 * s / 8)) "$2"; sleep 0.03
        done
        xdotool mouseup 1; sleep 0.5
    }
    line=$(knobs 1)
    set -- $(at "$line" beamKnob); drag "$1" "$2" -52
    line=$(knobs 2)
    xdotool key --window "$wid" p; sleep 3
    import -window root "$WORK/play.png" 2>/dev/null || true
    xdotool key --window "$wid" Escape
    line=$(knobs 3)
    set -- $(at "$line" lowNail); drag "$1" "$2" 60
    knobs 4 >/dev/null
    xdotool key --window "$wid" ctrl+z; sleep 0.5
    xdotool key --window "$wid" ctrl+s; sleep 0.5
    xdotool key --window "$wid" Escape; sleep 0.3
    xdotool key --window "$wid" Escape
    i=0
    while kill -0 $pid 2>/dev/null; do
        i=$((i + 1)); [ $i -lt 100 ] || { echo "the editor did not close" >&2; kill $pid; exit 1; }
        sleep 0.1
    done
    wait $pid
    exit 0
fi
GAME=$1 TOOL=$2 SOURCE=$3 WORK=$4
rm -rf "$WORK"
mkdir -p "$WORK/content/levels" "$WORK/data"
cp "$SOURCE" "$WORK/content/levels/2-TheHighKnob.json"
printf '{"scenes": ["Splash", "MainScene", "levels/2-TheHighKnob.json"]}\n' >"$WORK/content/build.json"
export KNOT_CONTENT_DIR="$WORK/content" SDL_AUDIODRIVER=dummy
xvfb-run -a -s "-screen 0 1600x1000x24" sh "$0" --inside "$GAME" "$WORK"
saved="$WORK/content/levels/2-TheHighKnob.json"
changed=$(diff "$SOURCE" "$saved" | grep -c '^[<>]' || true)
if [ "$changed" != 2 ] || ! diff "$SOURCE" "$saved" | grep '^>' | grep -q '"beamKnob"'; then
    echo "the saved level should differ by the dragged knob alone:" >&2
    diff "$SOURCE" "$saved" >&2 || true
    exit 1
fi
# The copy loads and plays.
"$TOOL" check --level 2 --json | grep -q '"loaded":true' || { echo "the saved level does not load" >&2; exit 1; }
echo "saved copy differs by the dragged knob alone, and loads"
