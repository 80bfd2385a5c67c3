# Sourced by the bench scripts that run Harbour beside our engine. harbourPeer PRG OUT builds
# bench/peers/PRG with Harbour's hbmk2 (the installation $harbourHome) into OUT, in the folder
# $work, and sets $harbour to OUT; without Harbour it says so and leaves $harbour empty.
harbourPeer() {
    harbour=
    if [[ ! -x $harbourHome/bin/hbmk2 ]]; then
        echo "Harbour absent ($harbourHome/bin/hbmk2): our engine alone"
        return
    fi
    (cd "$work" && "$harbourHome/bin/hbmk2" -q -gtcgi -o"$2" "$root/bench/peers/$1" \
        >"$work/hbmk2.log" 2>&1) || { cat "$work/hbmk2.log" >&2; exit 1; }
    harbour=$2
}
