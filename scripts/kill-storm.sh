#!/usr/bin/env bash
# Crash consistency of saved progress, in two parts. First the prefs verb: a process that saves
# one value is SIGKILLed at a random moment, and the store must still load and hold either the
# value from before or the value being written; KILLS times (default 300). Then real play: the
# headless tool plays the build on from the saved level with the greedy bot, saving the wallet
# and the level after each win as the game does, and is SIGKILLed at a random moment of the
# run; the store must load, keep every other value, and hold a wallet and a level no lower than
# before and no further on than the run could have gone; RUN_KILLS times (default a third of
# KILLS). Run 1000+ by hand.
#
#   scripts/kill-storm.sh [BUILD_DIR] [KILLS] [RUN_KILLS]
#
# Every save writes about 1 MB of padding strings too, so the write takes long enough for many
# kills to land inside it. Prints one line per part: kills, how many landed inside a save (a
# temp file was left behind), how many left the old and the new value, and the time taken.
# Exits 1 at the first store that does not load or holds a wrong value.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
kills="${2:-300}"
run_kills="${3:-$((kills / 3))}"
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

# Real play. Each run plays up to two levels from the saved one; a win saves the wallet and the
# next level together.
play_dir="$dir/play"
mkdir -p "$play_dir"
store=(prefs --data-dir "$play_dir")
for k in 1 2 3 4 5 6 7 8; do "$sim" "${store[@]}" set-string "Pad$k" "$pad" >/dev/null; done
"$sim" "${store[@]}" set-int Gem 0 >/dev/null
"$sim" "${store[@]}" set-int CurrentLevel 4 >/dev/null
play() { "$sim" play --level "$1" --levels 2 --data-dir "$play_dir"; }

# A whole run, unkilled, sets the span the kills spread over (and checks the run saves).
start=$(date +%s%N)
play 4 >/dev/null
span=$(( ($(date +%s%N) - start) / 1000 + 1 ))
level="$("$sim" "${store[@]}" get CurrentLevel)" gem="$("$sim" "${store[@]}" get Gem)"
if [ "$level" != 6 ] || [ "$gem" -le 0 ]; then
  echo "kill-storm: an unkilled run of two levels saved level $level and $gem gems" >&2
  exit 1
fi

old=0 new=0 midsave=0
started=$(date +%s)
for ((i = 1; i <= run_kills; i++)); do
  # The tool itself in the background, not the function: a SIGKILL to a subshell would leave
  # the game running on beside the next run, two writers on one store.
  "$sim" play --level "$level" --levels 2 --data-dir "$play_dir" >/dev/null 2>&1 &
  pid=$!
  delay=$(( (RANDOM * 32768 + RANDOM) % span ))
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if compgen -G "$play_dir/prefs.json.tmp*" >/dev/null; then midsave=$((midsave + 1)); fi

  if ! now_level="$("$sim" "${store[@]}" get CurrentLevel 2>"$dir/err")" ||
     ! now_gem="$("$sim" "${store[@]}" get Gem 2>"$dir/err")"; then
    echo "kill-storm: after run kill $i the store does not load: $(cat "$dir/err")" >&2
    exit 1
  fi
  if [ "$now_level" -lt "$level" ] || [ "$now_level" -gt $((level + 2)) ] ||
     [ "$now_gem" -lt "$gem" ]; then
    echo "kill-storm: after run kill $i the store holds level $now_level and $now_gem gems," \
      "after level $level and $gem gems" >&2
    exit 1
  fi
  if [ "$("$sim" "${store[@]}" get Pad8)" != "$pad" ]; then
    echo "kill-storm: after run kill $i the padding value changed" >&2
    exit 1
  fi
  if [ "$now_level" = "$level" ] && [ "$now_gem" = "$gem" ]; then
    old=$((old + 1))
  else
    new=$((new + 1))
  fi
  level=$now_level gem=$now_gem
done
if compgen -G "$play_dir/prefs.json.corrupt-*" >/dev/null; then
  echo "kill-storm: a store of real play was moved aside as corrupt" >&2
  exit 1
fi
echo "kill-storm: $run_kills kills of real play ($midsave inside a save), $old left the old" \
  "progress, $new saved more (up to level $level, $gem gems), $(($(date +%s) - started)) s"
