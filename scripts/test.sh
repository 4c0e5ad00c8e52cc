#!/usr/bin/env bash
# Builds everything and runs every test: the native suite, the same suite under
# ASan+UBSan, the fuzz targets briefly, and the Windows suite under Wine.
# Ends with one line "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" || exit 1

passed=0
failed=0
logs="$root/build/logs"
mkdir -p "$logs"

# Adds a ctest run's counts to the totals; a run that printed no summary counts as one failure.
tally() {
  local name=$1 log=$2 rc=$3 line total bad
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    if grep -q 'No tests were found' "$log"; then
      echo "== $name: no tests"
      return
    fi
    echo "== $name: no summary (exit $rc)"
    failed=$((failed + 1))
    return
  fi
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  echo "== $name: $line"
}

run_stage() {
  local name=$1
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/$name.log"
  tally "$name" "$logs/$name.log" "${PIPESTATUS[0]}"
}

build_ok=1
for tree in native asan win fuzz; do
  if ! "$root/scripts/build.sh" "$tree" >"$logs/build-$tree.log" 2>&1; then
    echo "== build of $tree failed:"
    tail -n 40 "$logs/build-$tree.log"
    failed=$((failed + 1))
    build_ok=0
  fi
done

jobs=$(nproc)
[ -d build/native ] && run_stage native ctest --test-dir build/native -j "$jobs" --output-on-failure --timeout 300
[ -d build/asan ] && run_stage asan ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600
[ -d build/fuzz ] && run_stage fuzz ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --timeout 300
[ -d build/win ] && run_stage windows "$root/tests/harness/run-windows.sh" build/win -j 4

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$build_ok" -eq 1 ]
