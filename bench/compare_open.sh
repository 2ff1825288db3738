#!/bin/sh
# Time from process start to the first frame of `talvek FILE`, beside the time vim takes to load
# the same file and quit (`vim -u NONE -i NONE -es -c q FILE`). Both run on a pseudo-terminal of
# 80 x 25; talvek's first frame is complete once its header and its line and column indicator
# have been drawn. Without FILE the benchmark's 60,000-line sample text is used.
# Usage: bench/compare_open.sh [FILE]     (RUNS=n sets the number of runs, default 30)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DTALVEK_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target talvek write_sample_text >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -gt 0 ]; then
    file=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
    file="$work/sample.txt"
    "$build/write_sample_text" >"$file"
fi
command -v vim >/dev/null || { echo "vim is not installed: nothing to compare with" >&2; exit 1; }
XDG_CONFIG_HOME="$work" python3 - "$build/talvek" "$file" "${RUNS:-30}" <<'PYTHON'
import fcntl, os, pty, re, select, signal, statistics, struct, sys, termios, time

talvek, path, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
first_frame = re.compile(rb"TOTAL LINES:.*L 1 +C 1", re.S)

def spawn(argv):
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ["TERM"] = "xterm-256color"
        os.chdir(os.path.dirname(path))
        os.execvp(argv[0], argv)
    return start, pid, fd

def read_until(fd, done, limit=10.0):
    seen, end = b"", time.perf_counter() + limit
    while time.perf_counter() < end:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return seen, False
        if not data:
            return seen, False
        seen += data
        if done(seen):
            return seen, True
    return seen, False

def time_talvek():
    start, pid, fd = spawn([talvek, os.path.basename(path)])
    _, found = read_until(fd, lambda seen: first_frame.search(seen) is not None)
    elapsed = time.perf_counter() - start
    os.kill(pid, signal.SIGTERM)
    read_until(fd, lambda seen: False, 1.0)
    os.waitpid(pid, 0)
    os.close(fd)
    if not found:
        sys.exit("talvek did not show its first frame")
    return elapsed

def time_vim():
    start, pid, fd = spawn(["vim", "-u", "NONE", "-i", "NONE", "-es", "-c", "q", path])
    read_until(fd, lambda seen: False)
    os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(fd)
    return elapsed

talvek_times, vim_times = [], []
for _ in range(runs):
    talvek_times.append(time_talvek())
    vim_times.append(time_vim())
t, v = statistics.median(talvek_times), statistics.median(vim_times)
print(f"file: {os.path.basename(path)}, {os.path.getsize(path)} bytes, {runs} runs each (median)")
print(f"talvek, start to first frame: {t * 1000:7.2f} ms")
print(f"vim -es, load and quit:       {v * 1000:7.2f} ms")
print(f"ratio talvek / vim:           {t / v:7.2f}")
PYTHON
