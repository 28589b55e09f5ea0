#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Unpacks the target's Debian builds of the peer plug-ins (dpf-plugins-vst, lsp-plugins-vst) and
# every shared library they need into FOLDER/root, without installing anything, so that qemu-user
# can load them. The C and C++ runtimes come from the cross toolchain's sysroot. Prints the
# folder's library path (for the guest's LD_LIBRARY_PATH) as its last line.
#
#   bash bench/arm/unpack-peers.sh ARCH FOLDER        # ARCH: arm64 or armhf
#
# Libraries are found by their NEEDED entries: a soname that neither the sysroot nor the folder
# holds yet is looked up in the local amd64 package database (the amd64 peers are installed, so
# all their libraries are) and the package of that name is downloaded for ARCH, until nothing is
# missing. Needs root for dpkg --add-architecture and apt-get update.
set -euo pipefail

arch=$1
folder=$2
case $arch in
  arm64) triplet=aarch64-linux-gnu ;;
  armhf) triplet=arm-linux-gnueabihf ;;
  *) echo "unpack-peers.sh: ARCH is arm64 or armhf" >&2; exit 2 ;;
esac
sysroot=/usr/$triplet

if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  dpkg --add-architecture "$arch"
  apt-get update >/dev/null
fi
apt-cache show "dpf-plugins-vst:$arch" >/dev/null 2>&1 || apt-get update >/dev/null

mkdir -p "$folder/debs" "$folder/root"
folder=$(cd "$folder" && pwd)
unpack() {  # unpack PACKAGE: download PACKAGE:ARCH once and extract it into the root
  local package=$1 deb
  [ -e "$folder/debs/$package.done" ] && return 0
  (cd "$folder/debs" && apt-get download "$package:$arch" 2>&1 | grep -v unsandboxed >&2) || true
  deb=$(ls "$folder/debs/${package}_"*"_$arch.deb" "$folder/debs/${package}_"*"_all.deb" 2>/dev/null | head -1 || true)
  [ -n "$deb" ] || { echo "unpack-peers.sh: no package $package:$arch" >&2; return 1; }
  dpkg-deb -x "$deb" "$folder/root"
  touch "$folder/debs/$package.done"
}
unpack dpf-plugins-vst
unpack lsp-plugins-vst

libdirs=("$folder/root/usr/lib/$triplet" "$folder/root/lib/$triplet")
present() { [ -e "$sysroot/lib/$1" ] || [ -e "${libdirs[0]}/$1" ] || [ -e "${libdirs[1]}/$1" ]; }
for pass in $(seq 1 20); do
  missing=$(find "$folder/root" \( -name '*.so' -o -name '*.so.*' \) -type f -print0 |
    xargs -0 readelf -d 2>/dev/null | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p' | sort -u |
    while read -r soname; do present "$soname" || echo "$soname"; done)
  [ -z "$missing" ] && break
  for soname in $missing; do
    owner=$(dpkg -S "/usr/lib/x86_64-linux-gnu/$soname" "/lib/x86_64-linux-gnu/$soname" 2>/dev/null |
      head -1 | cut -d: -f1 || true)
    [ -n "$owner" ] || { echo "unpack-peers.sh: no amd64 package holds $soname" >&2; exit 1; }
    echo "pass $pass: $soname from $owner" >&2
    unpack "$owner"
  done
done
echo "${libdirs[0]}:${libdirs[1]}"
