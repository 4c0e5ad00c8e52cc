#!/usr/bin/env bash
# Runs one client script under `wine cscript` and passes only when it printed
# its closing line with no failure: cscript itself exits 0 even when a script
# dies of an error, so the exit code alone proves nothing.
# Usage: run_script.sh SCRIPT
set -uo pipefail
script=$1
out=$(wine cscript //nologo "$(winepath -w "$script" 2>/dev/null)" 2>&1)
rc=$?
printf '%s\n' "$out"
last=$(printf '%s\n' "$out" | tr -d '\r' | grep -E '^== done: [0-9]+ failed$' | tail -n 1)
if [ -z "$last" ]; then
  echo "run_script: no closing line (the script stopped early; cscript exit $rc)"
  exit 1
fi
[ "$last" = "== done: 0 failed" ]
