#!/usr/bin/env bash
# Whole-process boot figures: process start to the first drawn frame and to the first drawn frame
# of "GameScene", with the boot's fixed waits and without them.
#
#   scripts/measure-boot.sh [RUNS]      (default 7 runs of each form; the median is printed)
#
# Each run is a fresh `decant --measure-boot` (or `--measure-boot-without-fixed-waits`) in a new
# data directory, offline, headless on the virtual clock with the software renderer drawing every
# frame at 1080 x 1920. The process logs a line when it has drawn its first frame and its first
# "GameScene" frame and then exits; this script times each line from outside, from just before the
# process is started (so exec, loading and static initialisation count), and the exit. On the
# virtual clock the fixed waits cost only the frames drawn during them; the game time printed with
# the GameScene frame is the least a window at 60 frames per second waits for it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export DECANT_GAME="${DECANT_BUILD_DIR:-$root/build}/decant"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
[ -x "$DECANT_GAME" ] || { echo "measure-boot: $DECANT_GAME is missing: build first (scripts/build.sh)" >&2; exit 2; }
exec python3 - "$@" <<'PY'
import os, re, shutil, statistics, subprocess, sys, tempfile, time

GAME = os.environ["DECANT_GAME"]
runs = int(sys.argv[1]) if len(sys.argv) > 1 else 7
line_re = re.compile(r"^\[BootMeasurement\] first (frame|GameScene frame) drawn: ([\d.]+) ms, frame (\d+), game time ([\d.]+) s")

def run(option):
    data = tempfile.mkdtemp(prefix="decant-boot-")
    try:
        start = time.monotonic()
        game = subprocess.Popen([GAME, option, "--offline", "--data-dir", data], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=dict(os.environ, NO_COLOR="1"))
        seen = {}
        for raw in game.stderr:
            m = line_re.match(raw.decode("utf-8", "replace"))
            if m:
                seen[m.group(1)] = ((time.monotonic() - start) * 1000, float(m.group(2)), int(m.group(3)), float(m.group(4)))
        status = game.wait()
        exit_ms = (time.monotonic() - start) * 1000
        if status != 0 or len(seen) != 2:
            sys.exit(f"measure-boot: {option} exited {status} with {sorted(seen)} measured")
        return seen, exit_ms
    finally:
        shutil.rmtree(data, ignore_errors=True)

for option in ("--measure-boot", "--measure-boot-without-fixed-waits"):
    results = [run(option) for _ in range(runs)]
    med = lambda values: statistics.median(values)
    first = med([r[0]["frame"][0] for r in results])
    game = med([r[0]["GameScene frame"][0] for r in results])
    inside = med([r[0]["GameScene frame"][1] for r in results])
    exit_ms = med([r[1] for r in results])
    frames = results[0][0]["GameScene frame"][2]
    game_time = results[0][0]["GameScene frame"][3]
    print(f"{option}: median of {runs}: first frame {first:.0f} ms, first GameScene frame {game:.0f} ms "
          f"({inside:.0f} ms in process), exit {exit_ms:.0f} ms; GameScene drawn at frame {frames}, "
          f"game time {game_time:.3f} s")
PY
