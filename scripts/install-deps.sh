#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: packages
# already present are not fetched again.
#
#   scripts/install-deps.sh            what building and running the program need
#   scripts/install-deps.sh --package  that, plus what making the Debian package needs
#   scripts/install-deps.sh --test     that, plus the tools of the test suite
#   scripts/install-deps.sh --web      what building the web edition needs
#
# Each group says what its packages are for; add a package to the group of
# the step that needs it, with a word on why.
set -euo pipefail

# Building the program and its commands, and running them.
RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-charts-dev
  libqt6opengl6-dev libgl-dev  # Qt Charts needs the Qt OpenGL CMake package
  qt6-translations-l10n        # Japanese buttons in the standard dialogs
  fonts-ipafont-gothic         # the Japanese face of the window
  xdg-utils                    # ReadMe opens readme.txt through xdg-open
  libpulse-dev                 # the sound cue plays through PulseAudio's simple API (pulse_output.cpp)
  libsqlite3-dev               # the counting sessions' store (src/records/store.cpp, SQLite's C API)
)

# Making the Debian package (make package) from the program's tree.
PACKAGE_PACKAGES=(
  help2man                     # manual pages made from each command's --help
  dpkg-dev file                # cpack's dependencies of the package: dpkg-shlibdeps, and file to find the programs
)

# The web edition (make web): Debian's WebAssembly toolchain; its optimizer
# runs on node-acorn.
WEB_PACKAGES=(emscripten node-acorn)

# The test suite, the benchmarks and looking at the program.
TEST_PACKAGES=(
  "${PACKAGE_PACKAGES[@]}"     # the package is built and checked with the rest
  "${WEB_PACKAGES[@]}"         # the web edition is built and tested with the rest
  chromium                     # its browser tests (driven by playwright-core from npm)
  clang-format                 # the committed format is checked by a test
  clang-14 libclang-rt-14-dev  # libFuzzer targets of the parsers of outside input (-fsanitize=fuzzer)
  libgtest-dev libgmock-dev    # engine, batch and resource tests
  libbenchmark-dev             # the benchmarks
  pulseaudio pulseaudio-utils  # the sound tests' private audio server and its recorder
  xvfb xauth imagemagick       # the program on a virtual display, screenshots
  openbox x11-utils            # a real window manager for the frame test; xwininfo/xprop read its frame
  adwaita-qt6                  # a second desktop style (Adwaita-Dark) the window is tested under
  xdotool                      # find, drive and close the program's window on that display
  man-db                       # each manual page is rendered with man -l and checked
  desktop-file-utils appstream # validators of the desktop entry and the metainfo
  lintian                      # checks the Debian package
  g++-mingw-w64-x86-64-posix   # the Windows cross build of the Qt-free parts (posix threads)
  wine64                       # runs the Windows build's tests and commands
)

PACKAGES=("${RUN_PACKAGES[@]}")
case "${1:-}" in
  --package) PACKAGES+=("${PACKAGE_PACKAGES[@]}") ;;
  --test) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
  --web) PACKAGES=(cmake ninja-build "${WEB_PACKAGES[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--package|--test|--web]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
