#!/usr/bin/env python3
"""The editing session a profile-recording build of talvek runs (see scripts/build-release).

    profile-session.py PROGRAM

Starts PROGRAM in an 80 x 25 pseudo-terminal on a generated C-like text (tabs, blank runs, CR LF
line ends, lines wider than the window, a few characters above 7Fh), finds and changes in it,
moves through it line by line and page by page, types over and into lines, then saves, closes
and ends with F8 three times, so that the program ends normally and writes its record. Each key
waits for the screen's answer, as typed keys do. Exits non-zero when the program does not end so.
Standard library only.
"""

import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench", "compare"))
from ptyproc import PtyProcess, kill_all_live  # noqa: E402

PGDN = b"\x1b[6~"
PGUP = b"\x1b[5~"
INSERT = b"\x1b[2~"
F8 = b"\x1b[19~"
BACKSPACE = b"\x7f"


def training_text(lines=4000, seed=7):
    """C-like source: nested blocks indented by tabs, aligned comments, the word "count"."""
    rng = random.Random(seed)
    words = ["count", "total", "index", "value", "buffer", "length", "result", "entry", "next"]
    out = []
    depth = 0
    for number in range(lines):
        kind = rng.random()
        if kind < 0.08:
            out.append("")
        elif kind < 0.16 and depth < 5:
            out.append("\t" * depth + f"for (int {rng.choice(words)} = 0; {rng.choice(words)} < {number}; ++i) {{")
            depth += 1
        elif kind < 0.24 and depth > 0:
            depth -= 1
            out.append("\t" * depth + "}")
        elif kind < 0.30:
            out.append("\t" * depth + "/* " + " ".join(rng.choice(words) for _ in range(rng.randint(12, 30))) + " */")
        elif kind < 0.33:
            out.append("\t" * depth + f'print("café {number}");')
        else:
            code = f"{rng.choice(words)} = {rng.choice(words)} + {rng.randint(0, 999)};"
            out.append("\t" * depth + code + " " * rng.randint(2, 24) + "// " + rng.choice(words))
    return ("\r\n".join(out) + "\r\n").encode("utf-8")


def cursor_key(proc, letter):
    return (b"\x1bO" if proc.application_cursor_keys() else b"\x1b[") + letter


def press(proc, key):
    before = len(proc.output)
    proc.send(key)
    proc.wait_for_bytes(before + 1, 5)
    proc.settle(0.002, 1.0)


def run(program):
    work = tempfile.mkdtemp(prefix="talvek-profile-")
    try:
        with open(os.path.join(work, "text.c"), "wb") as f:
            f.write(training_text())
        for folder in ("config", "home"):
            os.makedirs(os.path.join(work, folder))
        env = dict(os.environ)
        env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=os.path.join(work, "home"))
        env.pop("TMUX", None)
        proc = PtyProcess([program, "text.c"], work, env)
        try:
            proc.wait_for_text("4000", 30)
            proc.settle(0.3, 10)
            for command in (b"f 'no such text'", b"f count total all", b"f total"):
                for byte in command:
                    press(proc, bytes([byte]))
                press(proc, b"\r")
            press(proc, b"\r")  # into the data area
            down, up = cursor_key(proc, b"B"), cursor_key(proc, b"A")
            right, left = cursor_key(proc, b"C"), cursor_key(proc, b"D")
            for key, count in ((down, 300), (PGDN, 80), (up, 120), (PGUP, 40), (right, 90), (left, 90)):
                for _ in range(count):
                    press(proc, key)
            for mode in (b"", INSERT):
                if mode:
                    press(proc, mode)
                for i in range(120):
                    press(proc, b"abcdefghijklmnopqrstuvwxyz"[i % 26:i % 26 + 1])
                for _ in range(10):
                    press(proc, BACKSPACE)
                press(proc, down)
            for _ in range(3):
                press(proc, F8)
            ended = proc.wait_exit(20)
        finally:
            proc.kill()
        if not ended:
            sys.exit("profile-session: the program did not end after F8 three times")
    finally:
        shutil.rmtree(work, ignore_errors=True)
        kill_all_live()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    run(sys.argv[1])
