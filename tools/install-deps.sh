#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, skipping what is there.
#   tools/install-deps.sh            everything (the interface, the desktop host, the server)
#   tools/install-deps.sh --servers  only what lanxi-server and its tests need: no desktop, no Node.js
set -euo pipefail

server_packages=(
  build-essential cmake ninja-build git
  libboost-dev libssl-dev openssl libsimdjson-dev nlohmann-json3-dev libgtest-dev libgmock-dev
  # CPack reads the binaries' libraries with it (make package).
  file
  # make fuzz: clang with its libFuzzer and sanitizer runtimes.
  clang libclang-rt-dev
)
desktop_packages=(
  pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev glib-networking
  libbrotli-dev libbenchmark-dev
  chromium webkit2gtk-driver xvfb xauth dbus dbus-x11 x11-utils libglib2.0-bin procps strace
  # The layout pass in Firefox (make test-firefox), driven over WebDriver BiDi.
  firefox-esr
  # Chromium and WebKit draw the interface's Chinese with it in tests and screenshots.
  fonts-noto-cjk
  # The icons rendered from host/icons/icon.svg, and the package's desktop files checked.
  librsvg2-bin desktop-file-utils appstream
)

servers_only=false
[ "${1:-}" = "--servers" ] && servers_only=true

packages=("${server_packages[@]}")
$servers_only || packages+=("${desktop_packages[@]}")

missing=()
# The machine's own Node.js (with its npm) is kept; Debian's is only a fallback.
$servers_only || command -v npm >/dev/null || missing+=(nodejs npm)
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Another install (unattended upgrades, a second checkout's make) may hold the package
# manager's locks. apt-get waits for the dpkg lock itself; the package lists' lock has
# no such wait, so a refusal for it alone is retried for as long.
lock_wait_seconds=600
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait_seconds "$@"; }
update_package_lists() {
  local waited=0 output
  until output=$(apt_get update -qq 2>&1); do
    if ! grep -q "Could not get lock" <<<"$output" || ((waited >= lock_wait_seconds)); then
      echo "$output" >&2
      return 1
    fi
    sleep 5
    waited=$((waited + 5))
  done
}

if ((${#missing[@]})); then
  echo "安装系统软件包：${missing[*]}"
  update_package_lists
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

$servers_only && exit 0

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.install-stamp
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  npm ci --no-audit --no-fund
  touch "$stamp"
fi
