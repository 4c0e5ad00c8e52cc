#!/usr/bin/env bash
# Configures and builds one or more of the trees: native, asan, fuzz, win.
# Usage: scripts/build.sh [native|asan|fuzz|win]...   (default: native asan win)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
trees=("$@")
((${#trees[@]})) || trees=(native asan win)

for tree in "${trees[@]}"; do
  dir="$root/build/$tree"
  case "$tree" in
    native) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    asan)   args=(-DCMAKE_BUILD_TYPE=Debug -DCORVEL_SANITIZE=ON) ;;
    fuzz)   args=(-DCMAKE_BUILD_TYPE=Debug -DCORVEL_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    win)    args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64-posix.cmake") ;;
    *) echo "unknown tree: $tree" >&2; exit 2 ;;
  esac
  # Configure every time: new areas are found by globbing at configure time.
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
done
