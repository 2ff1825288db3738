"""A program run in a pseudo-terminal of its own, driven by the peer comparison.

The parent keeps the master side, reads everything the program writes (so it never blocks on a
full terminal), remembers when each byte arrived, and collects the child's CPU time with wait4
when it ends. Every wait is bounded; a child still running when its object is closed is killed.
"""

import errno
import fcntl
import os
import select
import signal
import struct
import termios
import time

_live = set()


def kill_all_live():
    """Kills every child still running (used on the way out of the comparison)."""
    for proc in list(_live):
        proc.kill()


def _set_window_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class Timeout(Exception):
    pass


class PtyProcess:
    def __init__(self, argv, cwd, env, rows=25, columns=80):
        self.argv = list(argv)
        master, slave = os.openpty()
        _set_window_size(slave, rows, columns)
        # posix_spawn (a vfork underneath) costs the measured start far less than a fork of
        # this interpreter. The child becomes a session leader and opens the terminal by name,
        # which makes it its controlling terminal.
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        previous = os.getcwd()
        os.chdir(cwd)  # posix_spawn has no directory of its own; this process is single-threaded
        try:
            self.started_ns = time.perf_counter_ns()
            pid = os.posix_spawnp(self.argv[0], self.argv, env, setsid=True, file_actions=actions)
        except OSError:
            os.close(master)
            os.close(slave)
            raise
        finally:
            os.chdir(previous)
        os.close(slave)
        os.set_blocking(master, False)
        self.pid = pid
        self.fd = master
        self.output = bytearray()
        self.last_byte_ns = None
        self.first_byte_ns = None
        self.exit_status = None
        self.rusage = None
        self.ended_ns = None
        _live.add(self)

    # --- reading -------------------------------------------------------------------------

    def _read_some(self, timeout_s):
        """Reads what is available within timeout_s; returns the number of bytes read."""
        if self.fd is None:
            return 0
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout_s))
        if not ready:
            return 0
        try:
            chunk = os.read(self.fd, 65536)
        except OSError as error:
            if error.errno in (errno.EIO, errno.EBADF):  # the slave side is closed: the child ended
                self._close_fd()
                return 0
            if error.errno == errno.EAGAIN:
                return 0
            raise
        if not chunk:
            self._close_fd()
            return 0
        now = time.perf_counter_ns()
        if self.first_byte_ns is None:
            self.first_byte_ns = now
        self.last_byte_ns = now
        self.output += chunk
        return len(chunk)

    def _close_fd(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None

    def wait_for(self, predicate, timeout_s):
        """Reads until predicate(output) holds; raises Timeout after timeout_s."""
        deadline = time.monotonic() + timeout_s
        while not predicate(self.output):
            left = deadline - time.monotonic()
            if left <= 0 or self.fd is None:
                if predicate(self.output):
                    break
                raise Timeout(f"{self.argv[0]}: the expected output did not come within {timeout_s} s")
            self._read_some(min(left, 0.05))

    def wait_for_text(self, text, timeout_s, since=0):
        needle = text.encode() if isinstance(text, str) else text
        self.wait_for(lambda out: out.find(needle, since) >= 0, timeout_s)

    def wait_for_bytes(self, count, timeout_s):
        """Waits until at least `count` bytes have come in total; False on time-out."""
        deadline = time.monotonic() + timeout_s
        while len(self.output) < count:
            left = deadline - time.monotonic()
            if left <= 0 or self.fd is None:
                return False
            self._read_some(min(left, 0.05))
        return True

    def settle(self, quiet_s, limit_s):
        """Reads until no byte has come for quiet_s (or limit_s passed); returns the arrival time
        of the last byte (ns), the moment the program finished drawing."""
        deadline = time.monotonic() + limit_s
        while time.monotonic() < deadline and self.fd is not None:
            if self._read_some(quiet_s) == 0:
                break
        return self.last_byte_ns

    def drain(self):
        while self._read_some(0) > 0:
            pass

    # --- writing -------------------------------------------------------------------------

    def send(self, data):
        if isinstance(data, str):
            data = data.encode()
        view = memoryview(data)
        deadline = time.monotonic() + 5
        while view:
            if self.fd is None:
                raise Timeout(f"{self.argv[0]} ended while keys were sent")
            try:
                written = os.write(self.fd, view)
                view = view[written:]
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise Timeout(f"{self.argv[0]} does not read its keys")
                self._read_some(0.01)

    def application_cursor_keys(self):
        """Whether the program last asked for application cursor keys (DECCKM)."""
        return self.output.rfind(b"\x1b[?1h") > self.output.rfind(b"\x1b[?1l")

    # --- ending --------------------------------------------------------------------------

    def _reap(self, block):
        if self.exit_status is not None:
            return True
        pid, status, rusage = os.wait4(self.pid, 0 if block else os.WNOHANG)
        if pid == 0:
            return False
        self.exit_status = status
        self.rusage = rusage
        self.ended_ns = time.perf_counter_ns()
        _live.discard(self)
        return True

    def wait_exit(self, timeout_s):
        """Waits for the child to end, reading its output meanwhile; False on time-out."""
        deadline = time.monotonic() + timeout_s
        while not self._reap(block=False):
            if time.monotonic() > deadline:
                return False
            if self.fd is not None:
                self._read_some(0.005)
            else:
                time.sleep(0.001)
        self.drain()
        return True

    def terminate(self, timeout_s=3):
        """SIGTERM, then SIGKILL if the child does not end in time."""
        if self.exit_status is None:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            if not self.wait_exit(timeout_s):
                self.kill()

    def kill(self):
        if self.exit_status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self._reap(block=True)
        self._close_fd()

    def peak_kb(self):
        """The running child's peak resident memory so far in KB (VmHWM). wait4's maxrss will not
        do: it counts the memory of the forked copy of this interpreter before the exec."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError("no VmHWM in the child's status")

    def cpu_seconds(self):
        """User plus system CPU time of the ended child."""
        if self.rusage is None:
            raise RuntimeError("the child has not ended")
        return self.rusage.ru_utime + self.rusage.ru_stime

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        return False
