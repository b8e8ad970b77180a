#!/usr/bin/env python3
"""Writes the game's sound effects and music loop to content/sounds/*.wav.

A tiny additive synthesiser: every sound is a sum of enveloped oscillators and noise, rendered
at a fixed rate to 16-bit mono PCM. The output is deterministic (noise uses a seeded generator),
so re-running the script gives byte-identical files and clean diffs.

Usage: tools/make_sounds.py [output_dir]   (default: content/sounds beside this script's repo)
"""

import math
import random
import struct
import sys
import wave
from pathlib import Path

EFFECT_RATE = 44100
MUSIC_RATE = 22050  # the loop is long; half rate keeps the file small


# ------------------------------------------------------------------------------------------
# Building blocks
# ------------------------------------------------------------------------------------------

def silence(seconds, rate):
    return [0.0] * int(seconds * rate)


def mix_into(dest, src, start_index, gain=1.0):
    end = min(len(dest), start_index + len(src))
    for i in range(start_index, end):
        dest[i] += src[i - start_index] * gain


def envelope(n, rate, attack, decay_shape):
    """Linear attack, then a decay curve: decay_shape(t) with t in 0..1 over the rest."""
    a = max(1, int(attack * rate))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            out.append(decay_shape((i - a) / max(1, n - a)))
    return out


def exp_decay(k):
    return lambda t: math.exp(-k * t)


def tone(freq_at, seconds, rate, wave_shape="sine", attack=0.005, decay=exp_decay(5.0)):
    """An oscillator whose frequency may change over time (freq_at(t) in Hz, t in seconds)."""
    n = int(seconds * rate)
    env = envelope(n, rate, attack, decay)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / rate
        phase += 2.0 * math.pi * freq_at(t) / rate
        if wave_shape == "sine":
            v = math.sin(phase)
        elif wave_shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
        elif wave_shape == "triangle":
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        elif wave_shape == "saw":
            v = ((phase / math.pi) % 2.0) - 1.0
        else:
            raise ValueError(wave_shape)
        out.append(v * env[i])
    return out


def noise(seconds, rate, rng, attack=0.002, decay=exp_decay(8.0), lowpass=1.0):
    """White noise through a one-pole low-pass (lowpass=1 keeps it bright, small is dull)."""
    n = int(seconds * rate)
    env = envelope(n, rate, attack, decay)
    y = 0.0
    out = []
    for i in range(n):
        y += lowpass * (rng.uniform(-1.0, 1.0) - y)
        out.append(y * env[i])
    return out


