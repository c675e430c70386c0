#!/bin/sh
# Times VASKEL, CSVLIST and the bare copy BARECOPY in DOSBox at fixed
# cycles, so that the figures are those of one emulated machine whatever
# the host's load.  Each command runs in a DOSBox of its own, and the
# median time of a DOSBox that starts and ends without running anything
# is taken off each; the commands are interleaved, and each tool is paired
# with the copy of its own input in the same round.
#
#   bench/dos_timing.sh [DOS build] [host build]
#
# The folders default to build/dos (the dos workflow) and build/default
# (todo_generate).  SIZE (bytes of each input, 1000000), RUNS (rounds,
# 5) and CYCLES (DOSBox's fixed cycles a millisecond, 20000) may be set.
set -eu

dos=${1:-build/dos}
host=${2:-build/default}
size=${SIZE:-1000000}
runs=${RUNS:-5}
cycles=${CYCLES:-20000}
for program in "$dos/vaskel/VASKEL.EXE" "$dos/csvlist/CSVLIST.EXE" "$dos/bench/BARECOPY.EXE" \
    "$host/bench/todo_generate" "$host/vaskel/vaskel" "$host/csvlist/csvlist"; do
    [ -x "$program" ] || { echo "dos_timing.sh: $program is not built" >&2; exit 1; }
done
command -v dosbox > /dev/null || { echo "dos_timing.sh: dosbox is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/c"
"$host/bench/todo_generate" "$size" 42 "$work/c/IN.TXT" > /dev/null
"$host/bench/todo_generate" --csv "$size" 42 "$work/c/IN.CSV" > /dev/null
cp "$dos/vaskel/VASKEL.EXE" "$dos/csvlist/CSVLIST.EXE" "$dos/bench/BARECOPY.EXE" "$work/c/"
# What each run must write: the DOS programs write what the Linux ones do.
"$host/vaskel/vaskel" "$work/c/IN.TXT" "$work/VASKEL"
"$host/csvlist/csvlist" "$work/c/IN.CSV" > "$work/CSVLIST"
# DOSBox keeps its settings below HOME, and needs no screen or sound.
export HOME="$work" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The seconds that a DOSBox takes to run the command $1 (none if empty),
# which must write the file $2.
seconds() {
    rm -f "$work/c/OUT"
    {
        printf '[sdl]\nfullscreen=false\noutput=surface\n[dosbox]\nmachine=svga_s3\nmemsize=16\n'
        printf '[cpu]\ncore=normal\ncputype=386\ncycles=fixed %s\n' "$cycles"
        printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n[midi]\nmpu401=none\nmididevice=none\n'
        printf '[autoexec]\nmount c "%s"\nc:\n%s\nexit\n' "$work/c" "$1"
    } > "$work/dosbox.conf"
    start=$(date +%s.%N)
    dosbox -conf "$work/dosbox.conf" -noconsole > "$work/dosbox.log" 2>&1
    end=$(date +%s.%N)
    if [ -n "$2" ] && ! cmp -s "$2" "$work/c/OUT"; then
        echo "dos_timing.sh: $1 did not write what it should" >&2
        exit 1
    fi
    awk -v start="$start" -v end="$end" 'BEGIN { printf "%.4f\n", end - start }'
}

commands='empty
BARECOPY IN.TXT OUT
VASKEL IN.TXT OUT
BARECOPY IN.CSV OUT
CSVLIST IN.CSV > OUT'
round=0
: > "$work/times"
while [ "$round" -lt "$runs" ]; do
    round=$((round + 1))
    echo "$commands" | while read -r command; do
        case $command in
        empty) line= expected= ;;
        "BARECOPY IN.TXT OUT") line=$command expected=$work/c/IN.TXT ;;
        "BARECOPY IN.CSV OUT") line=$command expected=$work/c/IN.CSV ;;
        *) line=$command expected=$work/${command%% *} ;;
        esac
        time=$(seconds "$line" "$expected")
        printf '%s\t%s\t%s\n' "$round" "$command" "$time" >> "$work/times"
    done
done

echo "$runs rounds, $cycles cycles a millisecond, inputs of $size bytes; seconds less an empty start of DOSBox"
echo "| command | median s | ratio to the bare copy | spread |"
echo "| --- | --- | --- | --- |"
awk -F '\t' '
    function median(values, n,    i, j, t) {
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && values[j - 1] > values[j]; --j) {
                t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
            }
        return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
    }
    { time[$2, $1] = $3; rounds = $1 > rounds ? $1 : rounds }
    END {
        for (r = 1; r <= rounds; ++r) empty[r] = time["empty", r]
        base = median(empty, rounds)
        split("BARECOPY IN.TXT OUT|VASKEL IN.TXT OUT|BARECOPY IN.CSV OUT|CSVLIST IN.CSV > OUT", names, "|")
        for (k = 1; k <= 4; ++k) {
            copy = k <= 2 ? names[1] : names[3]
            low = 1e9; high = 0; lost = 0
            for (r = 1; r <= rounds; ++r) {
                net[r] = time[names[k], r] - base
                floor = time[copy, r] - base
                # On small inputs a copy can end within the noise of a start.
                if (floor <= 0) { lost = 1; continue }
                ratio[r] = net[r] / floor
                low = ratio[r] < low ? ratio[r] : low
                high = ratio[r] > high ? ratio[r] : high
            }
            if (lost)
                printf "| %s | %.3f | - | - |\n", names[k], median(net, rounds)
            else
                printf "| %s | %.3f | %.2f | %.2f-%.2f |\n", names[k], median(net, rounds), median(ratio, rounds), low, high
        }
    }' "$work/times"
