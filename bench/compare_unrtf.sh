#!/bin/sh
# Times rtfdump and `unrtf --text` on the same file, side by side, with their peak memory.
# Usage: bench/compare_unrtf.sh BUILD_DIR [FILE]
set -eu
build=${1:?build directory}
file=${2:-$(dirname "$0")/../../shared/bench/wordprocessor.rtf}
[ -f "$file" ] || { echo "no $file, nothing to compare"; exit 0; }
for tool in "$build/bin/rtfdump" "unrtf --text"; do
    /usr/bin/time -f "$tool: %e s wall, %U s user, %M KB peak" $tool "$file" > /dev/null
done
