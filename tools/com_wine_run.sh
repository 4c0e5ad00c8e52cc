#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build's own prefix
# (created on first use), and waits for that prefix's wineserver to finish.
# Usage: com_wine_run.sh PREFIX PROGRAM [ARGS...]
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
rc=0
wine "$@" || rc=$?
wineserver -w
exit $rc
