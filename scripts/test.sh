#!/usr/bin/env bash
# The project's test command: installs what is needed, builds the normal and
# the sanitizer configuration, runs every test in both and prints a summary.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1

jobs=$(nproc)
declare -A outcome
overall=0

run_preset() {
  local preset=$1
  if cmake --preset "$preset" >/dev/null &&
     cmake --build --preset "$preset" -j "$jobs" &&
     ctest --preset "$preset" -j "$jobs"; then
    outcome[$preset]="passed"
  else
    outcome[$preset]="FAILED"
    overall=1
  fi
}

run_preset default
run_preset asan

echo
echo "== summary =="
for preset in default asan; do
  printf '%-8s %s\n' "$preset" "${outcome[$preset]}"
done
exit $overall
