# Shared pieces of the everyday scripts.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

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
    local state=${VELK_WINE_STATE:-$root/build/wine}
    for arch in 64 32; do
        if [ -d "$state/prefix$arch" ] && [ -x "/usr/lib/wine/wineserver$arch" ]; then
            WINEPREFIX="$state/prefix$arch" "/usr/lib/wine/wineserver$arch" -k 2>/dev/null || true
        fi
    done
    if [ -d "$state/prefix32-emulated" ]; then
        WINEPREFIX="$state/prefix32-emulated" /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}

# Whether the kernel runs the 32-bit Wine loader (some virtual machines lack
# 32-bit support; the 64-bit builds stand in for the tests there).
can_run_32bit_wine() {
    [ -x /usr/lib/wine/wine ] && timeout 20 /usr/lib/wine/wine --version >/dev/null 2>&1
}

# Where the kernel refuses 32-bit code, scripts/wine-run runs the 32-bit Wine
# loader under qemu-i386 instead: correct, but minutes per program.
emulates_32bit_wine() {
    ! can_run_32bit_wine && [ -x /usr/lib/wine/wine ] && [ -x /usr/bin/qemu-i386 ]
}

build_presets() {
    for preset in "$@"; do
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset"
    done
}
