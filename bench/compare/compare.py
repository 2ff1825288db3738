#!/usr/bin/env python3
"""Peer comparison: TALVEK beside vim on the same 60,000-line texts, in one run.

Two texts: bench/'s sample (source-like, about 850 KB) and the tab-heavy C-like text (about
910 KB, many tabs and blank runs). Open is measured on both; everything else on the tab-heavy
text (--text sample takes the sample instead). Both programs run in a pseudo-terminal of 80 x 25
with TERM=xterm-256color and get the same keys. Measured:
  open    process start to the first frame (talvek) against `vim -u NONE -i NONE -es -c q FILE`
          (and, for reference, full-screen vim to its first frame);
  keys    CPU time (user + system, from wait4) per Down, PgDn and typed character in the data
          area: a session with N paced keys minus the same session with none;
  bytes   bytes sent to the terminal for a Down that scrolls, a PgDn, and one typed character;
  find    wall time of a find of an absent string through the whole text, from the Enter to the
          end of the screen's answer (talvek: f 'no such text'; vim: /no such text);
  change  wall time of changing every "count" into "total" (talvek: f count total all; vim:
          :%s/count/total/g);
  save    wall time of talvek's F8 against vim's `:w` of the changed text, from the key that starts
          the save to the end of the screen's answer. Both flush the file to disk (talvek syncs its
          temporary file before the rename; vim's 'fsync' is on by default);
  memory  peak resident memory (VmHWM) of a session once it has opened the text and drawn it.

Usage: compare.py [--talvek PATH] [--sample-writer PATH] [--text tabs|sample] [--keys N] [--repeat R]
Standard library only.
"""

import argparse
import atexit
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptyproc import PtyProcess, Timeout, kill_all_live  # noqa: E402

ESC = b"\x1b"
PGDN = b"\x1b[6~"
F8 = b"\x1b[19~"
LONE_ESC_PAUSE_S = 0.08  # talvek takes a lone ESC as Esc after about 30 ms of silence
KEY_QUIET_S = 0.004  # a key counts as handled once the screen has been quiet this long
FRAME_QUIET_S = 0.3  # the first frame counts as drawn once the screen has been quiet this long


def down_key(proc):
    return b"\x1bOB" if proc.application_cursor_keys() else b"\x1b[B"


def press(proc, key, timeout_s=2.0):
    """Sends one key and waits until the program has answered it on the screen.
    Returns False when no answer came within the time-out."""
    before = len(proc.output)
    proc.send(key)
    answered = proc.wait_for_bytes(before + 1, timeout_s)
    proc.settle(KEY_QUIET_S, 1.0)
    return answered


def median(values):
    return statistics.median(values) if values else float("nan")


class Workspace:
    """A fresh directory per session holding a copy of the sample text, its own settings place."""

    def __init__(self, root, sample):
        self.dir = tempfile.mkdtemp(dir=root)
        self.file = os.path.join(self.dir, "sample.txt")
        shutil.copyfile(sample, self.file)
        os.makedirs(os.path.join(self.dir, "config"))
        os.makedirs(os.path.join(self.dir, "home"))
        self.env = dict(os.environ)
        self.env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                        XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
                        HOME=os.path.join(self.dir, "home"))
        self.env.pop("TMUX", None)

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def enter_text(proc, text):
    """Types a line of text (a command), waiting for the screen to answer the last character."""
    for i in range(len(text)):
        proc.send(text[i:i + 1])
    proc.settle(0.05, 2)


def timed_answer(proc, key, needle, timeout_s=30):
    """Seconds from sending `key` to the end of the screen's answer, which must show `needle`."""
    mark = len(proc.output)
    started = time.perf_counter_ns()
    proc.send(key)
    proc.wait_for_text(needle, timeout_s, since=mark)
    ended = proc.settle(0.2, 5)
    return (ended - started) / 1e9, proc.output[mark:]


