#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, skipping what is there.
#   tools/install-deps.sh            everything (the interface, the desktop host, the server)
#   tools/install-deps.sh --servers  only what lanxi-server and its tests need: no desktop, no Node.js
#   tools/install-deps.sh --package  only what building both packages needs: no test tool
set -euo pipefail

# What building lanxi-server needs.
server_packages=(
  build-essential cmake ninja-build git
  libboost-dev libssl-dev openssl libsimdjson-dev nlohmann-json3-dev
  # CPack reads the binaries' libraries with it (make package).
  file
)
server_test_packages=(
  libgtest-dev libgmock-dev
  # make fuzz: clang with its libFuzzer and sanitizer runtimes.
  clang libclang-rt-dev
  # lanxi-server's shared store (libpq), and the tests' own cluster (initdb, pg_ctl; runuser drops root).
  libpq-dev postgresql-15 util-linux
)
# What building the desktop host needs, with the interface (Node.js, below).
desktop_packages=(
  pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libbrotli-dev
  # The icons rendered from host/icons/icon.svg.
  librsvg2-bin
)
desktop_test_packages=(
  clang-format libbenchmark-dev
  # WebKit's TLS, for the host's https in the tests (a dependency of the installed package).
  glib-networking
  chromium webkit2gtk-driver xvfb xauth dbus dbus-x11 x11-utils libglib2.0-bin procps strace
  # The layout pass in Firefox (make test-firefox), driven over WebDriver BiDi.
  firefox-esr
  # Chromium and WebKit draw the interface's Chinese with it in tests and screenshots.
  fonts-noto-cjk
  # The package's desktop files checked.
  desktop-file-utils appstream
  # make test-package: Debian's checker of packages, with the manual pages' formatter.
  lintian man-db
  # make test-package: systemd-analyze verify and security over the server's unit.
  systemd
  # make test-package: what the server package depends on, installed into a scratch root.
  adduser ssl-cert
  # make test-package: the unit's system-call allow-list loaded as a seccomp filter.
  python3-seccomp
  # The desktop suite's window-system tests: real pointer drags and key presses, and a window manager.
  xdotool openbox
)

mode="${1:-}"
servers_only=false
[ "$mode" = "--servers" ] && servers_only=true

packages=("${server_packages[@]}")
case "$mode" in
  --servers) packages+=("${server_test_packages[@]}") ;;
  --package) packages+=("${desktop_packages[@]}") ;;
  *) packages+=("${server_test_packages[@]}" "${desktop_packages[@]}" "${desktop_test_packages[@]}") ;;
esac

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
