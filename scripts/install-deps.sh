#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that every make target and test uses: building, testing,
# fuzzing, benchmarks, screenshots, packaging and the install check.
# Only packages that are missing are installed; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build: the compiler, CMake and Ninja, Qt 6 and the keyboard library its CMake looks for
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
  # spreadsheet workbooks (xlsx): libxlsxwriter writes them, minizip and expat read them
  libxlsxwriter-dev libminizip-dev libexpat1-dev
  # run: the platform plugins, a font with Chinese glyphs, Qt's own translations
  qt6-qpa-plugins fonts-wqy-microhei qt6-translations-l10n
  # tests, benchmarks and fuzzing (clang's libFuzzer), the window under a virtual display
  libgtest-dev libgmock-dev libbenchmark-dev git
  # the independent readers and writers of the spreadsheet round-trip tests (Python's csv
  # module and openpyxl)
  python3 python3-openpyxl
  clang libclang-rt-14-dev
  xvfb xauth
  # icons, packaging and the install check: rsvg-convert, dpkg-shlibdeps, file (CPack's
  # Debian generator), the validators, the MIME database, man and lintian
  librsvg2-bin dpkg-dev file desktop-file-utils appstream shared-mime-info man-db lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: these Debian packages are missing: ${missing[*]}" >&2
    echo "install-deps.sh: run this script as root, or install sudo, to install them" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
# Waits for another package manager (an unattended upgrade, say) instead of failing.
lock=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
