#!/usr/bin/env bash
# Runs a Windows program of build-windows/ under Wine, as CTest's CMAKE_CROSSCOMPILING_EMULATOR:
# with the DLLs and Qt plugins that the install step laid in build-windows/deploy/bin, in the
# Wine prefix KESTRIM_WINEPREFIX (made on first use) with Wine quiet and without a display
# driver unless DISPLAY is set.
#   scripts/wine-run.sh program.exe [arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIM_WINDOWS_BUILD:-$root/build-windows}
wine=${KESTRIM_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
[[ -x $wine ]] || { echo "wine-run: wine64 is missing (apt-get install wine64)" >&2; exit 2; }

export WINEPREFIX=${KESTRIM_WINEPREFIX:-${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrim-wine}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=;mshtml=}
deploy="Z:${build//\//\\}\\deploy\\bin"
export WINEPATH="$deploy${WINEPATH:+;$WINEPATH}"
export QT_PLUGIN_PATH="$deploy"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
