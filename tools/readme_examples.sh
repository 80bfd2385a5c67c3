#!/usr/bin/env bash
# readme_examples.sh BUILD SOURCE: runs every example line of SOURCE/README.md (an indented
# code line beginning "$ ", a line ending in "\" continued on the next) on a fresh demo
# installation laid out by scripts/lay-out-demo, in the README's order, from a folder where
# build/ holds the programs of BUILD and build/demo that installation. Fails naming each line
# that ends with a non-zero status. Windows run offscreen: a window program still open after a
# few seconds has shown its window and counts as run. That folder, and the temporary folder the
# programs use, have "ñ" and "€" in their paths, as a Spanish user's folders may.
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work="$scratch/año €"
mkdir -p "$work/build" "$work/home" "$work/tmp"
for entry in "$build"/*; do
    [ "$(basename "$entry")" = demo ] || ln -s "$entry" "$work/build/"
done
if ! bash "$source/scripts/lay-out-demo" "$work/build" "$work/build/demo"; then
    echo "readme_examples: the demo installation could not be laid out" >&2
    exit 1
fi
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" TMPDIR="$work/tmp"

mapfile -t examples < <(awk '
    /^    \$ / { line = substr($0, 7); while (line ~ /\\$/ && (getline next_line) > 0) {
                   sub(/\\$/, "", line); sub(/^ +/, " ", next_line); line = line next_line }
               print line }' "$source/README.md")
[ "${#examples[@]}" -gt 0 ] || { echo "readme_examples: README.md has no example" >&2; exit 1; }

failed=0
cd "$work"
for example in "${examples[@]}"; do
    window=0 limit=300
    case "$example" in
        build/tools/gallery/* | build/tools/sheetdesigner* | *--preview*) window=1 limit=10 ;;
    esac
    output=$(timeout "$limit" bash -c "$example" 2>&1 </dev/null)
    status=$?
    if [ "$status" -eq 124 ] && [ "$window" -eq 1 ]; then status=0; fi
    if [ "$status" -ne 0 ]; then
        echo "FAILED ($status): $example" >&2
        echo "$output" | head -20 | sed 's/^/    /' >&2
        failed=1
    else
        echo "ok: $example"
    fi
done
exit "$failed"
