#!/usr/bin/env bash
# decant-server under load and faults, on loopback only, with a pass/fail exit:
#
#   scripts/load-test.sh            short form (CI): under a minute
#   scripts/load-test.sh --full     the figures of bench/README.md: N = 50, 200 and 1,000
#
# Every run is build/bench/Server/decant_server_load (see bench/Server/ServerLoad.cpp), which
# starts its own decant-server processes and checks, for every request id of every client, exactly
# one recorded outcome: the answer, or "skipped" for a replay of a request the server had already
# carried out; no second answer, no request carried out twice (from the servers' own log lines),
# every answer dropped in flight replayed and answered "skipped", no connection left open by a
# server. Runs:
#   short: 50 clients for 5 s on SQLite with the server SIGKILLed and restarted at 2.5 s and one
#          answer in 25 lost in flight; the same for 3 s with 50 requests of each client unanswered
#          at once (a full queue replayed in one burst); then two server processes over one
#          throwaway PostgreSQL cluster, the same faults, each reconnect going to the other process
#          (skipped with a message when PostgreSQL is not installed).
#   full:  50, 200 and 1,000 clients for 10 s on SQLite without faults (the plain figures), then
#          the same with the kill at 5 s and one answer in 50 lost, and at 1,000 clients with 20
#          requests of each unanswered at once; two processes over PostgreSQL
#          at 200 and 1,000 clients with the same faults.
#
# The tool is $DECANT_BUILD_DIR/bench/Server/decant_server_load (default build/); the script
# builds it (and decant-server) there when the build folder exists. It needs the development
# credentials (scripts/dev-credentials.sh, made here when missing).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DECANT_BUILD_DIR:-$root/build}"
full=0
for argument in "$@"; do
    case "$argument" in
        --full) full=1 ;;
        -h|--help) sed -n '2,/^set /{/^#/p}' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "load-test: unknown argument $argument (see --help)" >&2; exit 2 ;;
    esac
done

bash "$root/scripts/dev-credentials.sh" >/dev/null || { echo "load-test: no development credentials" >&2; exit 2; }
if [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ]; then
    cmake --build "$build" -j4 --target decant_server_load >/dev/null || { echo "load-test: build failed" >&2; exit 2; }
fi
tool="$build/bench/Server/decant_server_load"
[ -x "$tool" ] || { echo "load-test: $tool is missing: build first (scripts/build.sh)" >&2; exit 2; }

failures=0
run() {
    echo "== decant_server_load $*"
    "$tool" "$@"
    local status=$?
    case $status in
        0) ;;
        3) echo "load-test: skipped: PostgreSQL is not installed (apt-get install postgresql)" ;;
        *) echo "load-test: FAIL (exit $status): decant_server_load $*"; failures=$((failures + 1)) ;;
    esac
}

if [ "$full" = 0 ]; then
    run --clients 50 --seconds 5 --hold 50 --kill-after 2.5 --lose-every 25
    run --clients 50 --seconds 3 --hold 0 --window 50 --kill-after 1.5 --lose-every 25
    run --clients 50 --seconds 5 --hold 0 --servers 2 --store postgresql --kill-after 2.5 --lose-every 25
else
    for clients in 50 200 1000; do
        run --clients "$clients" --seconds 10 --hold "$clients"
    done
    for clients in 50 200 1000; do
        run --clients "$clients" --seconds 10 --hold 0 --kill-after 5 --lose-every 50
    done
    run --clients 1000 --seconds 10 --hold 0 --window 20 --kill-after 5 --lose-every 50
    for clients in 200 1000; do
        run --clients "$clients" --seconds 10 --hold 0 --servers 2 --store postgresql --kill-after 5 --lose-every 50
    done
fi

if [ "$failures" -gt 0 ]; then
    echo "load-test: $failures run(s) failed"
    exit 1
fi
echo "load-test: passed"
