#!/usr/bin/env bash
# The serial path of a Windows kestrim.exe, end to end under Wine: the Linux kestrim-sim on a
# pseudo-terminal, Wine's dosdevices/com5 linked to it, and kestrim.exe --record --port COM5
# opening \\.\COM5 through the Windows serial API. The same readings go at the same moment to
# a Linux kestrim --record on a second simulator. Each desk's lines must reach its standard
# output (a pipe), kestrim.exe, its voice on, must go on recording with a log that Wine's
# voiceless SAPI does not flood, and the day, warning, index and settings files must be byte for byte the
# same, except the index's PATH, which takes "\" on Windows.
#   tests/windows/serial-path.sh LINUX_KESTRIM LINUX_KESTRIM_SIM KESTRIM_EXE
set -euo pipefail
linux_kestrim=$1 sim=$2 exe=$3
. "$(dirname "$0")/com5-check.sh" serial-path "$exe"

"$wine_run" cmd /c exit >/dev/null 2>&1 || true # the prefix, made before the clock starts

# Two simulators, each fed through a FIFO kept open by this script.
mkfifo "$work/windows.in" "$work/linux.in"
"$sim" --mode body <"$work/windows.in" >"$work/windows.sim" 2>/dev/null &
pids+=($!)
"$sim" --mode body --link "$work/linux/Ports/com5" <"$work/linux.in" >"$work/linux.sim" 2>/dev/null &
pids+=($!)
exec 3>"$work/windows.in" 4>"$work/linux.in"
for _ in $(seq 50); do
    [[ -s $work/windows.sim && -s $work/linux.sim ]] && break
    sleep 0.1
done
pty=$(head -n 1 "$work/windows.sim")
[[ $pty == /dev/pts/* ]] || fail "the simulator gave no pseudo-terminal"
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$pty" "$WINEPREFIX/dosdevices/com5"

# The desks; their standard output and error are pipes, as under a service or a script.
mkdir -p "$work/windows"
windows_data="Z:${work//\//\\}\\windows"
# kestrim.exe with its voice on: Wine has no usable voice, and the desk must go on.
"$wine_run" "$exe" --record --port COM5 --data "$windows_data" \
    > >(cat >"$work/windows.out") 2> >(cat >"$work/windows.err") &
pids+=($!)
# The Linux desk starts when the Windows one has: both then report the settings in the same
# second more often than not.
for _ in $(seq 600); do
    grep -q answered "$work/windows.err" 2>/dev/null && break
    sleep 0.1
done
KESTRIM_SPEECH=off "$linux_kestrim" --record --port COM5 --data "$work/linux" \
    > >(cat >"$work/linux.out") 2> >(cat >"$work/linux.err") &
pids+=($!)
for _ in $(seq 600); do
    grep -q answered "$work/windows.err" 2>/dev/null && grep -q answered "$work/linux.err" 2>/dev/null && break
    sleep 0.1
done
grep -q answered "$work/windows.err" ||
    fail "kestrim.exe never reached the thermometer on COM5: $(cat "$work/windows.err")"
grep -q answered "$work/linux.err" || fail "the Linux desk never reached its thermometer"
sleep 3 # the environment reading that follows the settings report

# The same readings to both, each just after a second begins, so both stamp the same second.
readings=(36.5 38.2 36.9 39.1 37.0)
n=0
for reading in "${readings[@]}"; do
    n=$((n + 1))
    sleep "0.$((1000 - 10#$(date +%N | cut -c1-3)))" 2>/dev/null || true
    sleep 0.05
    echo "$reading" >&3
    echo "$reading" >&4
    for _ in $(seq 100); do
        [[ $(wc -l <"$work/windows.out") -ge $n && $(wc -l <"$work/linux.out") -ge $n ]] && break
        sleep 0.1
    done
    [[ $(wc -l <"$work/windows.out") -ge $n ]] ||
        fail "reading $n never reached kestrim.exe's standard output: $(cat "$work/windows.out")"
done
sleep 1
diff -u "$work/linux.out" <(tr -d '\r' <"$work/windows.out") ||
    fail "the lines on standard output differ"

# Wine's SAPI lists a voice whose attributes cannot be read; Qt's plugin warns for each look.
voiceless=$(grep -c 'no voice for language=409 on this system' "$work/windows.err" || true)
[[ $voiceless -le 1 ]] || fail "kestrim.exe said $voiceless times that it has no voice"
[[ $(grep -c 'ISpDataKey::EnumValues failed' "$work/windows.err" || true) -le 1 ]] ||
    fail "Qt's SAPI warning is repeated in kestrim.exe's log"
[[ $(wc -l <"$work/windows.err") -lt 40 ]] || fail "kestrim.exe's log is flooded: $(sort "$work/windows.err" | uniq -c | sort -rn | head -5)"

day=$(date +%Y%m%d)
sub=TempData/$(date +%Y)/$(date +%m)
files=("$sub/$day-05.txt" "$sub/$day-warning.txt" "$sub/$day-05-settings.txt" "Ini/$(date +%F).ini")
for file in "${files[@]}"; do
    [[ -f $work/linux/$file ]] || fail "the Linux desk wrote no $file"
    [[ -f $work/windows/$file ]] || fail "kestrim.exe wrote no $file"
    expected=$work/linux/$file
    if [[ $file == *-settings.txt ]]; then
        # Its line begins with the time the thermometer's settings were reported on connecting,
        # which is each desk's own; the rest is compared byte for byte.
        expected=$work/expected.settings
        actual=$work/actual.settings
        cut -d, -f2- "$work/linux/$file" >"$expected"
        cut -d, -f2- "$work/windows/$file" >"$actual"
        cmp "$expected" "$actual" || fail "$file differs from the Linux build's"
        continue
    elif [[ $file == Ini/* ]]; then
        # The index names the day's files in the system's own way: TempData\2026\12\20261212.
        expected=$work/expected.ini
        sed '/^PATH=/ s|/|\\|g' "$work/linux/$file" >"$expected"
        grep -q '^PATH=TempData\\' "$work/windows/$file" || fail "the index's PATH is not in backslashes"
    fi
    cmp "$expected" "$work/windows/$file" || {
        diff -u "$expected" "$work/windows/$file" | cat -A | head -20 >&2
        fail "$file differs from the Linux build's"
    }
done
[[ $(grep -c . "$work/windows/$sub/$day-05.txt") -eq ${#readings[@]} ]] || fail "not every reading was stored"
echo "serial-path: ${#readings[@]} readings through COM5 under Wine; ${#files[@]} files byte for byte as on Linux"
