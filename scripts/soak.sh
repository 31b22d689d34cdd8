#!/usr/bin/env bash
# The soak: many levels in one game process against the local backend, with a pass/fail exit.
#
#   scripts/soak.sh [LEVELS] [--seed N] [--keep]
#
# LEVELS (default 300) are autoplayed by ONE `decant --headless --autoplay --levels LEVELS
# --autoplay-items 1` on the virtual clock (the driver taps the undo item once on every level it
# can: nine from the starting stock, then each rewarded ad pays five and one is used at once, so a
# rewarded ad comes about every fifth level once the stock is out), with the simulated ad network at a fill rate drawn from the seed (printed with the
# seed; --seed N repeats a run) and a throwaway `decant-server` on a free loopback port (the
# development credentials of scripts/dev-credentials.sh, its own SQLite store in the run's folder).
# The run fails when:
# - the game does not exit 0 (or runs past a generous wall-clock limit), or its log has an error
#   line: a line the log writes at the error or exception level, which Platform/Core/Log marks with
#   "error: " or "exception: " at the start of the line (a colour such as <color=red> is markup of
#   the text, not a level: the ad network's "No fill" lines are red information, not errors); or the
#   server's log shows a request answered with an error;
# - progress is not exact: levels 1..LEVELS each loaded once and in order, each won (the saved
#   progress reaches LEVELS + 1, the driver played LEVELS levels);
# - resident memory is not flat: VmRSS, read from /proc/PID/status from outside the process when
#   the game logs the load of a sample level, must be within 5 % of the baseline (level 10, after
#   the warm-up) at levels 100, 200 and 300 (a shorter run samples thirds of it). See BASELINE below;
# - an ad is not accounted: every interstitial the network shows is displayed by the game, and every
#   impression the network pays (its "Paid ... revenue R" lines) reaches the revenue registry: the
#   registry's file at the end holds exactly the impressions paid since its last fifteen-interstitial
#   roll-up, and each roll-up ("inter15_last24hr" in the attribution log) carries exactly the total
#   of the impressions before it. Payments made in the last moments before the game exits, whose
#   registration was still on its way, are reported as in flight and fail the run only when there are
#   more than the one payment a closing game can have pending;
# - a reward is not accounted: every rewarded ad the network shows is paid and its reward reaches
#   the game ("Rewarded Ad Reward Received!"), and each such reward paid the undo the driver
#   tapped for; the undo stock the driver saw runs on from tap to tap (one less per undo from the
#   stock, five more less the one used for an undo a rewarded ad paid) and ends as saved; a run of
#   ten levels or more must have tapped the undo at all;
# - the server did not answer the game: every request the game sent is answered by the server with
#   its own response (no "error"), and the request queue file ends with every request processed, or
#   unprocessed ones only when they were made after the last connection ended.
# It prints a short report: seed, fill rate, levels, resident memory at the samples, frames, wall
# time, ads shown and paid, registry entries, requests.
#
# BASELINE: level 10, i.e. resident memory when level 10 loads, after a warm-up of nine levels.
# The load of level 1 comes early in the boot, before the game scene is built, the fonts and glyphs
# are cached, the SDKs and the ad network are started and a board, a result screen and an
# interstitial card have been seen: it is about half the memory of a running game and no baseline.
# The first levels then still fill caches that stay (the flask pool grows with the boards, the ad
# card and the result screen are built on first use): a 300-level run measured 17.4 MB at level 1,
# 32.8 MB at level 2, 33.2 MB at levels 3 to 6, and 33.5 MB at every level from 7 to 300; another
# run had 32.0 MB at level 2. Level 2 as the baseline would put the warm-up itself (up to 5 %) into
# the margin, so the baseline is taken once it is over, at level 10. Against it the samples at
# levels 100, 200 and 300 (for a shorter run: a third, two thirds and the last level) must be within
# 5 %. Level 1's sample is reported beside them. A run of fewer than 12 levels checks no memory.
#
# The game is $DECANT_BUILD_DIR/decant and the server $DECANT_BUILD_DIR/Server/decant-server
# (default build/); build them first (scripts/build.sh). The run's files stay in a temporary folder
# that is removed on success unless --keep is given; on failure it is kept and named.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
export DECANT_GAME="$build/decant"
export DECANT_SERVER="$build/Server/decant-server"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for binary in "$DECANT_GAME" "$DECANT_SERVER"; do
  [ -x "$binary" ] || { echo "soak: $binary is missing: build first (scripts/build.sh)" >&2; exit 2; }
