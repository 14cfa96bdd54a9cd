# Shared by scripts/run and scripts/test: install what the build needs, then configure and build.
# Sourced, not run: it sets ROOT and BUILD for the caller.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    fonts-liberation fonts-wine fonts-sjfonts fonts-urw-base35
    libbenchmark-dev python3 libstemmer-dev poppler-utils
    clang-14 libclang-rt-14-dev unrtf
    desktop-file-utils appstream dpkg-dev binutils-mingw-w64-x86-64
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages; run as root: apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
fi

werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTRAVIN_WERROR=$werror >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
