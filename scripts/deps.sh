# Installs the Debian packages that Vellumark needs, only those missing.
# Sourced by scripts/run and scripts/test; the package list is the one place
# that names them.
VELLUMARK_BUILD_PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-svg-dev \
libpugixml-dev libzip-dev zlib1g-dev libfontconfig-dev nlohmann-json3-dev libpoppler-cpp-dev libgtest-dev libgmock-dev libbenchmark-dev \
libsqlite3-dev libpq-dev fonts-noto-cjk fonts-arphic-ukai fontconfig qt6-translations-l10n libreoffice-dev qt6-pdf-dev"
VELLUMARK_RUN_PACKAGES="libreoffice-writer-nogui xdg-utils"
VELLUMARK_TEST_PACKAGES="libreoffice-writer-nogui zxing-cpp-tools libzxing-dev poppler-utils xvfb xauth \
python3-fonttools postgresql libxcb1-dev"

vellumark_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

vellumark_build() {
  local dir="$1"
  cmake -S "$VELLUMARK_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" -j2
}
