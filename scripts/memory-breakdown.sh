#!/usr/bin/env bash
# Where the resident memory of a window goes: the game idle on level 3 (two levels played first
# headless) and the bare SDL program (build/decant_baseline) drawing 6 frames a second, each under
# Xvfb, both read from /proc/PID/smaps after the same settle time. Prints Rss and Private_Dirty per
# group of mappings (the executable, each library, the heap, thread stacks, other anonymous memory)
# for both, and the difference.
#
#   scripts/memory-breakdown.sh [--display N] [--cpus LIST] [--settle S] [--game-env VAR=VALUE ...]
#
# --heaptrack also runs the game under heaptrack for the same idle and prints the heap's peak
# consumers by allocation site (heaptrack_print). A measuring tool, not a CI step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
export DECANT_GAME="$build/decant" DECANT_BASELINE="$build/decant_baseline"
exec python3 - "$@" <<'PY'
import argparse, collections, os, re, shutil, signal, subprocess, sys, tempfile, time

GAME, BASELINE = os.environ["DECANT_GAME"], os.environ["DECANT_BASELINE"]
ap = argparse.ArgumentParser(prog="scripts/memory-breakdown.sh")
ap.add_argument("--display", default="96")
ap.add_argument("--cpus", default="")
ap.add_argument("--settle", type=float, default=8.0)
ap.add_argument("--game-env", action="append", default=[])
ap.add_argument("--heaptrack", action="store_true")
args = ap.parse_args()
PIN = ["taskset", "-c", args.cpus] if args.cpus else []
DISPLAY = ":" + args.display
work = tempfile.mkdtemp(prefix="decant-memory-")
ENV = dict(os.environ, NO_COLOR="1", SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11", DISPLAY=DISPLAY)
GAME_ENV = dict(ENV, **dict(v.split("=", 1) for v in args.game_env))
LEVEL_UP = "[GameManager][C_InitGame] Starting analytics"

if os.path.exists(f"/tmp/.X11-unix/X{args.display}"):
    sys.exit(f"memory-breakdown: display {DISPLAY} is in use; pick another with --display")
xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
for _ in range(100):
    if os.path.exists(f"/tmp/.X11-unix/X{args.display}"):
        break
    time.sleep(0.1)

def group(name, lines):
    if name.startswith("["):
        return name
    if not name:
        return "[anonymous]"
    base = os.path.basename(name)
    if base in (os.path.basename(GAME), os.path.basename(BASELINE)):
        return "[executable]"
    return re.sub(r"\.so[.\d]*$", ".so", base)

def smaps(pid):
    sizes = collections.defaultdict(lambda: [0, 0])
    current = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            m = re.match(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$", line)
            if m:
                current = group(m.group(4).strip(), None)
                perms = m.group(3)
                size = int(m.group(2), 16) - int(m.group(1), 16)
                # A thread's stack is an anonymous rw mapping right above a guard page; glibc makes
                # them 8 MiB + 4 KiB by default. Group anonymous rw mappings of that size.
                if current == "[anonymous]" and size in (8 * 2**20 + 4096, 8 * 2**20):
                    current = "[thread stacks, 8 MiB]"
                continue
            if line.startswith("Rss:"):
                sizes[current][0] += int(line.split()[1])
            elif line.startswith("Private_Dirty:"):
                sizes[current][1] += int(line.split()[1])
    threads = len(os.listdir(f"/proc/{pid}/task"))
    return sizes, threads

def vmrss(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])

def run(command, env, ready=None):
    log = os.path.join(work, "run.log")
    p = subprocess.Popen(PIN + command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=open(log, "wb"))
    if ready:
        deadline = time.monotonic() + 60
        while ready.encode() not in open(log, "rb").read():
            if p.poll() is not None or time.monotonic() > deadline:
                sys.exit("memory-breakdown: the game did not come up:\n" + open(log, errors="replace").read()[-2000:])
            time.sleep(0.01)
    time.sleep(args.settle)
    pid = p.pid  # taskset execs the program in place
    sizes, threads = smaps(pid)
    rss = vmrss(pid)
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(timeout=10)
    except subprocess.TimeoutExpired:
        p.kill()
    return sizes, threads, rss

try:
    prepared = tempfile.mkdtemp(dir=work)
    subprocess.run([GAME, "--headless", "--autoplay", "--levels", "2", "--offline", "--data-dir", prepared],
                   env=dict(ENV, SDL_VIDEODRIVER="dummy"), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    base, base_threads, base_rss = run([BASELINE, "6"], ENV)
    game, game_threads, game_rss = run([GAME, "--offline", "--data-dir", prepared], GAME_ENV, LEVEL_UP)
    print(f"VmRSS: game {game_rss / 1024:.1f} MiB ({game_threads} threads), baseline {base_rss / 1024:.1f} MiB "
          f"({base_threads} threads), ratio {game_rss / base_rss:.3f}")
    print(f"{'mapping':40} {'game Rss':>9} {'dirty':>8} {'base Rss':>9} {'dirty':>8} {'diff Rss':>9}  (KiB)")
    keys = sorted(set(game) | set(base), key=lambda k: -(game.get(k, [0, 0])[0]))
    for k in keys:
        g, b = game.get(k, [0, 0]), base.get(k, [0, 0])
        if max(g[0], b[0]) < 256:
            continue
        print(f"{k[:40]:40} {g[0]:9} {g[1]:8} {b[0]:9} {b[1]:8} {g[0] - b[0]:9}")
    rest_g = sum(v[0] for k, v in game.items() if max(v[0], base.get(k, [0, 0])[0]) < 256)
    rest_b = sum(v[0] for k, v in base.items() if max(v[0], game.get(k, [0, 0])[0]) < 256)
    print(f"{'(the rest, each under 256 KiB)':40} {rest_g:9} {'':8} {rest_b:9} {'':8} {rest_g - rest_b:9}")
    if args.heaptrack:
        out = os.path.join(work, "heaptrack")
        log = os.path.join(work, "heaptrack.log")
        data = tempfile.mkdtemp(dir=work)
        shutil.copytree(prepared, data, dirs_exist_ok=True)
        p = subprocess.Popen(PIN + ["heaptrack", "-o", out, GAME, "--offline", "--data-dir", data], env=GAME_ENV,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=open(log, "wb"))
        deadline = time.monotonic() + 120
        while LEVEL_UP.encode() not in open(log, "rb").read() and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(args.settle)
        # heaptrack's child is the game. Killed, it frees nothing, so what heaptrack reports as leaked
        # is what the game held at that moment.
        children = subprocess.run(["pgrep", "-P", str(p.pid), "-x", os.path.basename(GAME)],
                                  capture_output=True, text=True).stdout.split()
        for c in children:
            os.kill(int(c), signal.SIGKILL)
        p.wait(timeout=60)
        files = [f for f in os.listdir(work) if f.startswith("heaptrack.") and f.endswith((".zst", ".gz"))]
        if files:
            stacks = os.path.join(work, "stacks.txt")
            subprocess.run(["heaptrack_print", "--print-leaks", "0", "--print-allocators", "0", "--print-temporary", "0",
                            "--print-peaks", "0", "--flamegraph-cost-type", "leaked",
                            "-F", stacks, os.path.join(work, files[0])], capture_output=True, check=True)
            # Each stack is charged to its innermost frame in the game's own code (or, with none, to
            # the library that allocated): what is still allocated when the game is killed.
            owners = collections.Counter()
            for line in open(stacks, errors="replace"):
                frames, _, cost = line.rstrip().rpartition(" ")
                frames = frames.split(";")
                own = [f for f in frames if re.search(r"\b(Platform|Scripts|LevelTools|App)::|\b(main|Insert|Search)\b", f)
                       and "std::" not in f.split("(")[0]]
                owner = own[-1].split("(")[0] if own else next((f for f in reversed(frames) if ".so" in f or "in " in f), frames[-1])
                owners[owner[:90]] += int(cost)
            total = sum(owners.values())
            print(f"\nheap held when the idle ended (heaptrack): {total / 2**20:.1f} MiB")
            for owner, cost in owners.most_common(30):
                print(f"{cost / 1024:10.0f} KiB  {owner}")
finally:
    xvfb.terminate()
    if os.environ.get("DECANT_KEEP"):
        print("kept " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)
PY
