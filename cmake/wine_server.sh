#!/bin/sh
# The Wine server of a test run, as a ctest fixture.  `start` makes the
# prefix where there is none (about 20 s) and starts the server, with no
# time-out, and its services, which the first program of a server would
# otherwise start; `stop` ends them.  So every program of the run meets
# the same server, ready, and none meets one that is starting or shutting
# down.  A server left by a run that was stopped half-way is ended first.
# The server and the services keep the output they are started with open
# for as long as they run, so they get none.
set -e
wineserver=${TODO_WINESERVER:-/usr/bin/wineserver}
stop() {
    # -k exits 1 where no server runs; -w waits until it has ended.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
}
case $1 in
start)
    mkdir -p "$WINEPREFIX"
    stop
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "${TODO_WINE:-/usr/bin/wine}" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
