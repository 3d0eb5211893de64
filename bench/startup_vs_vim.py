#!/usr/bin/env python3
"""Start-up of lunkerledger against `vim -u NONE -N`, side by side on a pty.

Run by hand on an optimised build (not part of the tests):

    cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DLUNKER_BENCH=ON -DLUNKER_TESTS=OFF
    cmake --build build/bench
    bench/startup_vs_vim.py build/bench/lunkerledger [--runs 60] [--key-delay-ms 50]

Needs python3 and vim (`apt-get install vim`). For each generated log (32767
and 2114 days) the program and vim are started alternately on an 80 x 25 pty:

  program: exec to the title drawn, then (after the key delay, the time a
           user takes to read the title) the key to the menu drawn; their sum
           is the start-up with the wait for the key left out.
  vim:     exec to its first screen drawn (its file message on the last line).
  floor:   the same set-up for a C program that prints one word and exits
           (/usr/bin/printf): what opening a pty, a posix_spawn and an exec
           cost every program here, the program and vim alike.

The children are started by posix_spawn; --fork starts them as pty.fork()
does instead, the older set-up, whose fork of this Python process costs every
start about 4 ms more (both sides alike, so the ratio moves towards 1).

Prints the medians and the ratio program / vim; the floor's ratio to vim is
the least any program could reach on this set-up. A key delay of 0 sends the key
as soon as the title is seen, as a key typed ahead would be.
"""

import argparse
import fcntl
import os
import pty
import random
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

TITLE = b"Press any key to Continue..."
MENU = b"5. Exit (Return to DOS)"
VIM_FILE = "notes.txt"
VIM_SCREEN = b'"notes.txt" 3L'

DAY_RECORD = 128
FORK = False  # --fork: start the children as pty.fork() does


def write_log(directory, days, seed):
    """A log as anglers keep it: a few hundred places, favourites visited far
    more often, thirty seasons across the turn of the century, warm months."""
    rng = random.Random(seed)
    places = ["LAKE %d" % (i * 7919 % 1000) for i in range(300)]
    weights = [1.0 / (1 + i) for i in range(300)]
    month_weights = [1, 1, 3, 6, 8, 9, 9, 8, 7, 5, 2, 1]
    day_bytes = bytearray()
    index_bytes = bytearray()
    for n in range(1, days + 1):
        place = rng.choices(places, weights)[0].ljust(25).encode()
        month = rng.choices(range(1, 13), month_weights)[0]
        year = (1995 + rng.randrange(31)) % 100
        day = 1 + rng.randrange(28)
        date = ("%2d%2d%02d" % (month, day, year)).encode()
        day_bytes += (place + date).ljust(DAY_RECORD, b"\0")
        index_bytes += place + b"%02d%02d" % (year, month) + struct.pack("<h", n)
    for name, data in (("LUNKLDG.HDR", day_bytes), ("LUNKLDG.IDX", index_bytes),
                       ("LUNKLDG.DTL", b""), ("LUNKLDG.REM", b"")):
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)
    with open(os.path.join(directory, VIM_FILE), "w") as out:
        out.write("first\nsecond\nthird\n")


