#!/usr/bin/env bash
# Runs the Windows test suite of a cross-built tree under Wine: a private
# prefix, a network namespace whose hosts file sends the agency's names to
# loopback, the test CA trusted in the prefix and the stand-in services
# listening there. Prints ctest's summary. Cleans up on any exit.
# Usage: tests/harness/run-windows.sh BUILD_DIR [ctest args...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
source "$here/lib.sh"

ns="corvel-$$"
corvel_harness_up "$ns" "$build/run" "$build"
corvel_in_ns "$ns" ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"
