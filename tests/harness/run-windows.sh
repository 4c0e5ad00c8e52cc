#!/usr/bin/env bash
# Runs the Windows test suite of a cross-built tree under Wine: a private
# prefix, a network namespace whose hosts file sends the agency's names to
# loopback, the test CA trusted in the prefix and the stand-in services
# listening there. Prints ctest's summary. Cleans up on any exit.
# Usage: tests/harness/run-windows.sh BUILD_DIR [ctest args...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
shift
source "$here/lib.sh"

ns="corvel-$$"
export CORVEL_NETNS=$ns
export CORVEL_RUN_DIR="$build/run"
rm -rf "$CORVEL_RUN_DIR"
mkdir -p "$CORVEL_RUN_DIR"
export CORVEL_BUILD_DIR=$build
corvel_wine_env "$CORVEL_RUN_DIR/wineprefix"
corvel_services_env

cleanup() {
  set +e
  [ -x "$here/services.sh" ] && "$here/services.sh" stop
  corvel_in_ns "$ns" wineserver -k 2>/dev/null
  corvel_netns_down "$ns"
}
trap cleanup EXIT
# A signal ends the run (and so runs cleanup) even when the command it hit survives it.
trap 'exit 130' INT TERM HUP

corvel_netns_up "$ns"
corvel_prefix_create "$ns"
# Optional stages that later areas provide: the test CA and the stand-in services.
[ -x "$here/services.sh" ] && "$here/services.sh" start
[ -f "$build/src/com/Corvel.dll" ] && corvel_register_dll "$ns" "$build/src/com/Corvel.dll"

corvel_in_ns "$ns" ctest --test-dir "$build" --output-on-failure --timeout 600 "$@"
