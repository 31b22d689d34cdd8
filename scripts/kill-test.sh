#!/usr/bin/env bash
# Crash safety of the real game process, with a pass/fail exit:
#
#   scripts/kill-test.sh [KILLS] [--seed N] [--no-faults] [--faults-only]
#
# Kills: `decant --headless --autoplay` is SIGKILLed KILLS times (default 1000) at pseudo-random
# moments (boot, play, saves) across levels 1 to 300, in rounds that start at spread-out levels
# (a round starts from a progress file of the game's own format). After every kill:
# - every saved file is absent or one complete version: the byte-order mark, then JSON of its
#   record's shape; no file of the game's was set aside as unreadable;
# - progress never goes backward, and a progress file once written never disappears;
# - the saved level state belongs to the saved level: its colours are the colours of that level's
#   template (levels above 100 play one of templates 6..100) and its level number, when it carries
#   one, is the saved level;
# - the restarted game loads the saved level, and the board it loads is the saved one, unchanged.
#
# Faults (after the kills unless --no-faults): a full disk (a small tmpfs, mounted when the script
# may mount: as root, else skipped with a message), a read-only data directory (a read-only bind
# mount as root, permissions otherwise) and a file where the data folder must be. In each the game
# plays its levels to the end, the saves made before stay byte for byte, and the player is shown
# the one-line notice that progress cannot be saved, with the reason.
#
# The game is $DECANT_BUILD_DIR/decant (default build/decant); build it first (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export DECANT_ROOT="$root"
export DECANT_GAME="${DECANT_BUILD_DIR:-$root/build}/decant"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
[ -x "$DECANT_GAME" ] || { echo "kill-test: $DECANT_GAME is missing: build first (scripts/build.sh)" >&2; exit 2; }
exec python3 - "$@" <<'PY'
import json, os, random, re, shutil, signal, subprocess, sys, tempfile, time

ROOT = os.environ["DECANT_ROOT"]
GAME = os.environ["DECANT_GAME"]
BOM = b"\xef\xbb\xbf"
LAST_LEVEL = 300
failures = []

def fail(message):
    failures.append(message)
    print("kill-test: FAIL: " + message, flush=True)

# ---- The level table's colours, read independently of the game ---------------------------------
# The game's generator (PCG32, XSH-RR) and its range reduction, as the level table's colour
# mapping draws from it: same seed, same colours on every machine.
M64 = (1 << 64) - 1
class Pcg:
    def __init__(self, seed):
        self.state, self.inc = 0, 1442695040888963407 | 1
        self.next()
        self.state = (self.state + (seed & M64)) & M64
        self.next()
    def next(self):
        old = self.state
        self.state = (old * 6364136223846793005 + self.inc) & M64
        xorshifted = (((old >> 18) ^ old) >> 27) & 0xFFFFFFFF
        rot = old >> 59
        return ((xorshifted >> rot) | (xorshifted << ((32 - rot) & 31))) & 0xFFFFFFFF
    def range(self, lo, hi):
        span = hi - lo
        threshold = ((1 << 32) - span) % span
        draw = self.next()
        while draw < threshold:
            draw = self.next()
        return lo + draw % span

def mapping(number):
    rng, out = Pcg(number), [0]
    while len(out) < 10:
        c = rng.range(1, 13)
        if c not in out:
            out.append(c)
    return out

def colour_counts(flasks):
    counts = {}
    for fill in flasks:
        for c in fill:
            if c:
                counts[c] = counts.get(c, 0) + 1
    return tuple(sorted(counts.items()))

def read_templates():
    text = open(os.path.join(ROOT, "assets/LevelsInCVS/levels100.csv"), encoding="utf-8").read()
    templates = []
    for line in text.split("\n"):
        fields = line.split(",")
        try:
            number = int(fields[0])
        except ValueError:
            break
        m, flasks = mapping(number), []
        for field in fields[1:]:
            if field.strip():
                digits = field.rjust(4, "0")[:4]
                flasks.append([m[int(d)] for d in reversed(digits)])
        templates.append(colour_counts(flasks))
    return templates

