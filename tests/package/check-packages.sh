#!/usr/bin/env bash
# Unpacks each Debian package (frizzet-vst, frizzet-lv2, frizzet-vst3, frizzet-host) and checks what it holds:
# the files in their places, built for the package's architecture, the control fields, and
# dependencies on the target's own runtime packages with versions (never the cross toolchain's
# -cross packages), only those its binary needs. The amd64 packages are then installed and removed
# again with dpkg in a root folder of their own (not the machine's), which must leave no file and
# no trace of them; the unpacked frizzet-host describes and renders through the unpacked plug-in,
# and lv2ls finds the unpacked bundle.
#
#   bash tests/package/check-packages.sh NAME_VERSION_ARCH.deb...
#
# Ends with the line "package-check: N passed, N failed"; exits non-zero when a check failed.
set -uo pipefail

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}

# The machine field readelf shows for each Debian architecture.
machine_of() {
  case $1 in
    amd64) echo "Advanced Micro Devices X86-64" ;;
    arm64) echo "AArch64" ;;
    armhf) echo "ARM" ;;
  esac
}

elf_is() {  # elf_is FILE ARCH
  local header
  header=$(readelf -h "$1") || return 1
  grep -q "Machine: *$(machine_of "$2")\$" <<<"$header" || return 1
  # armhf: the hard-float calling convention.
  [ "$2" != armhf ] || grep -q "hard-float ABI" <<<"$header"
}

depends_on() {  # depends_on DEPENDS PACKAGE: PACKAGE with a minimum version
  grep -Eq "(^|, )$2 \(>= [0-9][^)]*\)(,|$)" <<<"$1"
}

no_cross_packages() { ! grep -q -- "-cross" <<<"$1"; }

renders() {  # renders HOST_TREE VST_TREE: the unpacked tool through the unpacked plug-in
  local library info render status=1
  library=$(mktemp -d)
  if info=$(FZ_SK_PATH=$library "$1/usr/bin/frizzet-host" info "$2/usr/lib/vst/Frizzet.so") &&
     render=$(FZ_SK_PATH=$library "$1/usr/bin/frizzet-host" render "$2/usr/lib/vst/Frizzet.so" \
                --seconds 0.25 --out "$library/render.wav") && [ -s "$library/render.wav" ]; then
    grep -q "^Parameters: 911$" <<<"$info" && grep -q "^Output right: peak [0-9]" <<<"$render" && status=0
  fi
  rm -rf "$library"
  return $status
}

renders_lv2() {  # renders_lv2 HOST_TREE LV2_TREE: the unpacked tool through the unpacked bundle, by URI
  local library render status=1
  library=$(mktemp -d)
  if render=$(FZ_SK_PATH=$library LV2_PATH="$2/usr/lib/lv2" "$1/usr/bin/frizzet-host" render urn:mossglade:frizzet \
                --preset "Glossy Gate" --seconds 0.25 --out "$library/render.wav") && [ -s "$library/render.wav" ]; then
    grep -q "^Output right: peak [0-9]" <<<"$render" && status=0
  fi
  rm -rf "$library"
  return $status
}

# dpkg in a root folder of its own, with an empty database: the packages' dependencies are the
# machine's, so they are not asked for there.
installs_and_removes() {  # installs_and_removes DEB...
  local root status=0 package
  root=$(mktemp -d)
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$@" >/dev/null 2>&1 || status=1
  for deb in "$@"; do
    package=$(dpkg-deb -f "$deb" Package)
    dpkg --root="$root" -s "$package" 2>/dev/null | grep -qx "Status: install ok installed" || status=1
    while read -r file; do
      [ -e "$root/$file" ] || status=1
    done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}')
  done
  for deb in "$@"; do
    dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -r "$(dpkg-deb -f "$deb" Package)" \
      >/dev/null 2>&1 || status=1
  done
  for deb in "$@"; do
    package=$(dpkg-deb -f "$deb" Package)
    # Removed, not left as "rc" (config-files): the packages have no maintainer scripts.
    ! dpkg --root="$root" -s "$package" >/dev/null 2>&1 || status=1
  done
  [ -z "$(find "$root/usr" -type f 2>/dev/null)" ] || status=1
  rm -rf "$root"
  return $status
}

lists_lv2() {  # lists_lv2 TREE: the unpacked bundle as an LV2 host finds it
  LV2_PATH=$1/usr/lib/lv2 lv2ls 2>/dev/null | grep -qx "urn:mossglade:frizzet"
}

