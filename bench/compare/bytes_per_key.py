#!/usr/bin/env python3
"""Bytes talvek sends to the terminal for each character typed into the data area.

Runs the real program in a pseudo-terminal of 80 x 25 (TERM=xterm-256color, a UTF-8 locale) on a
small text file, enters the data area with Enter on the empty command field, waits until the
screen is quiet, then types letters one at a time, each after the answer to the one before has
settled. Prints the size of each answer, their average and median, and the exact bytes of one
answer (escaped), so that a change to the output path shows what it saved.

    python3 bench/compare/bytes_per_key.py build/talvek [--keys N] [--show K] [--key right|down|pgdn]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyproc import PtyProcess, kill_all_live  # noqa: E402

SAMPLE = b"".join(b"line %d of the sample text\r\n" % n for n in range(1, 201)) + b"\r\n" * 5 + b"\x1a"
QUIET_S = 0.15


def escaped(data):
    """The bytes as printable text: ESC as \\e, other control bytes as \\xNN."""
    out = []
    for byte in data:
        if byte == 0x1B:
            out.append("\\e")
        elif byte < 0x20 or byte == 0x7F:
            out.append(f"\\x{byte:02x}")
        elif byte == ord("\\"):
            out.append("\\\\")
        elif byte < 0x80:
            out.append(chr(byte))
        else:
            out.append(f"\\x{byte:02x}")
    return "".join(out)


KEYS = {"right": b"\x1bOC", "down": b"\x1bOB", "pgdn": b"\x1b[6~"}


def measure(talvek, keys, columns_start, key):
    work = tempfile.mkdtemp()
    try:
        for sub in ("config", "home"):
            os.makedirs(os.path.join(work, sub))
        with open(os.path.join(work, "sample.txt"), "wb") as f:
            f.write(SAMPLE)
        env = dict(os.environ)
        env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=os.path.join(work, "home"))
        env.pop("TMUX", None)
        with PtyProcess([talvek, "sample.txt"], work, env) as proc:
            proc.wait_for_text("SAMPLE.TXT", 10)
            proc.settle(0.3, 5)
            proc.send(b"\r")  # Enter on the empty command field: into the data area
            proc.settle(0.3, 5)
            # Move past the existing text of line 1 so that the letters land in fresh columns.
            for _ in range(columns_start):
                proc.send(b"\x1bOC")
                proc.settle(0.05, 2)
            proc.settle(0.3, 5)
            answers = []
            for n in range(keys):
                letter = KEYS.get(key) or bytes([ord("a") + n % 26])
                before = len(proc.output)
                proc.send(letter)
                proc.wait_for_bytes(before + 1, 2)
                proc.settle(QUIET_S, 2)
                answers.append(bytes(proc.output[before:]))
            proc.terminate()
            return answers
    finally:
        kill_all_live()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("talvek", help="the program to measure (a Release build)")
    parser.add_argument("--keys", type=int, default=20, help="letters to type (default 20)")
    parser.add_argument("--show", type=int, default=3, help="which answer to print in full (1-based)")
    parser.add_argument("--column", type=int, default=30, help="Right presses before typing (default 30)")
    parser.add_argument("--key", choices=["letter"] + sorted(KEYS), default="letter",
                        help="what to press: letters (default), or Right, Down, PgDn")
    args = parser.parse_args()
    answers = measure(os.path.abspath(args.talvek), args.keys, args.column, args.key)
    sizes = [len(a) for a in answers]
    print(f"bytes per key ({args.key}):", " ".join(str(s) for s in sizes))
    print(f"average {statistics.mean(sizes):.1f}, median {statistics.median(sizes)}, "
          f"min {min(sizes)}, max {max(sizes)}")
    shown = answers[min(max(args.show, 1), len(answers)) - 1]
    print(f"answer {args.show} ({len(shown)} bytes): {escaped(shown)}")
    distinct = {}
    for a in answers:
        distinct.setdefault(len(a), a)
    for size, sample in sorted(distinct.items()):
        print(f"  {size:3d} bytes, e.g.: {escaped(sample)}")


if __name__ == "__main__":
    main()
