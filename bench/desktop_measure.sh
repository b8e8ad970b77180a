#!/bin/sh
# Measures the desktop game on this machine, by hand:
#   bench/desktop_measure.sh [BUILD_DIR]        (default: build)
# Runs the demo track at 1080x1920 for 600 frames from the first touch on whatever GL the
# machine gives (llvmpipe with SDL_VIDEODRIVER=offscreen when there is no display), and prints
# one JSON object: the game's own frame timer split into simulation and rendering, peak
# resident memory, executable and content size, and the time from process start to the first
# presented frame (the median of five cold starts).
# STACKRUN_CONTENT picks another content folder; SIZE, FRAMES and SCENE override the defaults.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
game=$build/stackrun
content=${STACKRUN_CONTENT:-$root/content}
size=${SIZE:-1080x1920}
frames=${FRAMES:-600}
scene=${SCENE:-scenes/demo.json}
[ -x "$game" ] || { echo "desktop_measure: no game at $game (build it first)" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
width=${size%x*}
height=${size#*x}
# The run is steered by the headless tool's greedy bot (recorded on its 540x960 screen and
# scaled to ours), so the frames cover the whole track; without the tool, one touch to start.
if [ -x "$build/stackrun-sim" ] && "$build/stackrun-sim" play "$scene" --content "$content" \
    --bot greedy --record "$work/bot.txt" > /dev/null 2>&1; then
    awk -v sx="$width" -v sy="$height" '/^#/ { next }
        { printf "%s %.3f %.3f %s\n", $1, $2 * sx / 540, $3 * sy / 960, $4 }' \
        "$work/bot.txt" > "$work/touch.txt"
else
    printf '0.5 %s %s down\n0.55 %s %s up\n' $((width / 2)) $((height / 2)) $((width / 2)) \
        $((height / 2)) > "$work/touch.txt"
fi

"$game" --content "$content" --data-dir "$work/data" --scene "$scene" --size "$size" \
    --frames "$frames" --input "$work/touch.txt" --stats "$work/run.json" > /dev/null 2>&1

for i in 1 2 3 4 5; do
    "$game" --content "$content" --data-dir "$work/data" --scene "$scene" --size "$size" \
        --frames 1 --stats "$work/start$i.json" > /dev/null 2>&1
done

# What ships is the executable without its debug information.
strip -o "$work/stackrun" "$game"
exe_bytes=$(stat -c %s "$work/stackrun")
content_bytes=$(du -sb "$content" | cut -f1)
python3 - "$work" "$exe_bytes" "$content_bytes" <<'PY'
import json, statistics, sys
work, exe, content = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
run = json.load(open(f"{work}/run.json"))
starts = [json.load(open(f"{work}/start{i}.json"))["first_frame_ms"] for i in range(1, 6)]
print(json.dumps({
    "size": f'{run["width"]}x{run["height"]}',
    "frames": run["frames"],
    "frame_ms_median": round(run["frame_ms_median"], 3),
    "fps_median": round(run["fps_median"], 1),
    "simulate_ms_median": round(run["simulate_ms_median"], 3),
    "render_ms_median": round(run["render_ms_median"], 3),
    "render_ms_p95": round(run["render_ms_p95"], 3),
    "draw_calls": run["draw_calls"],
    "mesh_instances": run["mesh_instances"],
    "peak_rss_mb": round(run["peak_rss_mb"], 1),
    "first_frame_ms_median": round(statistics.median(starts), 1),
    "window_ready_ms": round(run["window_ready_ms"], 1),
    "scene_ready_ms": round(run["scene_ready_ms"], 1),
    "build_ms_median": round(run["build_ms_median"], 3),
    "executable_stripped_mb": round(exe / 2**20, 2),
    "content_mb": round(content / 2**20, 2),
    "executable_plus_content_mb": round((exe + content) / 2**20, 2),
}, indent=2))
PY