TEMPLATES = read_templates()
if len(TEMPLATES) < 100:
    print("kill-test: the level table holds %d levels, fewer than 100" % len(TEMPLATES)); sys.exit(2)
ABOVE_100 = set(TEMPLATES[5:100])

def colours_of_level(level):
    return {TEMPLATES[level - 1]} if level <= 100 else ABOVE_100

# ---- Saved files: absent or one whole version of the right shape -------------------------------
def is_int(v): return isinstance(v, int) and not isinstance(v, bool)

def flasks_ok(flasks):
    return isinstance(flasks, list) and 1 <= len(flasks) <= 19 and all(
        isinstance(f, dict) and isinstance(f.get("fill"), list) and len(f["fill"]) == 4 and
        all(is_int(c) and 0 <= c <= 12 for c in f["fill"]) for f in flasks)

def level_state_ok(s):
    if not (isinstance(s, dict) and flasks_ok(s.get("flasks")) and isinstance(s.get("recordData"), list)):
        return False
    for r in s["recordData"]:
        if not (isinstance(r, dict) and flasks_ok(r.get("flasksStates")) and is_int(r.get("completedFlasks"))
                and len(r["flasksStates"]) == len(s["flasks"])):
            return False
    return isinstance(s.get("isIncognitoLevel"), bool) and isinstance(s.get("mustShowSkipButton"), bool)

def progress_ok(p):
    return isinstance(p, dict) and all(is_int(p.get(k)) for k in ("currentLevel", "undoAmount", "newFlaskAmount")) \
        and p["currentLevel"] >= 1

def credentials_ok(c):
    return isinstance(c, dict) and isinstance(c.get("user_id"), str) and isinstance(c.get("access_token"), str)

# File (relative to the data directory) -> shape check of its JSON (None: any JSON).
SAVES = {
    "Data/currentLevelStatus": level_state_ok,
    "Data/playerProgress": progress_ok,
    "Data/player_credentials.drux": credentials_ok,
    "Data/player_info.drux": lambda v: isinstance(v, dict),
    "Data/AdsRevenueRegistry.drux": None,
    "Requests/requests_queue.drux": None,
    "preferences.json": lambda v: isinstance(v, dict),
    "Analytics/consent.json": None,
}

