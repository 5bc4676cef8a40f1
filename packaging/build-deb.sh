#!/bin/sh
# Builds the Debian package of this source tree into OUTPUT_DIR:
#   packaging/build-deb.sh OUTPUT_DIR
# dpkg-buildpackage builds inside the tree it is given (dh's obj-* folder,
# debian/ leftovers) and writes the packages beside it, so it is given a copy
# of the sources in OUTPUT_DIR/source, which goes again afterwards. The
# developer's own build folders are never touched. Extra DEB_BUILD_OPTIONS
# come from the caller's environment; JOBS sets the parallel jobs.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 OUTPUT_DIR" >&2; exit 2; }
tree=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
copy=$out/source

rm -rf "$copy"
mkdir "$copy"
if git -C "$tree" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # What git keeps or would keep; build folders are ignored, files deleted
    # from the work tree are left out.
    (cd "$tree" && git ls-files -z --cached --others --exclude-standard) \
        | (cd "$tree" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) \
        | (cd "$tree" && tar --null -T - -cf -) | tar -xf - -C "$copy"
else
    (cd "$tree" && tar --exclude='./build*' --exclude='./obj-*' -cf - .) | tar -xf - -C "$copy"
fi

(cd "$copy" && dpkg-buildpackage -us -uc -b -j"${JOBS:-2}")
rm -rf "$copy"
ls "$out"/*.deb
