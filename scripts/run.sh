#!/usr/bin/env bash
# Installs what is needed, builds the suite and launches the converter.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

converter=build/bin/Pictavo.exe
if [ ! -x "$converter" ]; then
  echo "The build did not produce $converter; see its output above." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the converter on. Run it on a virtual one:" >&2
  echo "  xvfb-run -a bash scripts/run.sh      (or, once built: xvfb-run -a $converter)" >&2
  exit 1
fi
exec "$converter" "$@"
