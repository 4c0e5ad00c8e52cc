#!/usr/bin/env bash
# The main job: builds Corvel.dll, registers it in a private Wine prefix and
# runs the example client through a whole liquidation against local stand-ins
# of AFIP's services, inside a network namespace whose hosts file sends the
# agency's names to loopback. The example logs in with the test PKI that the
# stand-ins trust.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" win
source "$root/tests/harness/lib.sh"

ns="corvel-example-$$"
corvel_harness_up "$ns" "$root/build/win/example-run" "$root/build/win"
# Every Wine process runs inside the namespace: the wineserver, which owns the
# sockets, starts with the first one.
script=$(corvel_in_ns "$ns" winepath -w "$root/examples/liquidacion.vbs" 2>/dev/null)
# cscript writes in the console's OEM code page, with CR LF line ends.
corvel_in_ns "$ns" wine cscript //nologo "$script" |
  iconv -f CP850 -t UTF-8 | tr -d '\r'
exit "${PIPESTATUS[0]}"
