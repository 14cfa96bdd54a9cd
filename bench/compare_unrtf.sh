#!/bin/sh
# Times rtfdump and `unrtf --text` on the same file, side by side, with their peak memory.
# Usage: bench/compare_unrtf.sh BUILD_DIR [FILE]
set -eu
build=$(cd "${1:?build directory}" && pwd)
file=${2:-$(dirname "$0")/../../shared/bench/wordprocessor.rtf}
[ -f "$file" ] || { echo "no $file, nothing to compare"; exit 0; }
file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
# unrtf writes the pictures it meets into the working directory.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
for tool in "$build/bin/rtfdump" "unrtf --text"; do
    /usr/bin/time -f "$tool: %e s wall, %U s user, %S s system, %M KB peak" $tool "$file" >/dev/null
done