class Vim:
    name = "vim"
    base = ["vim", "-u", "NONE", "-i", "NONE", "-N"]

    def open_time_argv(self, path):
        return ["vim", "-u", "NONE", "-i", "NONE", "-es", "-c", "q", path]

    def start(self, ws):
        proc = PtyProcess(self.base + ["sample.txt"], ws.dir, ws.env)
        proc.wait_for_text("60000L", 20)
        proc.settle(FRAME_QUIET_S, 10)
        return proc

    def enter_data_area(self, proc):
        pass  # vim starts in normal mode on line 1

    def start_typing(self, proc):
        press(proc, b"R")  # replace mode, like talvek's overtype

    def stop_typing(self, proc):
        proc.send(ESC)
        time.sleep(LONE_ESC_PAUSE_S)
        proc.settle(KEY_QUIET_S, 1.0)

    def quit(self, proc):
        proc.send(ESC)
        time.sleep(LONE_ESC_PAUSE_S)
        proc.send(b":qa!\r")
        if not proc.wait_exit(10):
            proc.kill()

    def to_commands(self, proc):
        pass  # normal mode takes / and : at once

    def find_absent(self, proc):
        enter_text(proc, b"/no such text")
        return timed_answer(proc, b"\r", "E486")[0]

    def change_all(self, proc):
        enter_text(proc, b":%s/count/total/g")
        seconds, answer = timed_answer(proc, b"\r", "substitution")
        return seconds, answer

    def save(self, proc, path):
        """Returns the seconds from the Enter of `:w` to the end of vim's answer."""
        proc.send(b":w")
        proc.wait_for_text(":w", 5)
        proc.settle(0.1, 1)
        mark = len(proc.output)
        started = time.perf_counter_ns()
        proc.send(b"\r")
        proc.wait_for_text("written", 20, since=mark)
        ended = proc.settle(0.2, 5)
        return (ended - started) / 1e9


def start_on_sample(program, ws):
    """Starts a program on the workspace's text and waits for its first frame (the line count)."""
    proc = PtyProcess([program, "sample.txt"], ws.dir, ws.env)
    proc.wait_for_text("60000", 20)
    proc.settle(FRAME_QUIET_S, 10)
    return proc


class Talvek:
    name = "talvek"

    def __init__(self, program):
        self.program = program

    def start(self, ws):
        return start_on_sample(self.program, ws)

    def enter_data_area(self, proc):
        # Enter on the empty command field takes the cursor into the data area, on line 1.
        if not press(proc, b"\r"):
            raise Timeout("talvek did not answer the key that enters the data area")

    def start_typing(self, proc):
        pass  # the data area types in overtype mode from the start

    def stop_typing(self, proc):
        pass

    def quit(self, proc):
        # A signal ends it at once (a changed text would otherwise be saved on the way out);
        # the same ending is in the baseline, so it cancels out of the per-key figures.
        proc.terminate(5)

    def to_commands(self, proc):
        pass  # talvek starts in the command field

    def find_absent(self, proc):
        enter_text(proc, b"f 'no such text'")
        return timed_answer(proc, b"\r", "not found")[0]

    def change_all(self, proc):
        enter_text(proc, b"f count total all")
        return timed_answer(proc, b"\r", "ubstitutions")

    def save(self, proc, path):
        """Returns the seconds from F8 to the end of the screen's answer, once the saved file
        stands in place of the old one (the save renames a new file over it)."""
        old = os.stat(path).st_ino
        mark = len(proc.output)
        started = time.perf_counter_ns()
        proc.send(F8)
        if not proc.wait_for_bytes(mark + 1, 20):
            raise Timeout("talvek did not answer F8")
        proc.wait_for(lambda _: os.stat(path).st_ino != old, 20)
        ended = proc.settle(0.2, 5)
        return (ended - started) / 1e9


# --- measurements ---------------------------------------------------------------------------

