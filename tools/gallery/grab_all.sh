#!/usr/bin/env bash
# Opens every window of the gallery over a fresh demo installation and writes each to
# test-output/gallery_NAME.png: a window that cannot open fails the run.
set -euo pipefail
build=$1 source=$2
out="$build/test-output"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$out"
"$build/tests/fixtures/make_demo_installation" "$root" >/dev/null
"$build/tools/mkmodels" "$root/Modelos" >/dev/null
cp "$source/resources/trad.trd" "$root/bin/"
export QT_QPA_PLATFORM=offscreen
failed=0
while read -r name _; do
    if ! "$build/tools/gallery/gallery" "$root" "$name" --grab "$out/gallery_$name.png"; then
        echo "gallery: $name did not open" >&2
        failed=1
    fi
done < <("$build/tools/gallery/gallery" --list)
exit $failed
