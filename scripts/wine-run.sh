#!/usr/bin/env bash
# Runs a Windows program of build-windows/ under Wine, as CTest's CMAKE_CROSSCOMPILING_EMULATOR:
# with the DLLs and Qt plugins that the install step laid in build-windows/deploy/bin, in the
# Wine prefix KESTRIM_WINEPREFIX (made on first use) with Wine quiet and without a display
# driver unless DISPLAY is set.
#   scripts/wine-run.sh [--dlls DIR]... program.exe [arguments...]
# --dlls adds a folder of DLLs (Qt's bin folder, for Qt6Test.dll, which only tests load).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIM_WINDOWS_BUILD:-$root/build-windows}
wine=${KESTRIM_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
[[ -x $wine ]] || { echo "wine-run: wine64 is missing (apt-get install wine64)" >&2; exit 2; }

export WINEPREFIX=${KESTRIM_WINEPREFIX:-${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrim-wine}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=;mshtml=}
windows_path() { echo "Z:${1//\//\\}"; }
deploy=$(windows_path "$build/deploy/bin")
dlls=$deploy
while [[ ${1:-} == --dlls ]]; do
    dlls+=";$(windows_path "$2")"
    shift 2
done
export WINEPATH="$dlls${WINEPATH:+;$WINEPATH}"
export QT_PLUGIN_PATH="$deploy"
# Qt's offscreen platform on Windows draws with the fonts of one folder (Qt's own lib/fonts,
# which this SDK has not); Wine's C:\windows\Fonts is empty. Liberation stands in for Arial.
fonts=/usr/share/fonts/truetype/liberation2
[[ -z ${QT_QPA_FONTDIR:-} && -d $fonts ]] && export QT_QPA_FONTDIR="$(windows_path "$fonts")"
# Wine keeps the caller's QT_* variables from Windows programs (they are the host Qt's); a
# variable named WINEQT_* reaches the program as QT_*. So QT_QPA_PLATFORM=offscreen (CTest's
# environment for the widget tests), QT_LOGGING_RULES and the plugin path above get through.
while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_')
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1 || true
fi
# Qt Test and Qt's log write to the debugger's output on Windows when the program has no
# console (a console program under a Wine without one); Wine's debugstr channel gives those
# lines back, here on standard error, without its prefix.
export WINEDEBUG="$WINEDEBUG,warn+debugstr"
exec "$wine" "$@" 2> >(sed -u -E \
    -e '/^[0-9a-f]+:warn:debugstr:OutputDebugString[AW] /!b' \
    -e 's/^[0-9a-f]+:warn:debugstr:OutputDebugString[AW] L?"(.*)"$/\1/' \
    -e 's/\\n$//; s/\\n/\n/g; s/\\t/\t/g; s/\\"/"/g; s/\\\\/\\/g' >&2)
