#!/usr/bin/env bash
# Installs what is missing, builds the Debian package of Varnel and checks it
# with lintian. The package lands in dist/ (dist/varnel_<version>_<arch>.deb);
# install it with: sudo apt-get install ./dist/varnel_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" package

# The package is built from a copy of the sources, so that the checkout keeps
# no trace of the build besides the package itself.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/varnel"
tar -C "$root" --exclude='./build*' --exclude=./.git --exclude=./dist -cf - . | tar -C "$work/varnel" -xf -
(
  cd "$work/varnel"
  export DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
  dpkg-buildpackage -b -us -uc
)

mkdir -p "$root/dist"
debs=("$work"/*.deb)
cp "${debs[@]}" "$root/dist/"
for deb in "${debs[@]}"; do
  echo "== lintian $(basename "$deb")"
  lintian --fail-on error --info "$deb"
  echo "Built dist/$(basename "$deb")"
done
