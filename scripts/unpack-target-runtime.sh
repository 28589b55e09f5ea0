#!/usr/bin/env bash
# Downloads a target architecture's C and C++ runtime packages from Debian and unpacks them (with
# their control files) into a folder, without installing them: the cross builds' packages compute
# their dependencies against them (FRIZZET_TARGET_RUNTIME=FOLDER cpack).
#
#   bash scripts/unpack-target-runtime.sh ARCH FOLDER      # ARCH: arm64 or armhf
set -euo pipefail

arch=$1
folder=$2
PACKAGES=(libc6 libstdc++6 libgcc-s1)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  $sudo dpkg --add-architecture "$arch"
fi
if ! apt-cache show "libc6:$arch" >/dev/null 2>&1; then
  $sudo apt-get update
fi

rm -rf "$folder"
mkdir -p "$folder/downloads"
folder=$(cd "$folder" && pwd)
(cd "$folder/downloads" && apt-get download "${PACKAGES[@]/%/:$arch}" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
for package in "${PACKAGES[@]}"; do
  deb=$(ls "$folder/downloads/${package}_"*"_$arch.deb")
  dpkg-deb -x "$deb" "$folder/$package"
  dpkg-deb -e "$deb" "$folder/$package/DEBIAN"
done
echo "== $arch runtime packages unpacked in $folder: ${PACKAGES[*]}"
