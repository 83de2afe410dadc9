#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# Sourced or run by run.sh and test.sh. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev fonts-dejavu-core libcairo2-dev
  xvfb xauth
  dbus at-spi2-core python3-dbus
  clang libclang-rt-14-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libavfilter-dev
  nlohmann-json3-dev libebur128-dev qt6-multimedia-dev
  libflac-dev libxml2-dev
  poppler-utils
  dpkg-dev lintian desktop-file-utils appstream shared-mime-info bash-completion
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "==> All build and test packages are installed."
  exit 0
fi

echo "==> Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: these packages are missing and this is not root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "==> Packages installed."
