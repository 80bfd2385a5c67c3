#!/usr/bin/env bash
# scripts/demo and scripts/test configure the build folder with the same options, ccache in
# front of the compilers, so that whichever runs second compiles nothing the first built: both
# run here with a stand-in cmake on PATH that records how it was configured and stops the
# script at its first build.
set -euo pipefail
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "scripts_configure: $*" >&2; exit 1; }
mkdir "$scratch/bin"
cat >"$scratch/bin/cmake" <<'SH'
#!/bin/sh
[ "$1" = "--build" ] && exit 3
printf '%s\n' "$@" >"$CONFIGURED"
SH
chmod +x "$scratch/bin/cmake"
for script in demo test; do
    status=0
    CONFIGURED="$scratch/$script.txt" PATH="$scratch/bin:$PATH" BUILD_DIR="$scratch/build" \
        bash "$source/scripts/$script" >"$scratch/out.txt" 2>&1 || status=$?
    [ "$status" -eq 3 ] || fail "scripts/$script ended with $status: $(cat "$scratch/out.txt")"
done
cmp -s "$scratch/demo.txt" "$scratch/test.txt" ||
    fail "the demo and the tests configure differently: $(diff "$scratch/demo.txt" "$scratch/test.txt")"
for option in -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"; do
    grep -qxF -- "$option" "$scratch/demo.txt" || fail "the build is not configured with $option"
done
