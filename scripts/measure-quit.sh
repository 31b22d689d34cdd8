#!/usr/bin/env bash
# Whole-process quit figure: from the window's quit request to the process's exit, with the game
# connected to a local decant-server.
#
#   scripts/measure-quit.sh [RUNS]      (default 10; the median and the largest are printed)
#
# Each run starts the game in a window on SDL's dummy video driver with a fresh data directory,
# waits until its start-up has authenticated, then sends SIGTERM, which SDL turns into the window's
# quit event (a desktop's close), and times the exit from outside. The quit request comes before the
# window is gone, so the figure bounds the time from the window closing to the exit. The server's
# log must show a clean close for every run ("closed by the client", never "stream truncated").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
export DECANT_GAME="$build/decant" DECANT_SERVER="$build/Server/decant-server"
export DECANT_DEV="$(bash "$root/scripts/dev-credentials.sh")"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for f in "$DECANT_GAME" "$DECANT_SERVER"; do
  [ -x "$f" ] || { echo "measure-quit: $f is missing: build first (scripts/build.sh)" >&2; exit 2; }
done
exec python3 - "$@" <<'PY'
import os, re, shutil, signal, statistics, subprocess, sys, tempfile, time

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
dev = os.environ["DECANT_DEV"]
work = tempfile.mkdtemp(prefix="decant-quit-")
server_log = open(os.path.join(work, "server.log"), "w+")
server = subprocess.Popen([os.environ["DECANT_SERVER"], "--address", "127.0.0.1", "--port", "0",
                           "--cert", f"{dev}/server.crt", "--key", f"{dev}/server.key",
                           "--secret-file", f"{dev}/signing-secret", "--store", f"sqlite:{work}/players.sqlite3"],
                          stdout=server_log, stderr=subprocess.STDOUT)
try:
    port = None
    for _ in range(500):
        m = re.search(r"listening on wss://127\.0\.0\.1:(\d+)/", open(server_log.name).read())
        if m:
            port = m.group(1)
            break
        time.sleep(0.01)
    if not port:
        sys.exit("measure-quit: the server did not come up")
    times = []
    for run in range(runs):
        data = os.path.join(work, f"data{run}")
        game = subprocess.Popen([os.environ["DECANT_GAME"], "--data-dir", data], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                env=dict(os.environ, DECANT_BACKEND_URL=f"wss://localhost:{port}/"))
        for raw in game.stdout:
            if b"[APIManager] At this point IsConnected True" in raw:
                break
        else:
            sys.exit("measure-quit: the game never connected")
        start = time.monotonic()
        game.send_signal(signal.SIGTERM)
        game.stdout.read()
        status = game.wait()
        times.append((time.monotonic() - start) * 1000)
        if status != 0:
            sys.exit(f"measure-quit: run {run + 1} exited {status}")
    time.sleep(0.2)
    text = open(server_log.name).read()
    clean, truncated = text.count("ended: closed by the client"), text.count("stream truncated")
    print(f"measure-quit: {runs} runs: quit request to exit median {statistics.median(times):.0f} ms, "
          f"largest {max(times):.0f} ms; server saw {clean} clean closes, {truncated} truncated streams")
    if clean != runs or truncated:
        sys.exit(1)
finally:
    server.terminate()
    server.wait()
    shutil.rmtree(work, ignore_errors=True)
PY