class KeyEcho(Talvek):
    """bench/key_echo: reads each key and answers it with one frame, nothing else. Its CPU per key
    is the terminal's and the scheduler's share, the floor under every program's figure. It is
    started, driven and ended as talvek is."""
    name = "floor"

    def enter_data_area(self, proc):
        if not press(proc, b"\r"):
            raise Timeout("key_echo did not answer")


def first_empty_line(sample):
    with open(sample, "rb") as f:
        for number, line in enumerate(f, start=1):
            if line.rstrip(b"\r\n") == b"":
                return number
            if number > 20:
                break
    return 1


def measure_open_talvek(talvek, root, sample):
    """Seconds from the start to the first frame, and the session's peak memory (KB)."""
    ws = Workspace(root, sample)
    try:
        proc = talvek.start(ws)
        seconds = (proc.last_byte_ns - proc.started_ns) / 1e9
        peak = proc.peak_kb()
        talvek.quit(proc)
        return seconds, peak
    finally:
        ws.remove()


def measure_open_vim_es(vim, root, sample):
    ws = Workspace(root, sample)
    try:
        with PtyProcess(vim.open_time_argv("sample.txt"), ws.dir, ws.env) as proc:
            if not proc.wait_exit(30):
                raise Timeout("vim -es did not end")
            return (proc.ended_ns - proc.started_ns) / 1e9
    finally:
        ws.remove()


def measure_open_vim_screen(vim, root, sample):
    ws = Workspace(root, sample)
    try:
        proc = vim.start(ws)
        seconds = (proc.last_byte_ns - proc.started_ns) / 1e9
        peak = proc.peak_kb()
        vim.quit(proc)
        return seconds, peak
    finally:
        ws.remove()


def measure_bytes_per_move(program, root, sample, kind):
    """Bytes the program sends for a Down that scrolls (the median of the 31st to 60th Down from
    line 1, when both programs scroll at every one) or for a PgDn (the median of the 2nd to 9th)."""
    ws = Workspace(root, sample)
    try:
        proc = program.start(ws)
        try:
            program.enter_data_area(proc)
            proc.settle(0.2, 2)
            sizes = []
            for _ in range(60 if kind == "down" else 9):
                key = down_key(proc) if kind == "down" else PGDN
                before = len(proc.output)
                proc.send(key)
                proc.wait_for_bytes(before + 1, 2)
                proc.settle(0.1, 2)
                sizes.append(len(proc.output) - before)
            program.quit(proc)
            return median(sizes[30:] if kind == "down" else sizes[1:])
        finally:
            proc.kill()
    finally:
        ws.remove()


def measure_command(program, root, sample, what):
    """Seconds of one find of an absent string (`find`) or one change of every "count" (`change`),
    from the Enter to the end of the screen's answer."""
    ws = Workspace(root, sample)
    try:
        proc = program.start(ws)
        try:
            program.to_commands(proc)
            if what == "find":
                seconds = program.find_absent(proc)
            else:
                seconds, _ = program.change_all(proc)
            program.quit(proc)
            return seconds
        finally:
            proc.kill()
    finally:
        ws.remove()


def key_session(program, root, sample, kind, count, typing_line):
    """CPU seconds of one session: start, enter the data area, `count` keys of `kind`, quit.
    Returns (cpu seconds, keys without an answer)."""
    ws = Workspace(root, sample)
    try:
        proc = program.start(ws)
        try:
            program.enter_data_area(proc)
            unanswered = 0
            if kind == "char":
                for _ in range(typing_line - 1):
                    press(proc, down_key(proc))
                program.start_typing(proc)
                letters = b"abcdefghijklmnopqrstuvwxyz"
                for i in range(count):
                    unanswered += not press(proc, letters[i % 26:i % 26 + 1])
                program.stop_typing(proc)
            else:
                for _ in range(count):
                    key = down_key(proc) if kind == "down" else PGDN
                    unanswered += not press(proc, key)
            program.quit(proc)
            return proc.cpu_seconds(), unanswered
        finally:
            proc.kill()
    finally:
        ws.remove()


