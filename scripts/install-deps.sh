#!/usr/bin/env bash
# Installs every Debian package that the build, the programs and the tests need.
# Idempotent: packages already present are skipped, and the package lists are
# refreshed at most once per run.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev hyperfine
  # platform and common layers
  libfmt-dev libssl-dev
  # window kit and its tests
  qt6-base-dev libqt6svg6 libgl-dev libpugixml-dev
  fonts-wqy-microhei xvfb xdotool x11-utils
  # the tray icon's end-to-end test: a window manager and an XEmbed tray host
  openbox trayer
  libxcb1-dev
  # conversion engine
  libmagickwand-6.q16-dev libheif-dev imagemagick
  # the engine processes' system-call filter
  libseccomp-dev
  # the installer's desktop entries are checked against the freedesktop rules
  # and started the way a desktop starts them
  desktop-file-utils libglib2.0-bin
  # online services, updater
  libcurl4-openssl-dev libjsoncpp-dev libminizip-dev zlib1g-dev
  # the web-view plugin's browser
  chromium-headless-shell
  # the setup package: the build's own release key, the archive; its tests run
  # programs as another account and inside a private mount namespace
  openssl tar util-linux
  # the zip reader's libFuzzer build
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update
  $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
