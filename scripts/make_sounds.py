#!/usr/bin/env python3
"""Writes the register's three interface sounds as small WAV files (mono, 16-bit, 22,050 Hz).

The sounds are synthesised here, so nothing is taken from elsewhere:
  added.wav    a short bright blip (two quick rising partials)
  charged.wav  a two-note chime, up a fifth
  error.wav    a low double buzz
Run it again to remake them: python3 scripts/make_sounds.py src/core/audio/sounds
"""
import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def envelope(t, length, attack=0.004, release=0.05):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(freq, length, volume=0.5, partials=((1, 1.0),), decay=0.0, shape="sine"):
    out = []
    n = int(RATE * length)
    for i in range(n):
        t = i / RATE
        value = 0.0
        for mult, amp in partials:
            phase = 2 * math.pi * freq * mult * t
            if shape == "square":
                value += amp * (1.0 if math.sin(phase) >= 0 else -1.0) * 0.35
            else:
                value += amp * math.sin(phase)
        value *= volume * envelope(t, length) * math.exp(-decay * t)
        out.append(value)
    return out


def silence(length):
    return [0.0] * int(RATE * length)


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 / peak  # every sound peaks at the same level
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * scale * 32767)) for s in samples))


def main():
    target = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    target.mkdir(parents=True, exist_ok=True)
    write(target / "added.wav", tone(1318.5, 0.09, partials=((1, 1.0), (2, 0.25)), decay=18))
    write(target / "charged.wav",
          tone(880.0, 0.12, partials=((1, 1.0), (3, 0.15)), decay=8) +
          tone(1318.5, 0.26, partials=((1, 1.0), (3, 0.15)), decay=7))
    write(target / "error.wav",
          tone(196.0, 0.11, volume=0.6, shape="square") + silence(0.05) +
          tone(174.6, 0.15, volume=0.6, shape="square"))


if __name__ == "__main__":
    main()
