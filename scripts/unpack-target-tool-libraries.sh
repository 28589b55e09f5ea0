#!/usr/bin/env bash
# Downloads the target architecture's packages of the libraries frizzet-host links (libsndfile and
# cairo, with their headers and everything they need) and of its header-only libraries from Debian
# and unpacks them, without installing them, into FOLDER: FOLDER/root holds them all in one tree,
# for a cross build (cmake -DFRIZZET_TARGET_LIBRARIES=FOLDER), and FOLDER/packages/NAME each one
# with its control files, for the dependencies of its package. The C and C++ runtime are left out:
# the cross toolchain's are used. Installed, the target's libraries would take the place of the
# cross toolchain's in the emulated tests.
#
#   bash scripts/unpack-target-tool-libraries.sh ARCH FOLDER      # ARCH: arm64 or armhf
set -euo pipefail

arch=$1
folder=$2
LIBRARIES=(libsndfile1-dev libcairo2-dev liblilv-dev)
# Architecture-independent: the header-only libraries, and what the libraries' pkg-config files
# name that the build machine may have installed for itself.
INDEPENDENT=(libcli11-dev nlohmann-json3-dev x11proto-dev)
RUNTIME='^(libc6|libc6-dev|libc-dev-bin|linux-libc-dev|libcrypt1|libcrypt-dev|libnsl2|libnsl-dev|libtirpc3|libtirpc-dev|libtirpc-common|libstdc\+\+6|libgcc-s1|gcc-12-base)$'

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  $sudo dpkg --add-architecture "$arch"
fi
if ! apt-cache show "libsndfile1-dev:$arch" >/dev/null 2>&1; then
  $sudo apt-get update
fi

# The target's packages an install of the libraries would bring: their names from a simulated
# install (nothing is installed).
mapfile -t packages < <(apt-get install -s -o Debug::NoLocking=1 "${LIBRARIES[@]/%/:$arch}" 2>/dev/null |
  awk -v suffix=":$arch" '$1 == "Inst" && substr($2, length($2) - length(suffix) + 1) == suffix {
    print substr($2, 1, length($2) - length(suffix)) }' | grep -Ev "$RUNTIME")
if [ ${#packages[@]} -eq 0 ]; then
  echo "unpack-target-tool-libraries: no $arch packages to unpack (are some installed for $arch?)" >&2
  exit 1
fi

rm -rf "$folder"
mkdir -p "$folder/downloads" "$folder/root" "$folder/packages"
folder=$(cd "$folder" && pwd)
(cd "$folder/downloads" && apt-get download "${packages[@]/%/:$arch}" "${INDEPENDENT[@]}" 2>&1 |
  grep -v '^W: Download is performed unsandboxed' || true)
for deb in "$folder"/downloads/*.deb; do
  package=$(dpkg-deb -f "$deb" Package)
  dpkg-deb -x "$deb" "$folder/root"
  dpkg-deb -x "$deb" "$folder/packages/$package"
  dpkg-deb -e "$deb" "$folder/packages/$package/DEBIAN"
done
echo "== $arch libraries of frizzet-host unpacked in $folder: $(ls "$folder/packages" | wc -l) packages"