def measure_cpu_per_key(program, root, sample, kind, count, typing_line):
    base, _ = key_session(program, root, sample, kind, 0, typing_line)
    run, unanswered = key_session(program, root, sample, kind, count, typing_line)
    return (run - base) / count, unanswered


def measure_bytes_per_char(program, root, sample, typing_line):
    """Bytes the program sends for one typed character (the median of the 2nd to 9th)."""
    ws = Workspace(root, sample)
    try:
        proc = program.start(ws)
        try:
            program.enter_data_area(proc)
            for _ in range(typing_line - 1):
                press(proc, down_key(proc))
            program.start_typing(proc)
            proc.settle(0.2, 2)
            sizes = []
            for letter in b"qwertyuio":
                before = len(proc.output)
                proc.send(bytes([letter]))
                proc.wait_for_bytes(before + 1, 2)
                proc.settle(0.1, 2)
                sizes.append(len(proc.output) - before)
            program.quit(proc)
            return median(sizes[1:]), sizes[0]
        finally:
            proc.kill()
    finally:
        ws.remove()


def measure_save(program, root, sample):
    """Seconds of one save of the changed 60,000-line text; checks that the file changed."""
    ws = Workspace(root, sample)
    try:
        with open(ws.file, "rb") as f:
            before = f.read()
        proc = program.start(ws)
        try:
            program.enter_data_area(proc)
            program.start_typing(proc)
            press(proc, b"#")
            program.stop_typing(proc)
            seconds = program.save(proc, ws.file)
            program.quit(proc)
        finally:
            proc.kill()
        with open(ws.file, "rb") as f:
            after = f.read()
        # vim starts on the first character that is not a blank, talvek in column 1.
        if after == before or b"#" not in after.split(b"\n", 1)[0]:
            raise RuntimeError(f"{program.name}: the save did not write the changed text")
        return seconds
    finally:
        ws.remove()


# --- the report -----------------------------------------------------------------------------

def ratio(a, b):
    return a / b if a is not None and b else None


def show(value, unit):
    if value is None:
        return "-"
    if unit in ("B", "Bx"):
        return f"{value:.0f} B"
    if unit == "KB":
        return f"{value / 1024:.1f} MB"
    if unit == "us":
        return f"{value * 1e6:.1f} us"
    return f"{value * 1e3:.2f} ms"


