# Sourced by run.sh and test.sh: the common start of both. Moves to the project folder,
# installs what is missing and builds build/ (RelWithDebInfo).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=$(nproc 2>/dev/null || echo 2)

echo "==> Checking build and test packages"
tools/install-deps.sh

echo "==> Building (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
