#!/usr/bin/env bash
# Idle power of the window process, with a pass/fail exit:
#
#   scripts/idle-cpu.sh [--display 94|95] [--seconds S] [--limit PERCENT] [--settle S] [--only CASE]
#
# Three cases, each in its own run of the game's window on Xvfb (software OpenGL, Mesa's
# llvmpipe), nothing touched for S seconds (default 20) once the level is up and has settled:
#
#   level3   level 3 (two levels played headless first, so it is past the intro tutorial)
#   level1   level 1 of a fresh player: the tutorial's hand on screen
#   hint     level 3 with the free hint shown (xdotool clicks the bulb, top left), its hand and glow
#            on screen
#
# The figure is the process's CPU time (utime + stime of /proc/PID/stat, every thread: llvmpipe
# rasterises in threads of the game's process) over that wall time, as a share of one core; the
# game's own "[Frames]" lines (DECANT_FRAME_STATS) tell how many frames ran and were drawn
# meanwhile. Exits 1 when a case is above the limit (default 15 %). CPU time, not wall time, so a
# busy machine slows the run more than it moves the figure; the X server's own CPU is printed for
# information only. --only runs one case.
#
# The game is $DECANT_BUILD_DIR/decant (default build/decant); build it first (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${DECANT_BUILD_DIR:-$root/build}/decant"
display=94
seconds=20
limit=15
settle=5
only=""
while [ $# -gt 0 ]; do
    case "$1" in
        --display) display="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --limit) limit="$2"; shift 2 ;;
        --settle) settle="$2"; shift 2 ;;
        --only) only="$2"; shift 2 ;;
        *) echo "usage: scripts/idle-cpu.sh [--display 94|95] [--seconds S] [--limit PERCENT] [--settle S] [--only level3|level1|hint]" >&2; exit 2 ;;
    esac
done
case "$display" in 94|95) ;; *) echo "idle-cpu: display :$display is not ours (94 or 95)" >&2; exit 2 ;; esac
[ -x "$game" ] || { echo "idle-cpu: $game is missing: build first (scripts/build.sh)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "idle-cpu: Xvfb is not installed (scripts/install-deps.sh)" >&2; exit 2; }
case "$only" in ""|level3|level1|hint) ;; *) echo "idle-cpu: --only takes level3, level1 or hint" >&2; exit 2 ;; esac
if [ "$only" = "" ] || [ "$only" = hint ]; then
    command -v xdotool >/dev/null || { echo "idle-cpu: the hint case needs xdotool (apt-get install xdotool)" >&2; exit 2; }
fi

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

prepared="$work/prepared"
mkdir -p "$prepared"
if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless --autoplay --levels 2 --offline \
        --data-dir "$prepared" >"$work/prepare.log" 2>&1; then
    echo "idle-cpu: playing levels 1 and 2 headless failed (log below)" >&2
    tail -20 "$work/prepare.log" >&2
    exit 1
fi

if [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; then
    echo "idle-cpu: display :$display is in use (another run?); pick the other one with --display" >&2
    exit 2
fi
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "idle-cpu: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done

failed=0
measure() {
    local case_name="$1" data="$work/data-$1"
    rm -rf "$data"
    mkdir -p "$data"
    [ "$case_name" = level1 ] || cp -r "$prepared/." "$data/"
    : >"$work/game.log"
    DISPLAY=":$display" SDL_AUDIODRIVER=dummy DECANT_FRAME_STATS=5 "$game" --data-dir "$data" --offline >"$work/game.log" 2>&1 &
    game_pid=$!
    # The level is up once the game manager has started the SDKs after loading it.
    for _ in $(seq 600); do
        grep -q "\[GameManager\]\[C_InitGame\] Starting analytics" "$work/game.log" && break
        kill -0 "$game_pid" 2>/dev/null || { echo "idle-cpu: the game ended early:" >&2; tail -20 "$work/game.log" >&2; exit 1; }
        sleep 0.1
    done
    grep -q "\[GameManager\]\[C_InitGame\] Starting analytics" "$work/game.log" ||
        { echo "idle-cpu: the level did not come up within 60 s" >&2; exit 1; }
    sleep "$settle"
    if [ "$case_name" = hint ]; then
        # The bulb's middle, 41 points from the window's top-left corner at 540 x 960; the hint's
        # own animation then plays through the next settling time.
        window="$(DISPLAY=":$display" xdotool search --onlyvisible --name "^Decant" | head -1)"
        DISPLAY=":$display" xdotool mousemove --window "$window" 41 41 click 1
        for _ in $(seq 50); do
            grep -q "\[UIHintController\]\[ShowHint\]" "$work/game.log" && break
            sleep 0.1
        done
        grep -q "\[UIHintController\]\[ShowHint\]" "$work/game.log" ||
            { echo "idle-cpu: the hint did not show after the click on its button" >&2; exit 1; }
        sleep "$settle"
    fi
    
    ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
    hz="$(getconf CLK_TCK)"
    start_wall="$(date +%s.%N)"
    start_game="$(ticks "$game_pid")"
    start_x="$(ticks "$xvfb_pid")"
    sleep "$seconds"
    end_game="$(ticks "$game_pid")"
    end_x="$(ticks "$xvfb_pid")"
    end_wall="$(date +%s.%N)"
    
    kill -0 "$game_pid" 2>/dev/null || { echo "idle-cpu: the game ended during the measurement" >&2; exit 1; }
    if grep -q "^error:\|\[Error\]" "$work/game.log"; then
        echo "idle-cpu: the game logged errors:" >&2
        grep "^error:\|\[Error\]" "$work/game.log" | head -5 >&2
    fi
    read -r percent x_percent verdict < <(awk -v g0="$start_game" -v g1="$end_game" -v x0="$start_x" -v x1="$end_x" \
        -v w0="$start_wall" -v w1="$end_wall" -v hz="$hz" -v limit="$limit" 'BEGIN {
            wall = w1 - w0
            p = (g1 - g0) / hz / wall * 100
            x = (x1 - x0) / hz / wall * 100
            printf "%.1f %.1f %s\n", p, x, (p <= limit ? "pass" : "fail")
        }')
    # The loop's own account of the idle seconds (frames run and drawn, drawing time).
    grep -F "[Frames]" "$work/game.log" | tail -n "$(( seconds / 5 > 0 ? seconds / 5 : 1 ))" | sed 's/^/idle-cpu: /'
    echo "idle-cpu: ${case_name} idle for ${seconds} s: the game used ${percent} % of one core (limit ${limit} %); Xvfb ${x_percent} %: ${verdict}"
    kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null || true
    game_pid=""
    [ "$verdict" = pass ] || failed=1
}

for case_name in level3 level1 hint; do
    [ -z "$only" ] || [ "$only" = "$case_name" ] || continue
    measure "$case_name"
done
exit "$failed"