def read_save(directory, name):
    """(json value, raw text) of a save, None when absent; a broken file is a failure."""
    path = os.path.join(directory, name)
    if not os.path.exists(path):
        return None
    raw = open(path, "rb").read()
    text = raw[len(BOM):] if raw.startswith(BOM) else raw
    if name.startswith("Data/") or name.startswith("Requests/"):
        if not raw.startswith(BOM):
            fail("%s does not start with the byte-order mark (%d bytes)" % (name, len(raw)))
            return None
    try:
        value = json.loads(text.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        fail("%s is not one whole version: %s (%d bytes)" % (name, error, len(raw)))
        return None
    check = SAVES.get(name)
    if check and not check(value):
        fail("%s does not have its record's shape: %s" % (name, text[:200]))
        return None
    return value, text.decode("utf-8")

def check_saves(directory, context):
    saves = {}
    for name in SAVES:
        got = read_save(directory, name)
        if got is not None:
            saves[name] = got
    for folder, _, files in os.walk(directory):
        for f in files:
            path = os.path.join(folder, f)
            rel = os.path.relpath(path, directory)
            if f.endswith(".corrupt"):
                fail("%s: the game set aside its own file %s as unreadable" % (context, rel))
            elif f.endswith(".jsonl"):
                # Append-only logs: every complete line is one JSON value.
                for n, line in enumerate(open(path, "rb").read().split(b"\n")[:-1]):
                    try:
                        json.loads(line.decode("utf-8"))
                    except (UnicodeDecodeError, ValueError):
                        fail("%s: line %d of %s is not whole" % (context, n + 1, rel))
                        break
    return saves

def progress_level(saves):
    return saves["Data/playerProgress"][0]["currentLevel"] if "Data/playerProgress" in saves else 1

def check_state_belongs(saves, level, context):
    if "Data/currentLevelStatus" not in saves:
        return
    state = saves["Data/currentLevelStatus"][0]
    number = next((state[k] for k in ("level", "levelIndex", "levelNumber", "currentLevel") if k in state), None)
    if number and number != level:  # 0: a state from before levels were recorded
        fail("%s: the saved level state is of level %s while the progress is at level %d" % (context, number, level))
    if colour_counts(f["fill"] for f in state["flasks"]) not in colours_of_level(level):
        fail("%s: the saved board does not hold the colours of level %d: %s" % (context, level, saves["Data/currentLevelStatus"][1][:160]))

LOAD_LINE = re.compile(r"\[LoadLevelData\] loaded level data index (-?\d+) exists: (True|False)")
LOADED_LINE = "[LoadLevelData] loaded level data {"

def check_restart(log, before, context):
    """The run started from the files in `before`: it loads the saved level and the saved board."""
    match = LOAD_LINE.search(log)
    if not match:
        return False  # killed before the level loaded
    level, exists = int(match.group(1)), match.group(2) == "True"
    expected = progress_level(before)
    if level != expected:
        fail("%s: the game started level %d while the saved progress was at level %d" % (context, level, expected))
    if exists != ("Data/currentLevelStatus" in before):
        fail("%s: the game saw a level state file: %s, but one existed: %s" % (context, exists, not exists))
    if "Kept unreadable file" in log or "is not a playable level" in log or "MUST BE MALFORMED" in log:
        fail("%s: the game refused a file it wrote itself:\n%s" % (context, "\n".join(
            l for l in log.splitlines() if "unreadable" in l or "playable" in l or "MALFORMED" in l)))
    if exists:
        start = log.find(LOADED_LINE, match.end())
        if start >= 0:
            loaded = log[start + len(LOADED_LINE) - 1:].split("\n", 1)[0]
            if loaded != before["Data/currentLevelStatus"][1]:
                fail("%s: the board loaded is not the board saved" % context)
    return True

def write_progress(directory, level):
    os.makedirs(os.path.join(directory, "Data"), exist_ok=True)
    with open(os.path.join(directory, "Data/playerProgress"), "wb") as f:
        f.write(BOM + json.dumps({"currentLevel": level, "undoAmount": 9, "newFlaskAmount": 3}, separators=(",", ":")).encode())

def run_game(directory, levels, log_path, extra=()):
    with open(log_path, "wb") as log:
        return subprocess.Popen([GAME, "--headless", "--autoplay", "--levels", str(levels), "--data-dir", directory, *extra],
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)

# ---- Kills ------------------------------------------------------------------------------------
def kills(total, rng, work):
    # Rounds of about 20 kills each start at levels spread over 1..300 (one that crosses into the
    # levels above 100, one that reaches 300), so that the kills reach every part of the range.
    rounds = max(1, min(50, total // 20))
    per_round = -(-total // rounds)
    done, restarts_checked, levels_seen, finished_rounds = 0, 0, set(), 0
    started = time.time()
    for r in range(rounds):
        start_level = 1 if r == 0 else 95 if r == 1 else 290 if r == 2 else 1 + ((r - 2) * LAST_LEVEL) // max(1, rounds - 2)
        directory = os.path.join(work, "round%d" % r)
        os.makedirs(directory)
        if start_level > 1:
            write_progress(directory, start_level)
        progress_written = start_level > 1
        before = check_saves(directory, "round %d start" % r)
        for k in range(per_round):
            if done >= total:
                break
            level = progress_level(before)
            if level > LAST_LEVEL:
                finished_rounds += 1
                break
            context = "round %d kill %d (level %d)" % (r, k + 1, level)
            log_path = os.path.join(work, "run.log")
            game = run_game(directory, LAST_LEVEL - level + 1, log_path)
            # A boot takes about 0.3 s and a level about 0.25 s: mostly within the first levels of a
            # run (where the saves are), now and then during the boot.
            delay = rng.uniform(0.0, 0.35) if rng.random() < 0.15 else rng.uniform(0.35, 1.6)
            try:
                game.wait(timeout=delay)
                ended = True
            except subprocess.TimeoutExpired:
                ended = False
                game.send_signal(signal.SIGKILL)
                game.wait()
            log = open(log_path, encoding="utf-8", errors="replace").read()
            if ended and game.returncode != 0:
                fail("%s: the game ended by itself with status %d:\n%s" % (context, game.returncode, log[-2000:]))
            done += 1
            after = check_saves(directory, context)
            if check_restart(log, before, context):
                restarts_checked += 1
            if "Data/playerProgress" in before and "Data/playerProgress" not in after:
                fail("%s: the progress file disappeared" % context)
            new_level = progress_level(after)
            if new_level < level:
                fail("%s: progress went backward from level %d to %d" % (context, level, new_level))
            check_state_belongs(after, new_level, context)
            levels_seen.update(range(level, new_level + 1))
            before = after
            if failures:
                print("kill-test: the data directory is kept in %s; the last run's log is %s" % (directory, log_path))
                return
        shutil.rmtree(directory, ignore_errors=True)
    print("kill-test: %d kills in %d rounds over %d levels (%d..%d) in %.0f s; %d restarts checked the loaded level" % (
        done, rounds, len(levels_seen), min(levels_seen), max(levels_seen), time.time() - started, restarts_checked), flush=True)
    if restarts_checked < done // 2:
        fail("only %d of %d runs got far enough to load a level: the kills come too early" % (restarts_checked, done))

# ---- Faults -------------------------------------------------------------------------------------
NOTICE = "[SaveFailureNotice] Progress cannot be saved: "

def snapshot(directory):
    files = {}
    for folder, _, names in os.walk(directory):
        for n in names:
            path = os.path.join(folder, n)
            files[os.path.relpath(path, directory)] = open(path, "rb").read()
    return files

def prepare_saves(directory, work):
    """A data directory holding a progress file and a level state mid-level, written by the game."""
    for frames in range(900, 4000, 150):
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
        game = run_game(directory, 3, os.path.join(work, "prepare.log"), ("--frames", str(frames)))
        game.wait()
        if os.path.exists(os.path.join(directory, "Data/currentLevelStatus")) and os.path.exists(os.path.join(directory, "Data/playerProgress")):
            return True
    return False

def play_through_fault(directory, name, work, expect_reason, keep=None, exact=True):
    log_path = os.path.join(work, name + ".log")
    game = run_game(directory, 2, log_path)
    try:
        status = game.wait(timeout=120)
    except subprocess.TimeoutExpired:
        game.kill(); game.wait(); status = "timeout"
    log = open(log_path, encoding="utf-8", errors="replace").read()
    if status != 0 or "[AutoplayDriver] Played 2 levels" not in log:
        fail("%s: the game did not play on (status %s):\n%s" % (name, status, log[-2000:]))
    notices = [l[l.find(NOTICE):] for l in log.splitlines() if NOTICE in l]
    if not notices:
        fail("%s: the player was not told that progress cannot be saved" % name)
    elif not any(expect_reason in n for n in notices):
        fail("%s: the notice does not give the reason %r: %s" % (name, expect_reason, notices[0]))
    else:
        print("kill-test: %s: played on; notice: %s" % (name, notices[0][len("[SaveFailureNotice] "):]), flush=True)
    if keep is not None:
        now = snapshot(directory)
        if exact:
            for rel, data in keep.items():
                if now.get(rel) != data:
                    fail("%s: the earlier save %s did not stay as it was" % (name, rel))
        else:
            # A full disk still lets a won level delete its state, and the block that frees may take
            # the next save: every file is then one whole version, progress never behind.
            saves = check_saves(directory, name)
            before = json.loads(keep["Data/playerProgress"][len(BOM):])["currentLevel"]
            if "Data/playerProgress" not in saves or progress_level(saves) < before:
                fail("%s: the progress went missing or backward" % name)

def fill_disk(path):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
    try:
        while True:
            os.write(fd, b"\0" * 4096)
    except OSError:
        pass
    finally:
        os.close(fd)

def mount(*args):
    return subprocess.run(["mount", *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

def faults(work):
    is_root = os.geteuid() == 0
    # A full disk.
    point = os.path.join(work, "full")
    os.makedirs(point)
    if is_root and mount("-t", "tmpfs", "-o", "size=512k", "tmpfs", point):
        try:
            directory = os.path.join(point, "data")
            if not prepare_saves(directory, work):
                fail("disk full: could not make the saves to keep")
            else:
                keep = {k: v for k, v in snapshot(directory).items() if k.startswith("Data/")}
                fill_disk(os.path.join(point, "filler"))
                play_through_fault(directory, "disk full", work, "No space left on device", keep, exact=False)
        finally:
            subprocess.run(["umount", point])
    else:
        print("kill-test: disk full: SKIPPED (mounting a small tmpfs needs root and a mount permission)", flush=True)

    # A read-only data directory.
    directory = os.path.join(work, "readonly")
    if not prepare_saves(directory, work):
        fail("read-only: could not make the saves to keep")
    else:
        keep = snapshot(directory)
        if is_root:
            if mount("--bind", directory, directory) and mount("-o", "remount,ro,bind", directory):
                try:
                    play_through_fault(directory, "read-only data directory", work, "Read-only file system", keep)
                finally:
                    subprocess.run(["umount", directory])
            else:
                print("kill-test: read-only data directory: SKIPPED (no read-only bind mount here)", flush=True)
        else:
            for folder, dirs, files in os.walk(directory):
                for n in files: os.chmod(os.path.join(folder, n), 0o444)
                for n in dirs: os.chmod(os.path.join(folder, n), 0o555)
            os.chmod(directory, 0o555)
            try:
                play_through_fault(directory, "read-only data directory", work, "Permission denied", keep)
            finally:
                for folder, dirs, _ in os.walk(directory):
                    os.chmod(folder, 0o755)

    # A file where the data folder must be.
    directory = os.path.join(work, "blocked")
    os.makedirs(directory)
    with open(os.path.join(directory, "Data"), "wb") as f:
        f.write(b"not a folder")
    play_through_fault(directory, "a file in place of the Data folder", work, "", {"Data": b"not a folder"})

def main():
    args = sys.argv[1:]
    total, seed, do_kills, do_faults = 1000, 20261223, True, True
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--seed": seed = int(args[i + 1]); i += 1
        elif a == "--no-faults": do_faults = False
        elif a == "--faults-only": do_kills = False
        elif a.isdigit(): total = int(a)
        else:
            print("usage: scripts/kill-test.sh [KILLS] [--seed N] [--no-faults] [--faults-only]"); sys.exit(2)
        i += 1
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="decant-kill-test-")
    print("kill-test: seed %d, work in %s" % (seed, work), flush=True)
    if do_kills and total > 0:
        kills(total, rng, work)
    if do_faults and not failures:
        faults(work)
    if failures:
        print("kill-test: %d failure(s); work kept in %s" % (len(failures), work))
        sys.exit(1)
    shutil.rmtree(work, ignore_errors=True)
    print("kill-test: passed")

main()
PY
