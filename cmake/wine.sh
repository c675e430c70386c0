#!/bin/sh
# Runs a Windows program under Wine.  The first program of a Wine server
# starts the server's services, which takes seconds (half a minute when it
# makes the prefix), and they would hold that program's output open until
# they end, 10 s after the last program.  So one start with no output
# comes first, under a lock that programs starting at the same time wait
# for, and the server is kept for 10 s after its last program: each later
# start takes a tenth of a second.
wine=${TODO_WINE:-/usr/bin/wine}
prefix=${WINEPREFIX:-$HOME/.wine}
mkdir -p "$prefix"
exec 9>"$prefix.lock"
flock 9
# What is started under the lock must not hold it.
if "${TODO_WINESERVER:-/usr/bin/wineserver}" -p10 </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
fi
exec 9>&-
exec "$wine" "$@"
