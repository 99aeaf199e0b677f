# Sourced by the Windows checks that link Wine's COM5 to a simulator's pseudo-terminal: the Wine
# prefix and the build they run, a scratch folder, the processes they start (ended last first,
# then the link and the folder go), and how a check fails.
#   . com5-check.sh CHECK_NAME KESTRIM_EXE
check_name=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wine_run=$root/scripts/wine-run.sh
export WINEPREFIX=${KESTRIM_WINEPREFIX:-$HOME/.cache/kestrim-wine}
export KESTRIM_WINEPREFIX=$WINEPREFIX
export KESTRIM_WINDOWS_BUILD=${KESTRIM_WINDOWS_BUILD:-$(cd "$(dirname "$2")/../.." && pwd)}
work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    sleep 0.5
    rm -f "$WINEPREFIX/dosdevices/com5"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$check_name: FAIL: $*" >&2
    exit 1
}
