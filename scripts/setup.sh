# Shared by scripts/run and scripts/test. Sourced, not run: it sets ROOT and BUILD and offers
# install_packages (whatever of the lists given is missing) and build (configure, then build).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"

# Building and running the program: the compiler, Qt, and the faces its windows ask for.
RUN_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    fonts-liberation fonts-wine fonts-sjfonts fonts-urw-base35
    libstemmer-dev libtomlplusplus-dev libzip-dev
)

# Testing besides: the lesson generator's tests, the benchmark library and unrtf to compare
# with, clang and its fuzzer runtime, and the validators of the packaging files.
TEST_PACKAGES=(
    python3 libbenchmark-dev unrtf poppler-utils
    clang-14 libclang-rt-14-dev
    desktop-file-utils appstream dpkg-dev binutils-mingw-w64-x86-64
    shared-mime-info libglib2.0-bin libxml2-utils
)

install_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    if [[ $(id -u) -eq 0 ]]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages; run as root: apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

build() { # [cmake --build arguments...]
    local werror=OFF
    [[ "${CI:-}" == "true" ]] && werror=ON
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTRAVIN_WERROR=$werror >/dev/null
    cmake --build "$BUILD" -j "$(nproc)" "$@"
}