done
DECANT_DEV="$(bash "$root/scripts/dev-credentials.sh")"
export DECANT_DEV
exec python3 - "$@" <<'PY'
import atexit, json, os, random, re, shutil, signal, subprocess, sys, tempfile, threading, time

GAME = os.environ["DECANT_GAME"]
SERVER = os.environ["DECANT_SERVER"]
DEV = os.environ["DECANT_DEV"]
TOLERANCE = 0.05
ITEMS = 1  # the driver taps the undo on every ITEMS-th level
UNDO_REWARD = 5  # undos a rewarded ad pays (AdsManager::PayReward)
failures = []

def fail(message):
    failures.append(message)
    print("soak: FAIL: " + message, flush=True)

def usage():
    print("usage: scripts/soak.sh [LEVELS] [--seed N] [--keep]", file=sys.stderr)
    sys.exit(2)

levels, seed, keep = 300, None, False
args = sys.argv[1:]
while args:
    a = args.pop(0)
    if a == "--seed" and args:
        seed = int(args.pop(0))
    elif a == "--keep":
        keep = True
    elif a.isdigit() and int(a) > 0:
        levels = int(a)
    else:
        usage()
if seed is None:
    seed = random.SystemRandom().randrange(1, 2**31)
# A fill rate between 0.3 and 1: low enough that the game's retry back-off runs, high enough that
# a short run still shows interstitials.
fill = round(random.Random(seed).uniform(0.3, 1.0), 3)
WARM = 10  # the baseline: the load of level 10, after the warm-up (see BASELINE)
if levels >= 300:
    checked = [100, 200, 300]