declare -A trees
amd64_debs=()
for deb in "$@"; do
  name=$(basename "$deb")
  package=${name%%_*}
  arch=${name##*_}
  arch=${arch%.deb}
  echo "== $name"
  tree=$(mktemp -d)
  trees[$package:$arch]=$tree
  [ "$arch" != amd64 ] || amd64_debs+=("$deb")
  check "$name unpacks" dpkg-deb -x "$deb" "$tree"
  check "$name is the package $package" test "$(dpkg-deb -f "$deb" Package)" = "$package"
  check "$name has the version of its file name" test "$(dpkg-deb -f "$deb" Version)" = "$(cut -d_ -f2 <<<"$name")"
  check "$name is for $arch" test "$(dpkg-deb -f "$deb" Architecture)" = "$arch"
  check "$name has a description" test -n "$(dpkg-deb -f "$deb" Description)"
  check "$name has no maintainer scripts" test -z "$(dpkg-deb -I "$deb" | grep -E '^ +[0-9]+ bytes, .* (pre|post)(inst|rm)')"
  check "$name takes over the files of the package frizzet" test -n "$(dpkg-deb -f "$deb" Replaces | grep frizzet)"
  check "$name has the copyright file" test -s "$tree/usr/share/doc/$package/copyright"
  # Debian names the MIT licence's text Expat.
  check "$name's copyright file gives the MIT licence of LICENSE" \
    grep -qx "License: Expat" "$tree/usr/share/doc/$package/copyright"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "   Depends: $depends"
  check "$name depends on libc6 with a version" depends_on "$depends" libc6
  check "$name depends on libstdc++6 with a version" depends_on "$depends" "libstdc\\+\\+6"
  check "$name names no -cross package" no_cross_packages "$depends"
  files=$(cd "$tree" && find . -type f | sort | tr '\n' ' ')
  case $package in
    frizzet-vst)
      check "$name holds Frizzet.so in /usr/lib/vst and its copyright file only" \
        test "$files" = "./usr/lib/vst/Frizzet.so ./usr/share/doc/frizzet-vst/copyright "
      check "$name: Frizzet.so is built for $arch" elf_is "$tree/usr/lib/vst/Frizzet.so" "$arch"
      ;;
    frizzet-lv2)
      bundle=./usr/lib/lv2/Frizzet.lv2
      check "$name holds the LV2 bundle in /usr/lib/lv2/Frizzet.lv2 and its copyright file only" \
        test "$files" = "$bundle/Frizzet.so $bundle/frizzet.ttl $bundle/manifest.ttl $bundle/presets.ttl ./usr/share/doc/frizzet-lv2/copyright "
      check "$name: the LV2 Frizzet.so is built for $arch" elf_is "$tree/$bundle/Frizzet.so" "$arch"
      ;;
    frizzet-vst3)
      bundle=./usr/lib/vst3/Frizzet.vst3/Contents
      case $arch in amd64) folder=x86_64-linux ;; arm64) folder=aarch64-linux ;; armhf) folder=armv7l-linux ;; esac
      check "$name holds the VST 3 bundle in /usr/lib/vst3/Frizzet.vst3 and its copyright file only" \
        test "$files" = "$bundle/Resources/moduleinfo.json $bundle/$folder/Frizzet.so ./usr/share/doc/frizzet-vst3/copyright "
      check "$name: the VST 3 Frizzet.so is built for $arch" elf_is "$tree/$bundle/$folder/Frizzet.so" "$arch"
      ;;
    frizzet-host)
      check "$name holds frizzet-host, its manual page and its copyright file only" \
        test "$files" = "./usr/bin/frizzet-host ./usr/share/doc/frizzet-host/copyright ./usr/share/man/man1/frizzet-host.1.gz "
      check "$name: frizzet-host is built for $arch" elf_is "$tree/usr/bin/frizzet-host" "$arch"
      check "$name: the manual page is compressed" gzip -t "$tree/usr/share/man/man1/frizzet-host.1.gz"
      for library in libsndfile1 libcairo2 liblilv-0-0 libserd-0-0; do
        check "$name depends on $library with a version" depends_on "$depends" "$library"
      done
      ;;
  esac
  case $package in
    frizzet-vst | frizzet-lv2 | frizzet-vst3)
      # A plug-in needs only the C and C++ runtime: none of the tool's libraries.
      check "$name depends on nothing but the C and C++ runtime" \
        test -z "$(tr ',' '\n' <<<"$depends" | grep -vE '^ *(libc6|libgcc-s1|libstdc\+\+6) ')"
      ;;
  esac
done

if [ "${#amd64_debs[@]}" -gt 0 ]; then
  check "the amd64 packages install and remove cleanly" installs_and_removes "${amd64_debs[@]}"
fi
if [ "$(dpkg --print-architecture)" = amd64 ] && [ -n "${trees[frizzet-host:amd64]:-}" ] &&
   [ -n "${trees[frizzet-vst:amd64]:-}" ]; then
  check "the unpacked amd64 frizzet-host describes and renders through the unpacked plug-in" \
    renders "${trees[frizzet-host:amd64]}" "${trees[frizzet-vst:amd64]}"
fi
if [ "$(dpkg --print-architecture)" = amd64 ] && [ -n "${trees[frizzet-host:amd64]:-}" ] &&
   [ -n "${trees[frizzet-lv2:amd64]:-}" ]; then
  check "the unpacked amd64 frizzet-host renders through the unpacked LV2 bundle" \
    renders_lv2 "${trees[frizzet-host:amd64]}" "${trees[frizzet-lv2:amd64]}"
fi
if [ -n "${trees[frizzet-lv2:amd64]:-}" ] && command -v lv2ls >/dev/null; then
  check "lv2ls finds the unpacked amd64 LV2 bundle" lists_lv2 "${trees[frizzet-lv2:amd64]}"
fi
for tree in "${trees[@]}"; do rm -rf "$tree"; done

echo "package-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
