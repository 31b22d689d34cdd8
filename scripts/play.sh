#!/usr/bin/env bash
# Installs what is missing, builds, starts a local decant-server and then the game; the server stops
# when the game exits. Arguments go to the game (for example --demo, --autoplay, --data-dir DIR).
#
#   --offline   the game plays without its backend: no server is started, and the game queues its
#               requests for a later run
#   --web       the browser build instead of the window (scripts/web.sh: served at
#               http://127.0.0.1:8080/ until Ctrl+C); the page connects to the same local server
#               over wss, once the browser trusts the development CA (README, "Playing in the
#               browser"); with --offline as well, the page plays offline (open it with ?offline)
#
# The server uses the development credentials of scripts/dev-credentials.sh (made on first run,
# outside the repository, in ${DECANT_DEV_DIR:-$HOME/.local/share/decant-dev}), keeps its players
# in decant-server.sqlite3 there and logs to decant-server.log beside it. It listens where the
# build's DECANT_BACKEND_URL points when that is this machine (wss://localhost:8443/ by default);
# a build aimed at another host starts no local server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

offline=0
web=0
for arg in "$@"; do
  case "$arg" in
    --offline) offline=1 ;;
    --web) web=1 ;;
    --help | -h | --demo) offline=1 ;;  # nothing here talks to the backend
  esac
done

url="$(sed -n 's/^DECANT_BACKEND_URL:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
url="${url:-wss://localhost:8443/}"
authority="${url#wss://}"
authority="${authority%%/*}"
host="${authority%:*}"
port="${authority##*:}"
[ "$port" = "$authority" ] && port=443
case "$host" in
  localhost | 127.0.0.1 | "[::1]") ;;
  *) offline=1 ;;  # the game's backend is elsewhere
esac

server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
}

if [ "$offline" -eq 0 ]; then
  dev="$(bash "$root/scripts/dev-credentials.sh")"
  log="$dev/decant-server.log"
  [ -f "$log" ] && mv -f "$log" "$log.1"
  address=127.0.0.1
  [ "$host" = "[::1]" ] && address=::1
  "$build/Server/decant-server" --address "$address" --port "$port" \
    --cert "$dev/server.crt" --key "$dev/server.key" --secret-file "$dev/signing-secret" \
    --store "sqlite:$dev/decant-server.sqlite3" 2>"$log" &
  server_pid=$!
  trap stop_server EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  for _ in $(seq 100); do
    grep -q "listening on" "$log" 2>/dev/null && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "play: decant-server did not start (the game plays offline):" >&2
      tail -n 3 "$log" >&2
      server_pid=""
      break
    fi
    sleep 0.1
  done
  [ -n "$server_pid" ] && echo "play: decant-server on $url (log: $log)" >&2
fi

status=0
if [ "$web" -eq 1 ]; then
  bash "$root/scripts/web.sh" || status=$?
else
  "$build/decant" "$@" || status=$?
fi
stop_server
exit "$status"
