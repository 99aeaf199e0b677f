#!/usr/bin/env bash
# The Windows window under Wine's own X11 driver on Xvfb, connected to the Linux kestrim-sim
# through COM5 (Wine's dosdevices/com5 linked to the simulator's pseudo-terminal), with a
# normal and an abnormal reading: saves a PNG of the window. Fails when the window is not shown
# or never sends the settings request within a minute.
#   tests/windows/screenshot.sh LINUX_KESTRIM_SIM KESTRIM_EXE OUT.png [en|zh]
# Needs Xvfb, xwd and xwininfo (x11-apps, x11-utils); scripts/xwd2png.py makes the PNG.
set -euo pipefail
sim=$1 exe=$2 out=$3 language=${4:-en}
. "$(dirname "$0")/com5-check.sh" screenshot "$exe"
trap 'echo "screenshot: FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

# A display of its own.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

# Wine's desktop process keeps the display it started with: a prefix still served from an
# earlier run without a display (the tests before this one) would draw nowhere. Its server ends
# first, so that everything starts anew on this display.
wine=${KESTRIM_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=$(dirname "$(readlink -f "$wine")")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
timeout 30 "$wineserver" -w 2>/dev/null || "$wineserver" -k 2>/dev/null || true
"$wine_run" cmd /c exit >/dev/null 2>&1 || true # the prefix
# Wine has none of the fonts the dialog templates name. Liberation Sans stands in for Arial
# (its metrics are Arial's) and AR PL UKai for 楷体, as on Linux; for 黑体 Wine picks a CJK font
# itself (Noto Sans CJK in its place makes the dialog units, and the window, taller).
cat >"$work/fonts.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"KaiTi"="AR PL UKai CN"
"楷体"="AR PL UKai CN"
REG
iconv -f UTF-8 -t UTF-16LE "$work/fonts.reg" | { printf '\xff\xfe'; cat; } >"$work/fonts16.reg"
"$wine_run" regedit /S "Z:${work//\//\\}\\fonts16.reg" >/dev/null 2>&1 ||
    fail "the font replacements could not be written to the Wine prefix"

mkfifo "$work/sim.in"
"$sim" --mode body <"$work/sim.in" >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
exec 3>"$work/sim.in"
for _ in $(seq 50); do [[ -s $work/sim.out ]] && break; sleep 0.1; done
pty=$(head -n 1 "$work/sim.out")
[[ $pty == /dev/pts/* ]] || fail "the simulator gave no pseudo-terminal"
mkdir -p "$WINEPREFIX/dosdevices" "$work/data"
ln -sfn "$pty" "$WINEPREFIX/dosdevices/com5"

"$wine_run" "$exe" --port 5 --connect --language "$language" --data "Z:${work//\//\\}\\data" \
    >"$work/kestrim.out" 2>"$work/kestrim.err" &
pids+=($!)
for _ in $(seq 600); do grep -q '^rx 55 AA 05 01' "$work/sim.err" && break; sleep 0.1; done
grep -q '^rx 55 AA 05 01' "$work/sim.err" || fail "kestrim.exe never asked COM5 for its settings"
sleep 3 # the environment reading that follows
echo 36.5 >&3
sleep 2
echo 38.6 >&3
sleep 4

# Every line is read (no early "head" or "grep -q"): a writer cut off by a closed pipe would
# fail the pipeline under pipefail.
tree=$(xwininfo -root -tree)
window=$(awk '/"kestrim.exe" "kestrim.exe"/ && !/Default IME/ && !/has no name/ && !id {id = $1}
    END {print id}' <<<"$tree")
[[ -n $window ]] || fail "kestrim.exe shows no window: $(grep kestrim <<<"$tree" || true)"
[[ $(xwininfo -id "$window") == *IsViewable* ]] || fail "the window is not shown"
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}')
xwd -root -silent >"$work/screen.xwd"
# shellcheck disable=SC2086
python3 "$root/scripts/xwd2png.py" "$work/screen.xwd" "$out" $geometry
echo "screenshot: $out ($language, window at $geometry)"
