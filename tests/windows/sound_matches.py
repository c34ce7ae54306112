#!/usr/bin/env python3
"""Checks that the sound a device played is the render of the same tune.

  sound_matches.py CAPTURED.raw RENDER.wav LEAST_BYTES

CAPTURED.raw holds the 16-bit stereo frames the device played, RENDER.wav
what modplay --render made of the tune. Silent frames are left out of both
before they are compared: the device begins with silence, ends with what it
had left of its last period, and under load Wine plays a period of silence
whenever its own buffer runs dry, between two frames of the render that
follow each other. What remains of the capture must be the start of what
remains of the render, and hold at least LEAST_BYTES of sound.
"""
import sys
import wave


def sounding_frames(data):
    """The frames of raw 16-bit stereo bytes, each as one 32-bit number,
    without the silent ones; and how many were silent."""
    usable = len(data) - len(data) % 4
    frames = memoryview(data[:usable]).cast("I")
    sounding = [frame for frame in frames if frame != 0]
    return sounding, len(frames) - len(sounding)


def main(captured_path, render_path, least_bytes):
    with open(captured_path, "rb") as captured_file:
        captured, silent = sounding_frames(captured_file.read())
    with wave.open(render_path, "rb") as render_file:
        rendered, _ = sounding_frames(render_file.readframes(render_file.getnframes()))
    if len(captured) * 4 < least_bytes:
        print(f"only {len(captured) * 4} bytes of sound were captured, fewer than {least_bytes}")
        return 1
    if len(captured) > len(rendered):
        print(f"{len(captured)} frames of sound were captured, more than the {len(rendered)} of the render")
        return 1
    for index, (got, expected) in enumerate(zip(captured, rendered)):
        if got != expected:
            print(f"the captured sound differs from the render at its sounding frame {index}: "
                  f"{got:08x} instead of {expected:08x}")
            return 1
    print(f"sound: {len(captured) * 4} bytes played through wave-out, equal to the render "
          f"({silent} silent frames left out)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3])))
