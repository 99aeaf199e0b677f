#!/usr/bin/env bash
# The Windows part of the tests, here under Wine: builds with scripts/windows-build.sh (and
# the installer), runs the Windows build's tests that pass under Wine through CTest, the serial
# path end to end (tests/windows/serial-path.sh: the Linux kestrim-sim on a pseudo-terminal
# behind Wine's COM5, kestrim.exe --record, files compared with the Linux build's) and the
# installer's silent install and uninstall (tests/windows/installer.sh).
#   scripts/windows-test.sh [LINUX_BUILD]
# LINUX_BUILD (default build-test) holds the Linux kestrim and kestrim-sim to compare with.
# Without the SDK (../shared/winsdk or KESTRIM_WINSDK) it says so and exits 2.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=${1:-$root/build-test}
build=${KESTRIM_WINDOWS_BUILD:-$root/build-windows}
export KESTRIM_WINDOWS_BUILD=$build
wine=${KESTRIM_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
for tool in "$wine" makensis Xvfb xwd xwininfo; do
    command -v "$tool" >/dev/null ||
        { echo "windows-test: $tool is missing (wine64, nsis, xvfb, x11-apps, x11-utils: scripts/packages.txt)" >&2; exit 2; }
done
started=$(date +%s)

# The tests run under Wine. Not run there, by name (each runs on the MSVC runner):
# - tst_controls: on the offscreen platform Qt for Windows draws with FreeType from a font
#   folder, not with the system's fonts, and the mnemonic's underline is not drawn where the
#   test looks for it (the test passes on the windows platform under Wine, with a display);
# - tst_window_sim: passes under Wine, but takes 70 to 85 s there alone and went over CTest's
#   120 s beside another test;
# - tst_export_command: its cases pass under Wine (in 22 to 30 s), but in two runs of four its
#   process was then held open until CTest's 120 s limit: a program started under Wine (Wine's
#   server or system programs, started with the test's first kestrim.exe) keeps the test's
#   standard output and error open;
# - tst_historywindow: passes, but Wine now and then misses a day file rewritten by another
#   program (shownDayVanishesOrIsRewritten saw the old rows in one run of three): Wine's change
#   notifications, which Qt's file watcher waits on, are not reliable enough for a CI test;
# - tst_record_command: it makes its ports with symbolic links, /dev/null and files a Windows
#   port cannot be, and its first case waits on the window and kestrim.exe sharing a port;
# - tst_robustness_sim: kills kestrim.exe over and over for up to 400 s, longer than this
#   whole part; not yet run under Wine;
# - tst_centralparts and tst_centralsync: POSIX permission bits and a retry count timed for
#   Linux (the central store is off in this build).
tests=(tst_framecodec tst_portmap tst_measurement tst_recordline tst_voicepicker
    tst_speechannouncer tst_speechchain tst_dayrecords tst_recordlistmodel tst_thermometer
    tst_devicethermometer tst_station tst_environmentquery tst_settingscommand tst_dayexport
    tst_recorddeletion tst_daysettings tst_launch tst_dayhistory tst_dialogtemplate
    tst_pointer tst_temperature tst_reports tst_daysources tst_serial_sim
    tst_export_delete tst_export_delete_sim)

# Only what is run is built: the programs and those tests.
"$root/scripts/windows-build.sh" --installer -j2 --target kestrim kestrim-sim "${tests[@]}"

# A Wine prefix of this run's own.
export KESTRIM_WINEPREFIX=${KESTRIM_WINEPREFIX:-$build/wineprefix}
(IFS='|' && cd "$build" && ctest --output-on-failure -j2 -R "^(${tests[*]})\$")

"$root/tests/windows/serial-path.sh" "$linux/src/app/kestrim" "$linux/tools/kestrim-sim/kestrim-sim" \
    "$build/deploy/bin/kestrim.exe"
# The window itself under Wine's X11 driver on Xvfb, connected through COM5 (with Wine's com1 on
# the machine's /dev/ttyS0, where there is one, the window's port probe must not hold its start).
"$root/tests/windows/screenshot.sh" "$linux/tools/kestrim-sim/kestrim-sim" \
    "$build/deploy/bin/kestrim.exe" "$build/kestrim-wine.png"
"$root/tests/windows/installer.sh" "$build"/Kestrim-*-win64.exe "$root/tests/unit/fixtures/report" \
    "$linux/src/app/kestrim"

echo "windows-test: the Windows part took $(($(date +%s) - started)) s"
