#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (as root), then the page's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libepoxy-dev libwebkit2gtk-4.1-dev libsecret-1-dev libasio-dev libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libbrotli-dev libsodium-dev libgtest-dev libgmock-dev libicu-dev librsvg2-bin
  nodejs npm
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
)
if [ "${1:-}" = "--test" ]; then
  packages+=(xvfb xauth dbus-daemon webkit2gtk-driver gnome-keyring libsecret-tools chromium socat openssl clang-format minisign lintian)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node may come from elsewhere than Debian; only ask apt for it when there is none.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [ "$p" = nodejs ] || [ "$p" = npm ] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
