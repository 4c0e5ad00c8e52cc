#!/usr/bin/env bash
# The main job: builds Corvel.dll, registers it in a private Wine prefix and
# runs the example client against local stand-ins of AFIP's services, inside a
# network namespace whose hosts file sends the agency's names to loopback.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" win
source "$root/tests/harness/lib.sh"

build="$root/build/win"
ns="corvel-example-$$"
export CORVEL_NETNS=$ns
export CORVEL_RUN_DIR="$build/example-run"
rm -rf "$CORVEL_RUN_DIR"
mkdir -p "$CORVEL_RUN_DIR"
corvel_wine_env "$CORVEL_RUN_DIR/wineprefix"
services="$root/tests/harness/services.sh"

cleanup() {
  set +e
  [ -x "$services" ] && "$services" stop
  corvel_in_ns "$ns" wineserver -k 2>/dev/null
  corvel_netns_down "$ns"
}
trap cleanup EXIT
# A signal ends the run (and so runs cleanup) even when the command it hit survives it.
trap 'exit 130' INT TERM HUP

corvel_netns_up "$ns"
corvel_prefix_create "$ns"
[ -x "$services" ] && "$services" start
corvel_register_dll "$ns" "$build/src/com/Corvel.dll"
# cscript writes in the console's OEM code page, with CR LF line ends.
corvel_in_ns "$ns" wine cscript //nologo "$(winepath -w "$root/examples/liquidacion.vbs")" |
  iconv -f CP850 -t UTF-8 | tr -d '\r'
exit "${PIPESTATUS[0]}"