elif levels >= WARM + 2:
    checked = sorted({max(WARM + 1, levels // 3), max(WARM + 1, 2 * levels // 3), levels})
else:
    checked = []
samples = sorted({1, WARM, *checked}) if checked else [1]
print(f"soak: seed {seed}, fill rate {fill}, {levels} levels, memory samples at levels {samples}", flush=True)

work = tempfile.mkdtemp(prefix="decant-soak-")
data = os.path.join(work, "data")
os.makedirs(data)
server_log_path = os.path.join(work, "server.log")
game_log_path = os.path.join(work, "game.log")

# ---- The server ------------------------------------------------------------------------------------
server_log = open(server_log_path, "wb")
server = subprocess.Popen([SERVER, "--address", "127.0.0.1", "--port", "0",
                           "--cert", os.path.join(DEV, "server.crt"), "--key", os.path.join(DEV, "server.key"),
                           "--secret-file", os.path.join(DEV, "signing-secret"),
                           "--store", "sqlite:" + os.path.join(work, "server.sqlite3")],
                          stdout=subprocess.DEVNULL, stderr=server_log)

def stop_server():
    if server.poll() is None:
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()

port = None
deadline = time.monotonic() + 20
while port is None and time.monotonic() < deadline:
    with open(server_log_path, errors="replace") as f:
        m = re.search(r"listening on wss://127\.0\.0\.1:(\d+)/", f.read())
    if m:
        port = int(m.group(1))
    elif server.poll() is not None:
        break
    else:
        time.sleep(0.05)
if port is None:
    stop_server()
    print("soak: FAIL: decant-server did not start; its log:", file=sys.stderr)
    sys.stderr.write(open(server_log_path, errors="replace").read()[-2000:])
    print(f"soak: files kept in {work}", file=sys.stderr)
    sys.exit(1)
url = f"wss://127.0.0.1:{port}/"
signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
atexit.register(stop_server)

# ---- The game --------------------------------------------------------------------------------------
def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None

env = dict(os.environ, DECANT_BACKEND_URL=url, NO_COLOR="1")
command = [GAME, "--headless", "--autoplay", "--levels", str(levels), "--autoplay-items", str(ITEMS), "--ads", f"sim:{fill}", "--data-dir", data]
print(f"soak: decant-server on {url}; running {' '.join(command)}", flush=True)
started = time.monotonic()
game = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
atexit.register(lambda: game.poll() is None and game.kill())
# A game that hangs is a failure, not a stuck CI job: levels take a few seconds each on this machine.
limit = 120 + 30 * levels
timed_out = threading.Event()
def on_time_out():
    timed_out.set()
    game.kill()
watchdog = threading.Timer(limit, on_time_out)
watchdog.daemon = True
watchdog.start()
load_re = re.compile(r"^\[LoadLevelData\] loaded level data index (\d+) ")
rss = {}
rss_profile = []  # (level, kB) at every level load
loads = []
lines = []
with open(game_log_path, "w") as log:
    for raw in game.stderr:
        line = raw.decode("utf-8", "replace").rstrip("\n")
        lines.append(line)
        log.write(line + "\n")
        m = load_re.match(line)
        if m:
            level = int(m.group(1))
            loads.append(level)
            kb = rss_kb(game.pid)
            if kb is not None:
                rss_profile.append((level, kb))
                if level in samples and level not in rss:
                    rss[level] = kb
                    print(f"soak: level {level}{' (baseline)' if level == WARM else ''}: resident {kb / 1024:.1f} MB "
                          f"({time.monotonic() - started:.0f} s)", flush=True)
status = game.wait()
watchdog.cancel()
wall = time.monotonic() - started
stop_server()
if timed_out.is_set():
    fail(f"the game was still running after {limit} s and was killed")
server_log.close()
with open(os.path.join(work, "rss.csv"), "w") as f:
    f.write("level,vmrss_kb\n" + "".join(f"{l},{k}\n" for l, k in rss_profile))

# ---- Exit, error lines, progress -------------------------------------------------------------------
if status != 0:
    fail(f"the game exited with status {status}")
error_lines = [l for l in lines if l.startswith("error: ") or l.startswith("exception: ")]
for l in error_lines[:10]:
    fail("error line in the game's log: " + l[:300])
if len(error_lines) > 10:
    fail(f"... and {len(error_lines) - 10} more error lines")
warnings = [l for l in lines if l.startswith("warning: ")]

frames = None
for l in lines:
    m = re.match(r"^Ran (\d+) frames", l)
    if m:
        frames = int(m.group(1))
if not any(l == f"[AutoplayDriver] Played {levels} levels" for l in lines):
    fail(f"the driver did not report \"Played {levels} levels\"")
expected = list(range(1, levels + 1))
if loads not in (expected, expected + [levels + 1]):
    repeated = sorted({l for l in loads if loads.count(l) > 1})
    fail(f"levels loaded were not 1..{levels} once each in order: {len(loads)} loads, "
         f"first {loads[:5]}, last {loads[-5:]}, repeated {repeated[:10]}")

def read_record(name):
    path = os.path.join(data, name)
    if not os.path.exists(path):
        return None
    raw = open(path, "rb").read()
    if raw.startswith(b"\xef\xbb\xbf"):
        raw = raw[3:]
    try:
        return json.loads(raw.decode("utf-8"))
    except ValueError as error:
        fail(f"{name} does not read as JSON: {error}")
        return None

progress = read_record("Data/playerProgress") or {}
if progress.get("currentLevel") != levels + 1:
    fail(f"saved progress is at level {progress.get('currentLevel')}, not {levels + 1}")
if os.path.exists(os.path.join(data, "Data", "currentLevelStatus")):
    # The driver stops at the next level's board: a state file there must be that level's.
    state = read_record("Data/currentLevelStatus") or {}
    if state.get("levelIndex") not in (None, 0, levels + 1):
        fail(f"the saved board is of level {state.get('levelIndex')}, not {levels + 1}")
for dirpath, _, names in os.walk(data):
    for n in names:
        if n.endswith(".corrupt"):
            fail(f"the game set aside a file of its own as unreadable: {os.path.join(dirpath, n)}")

# ---- Memory ----------------------------------------------------------------------------------------
missing = [l for l in samples if l not in rss]
if missing:
    fail(f"no resident memory sample at levels {missing}")
elif checked:
    base = rss[WARM]
    for l in checked:
        change = (rss[l] - base) / base
        if abs(change) > TOLERANCE:
            fail(f"resident memory at level {l} is {rss[l] / 1024:.1f} MB, {change * 100:+.1f} % against "
                 f"{base / 1024:.1f} MB at level {WARM}, after the warm-up (allowed: 5 %)")

# ---- Ads -------------------------------------------------------------------------------------------
shown_re = re.compile(r"^\[SimulatedAdNetwork\] Shown (\w+) of ")
paid_re = re.compile(r"^\[SimulatedAdNetwork\] Paid (\w+) impression of .*: revenue (\S+)$")
TYPE = {"Banner": 0, "Interstitial": 1, "Rewarded": 2}
shown = {"Interstitial": 0, "Rewarded": 0}
paid = []  # (adType, revenue) in the network's order
rewards_earned = 0
for l in lines:
    m = shown_re.match(l)
    if m:
        shown[m.group(1)] = shown.get(m.group(1), 0) + 1
        continue
    m = paid_re.match(l)
    if m:
        paid.append((TYPE[m.group(1)], float(m.group(2))))
        continue
    if l.startswith("[SimulatedAdNetwork] Reward earned"):
        rewards_earned += 1
displayed = sum(1 for l in lines if l == "[AdsManager][Interstitial][ShowInterstitialAd][SET state_interstitial] Displaying")
received = {t: sum(1 for l in lines if l.startswith(p)) for t, p in
            ((0, "[AdsManager][Banner] Paid Event"), (1, "[AdsManager][Interstitial][Paid_Event]"),
             (2, "[AdsManager][Rewarded] Paid Event"))}
registered = sum(1 for l in lines if l == "[AdsManager][RegisterPaidEvent] Registering Ad revenue")
rewarded_received = sum(1 for l in lines if l == "[AdsManager][Rewarded] Rewarded Ad Reward Received!")

if displayed != shown["Interstitial"]:
    fail(f"the game displayed {displayed} interstitials, the network showed {shown['Interstitial']}")
if shown["Interstitial"] == 0 and levels >= 10:
    fail("no interstitial was shown: the soak did not exercise the ads")
paid_interstitials = sum(1 for t, _ in paid if t == 1)
if paid_interstitials != shown["Interstitial"] or sum(1 for t, _ in paid if t == 2) != shown["Rewarded"]:
    fail(f"the network showed {shown} full-screen ads but paid {paid_interstitials} interstitial impressions")
if rewarded_received != rewards_earned:
    fail(f"the network gave {rewards_earned} rewards, the game received {rewarded_received}")
# The undo taps: what each did to the stock, and what paid for it.
undo_re = re.compile(r"^\[AutoplayDriver\] Level (\d+): undo tapped \((.*); undo stock (-?\d+) -> (-?\d+)\)")
undos = []  # (level, outcome, before, after)
for l in lines:
    m = undo_re.match(l)
    if m:
        undos.append((int(m.group(1)), m.group(2), int(m.group(3)), int(m.group(4))))
outcomes = {}
for _, outcome, _, _ in undos:
    outcomes[outcome] = outcomes.get(outcome, 0) + 1
PAID_BY_AD = "rewarded ad shown, its reward paid the undo"
FROM_STOCK = "undone from stock"
paid_by_ad = outcomes.get(PAID_BY_AD, 0)
rewarded_seen = paid_by_ad + outcomes.get("rewarded ad closed without its reward", 0)
if not undos and levels >= 10:
    fail("the driver tapped no undo: the soak did not exercise the items")
if rewarded_seen != shown["Rewarded"]:
    fail(f"the network showed {shown['Rewarded']} rewarded ads, the driver saw {rewarded_seen} over its undo taps")
if paid_by_ad != rewarded_received:
    fail(f"the driver saw {paid_by_ad} undos paid by a rewarded ad, the game received {rewarded_received} rewards")
stock = None
for level, outcome, before, after in undos:
    if stock is not None and before != stock:
        fail(f"level {level}: the undo stock was {before} at the tap, {stock} after the tap before it")
    want = before - 1 if outcome == FROM_STOCK else before + UNDO_REWARD - 1 if outcome == PAID_BY_AD else before
    if after != want:
        fail(f"level {level}: undo tapped ({outcome}) took the stock from {before} to {after}, not to {want}")
    stock = after
if stock is not None and progress.get("undoAmount") != stock:
    fail(f"the saved undo stock is {progress.get('undoAmount')}, the last undo tap left {stock}")

for t in (0, 1, 2):
    n = sum(1 for x, _ in paid if x == t)
    if received[t] != n:
        fail(f"the network paid {n} impressions of type {t}, the game received {received[t]}")

# The registry's own rule, replayed over what the network paid: append; at fifteen interstitials
# roll the total up into one event and start again.
attribution = []
path = os.path.join(data, "Attribution", "events.jsonl")
if os.path.exists(path):
    for l in open(path, errors="replace"):
        try:
            attribution.append(json.loads(l))
        except ValueError:
            pass
rollups = [r["amount"] for r in attribution if r.get("kind") == "custom_revenue" and r.get("name") == "inter15_last24hr"]
ad_revenue_records = sum(1 for r in attribution if r.get("kind") == "ad_revenue")
registry = read_record("Data/AdsRevenueRegistry.drux") or {"ads": []}
entries = [(e.get("adType"), e.get("revenue")) for e in registry.get("ads", [])]

def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))

def replay(payments):
    held, totals = [], []
    for t, r in payments:
        held.append((t, r))
        if sum(1 for x, _ in held if x == 1) >= 15:
            totals.append(sum(r for _, r in held))
            held = []
    return held, totals

in_flight = None
for pending in range(0, min(2, len(paid)) + 1):  # payments still on their way when the game closed
    held, totals = replay(paid[:len(paid) - pending])
    if (len(totals) == len(rollups) and all(close(a, b) for a, b in zip(totals, rollups))
            and len(held) == len(entries) and all(a == c and close(b, d) for (a, b), (c, d) in zip(held, entries))):
        in_flight = pending
        break
if in_flight is None:
    held, totals = replay(paid)
    fail(f"the revenue registry does not account for the network's payments: {len(paid)} paid, "
         f"{registered} registered; registry holds {len(entries)} entries (expected {len(held)}), "
         f"{len(rollups)} roll-ups (expected {len(totals)})")
elif in_flight > 1:
    fail(f"{in_flight} paid impressions never reached the registry before the game closed")
if in_flight is not None and registered != len(paid) - in_flight:
    fail(f"{registered} registrations logged for {len(paid) - in_flight} accounted payments")

# ---- The server's side -----------------------------------------------------------------------------
send_re = re.compile(r"^\[WebSocketManager\]\[SEND\] (\{.*\})")
sent = []
for l in lines:
    m = send_re.match(l)
    if m:
        raw = m.group(1)
        name = re.search(r'"request":"([^"]+)"', raw)
        rid = re.search(r'"request_id":"(-?\d+)"', raw)
        if name and rid:
            sent.append((name.group(1), int(rid.group(1))))
answered = []
server_errors = []
request_re = re.compile(r"\[Request\] \S+ user=\S+ (\S+) id=(-?\d+) -> (\S+)")
for l in open(server_log_path, errors="replace"):
    m = request_re.search(l)
    if m:
        answered.append((m.group(1), int(m.group(2)), m.group(3)))
        if m.group(3) != m.group(1):
            server_errors.append(l.strip())
for l in server_errors[:5]:
    fail("the server answered a request with an error: " + l[:300])
unanswered = [s for s in sent if not any(a[0] == s[0] and a[1] == s[1] for a in answered)]
last_open = max((i for i, l in enumerate(lines) if l == "[WSS] [WEB SOCKET OPEN]"), default=-1)
last_close = max((i for i, l in enumerate(lines) if "[WEB SOCKET CLOSED]" in l or "[WEB SOCKET ERROR]" in l), default=-1)
if not sent:
    fail("the game sent the server nothing")
for s in unanswered[:5]:
    fail(f"request {s[0]} id {s[1]} was sent and never answered by the server")
queue = read_record("Requests/requests_queue.drux") or {"requests": []}
pending = [r for r in queue.get("requests", []) if not r.get("is_processed")]
if pending:
    enqueued_after_close = set()
    if last_close > last_open:
        for l in lines[last_close:]:
            m = re.match(r"^\[APIManager\]\[Queue\]\[EnqueingRequest\] (-?\d+) ", l)
            if m:
                enqueued_after_close.add(int(m.group(1)))
    for r in pending:
        if r.get("request_id") not in enqueued_after_close:
            fail(f"queued request {r.get('request')} id {r.get('request_id')} was never answered")

# ---- Report ----------------------------------------------------------------------------------------
def mb(level):
    return f"{rss[level] / 1024:.1f} MB" if level in rss else "-"
peak = max((k for _, k in rss_profile), default=0)
print("soak: ---- report ----")
print(f"soak: seed {seed}, fill rate {fill}, levels {levels} (loads {len(loads)}, saved progress "
      f"{progress.get('currentLevel')}), exit status {status}")
def label(level):
    return f"level {level} (baseline)" if level == WARM else f"level {level}"
print("soak: resident memory: " + ", ".join(f"{label(l)} {mb(l)}" for l in samples) +
      f"; highest at a level load {peak / 1024:.1f} MB")
print(f"soak: frames {frames}, wall time {wall:.1f} s, {len(warnings)} warning lines, {len(error_lines)} error lines")
print(f"soak: ads: interstitials shown {shown['Interstitial']} (displayed by the game {displayed}), rewarded shown "
      f"{shown['Rewarded']}, rewards {rewards_earned}; impressions paid {len(paid)} (banner "
      f"{sum(1 for t, _ in paid if t == 0)}, interstitial {paid_interstitials}, rewarded "
      f"{sum(1 for t, _ in paid if t == 2)}), total {sum(r for _, r in paid):.4f} USD")
print(f"soak: items: {len(undos)} undo taps (" + ", ".join(f"{n} {o}" for o, n in sorted(outcomes.items())) +
      f"); rewarded shown {shown['Rewarded']}, paid {sum(1 for t, _ in paid if t == 2)}, rewards earned "
      f"{rewards_earned}, received {rewarded_received}")
print(f"soak: registry: {registered} registrations, {len(entries)} entries in the file, {len(rollups)} roll-ups of 15 "
      f"interstitials, {ad_revenue_records} attribution ad-revenue records"
      + (f", {in_flight} payment in flight at exit" if in_flight else ""))
print(f"soak: server: {len(sent)} requests sent, {len(sent) - len(unanswered)} answered; queue file "
      f"{len(queue.get('requests', []))} entries, {len(pending)} unprocessed")
if failures:
    print(f"soak: FAILED ({len(failures)} problems); files kept in {work}")
    sys.exit(1)
if keep:
    print(f"soak: passed; files kept in {work}")
else:
    shutil.rmtree(work, ignore_errors=True)
    print("soak: passed")
PY
