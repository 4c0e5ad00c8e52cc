#!/usr/bin/env bash
# Late-bound member access under wine cscript: put+get loops on members of
# Corvel's objects against the same loop on Scripting.Dictionary, interleaved,
# printing the ratio (see dispatch_bench.vbs). Builds the DLL and brings up the
# test harness (namespace, prefix, stand-ins) as the example does; run as root.
# Usage: bench/dispatch_bench.sh [pairs [rounds]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" win >/dev/null
source "$root/tests/harness/lib.sh"

ns="corvel-bench-$$"
corvel_harness_up "$ns" "$root/build/win/bench-run" "$root/build/win"
script=$(corvel_in_ns "$ns" winepath -w "$root/bench/dispatch_bench.vbs" 2>/dev/null)
corvel_in_ns "$ns" wine cscript //nologo "$script" "$@" | iconv -f CP850 -t UTF-8 | tr -d '\r'
exit "${PIPESTATUS[0]}"
