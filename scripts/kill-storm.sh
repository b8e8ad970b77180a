#!/usr/bin/env bash
# Crash consistency of saved progress: starts a process that saves, SIGKILLs it at a random
# moment, and checks that the store still loads and holds either the value from before or the
# value being written. Repeats KILLS times (default 300; run 1000+ by hand).
#
#   scripts/kill-storm.sh [BUILD_DIR] [KILLS]
#
# Every save writes about 1 MB of padding strings too, so the write takes long enough for many kills
# to land inside it. Prints one line: kills, how many landed inside a save (a temp file was left
# behind), how many left the old and the new value, and the time taken. Exits 1 at the first store that does not load or holds a wrong value.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
kills="${2:-300}"
sim="$build/stackrun-sim"
[ -x "$sim" ] || { echo "kill-storm: $sim is not built" >&2; exit 2; }

dir="$(mktemp -d "${TMPDIR:-/tmp}/stackrun-kill-storm.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
prefs=(prefs --data-dir "$dir")

pad="$(head -c 120000 /dev/zero | tr '\0' 'x')"
for k in 1 2 3 4 5 6 7 8; do "$sim" "${prefs[@]}" set-string "Pad$k" "$pad" >/dev/null; done
"$sim" "${prefs[@]}" set-int Gem 0 >/dev/null

# How long one save takes, so kills spread over the whole of it (in microseconds).
start=$(date +%s%N)
for i in 1 2 3 4 5; do "$sim" "${prefs[@]}" set-int Probe "$i" >/dev/null; done
span=$(( ($(date +%s%N) - start) / 5000 ))
# Loading comes first and saving last, so the kills cover the second half of the run and a
# little beyond it.
low=$(( span * 4 / 10 ))
span=$(( span * 7 / 10 + 1 ))

committed=0 old=0 new=0 midsave=0
started=$(date +%s)
for ((i = 1; i <= kills; i++)); do
  "$sim" "${prefs[@]}" set-int Gem "$i" >/dev/null 2>&1 &
  pid=$!
  delay=$(( low + (RANDOM * 32768 + RANDOM) % span ))
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A temp file left behind means the kill landed inside the save.
  if compgen -G "$dir/prefs.json.tmp*" >/dev/null; then midsave=$((midsave + 1)); fi

  if ! value="$("$sim" "${prefs[@]}" get Gem 2>"$dir/err")"; then
    echo "kill-storm: after kill $i the store does not load: $(cat "$dir/err")" >&2
    exit 1
  fi
  if [ "$value" = "$i" ]; then
    committed=$i new=$((new + 1))
  elif [ "$value" = "$committed" ]; then
    old=$((old + 1))
  else
    echo "kill-storm: after kill $i Gem is '$value', expected $committed or $i" >&2
    exit 1
  fi
  if [ "$("$sim" "${prefs[@]}" get Pad8)" != "$pad" ]; then
    echo "kill-storm: after kill $i the padding value changed" >&2
    exit 1
  fi
done
if compgen -G "$dir/prefs.json.corrupt-*" >/dev/null; then
  echo "kill-storm: a store was moved aside as corrupt" >&2
  exit 1
fi
echo "kill-storm: $kills kills ($midsave inside a save), $old left the old value," \
  "$new the new one, $(($(date +%s) - started)) s"