def note(name):
    """'A4' -> 440 Hz; sharps as 'C#5'."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semitone = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semitone += 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semitone + 12 * (octave - 4)) / 12.0)


def normalise(samples, peak=0.85):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def fade_edges(samples, rate, seconds=0.004):
    """Short fades so no sound starts or ends with a click."""
    n = min(len(samples) // 2, int(seconds * rate))
    for i in range(n):
        g = i / n
        samples[i] *= g
        samples[-1 - i] *= g
    return samples


def write_wav(path, samples, rate):
    frames = bytearray()
    for s in samples:
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767)))
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


# ------------------------------------------------------------------------------------------
# Effects
# ------------------------------------------------------------------------------------------

def box_pickup(rate, rng):
    # A bright pop whose pitch jumps upward: short and cheerful, it fires on every box.
    s = tone(lambda t: 520 + 2600 * t, 0.14, rate, "triangle", decay=exp_decay(6.0))
    mix_into(s, tone(lambda t: 1040 + 5200 * t, 0.14, rate, "sine", decay=exp_decay(9.0)), 0, 0.4)
    mix_into(s, noise(0.02, rate, rng, decay=exp_decay(12.0)), 0, 0.25)
    return s


def box_drop(rate, rng):
    # A dull thud: falling low sine plus dark noise.
    s = tone(lambda t: 140 - 220 * t, 0.25, rate, "sine", attack=0.002, decay=exp_decay(9.0))
    mix_into(s, noise(0.12, rate, rng, decay=exp_decay(10.0), lowpass=0.08), 0, 0.9)
    return s


def gem(rate, rng):
    # A sparkly two-note chime: E6 then B6, each with a bell-like overtone.
    s = silence(0.45, rate)
    for start, freq in ((0.0, note("E6")), (0.08, note("B6"))):
        bell = tone(lambda t, f=freq: f, 0.37, rate, "sine", attack=0.002, decay=exp_decay(7.0))
        mix_into(bell, tone(lambda t, f=freq: f * 2.76, 0.37, rate, "sine", 0.002,
                            exp_decay(14.0)), 0, 0.3)
        mix_into(s, bell, int(start * rate))
    return s


def speed_up(rate, rng):
    # A whoosh: band of noise swelling and fading, with a rising saw sweep under it.
    n_sec = 0.6
    s = noise(n_sec, rate, rng, attack=0.25, decay=exp_decay(4.0), lowpass=0.3)
    mix_into(s, tone(lambda t: 200 * 2 ** (t * 4.5), n_sec, rate, "saw", attack=0.2,
                     decay=exp_decay(3.5)), 0, 0.25)
    return s


def chord_stab(freqs, seconds, rate, shape="square", decay=exp_decay(3.0), gain=0.3):
    s = silence(seconds, rate)
    for f in freqs:
        mix_into(s, tone(lambda t, f=f: f, seconds, rate, shape, 0.004, decay), 0, gain)
    return s


def sequence(notes, rate, shape="square", gap=0.0, decay=exp_decay(3.0)):
    """notes: list of (freqs list, seconds)."""
    total = sum(d for _, d in notes)
    s = silence(total + 0.05, rate)
    t = 0.0
    for freqs, dur in notes:
        mix_into(s, chord_stab(freqs, dur - gap, rate, shape, decay), int(t * rate))
        t += dur
    return s


def checkpoint(rate, rng):
    # A short fanfare: three quick rising notes and a held major chord.
    return sequence([([note("G5")], 0.09), ([note("C6")], 0.09), ([note("E6")], 0.09),
                     ([note("C6"), note("E6"), note("G6")], 0.4)], rate, "square")


def win(rate, rng):
    # A happy jingle: a bouncing C major run ending on a bright chord.
    melody = ["C5", "E5", "G5", "C6", "G5", "C6", "E6"]
    notes = [([note(n)], 0.11) for n in melody]
    notes.append(([note("C6"), note("E6"), note("G6"), note("C7")], 0.6))
    s = sequence(notes, rate, "triangle", decay=exp_decay(2.0))
    bass = sequence([([note("C3")], 0.44), ([note("G3")], 0.33), ([note("C3")], 0.6)], rate,
                    "triangle", decay=exp_decay(2.0))
    mix_into(s, bass, 0, 0.8)
    return s


def lose(rate, rng):
    # A sad descending tone: three falling notes, the last one sliding down.
    s = sequence([([note("G4")], 0.25), ([note("F#4")], 0.25), ([note("F4")], 0.25)], rate,
                 "triangle", decay=exp_decay(1.5))
    slide = tone(lambda t: note("E4") * 2 ** (-t / 1.2), 0.9, rate, "triangle", 0.01,
                 exp_decay(2.5))
    tail = silence(len(s) / rate + 0.9, rate)
    mix_into(tail, s, 0)
    mix_into(tail, slide, int(0.75 * rate), 0.3)
    return tail


# ------------------------------------------------------------------------------------------
# Music loop: I-V-vi-IV in C at 128 bpm, 4 bars twice (about 15 s), seamless at the loop point
# ------------------------------------------------------------------------------------------

def music_loop(rate, rng):
    bpm = 128.0
    beat = 60.0 / bpm
    bars = 8
    chords = [("C", ["C4", "E4", "G4"], "C2"), ("G", ["B3", "D4", "G4"], "G2"),
              ("Am", ["C4", "E4", "A4"], "A2"), ("F", ["C4", "F4", "A4"], "F2")]
    total = int(bars * 4 * beat * rate)
    out = [0.0] * total

    def place(src, seconds, gain):
        start = int(seconds * rate)
        # Wrap anything that spills past the end, so the loop point stays seamless.
        for i, v in enumerate(src):
            out[(start + i) % total] += v * gain

    for bar in range(bars):
        _, pads, bass = chords[bar % 4]
        bar_start = bar * 4 * beat
        # Off-beat chord stabs, the classic upbeat pattern.
        for b in range(4):
            stab = chord_stab([note(n) for n in pads], beat * 0.4, rate, "square",
                              exp_decay(6.0), 0.33)
            place(stab, bar_start + (b + 0.5) * beat, 0.22)
        # Bass on every beat, octave up on the "and" of beats 2 and 4.
        for b in range(4):
            f = note(bass)
            place(tone(lambda t, f=f: f, beat * 0.45, rate, "triangle", 0.004, exp_decay(3.0)),
                  bar_start + b * beat, 0.55)
            if b % 2 == 1:
                place(tone(lambda t, f=f: f * 2, beat * 0.3, rate, "triangle", 0.004,
                           exp_decay(4.0)), bar_start + (b + 0.5) * beat, 0.35)
        # Kick on beats, hi-hat on eighths.
        for b in range(4):
            kick = tone(lambda t: 110 * math.exp(-t * 25) + 45, 0.18, rate, "sine", 0.001,
                        exp_decay(7.0))
            place(kick, bar_start + b * beat, 0.6)
        for e in range(8):
            hat = noise(0.04, rate, rng, 0.001, exp_decay(14.0), 1.0)
            # Differencing the noise removes its low end, leaving a hiss like a closed hat.
            hat = [hat[i] - (hat[i - 1] if i else 0.0) for i in range(len(hat))]
            place(hat, bar_start + e * beat / 2, 0.18 if e % 2 else 0.1)
        # A simple lead on the last two bars of each four, for some movement.
        if bar % 4 >= 2:
            lead = ["E5", "G5", "A5", "G5"] if bar % 4 == 2 else ["F5", "E5", "D5", "C5"]
            for i, n in enumerate(lead):
                f = note(n)
                place(tone(lambda t, f=f: f, beat * 0.9, rate, "triangle", 0.01, exp_decay(2.5)),
                      bar_start + i * beat, 0.2)
    return out


SOUNDS = {
    "box_pickup": (box_pickup, EFFECT_RATE),
    "box_drop": (box_drop, EFFECT_RATE),
    "gem": (gem, EFFECT_RATE),
    "speed_up": (speed_up, EFFECT_RATE),
    "checkpoint": (checkpoint, EFFECT_RATE),
    "win": (win, EFFECT_RATE),
    "lose": (lose, EFFECT_RATE),
    "music_loop": (music_loop, MUSIC_RATE),
}


def main():
    out_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "content" / "sounds"
    out_dir.mkdir(parents=True, exist_ok=True)
    for name, (make, rate) in SOUNDS.items():
        rng = random.Random(name)  # per sound, so editing one sound leaves the others unchanged
        samples = normalise(make(rate, rng), 0.8 if name == "music_loop" else 0.85)
        if name != "music_loop":
            fade_edges(samples, rate)
        path = out_dir / (name + ".wav")
        write_wav(path, samples, rate)
        print(f"{path}: {len(samples) / rate:.2f} s, {path.stat().st_size} bytes")


if __name__ == "__main__":
    main()