class Pty:
    """A child on a fresh 80 x 25 pty; times from just before the pty is opened.

    The child is started with posix_spawn, as its own session leader that opens
    the pty's far end as its controlling terminal: a fork of this Python process
    (pty.fork) cost about 4 ms of every start here, more than the program's own
    start-up, and would have measured the harness rather than the programs.
    """

    def __init__(self, argv, cwd, fork=False):
        env = dict(os.environ, TERM="xterm-256color", LINES="25", COLUMNS="80")
        env.pop("NO_COLOR", None)
        self.start = time.perf_counter()
        if fork:
            pid, fd = pty.fork()
            if pid == 0:
                try:
                    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                    os.chdir(cwd)
                    os.execvpe(argv[0], argv, env)
                finally:
                    os._exit(127)
            self.pid, self.fd, self.seen = pid, fd, b""
            return
        fd, far = os.openpty()
        fcntl.ioctl(far, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        far_name = os.ttyname(far)
        # posix_spawn has no working directory of its own; the children all run
        # in the log's directory, so the harness stays there while it spawns.
        if os.getcwd() != cwd:
            os.chdir(cwd)
        program = shutil.which(argv[0]) or argv[0]
        pid = os.posix_spawn(program, argv, env, setsid=True, file_actions=[
            (os.POSIX_SPAWN_OPEN, 0, far_name, os.O_RDWR, 0),
            (os.POSIX_SPAWN_DUP2, 0, 1),
            (os.POSIX_SPAWN_DUP2, 0, 2),
        ])
        os.close(far)
        self.pid, self.fd, self.seen = pid, fd, b""

    def wait_for(self, marker, timeout=5.0):
        """Seconds from the start until marker has been written."""
        deadline = time.perf_counter() + timeout
        while marker not in self.seen:
            left = deadline - time.perf_counter()
            if left <= 0:
                raise RuntimeError("timed out waiting for %r; saw %r" % (marker, self.seen[-300:]))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    self.seen += os.read(self.fd, 65536)
                except OSError:
                    raise RuntimeError("the child ended before %r" % marker)
        return time.perf_counter()

    def send(self, data):
        os.write(self.fd, data)

    def close(self, quit_keys):
        self.send(quit_keys)
        deadline = time.perf_counter() + 5
        while time.perf_counter() < deadline:
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                try:
                    os.read(self.fd, 65536)
                except OSError:
                    pass
        else:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def run_program(binary, directory, key_delay):
    child = Pty([binary], directory, FORK)
    title = child.wait_for(TITLE)
    time.sleep(key_delay)
    child.seen = b""
    key = time.perf_counter()
    child.send(b"x")
    menu = child.wait_for(MENU)
    child.close(b"5\r")
    return title - child.start, menu - key


def run_vim(directory):
    child = Pty(["vim", "-u", "NONE", "-N", VIM_FILE], directory, FORK)
    screen = child.wait_for(VIM_SCREEN)
    child.close(b"\x1b:qa!\r")
    return screen - child.start


def run_floor(directory):
    child = Pty(["printf", "FLOOR"], directory, FORK)
    seen = child.wait_for(b"FLOOR")
    child.close(b"")
    return seen - child.start


def ms(seconds):
    return seconds * 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", help="the lunkerledger binary (a Release build)")
    parser.add_argument("--runs", type=int, default=60, help="starts of each, per log")
    parser.add_argument("--key-delay-ms", type=float, default=50.0,
                        help="time between the title seen and the key sent")
    parser.add_argument("--days", type=int, nargs="*", default=[32767, 2114])
    parser.add_argument("--fork", action="store_true",
                        help="start the children by pty.fork() (the older set-up)")
    args = parser.parse_args()
    global FORK
    FORK = args.fork
    home = os.getcwd()
    if shutil.which("vim") is None:
        sys.exit("vim is needed: apt-get install vim")
    binary = os.path.abspath(args.binary)

    print("runs %d per log, key sent %.0f ms after the title is seen, started by %s;"
          " medians in ms" % (args.runs, args.key_delay_ms,
                              "pty.fork()" if FORK else "posix_spawn"))
    print("%6s %10s %10s %10s %10s %8s %10s %8s" % ("days", "to title", "key-menu", "together",
                                                   "vim", "ratio", "floor", "floor/vim"))
    for days in args.days:
        with tempfile.TemporaryDirectory(prefix="lunker-startup-") as directory:
            write_log(directory, days, days)
            titles, menus, vims, floors = [], [], [], []
            run_program(binary, directory, 0)  # warm the page cache for all
            run_vim(directory)
            run_floor(directory)
            for _ in range(args.runs):
                title, menu = run_program(binary, directory, args.key_delay_ms / 1000.0)
                titles.append(title)
                menus.append(menu)
                vims.append(run_vim(directory))
                floors.append(run_floor(directory))
            together = [t + m for t, m in zip(titles, menus)]
            vim = statistics.median(vims)
            floor = statistics.median(floors)
            print("%6d %10.2f %10.2f %10.2f %10.2f %8.2f %10.2f %8.2f" % (
                days, ms(statistics.median(titles)), ms(statistics.median(menus)),
                ms(statistics.median(together)), ms(vim), statistics.median(together) / vim,
                ms(floor), floor / vim))
            os.chdir(home)


if __name__ == "__main__":
    main()