def print_table(rows):
    print()
    print(f"{'measure':<36}{'talvek':>12}{'vim':>12}{'ratio':>8}{'goal':>9}  met")
    print("-" * 82)
    for label, t, v, unit, goal in rows:
        r = ratio(t, v)
        r_text = f"{r:.2f}" if r is not None else "-"
        if goal is None:
            goal_text, ok = "", ""
        elif unit == "B":
            goal_text = f"<={goal} B"
            ok = "-" if t is None else ("yes" if t <= goal else "NO")
        else:
            goal_text = f"<={goal}x"
            ok = "-" if r is None else ("yes" if r <= goal else "NO")
        print(f"{label:<36}{show(t, unit):>12}{show(v, unit):>12}{r_text:>8}{goal_text:>9}  {ok}")
    print()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--talvek", default=os.path.join(source, "build", "talvek"))
    parser.add_argument("--sample-writer", default=os.path.join(source, "build", "write_sample_text"),
                        help="the program that writes the texts to its standard output")
    parser.add_argument("--key-echo", default=None,
                        help="bench/key_echo, measured beside the key measures as the floor (default: beside"
                             " the sample writer, when built)")
    parser.add_argument("--text", choices=["tabs", "sample"], default="tabs",
                        help="the text of every measure but open (default: the tab-heavy text)")
    parser.add_argument("--keys", type=int, default=2000, help="keys per CPU session (typing at most 1000)")
    parser.add_argument("--repeat", type=int, default=3, help="repetitions; the median is reported")
    parser.add_argument("--only", choices=["vim", "talvek"], help="measure one program alone")
    parser.add_argument("--measures", default="open,keys,bytes,find,change,save",
                        help="comma-separated: open (with memory), keys, bytes, find, change, save (default all)")
    args = parser.parse_args()

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(130))
    atexit.register(kill_all_live)

    root = tempfile.mkdtemp(prefix="talvek-compare-")
    atexit.register(shutil.rmtree, root, True)
    texts = {}
    for name, flags in (("sample", []), ("tabs", ["--tab-heavy"])):
        texts[name] = os.path.join(root, name + ".txt")
        with open(texts[name], "wb") as out:
            subprocess.run([args.sample_writer] + flags, stdout=out, check=True)
    for name, label in (("sample", "sample"), ("tabs", "tab-heavy text")):
        with open(texts[name], "rb") as f:
            data = f.read()
        lines, tabs, words = data.count(b"\n"), data.count(b"\t"), data.count(b"count")
        print(f"{label}: {lines} lines, {len(data)} bytes, {tabs} tabs, {words} of 'count'")
    print(f"terminal 80 x 25, TERM=xterm-256color; median of {args.repeat} (open, find, change {args.repeat * 5},"
          f" save {args.repeat * 3}); all but open on the {'tab-heavy text' if args.text == 'tabs' else 'sample'}",
          flush=True)
    sample = texts[args.text]

    vim = Vim() if args.only != "talvek" else None
    talvek = Talvek(args.talvek) if args.only != "vim" else None
    if vim and shutil.which("vim") is None:
        sys.exit("vim is not installed")
    if talvek and not os.access(args.talvek, os.X_OK):
        sys.exit(f"{args.talvek} is not built (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTALVEK_BENCH=ON)")
    typing_line = first_empty_line(sample)
    chars = min(args.keys, 1000)
    counts = {"down": args.keys, "pgdn": args.keys, "char": chars}
    programs = [p for p in (talvek, vim) if p]
    echo_path = args.key_echo or os.path.join(os.path.dirname(args.sample_writer), "key_echo")
    floor = KeyEcho(echo_path) if os.access(echo_path, os.X_OK) else None

    measures = set(args.measures.split(","))
    results = {}

    def add(key, value):
        results.setdefault(key, []).append(value)

    # Interleaved, so that a slow moment of the machine touches both programs alike.
    if "open" in measures:
        for i in range(args.repeat * 5):
            for name in ("sample", "tabs"):
                if talvek:
                    seconds, peak = measure_open_talvek(talvek, root, texts[name])
                    add(("open_t", name), seconds)
                    add(("peak_t", name), peak)
                if vim:
                    add(("open_v", name), measure_open_vim_es(vim, root, texts[name]))
                    seconds, peak = measure_open_vim_screen(vim, root, texts[name])
                    add(("open_vs", name), seconds)
                    add(("peak_v", name), peak)
        print("open measured", file=sys.stderr, flush=True)
    unanswered = {}
    for kind in ("down", "pgdn", "char") if "keys" in measures else ():
        for i in range(args.repeat):
            for program in programs + ([floor] if floor else []):
                per_key, missed = measure_cpu_per_key(program, root, sample, kind, counts[kind], typing_line)
                add((program.name, kind), per_key)
                unanswered[(program.name, kind)] = unanswered.get((program.name, kind), 0) + missed
        print(f"{kind} measured", file=sys.stderr, flush=True)
    for program in programs:
        if "bytes" in measures:
            steady, first = measure_bytes_per_char(program, root, sample, typing_line)
            results[(program.name, "bytes")] = [steady]
            results[(program.name, "bytes_first")] = [first]
            for kind in ("down", "pgdn"):
                results[(program.name, "bytes_" + kind)] = [measure_bytes_per_move(program, root, sample, kind)]
    for what in ("find", "change"):
        if what in measures:
            for i in range(args.repeat * 5):
                for program in programs:
                    add((program.name, what), measure_command(program, root, sample, what))
            print(f"{what} measured", file=sys.stderr, flush=True)
    if "save" in measures:
        for i in range(args.repeat * 3):
            for program in programs:
                add((program.name, "save"), measure_save(program, root, sample))
        print("save measured", file=sys.stderr, flush=True)

    def med(key):
        return median(results[key]) if key in results else None

    def least(key):
        return min(results[key]) if key in results else None

    rows = [
        ("open sample: start to first frame", med(("open_t", "sample")), med(("open_v", "sample")), "s", 0.5),
        ("open tab-heavy: start to first frame", med(("open_t", "tabs")), med(("open_v", "tabs")), "s", 0.5),
        ("  (vim full screen, tab-heavy)", med(("open_t", "tabs")), med(("open_vs", "tabs")), "s", None),
        (f"CPU per Down ({counts['down']} keys)", med(("talvek", "down")), med(("vim", "down")), "us", 0.5),
        ("  (floor: read and answer)", med(("floor", "down")), med(("vim", "down")), "us", None),
        (f"CPU per PgDn ({counts['pgdn']} keys)", med(("talvek", "pgdn")), med(("vim", "pgdn")), "us", 0.5),
        ("  (floor: read and answer)", med(("floor", "pgdn")), med(("vim", "pgdn")), "us", None),
        (f"CPU per typed char ({counts['char']})", med(("talvek", "char")), med(("vim", "char")), "us", 0.5),
        ("  (floor: read and answer)", med(("floor", "char")), med(("vim", "char")), "us", None),
        ("bytes per scrolling Down", med(("talvek", "bytes_down")), med(("vim", "bytes_down")), "Bx", 1.5),
        ("bytes per PgDn", med(("talvek", "bytes_pgdn")), med(("vim", "bytes_pgdn")), "Bx", 1.0),
        ("bytes for one typed char", med(("talvek", "bytes")), med(("vim", "bytes")), "B", 16),
        ("find of an absent string", med(("talvek", "find")), med(("vim", "find")), "s", 0.25),
        ('change all ("count" -> "total")', med(("talvek", "change")), med(("vim", "change")), "s", 0.3),
        # Save and peak memory are to stay as they were before the scrolling and find work (0.63 and
        # 0.67 in this harness).
        ("save of the changed text (fsync)", med(("talvek", "save")), med(("vim", "save")), "s", 0.65),
        ("peak memory (open tab-heavy)", med(("peak_t", "tabs")), med(("peak_v", "tabs")), "KB", 0.67),
    ]
    print_table(rows)
    best = [(label + " (best)", least(tk), least(vk)) for label, tk, vk in
            (("open tab-heavy", ("open_t", "tabs"), ("open_v", "tabs")), ("find", ("talvek", "find"), ("vim", "find")),
             ("change all", ("talvek", "change"), ("vim", "change")), ("save", ("talvek", "save"), ("vim", "save")))]
    for label, t, v in best:
        if t is not None or v is not None:
            r = ratio(t, v)
            print(f"{label:<36}{show(t, 'ms'):>12}{show(v, 'ms'):>12}{(f'{r:.2f}' if r is not None else '-'):>8}")
    for program in programs:
        if (program.name, "bytes_first") in results:
            print(f"{program.name}: the first typed character after entering the data area sent"
                  f" {med((program.name, 'bytes_first'))} bytes")
    missed = {k: v for k, v in unanswered.items() if v}
    if missed:
        print("keys without a screen answer (not paced):", missed)
    print("vim opened with -es -c q for the open figure; CPU per key = (session with N keys - same session"
          " with none) / N, user + system time from wait4")
    if floor and any(("floor", kind) in results for kind in ("down", "pgdn", "char")):
        print("floor: bench/key_echo, which reads each key and answers it with 80 bytes and does nothing else:"
              " the terminal's and the scheduler's share of a key, which no program goes below")


if __name__ == "__main__":
    main()
