#!/usr/bin/env bash
# Benchmark (not a test): the time of one WSLSP call from VBScript through
# Corvel.dll and WinINet to the stand-in service, under Wine in the harness's
# namespace. Prints milliseconds per call.
# Usage: bench/wslsp_roundtrip.sh [BUILD_DIR (build/win)] [CALLS (50)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win}" && pwd)
calls=${2:-50}
source "$root/tests/harness/lib.sh"

ns="corvel-roundtrip-$$"
corvel_harness_up "$ns" "$build/roundtrip-run" "$build"
script=$(corvel_in_ns "$ns" winepath -w "$root/bench/wslsp_roundtrip.vbs" 2>/dev/null)
corvel_in_ns "$ns" wine cscript //nologo "$script" "$calls" | tr -d '\r'
exit "${PIPESTATUS[0]}"
