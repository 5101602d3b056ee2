# Shared pieces of the everyday scripts.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Wine's prefixes, home and servers' state for every script.
wine_state=${VELK_WINE_STATE:-$root/build/wine}

# Starts one Xvfb for everything that follows unless a display exists; the
# EXIT trap of the caller must call stop_display.
xvfb_pid=""
ensure_display() {
    if [ -n "${DISPLAY:-}" ]; then return; fi
    local displayfile
    displayfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$displayfile")"
    rm -f "$displayfile"
}

# Ends what the scripts started: Wine's servers of the project's prefixes and
# our own Xvfb.
stop_display() {
    for arch in 64 32; do
        if [ -d "$wine_state/prefix$arch" ] && [ -x "/usr/lib/wine/wineserver$arch" ]; then
            WINEPREFIX="$wine_state/prefix$arch" "/usr/lib/wine/wineserver$arch" -k 2>/dev/null || true
        fi
    done
    if [ -d "$wine_state/prefix32-emulated" ]; then
        WINEPREFIX="$wine_state/prefix32-emulated" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}

# How this machine runs 32-bit Windows programs: "native" where the kernel
# runs the 32-bit Wine loader, "emulated" where it refuses 32-bit code and
# scripts/wine-run runs that loader under qemu-i386 (correct, but minutes per
# program), "none" without either. Decided once per Wine state folder;
# VELK_WINE32=emulated takes the emulated way on a machine that would not need
# it, to check that way.
wine32_mode() {
    if [ -n "${VELK_WINE32:-}" ]; then echo "$VELK_WINE32"; return; fi
    local mode
    if [ -f "$wine_state/wine32-mode" ]; then cat "$wine_state/wine32-mode"; return; fi
    if [ -x /usr/lib/wine/wine ] && timeout 20 /usr/lib/wine/wine --version >/dev/null 2>&1; then
        mode=native
    elif [ -x /usr/lib/wine/wine ] && [ -x /usr/bin/qemu-i386 ]; then
        mode=emulated
    else
        # Not kept: the bootstrap may still install what is missing.
        echo none
        return
    fi
    mkdir -p "$wine_state"
    echo "$mode" > "$wine_state/wine32-mode"
    echo "$mode"
}

build_presets() {
    for preset in "$@"; do
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset"
    done
}
