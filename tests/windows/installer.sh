#!/usr/bin/env bash
# The NSIS installer under Wine, in a fresh prefix: installs silently (/S /D=…), starts the
# installed kestrim.exe --version and --export of a small data folder (the day copied back as
# TXT byte for byte, the CSV as the Linux build writes it), then uninstalls silently and checks
# that the program's files are gone and the user's records are kept.
#   tests/windows/installer.sh INSTALLER FIXTURE_FOLDER LINUX_KESTRIM
set -euo pipefail
installer=$1 fixture=$2 linux_kestrim=$3
wine=${KESTRIM_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
cleanup() {
    "${wine%64}server64" -k 2>/dev/null || wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installer: FAIL: $*" >&2; exit 1; }

"$wine" wineboot -i >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
"$wine" "$installer" /S '/D=C:\Kestrim' >/dev/null 2>&1 || fail "the installer failed"
for file in bin/kestrim.exe bin/kestrim-sim.exe bin/Qt6Core.dll bin/libstdc++-6.dll \
    bin/platforms/qwindows.dll bin/platforms/qoffscreen.dll bin/styles/qwindowsvistastyle.dll \
    Uninstall.exe; do
    [[ -f $drive/Kestrim/$file ]] || fail "the installer did not put $file in C:\\Kestrim"
done

version=$("$wine" 'C:\Kestrim\bin\kestrim.exe' --version | tr -d '\r')
[[ $version == "kestrim "* ]] || fail "the installed kestrim.exe --version said \"$version\""

# A user's records: 8 December 2026 on COM3.
records=$drive/users/Public/Records
mkdir -p "$records/TempData/2026/12" "$work/linux/TempData/2026/12"
cp "$fixture/20261208-03.txt" "$fixture/20261208-warning.txt" "$records/TempData/2026/12/"
cp "$fixture/20261208-03.txt" "$fixture/20261208-warning.txt" "$work/linux/TempData/2026/12/"
for format in txt csv; do
    "$wine" 'C:\Kestrim\bin\kestrim.exe' --data 'C:\users\Public\Records' --day 2026-12-08 \
        --port COM3 --export "C:\\users\\Public\\day.$format" >/dev/null 2>&1 ||
        fail "the installed kestrim.exe --export of a .$format failed"
    "$linux_kestrim" --data "$work/linux" --day 2026-12-08 --port COM3 \
        --export "$work/day.$format" >/dev/null 2>&1
    cmp "$work/day.$format" "$drive/users/Public/day.$format" ||
        fail "the .$format export differs from the Linux build's"
done
cmp "$fixture/20261208-03.txt" "$drive/users/Public/day.txt" || fail "the TXT export is not the day file"

"$wine" 'C:\Kestrim\Uninstall.exe' /S >/dev/null 2>&1 || fail "the uninstaller failed"
# The uninstaller runs on from a copy of itself: wait for it to finish.
for _ in $(seq 300); do
    [[ ! -e $drive/Kestrim/bin && ! -e $drive/Kestrim/Uninstall.exe ]] && break
    sleep 0.2
done
[[ ! -e $drive/Kestrim/bin/kestrim.exe ]] || fail "kestrim.exe is still installed"
[[ ! -e $drive/Kestrim/bin ]] || fail "the uninstaller left $(find "$drive/Kestrim" | head -5)"
cmp "$fixture/20261208-03.txt" "$records/TempData/2026/12/20261208-03.txt" ||
    fail "the uninstaller touched the user's records"
echo "installer: $(basename "$installer") ($(($(stat -c %s "$installer") / 1024)) KiB) installed," \
    "ran and uninstalled silently; the records were kept"
