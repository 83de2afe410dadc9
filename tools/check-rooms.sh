#!/usr/bin/env bash
# Checks that the engine's rooms include only their own room and the rooms below them, and
# that the layers under the engine never include it: the direction the libraries' links
# declare, kept for headers too (an inline function crosses no link).
# Usage: tools/check-rooms.sh [project folder]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Lowest first; each may include the ones before it.
rooms=(text model import sound measure run)
status=0
for ((i = 0; i < ${#rooms[@]}; ++i)); do
  for ((j = i + 1; j < ${#rooms[@]}; ++j)); do
    if grep -rn --include='*.h' --include='*.cpp' "#include \"engine/${rooms[j]}/" \
         "engine/${rooms[i]}"; then
      echo "error: engine/${rooms[i]} includes engine/${rooms[j]}, a room above it" >&2
      status=1
    fi
  done
done
for layer in audio platform; do
  if grep -rn --include='*.h' --include='*.cpp' '#include "engine/' "$layer"; then
    echo "error: $layer/ includes engine/, which is built on it" >&2
    status=1
  fi
done
# The curve knows neither the presets nor the settings.
if grep -n '#include "engine/model/\(CurvePresets\|MixSettings\)' engine/model/CBeatCurve.*; then
  echo "error: the beat curve includes the presets or the settings" >&2
  status=1
fi
if [ "$(find engine -maxdepth 1 -type f ! -name CMakeLists.txt | wc -l)" -ne 0 ]; then
  echo "error: source files at engine/'s top; each belongs in a room" >&2
  status=1
fi
exit $status
