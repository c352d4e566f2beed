#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the data tools
# need. Safe to run again: packages already present are left alone.
set -euo pipefail

build_pkgs=(
  build-essential cmake ninja-build ccache pkg-config
  libwxgtk3.2-dev libgl2ps-dev libfftw3-dev
  # BLAS and LAPACK: OpenBLAS's serial build, which starts no threads; the
  # build links it from its own folder, whatever the BLAS alternative is.
  # LAPACKE's headers and static archive give the C interface.
  libopenblas0-serial libopenblas-serial-dev liblapacke-dev
  libcairo2-dev libopenjp2-7-dev libtiff-dev libpng-dev libjpeg-dev zlib1g-dev
  libglu1-mesa-dev libosmesa6-dev mesa-utils xvfb xauth libx11-dev libgtk-3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # A window manager for the tests that show the windows as on a desktop.
  openbox
  # The powder window's PDF graph is rendered back with pdftoppm.
  poppler-utils
  # The glyph atlas is rendered from Arial, which fontconfig maps to the
  # metrically equal Liberation Sans.
  fonts-liberation2
  # Two window tests read what the program exported with Python: the
  # powder table with numpy, the raster images with PIL.
  python3-numpy python3-pil
  # The thread-sanitizer build checks OpenMP regions through the LLVM
  # OpenMP runtime and its race-checking tool.
  libomp-14-dev
)
# Only the generators and fixture scripts in tools/ need these; CI does not
# run them, so they are installed when asked for (TOOLS=1).
tool_pkgs=(
  python3-cctbx python3-spglib python3-pymatgen python3-periodictable
  python3-xraylib python3-numpy python3-scipy python3-ase python3-gemmi
  python3-skimage python3-fabio python3-pil openbabel elk-lapw
  # The vector-export comparison renders the written files back.
  librsvg2-bin ghostscript
)

# Only tools/checks/fuzz.sh needs these: clang with the fuzzing engine and its
# OpenMP runtime (FUZZ=1).
fuzz_pkgs=(clang libclang-rt-14-dev libomp-14-dev)

want=("${build_pkgs[@]}")
if [ "${TOOLS:-0}" = "1" ]; then want+=("${tool_pkgs[@]}"); fi
if [ "${FUZZ:-0}" = "1" ]; then want+=("${fuzz_pkgs[@]}"); fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
