#!/usr/bin/env bash
# Installs what is needed, builds the suite and launches the converter.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

converter=build/bin/Pictavo.exe
if [ ! -x "$converter" ]; then
  echo "The converter is not part of this build yet; the libraries and tests are." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run it under a virtual one, e.g. 'xvfb-run -a $converter'." >&2
  exit 1
fi
exec "$converter" "$@"
