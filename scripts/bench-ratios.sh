#!/usr/bin/env bash
# Decant against the bare SDL program (build/decant_baseline, bench/Baseline/), run interleaved in
# pairs under Xvfb, with the goal of each ratio beside its min / median / max:
#
#   scripts/bench-ratios.sh [--pairs N] [--seconds S] [--display 94|95] [--cpus LIST]
#
#   start to first present, window     decant's "[Frames] first frame presented" against the
#                                      baseline's "[Baseline] first present", both timed from just
#                                      before exec; a fresh data directory each run
#   start to first present, headless   `decant --measure-boot`'s first frame (the software renderer)
#                                      against the baseline under SDL's dummy video driver
#   idle CPU, level 3 and level 1      the game's window idle for S seconds (default 10) on level 3
#                                      (two levels played first) and on level 1 of a fresh player
#                                      (the tutorial's hand on screen), against the baseline
#                                      drawing 6 frames a second (the game's ambient rate);
#                                      utime + stime of every thread over the wall time
#   resident memory, window            VmRSS at the end of the level-3 idle against the baseline's
#   18 flasks against the empty frame  decant_bench's BM_EighteenFlasks / BM_EmptyFrame on the
#                                      software renderer at 1080 x 1920 (one thread, all threads),
#                                      and BM_EighteenFlasksInAWindow's x_empty (540 x 960)
#
# --cpus pins every process (taskset), e.g. --cpus 12,13 on the shared machine. Build first
# (scripts/build.sh, benchmarks on). Takes about a minute a pair. A benchmark, not a CI step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
export DECANT_GAME="$build/decant" DECANT_BASELINE="$build/decant_baseline" DECANT_BENCH="$build/decant_bench"
for f in "$DECANT_GAME" "$DECANT_BASELINE" "$DECANT_BENCH"; do
    [ -x "$f" ] || { echo "bench-ratios: $f is missing: build first (scripts/build.sh)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "bench-ratios: Xvfb is not installed (scripts/install-deps.sh)" >&2; exit 2; }
exec python3 - "$@" <<'PY'
import argparse, json, os, re, shutil, signal, statistics, subprocess, sys, tempfile, time

GAME, BASELINE, BENCH = os.environ["DECANT_GAME"], os.environ["DECANT_BASELINE"], os.environ["DECANT_BENCH"]
ap = argparse.ArgumentParser(prog="scripts/bench-ratios.sh")
ap.add_argument("--pairs", type=int, default=5)
ap.add_argument("--seconds", type=float, default=10.0)
ap.add_argument("--settle", type=float, default=4.0)
ap.add_argument("--display", default="94", choices=["94", "95"])
ap.add_argument("--cpus", default="")
args = ap.parse_args()
if args.pairs < 5:
    sys.exit("bench-ratios: at least 5 pairs")
PIN = ["taskset", "-c", args.cpus] if args.cpus else []
HZ = os.sysconf("SC_CLK_TCK")
work = tempfile.mkdtemp(prefix="decant-ratios-")
DISPLAY = ":" + args.display
ENV = dict(os.environ, NO_COLOR="1", SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11", DISPLAY=DISPLAY)
LEVEL_UP = "[GameManager][C_InitGame] Starting analytics"
xvfb = None

def die(message):
    print("bench-ratios: " + message, file=sys.stderr)
    sys.exit(1)

def start_xvfb():
    global xvfb
    if os.path.exists(f"/tmp/.X11-unix/X{args.display}") or os.path.exists(f"/tmp/.X{args.display}-lock"):
        sys.exit(f"bench-ratios: display {DISPLAY} is in use (another run?); pick the other one with --display")
    xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{args.display}"):
            return
        time.sleep(0.1)
    die("Xvfb did not start")

def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")

def spawn(command, env, log):
    return subprocess.Popen(PIN + command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open(log, "wb"))

def wait_for_line(process, log, needle, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open(log, "rb") as f:
            if needle.encode() in f.read():
                return True
        if process.poll() is not None:
            return False
        time.sleep(0.002)
    return False

def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

def time_to_line(command, env, needle):
    log = os.path.join(work, "start.log")
    start = time.monotonic()
    p = spawn(command, env, log)
    if not wait_for_line(p, log, needle, 30):
        stop(p)
        die(f"{command[0]} never logged {needle!r}:\n" + open(log, errors="replace").read()[-2000:])
    ms = (time.monotonic() - start) * 1000
    stop(p)
    return ms

def fresh_data():
    return tempfile.mkdtemp(dir=work, prefix="data-")

def level3_data():
    data = fresh_data()
    shutil.copytree(prepared, data, dirs_exist_ok=True)
    return data

def idle(command, env, ready_line=None):
    """CPU share of one core over args.seconds, and the resident set at the end."""
    log = os.path.join(work, "idle.log")
    p = spawn(command, env, log)
    if ready_line and not wait_for_line(p, log, ready_line, 60):
        stop(p)
        die(f"{command[0]} did not come up:\n" + open(log, errors="replace").read()[-2000:])
    time.sleep(args.settle)
    w0, t0 = time.monotonic(), ticks(p.pid)
    time.sleep(args.seconds)
    t1, w1 = ticks(p.pid), time.monotonic()
    rss = rss_mib(p.pid)
    stop(p)
    return (t1 - t0) / HZ / (w1 - w0) * 100, rss

def run_bench(pattern):
    # One process per pattern: the window benchmark needs a process whose SDL has not been started
    # headless by the others. A window that fails to open (now and then, on a loaded Xvfb) is tried
    # again.
    out = os.path.join(work, "bench.json")
    for attempt in range(5):
        r = subprocess.run(PIN + [BENCH, "--benchmark_filter=" + pattern, f"--benchmark_out={out}",
                                  "--benchmark_out_format=json"], env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        rows = {b["name"]: b for b in json.load(open(out))["benchmarks"]} if r.returncode == 0 else {}
        errors = [f"{n}: {b.get('error_message')}" for n, b in rows.items() if b.get("error_occurred")]
        log_errors = [l for l in r.stderr.decode(errors='replace').splitlines() if 'Error' in l or 'Could not' in l]
        if r.returncode == 0 and not errors:
            return rows
        if xvfb.poll() is not None:
            die("Xvfb ended")
        print(f"bench-ratios: {pattern} failed ({'; '.join(errors + log_errors[:2]) or r.stderr.decode(errors='replace')[-300:]}), again",
              file=sys.stderr, flush=True)
        time.sleep(2)
    print(f"bench-ratios: {pattern} failed five times: left out of this pair", file=sys.stderr, flush=True)
    return None

def bench():
    rows = run_bench("^BM_(EmptyFrame|EighteenFlasks)/[01]$")
    one = rows["BM_EighteenFlasks/1"]["real_time"] / rows["BM_EmptyFrame/1"]["real_time"]
    every = rows["BM_EighteenFlasks/0"]["real_time"] / rows["BM_EmptyFrame/0"]["real_time"]
    in_window = run_bench("^BM_EighteenFlasksInAWindow/")
    window = list(in_window.values())[0]["x_empty"] if in_window else None
    return one, every, window

start_xvfb()
try:
    prepared = fresh_data()
    r = subprocess.run([GAME, "--headless", "--autoplay", "--levels", "2", "--offline", "--data-dir", prepared],
                       env=dict(ENV, SDL_VIDEODRIVER="dummy"), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if r.returncode != 0:
        die("playing levels 1 and 2 headless failed:\n" + r.stderr.decode(errors="replace")[-2000:])
    stats_env = dict(ENV, DECANT_FRAME_STATS="5")
    headless_env = dict(ENV, SDL_VIDEODRIVER="dummy")
    rows = {k: [] for k in ("window", "headless", "idle3", "idle1", "rss", "one", "every", "inwindow")}
    absolute = {k: [] for k in ("window", "headless", "idle3", "idle1", "rss", "base_window", "base_headless",
                                "base_idle", "base_rss")}
    for pair in range(args.pairs):
        b = time_to_line([BASELINE], ENV, "[Baseline] first present")
        d = time_to_line([GAME, "--offline", "--data-dir", fresh_data()], stats_env, "[Frames] first frame presented")
        rows["window"].append(d / b); absolute["window"].append(d); absolute["base_window"].append(b)
        b = time_to_line([BASELINE], headless_env, "[Baseline] first present")
        d = time_to_line([GAME, "--measure-boot", "--offline", "--data-dir", fresh_data()], headless_env,
                         "[BootMeasurement] first frame drawn")
        rows["headless"].append(d / b); absolute["headless"].append(d); absolute["base_headless"].append(b)
        base_cpu, base_rss = idle([BASELINE, "6"], ENV)
        cpu3, rss3 = idle([GAME, "--offline", "--data-dir", level3_data()], stats_env, LEVEL_UP)
        cpu1, _ = idle([GAME, "--offline", "--data-dir", fresh_data()], stats_env, LEVEL_UP)
        rows["idle3"].append(cpu3 / base_cpu); rows["idle1"].append(cpu1 / base_cpu)
        rows["rss"].append(rss3 / base_rss)
        for k, v in (("idle3", cpu3), ("idle1", cpu1), ("rss", rss3), ("base_idle", base_cpu), ("base_rss", base_rss)):
            absolute[k].append(v)
        one, every, inwindow = bench()
        rows["one"].append(one); rows["every"].append(every)
        if inwindow is not None:
            rows["inwindow"].append(inwindow)
        print(f"bench-ratios: pair {pair + 1} of {args.pairs} done", file=sys.stderr, flush=True)

    def triple(values, fmt="{:.2f}"):
        return " / ".join(fmt.format(v) for v in (min(values), statistics.median(values), max(values)))

    load = open("/proc/loadavg").read().split()[:3]
    print(f"{args.pairs} pairs, {args.seconds:g} s idle each, pinned to {args.cpus or 'no CPUs'}, load average {' '.join(load)}")
    print()
    print("| figure | Decant (median) | baseline (median) | ratio min / median / max | goal | met |")
    print("|---|---|---|---|---|---|")
    def row(name, key, goal, decant, base, limit):
        med = statistics.median(rows[key])
        print(f"| {name} | {decant} | {base} | {triple(rows[key])}x | {goal} | {'yes' if med <= limit else 'no'} |")
    m = statistics.median
    row("start to first present, window", "window", "<= 1.3x", f"{m(absolute['window']):.0f} ms",
        f"{m(absolute['base_window']):.0f} ms", 1.3)
    row("start to first present, headless", "headless", "<= 1.3x", f"{m(absolute['headless']):.0f} ms",
        f"{m(absolute['base_headless']):.0f} ms", 1.3)
    row("idle CPU, level 3, 6 frames a second", "idle3", "<= 2x", f"{m(absolute['idle3']):.1f} %",
        f"{m(absolute['base_idle']):.1f} %", 2.0)
    print(f"| idle CPU, level 1 of a fresh player (the tutorial's hand) | {m(absolute['idle1']):.1f} % | "
          f"{m(absolute['base_idle']):.1f} % | {triple(rows['idle1'])}x | <= 15 % of a core | "
          f"{'yes' if m(absolute['idle1']) <= 15 else 'no'} |")
    row("resident memory, window", "rss", "<= 1.15x", f"{m(absolute['rss']):.1f} MiB",
        f"{m(absolute['base_rss']):.1f} MiB", 1.15)
    for key, name in (("one", "software renderer 1080 x 1920, one thread"), ("every", "software renderer, all threads"),
                      ("inwindow", "in a window, 540 x 960")):
        if not rows[key]:
            print(f"| 18 flasks against the empty frame, {name} | - | - | not measured (the window did not open) | <= 5x | - |")
            continue
        print(f"| 18 flasks against the empty frame, {name} | - | - | {triple(rows[key])}x | <= 5x | "
              f"{'yes' if m(rows[key]) <= 5 else 'no'} |")
finally:
    if xvfb:
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
PY
