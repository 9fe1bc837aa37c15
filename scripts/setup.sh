#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Quiet and quick when everything is present: dpkg is asked first, apt only
# when something is missing. --browser-test also installs the console's
# browser test's npm packages, which only the test command needs.
set -euo pipefail
browser_test=0
if [ "${1:-}" = --browser-test ]; then
  browser_test=1
fi

packages=(
  cmake ninja-build g++ pkg-config ccache
  clang libclang-rt-14-dev clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libjsoncpp-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpng-dev libfontconfig-dev fonts-noto-cjk
  libsqlite3-dev libboost-dev libdds-dev
  dpkg-dev
  chromium poppler-utils
)
# The console's browser test drives Debian's Chromium from Node with
# puppeteer-core, which brings no browser of its own. A Node already on the
# machine is used as it is.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi
root=$(cd "$(dirname "$0")/.." && pwd)

# The browser test's npm packages, pinned by its lock file.
npm_packages() {
  if [ "$browser_test" = 1 ] && [ ! -d "$root/tests/browser/node_modules/puppeteer-core" ]; then
    echo "setup: installing the browser test's npm packages"
    (cd "$root/tests/browser" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  npm_packages
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
npm_packages
echo "setup: done"
