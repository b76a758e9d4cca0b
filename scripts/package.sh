#!/usr/bin/env bash
# Builds the Debian packages (debian/) into OUT (default build/packages/) as a distribution
# does: dpkg-buildpackage on a clean copy of the tree in a temporary folder, so the developer's
# build folders are neither used nor changed. The copy holds the files git knows, as they are
# in the work tree, and new files git does not ignore; outside a git checkout, everything but
# the build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/packages}

scripts/bootstrap.sh package

# One folder per checkout, the same each time: the compiler cache then finds the objects of the
# last package build (the paths go into the debugging information).
work="${TMPDIR:-/tmp}/quillon-package-$(id -u)-$(pwd | md5sum | cut -c1-8)"
rm -rf "$work"
mkdir -p "$work/src"
trap 'rm -rf "$work"' EXIT

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      # A file deleted in the work tree but not yet in git's index is left out.
      if [[ -e "$file" || -L "$file" ]]; then printf '%s\0' "$file"; fi
    done |
    tar --null --no-recursion -T - -cf - | tar -xf - -C "$work/src"
else
  tar --exclude='./build*' --exclude='./debian/.debhelper' -cf - . | tar -xf - -C "$work/src"
fi

jobs=$(nproc)
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$jobs}"
if command -v ccache >/dev/null; then
  export QUILLON_PACKAGE_CMAKE_ARGS="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi

log="$work/build.log"
echo "package: building in $work/src (log: $out/build.log)"
started=$SECONDS
if ! (cd "$work/src" && dpkg-buildpackage -b -us -uc) >"$log" 2>&1; then
  mkdir -p "$out"
  cp "$log" "$out/build.log"
  tail -n 60 "$log" >&2
  echo "package: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
fi

mkdir -p "$out"
rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
cp "$log" "$out/build.log"
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out/"
echo "package: $(( SECONDS - started )) s"
ls -l "$out"
