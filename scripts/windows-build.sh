#!/usr/bin/env bash
# Cross-builds Kestrim for 64-bit Windows with Debian's MinGW-w64 and the Qt 6.4.2 SDK of
# ../shared/winsdk (or an unpacked one named by KESTRIM_WINSDK=DIR) into build-windows/:
# kestrim.exe, kestrim-sim.exe and every test that runs on Windows, warnings as errors, with
# Qt's DLLs and plugins and the MinGW runtime laid beside kestrim.exe in build-windows/deploy/
# as the installer lays them out. The central store is off (the SDK has no libpq).
#   scripts/windows-build.sh [--installer] [cmake --build arguments...]
# --installer also makes Kestrim-<version>-win64.exe with CPack's NSIS generator (makensis).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIM_WINDOWS_BUILD:-$root/build-windows}

installer=0
if [[ ${1:-} == --installer ]]; then
    installer=1
    shift
fi

for tool in x86_64-w64-mingw32-g++-posix cmake ninja; do
    command -v "$tool" >/dev/null || { echo "windows-build: $tool is missing (scripts/packages.txt)" >&2; exit 2; }
done

# The SDK: a folder given by KESTRIM_WINSDK, or the tarball of ../shared/winsdk unpacked once
# into a cache folder (again when the tarball changes).
if [[ -n ${KESTRIM_WINSDK:-} ]]; then
    sdk=$KESTRIM_WINSDK
    [[ -f $sdk/toolchain-mingw.cmake && -d $sdk/lib/cmake/Qt6 ]] ||
        { echo "windows-build: KESTRIM_WINSDK=$sdk is not an unpacked Qt SDK for MinGW-w64" >&2; exit 2; }
else
    tarball=$root/../shared/winsdk/qt6.4.2-mingw-w64.tar.xz
    if [[ ! -f $tarball ]]; then
        echo "windows-build: no Windows Qt SDK: $tarball is missing and KESTRIM_WINSDK is not set" >&2
        exit 2
    fi
    sdk=${XDG_CACHE_HOME:-$HOME/.cache}/kestrim-winsdk
    stamp="$(stat -c '%s %Y' "$tarball")"
    if [[ ! -f $sdk/.unpacked || $(cat "$sdk/.unpacked") != "$stamp" ]]; then
        echo "windows-build: unpacking the SDK into $sdk"
        rm -rf "$sdk"
        mkdir -p "$sdk"
        tar -xJf "$tarball" -C "$sdk"
        echo "$stamp" >"$sdk/.unpacked"
    fi
fi

launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# pkg-config must see the SDK's libraries (libxlsxwriter), never the host's.
export PKG_CONFIG_LIBDIR=$sdk/lib/pkgconfig
export PKG_CONFIG_PATH=

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$sdk/toolchain-mingw.cmake" -DKESTRIM_WINSDK_PREFIX="$sdk" \
    -DCMAKE_PREFIX_PATH="$sdk" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DKESTRIM_CENTRAL=OFF -DKESTRIM_WERROR=ON "${launcher[@]}" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh;--dlls;$sdk/bin"
cmake --build "$build" "$@"

# The program as installed: build-windows/deploy/bin/kestrim.exe with everything it loads.
rm -rf "$build/deploy"
cmake --install "$build" --prefix "$build/deploy" >/dev/null

if ((installer)); then
    (cd "$build" && cpack -G NSIS)
fi
