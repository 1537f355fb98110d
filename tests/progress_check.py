#!/usr/bin/env python3
"""Feeds recorded Ninja output to scripts/progress, through a pipe and on a
pseudo-terminal of a given width, and checks what a user is shown.

Usage: progress_check.py PATH/TO/scripts/progress"""

import fcntl
import os
import pty
import re
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

PROGRESS = sys.argv[1]

FAILED_COMPILE = """\
[0/2] Re-checking globbed directories...
[1/5] Building CXX object a/CMakeFiles/a.dir/a.cpp.o
[2/5] Building CXX object a/CMakeFiles/a.dir/b.cpp.o
FAILED: a/CMakeFiles/a.dir/b.cpp.o
/usr/bin/ccache /usr/bin/c++ -O2 -g -DNDEBUG -c ../../a/b.cpp -o a/CMakeFiles/a.dir/b.cpp.o
../../a/b.cpp:3:10: error: 'x' was not declared in this scope
ninja: build stopped: subcommand failed.
"""

CMAKE_AGAIN = """\
[0/2] Re-checking globbed directories...
[1/2] Re-running CMake...
-- Configuring done
-- Generating done
-- Build files have been written to: /src/build/release
[0/2] Re-checking globbed directories...
ninja: no work to do.
"""

MANY_ERRORS = "[1/3] Building CXX object t.cpp.o\nFAILED: t.cpp.o\nc++ -c t.cpp\n" + "".join(
    f"t.cpp:{n}:1: error: number {n}\n" for n in range(1, 101)
)

LONG_STEPS = "".join(f"[{n}/40] Building CXX object {'d/' * 200}f{n}.cpp.o\n" for n in range(1, 41))

PLAIN_STEPS = "".join(f"[{n}/40] Building CXX object f{n}.cpp.o\n" for n in range(1, 41))

# Bytes that are not UTF-8, and a character that a Latin-1 or ASCII
# terminal lacks, in a compiler's message.
ODD_TEXT = "[1/1] Building CXX object u.cpp.o\n".encode() + b"u.cpp:1:1: error: \xff\xfe \xe2\x80\x98q\xe2\x80\x99\n"

# (name, input, how: pipe | tty:COLUMNS | dumb:COLUMNS, extra environment,
#  patterns the output must hold, in order, patterns it must not hold)
CASES = [
    (
        "a failed compile shows the error and hides the command line",
        FAILED_COMPILE,
        "pipe",
        {},
        [r"FAILED: a/CMakeFiles/a.dir/b.cpp.o", r"b.cpp:3:10: error: 'x' was not declared", r"build stopped",
         r"failed after 2 of 5 steps"],
        [r"ccache /usr/bin/c\+\+", r"step 5 of 5"],
    ),
    (
        "a build that reconfigures and has nothing to do says so",
        CMAKE_AGAIN,
        "pipe",
        {},
        [r"configuring again \(a CMake file or a source folder changed\)", r"up to date, nothing to build"],
        [r"-- Configuring done", r"Re-checking", r"steps"],
    ),
    (
        "a flood of messages is cut short and the log is named",
        MANY_ERRORS,
        "pipe",
        {},
        [r"t.cpp:1:1: error", r"t.cpp:59:1: error", r"the rest is in .*log.txt"],
        [r"t.cpp:61:1", r"t.cpp:100:1"],
    ),
    (
        "plain output writes a line at each tenth of the steps, not each step",
        PLAIN_STEPS,
        "pipe",
        {"QUILEX_PROGRESS_SECONDS": "100000"},
        [r"step 4 of 40 \(10%\)", r"step 36 of 40 \(90%\)", r"40 of 40 steps in"],
        [r"step 5 of 40", r"\x1b"],
    ),
    (
        "a dumb terminal gets plain lines",
        PLAIN_STEPS,
        "dumb:80",
        {"QUILEX_PROGRESS_SECONDS": "100000"},
        [r"step 4 of 40 \(10%\)", r"40 of 40 steps in"],
        [r"\x1b", r"\r"],
    ),
    (
        "a narrow terminal keeps the step count",
        PLAIN_STEPS,
        "tty:24",
        {},
        [r"\r\x1b\[K39/40 97%", r"40 of 40 steps in"],
        [],
    ),
    (
        "a terminal's step line fits its width with room for an echoed ^C and ends with the step's file",
        LONG_STEPS,
        "tty:60",
        {},
        [r"step 40 of 40 \(100%\), [^\r\n]*: …[^\r\n]*/f40\.cpp\.o", r"40 of 40 steps in"],
        [r"\r\x1b\[K[^\r\n]{58,}"],
    ),
    (
        "a terminal without Unicode gets stand-ins, and the build goes on",
        ODD_TEXT + b"[2/2] Linking CXX executable u\n",
        "pipe",
        {"PYTHONIOENCODING": "ascii"},
        [r"u.cpp:1:1: error: \?\?", r"2 of 2 steps in"],
        [r"Traceback"],
    ),
]


def run_pipe(data, env):
    return subprocess.run([sys.executable, PROGRESS, env["LOG"], "build"], input=data, env=env, capture_output=True)


def run_tty(data, env, columns):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    proc = subprocess.Popen(
        [sys.executable, PROGRESS, env["LOG"], "build"], stdin=subprocess.PIPE, stdout=slave, stderr=slave, env=env
    )
    os.close(slave)
    proc.stdin.write(data)
    proc.stdin.close()
    out = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's other side is closed
            break
        if not chunk:
            break
        out += chunk
    proc.wait()
    os.close(master)
    return subprocess.CompletedProcess(proc.args, proc.returncode, out, b"")


def check_case(name, data, how, extra, must, must_not, tmp):
    data = data.encode() if isinstance(data, str) else data
    env = dict(os.environ, TERM="xterm", **extra)
    env.pop("COLUMNS", None)
    env["LOG"] = os.path.join(tmp, "log.txt")
    if how == "pipe":
        result = run_pipe(data, env)
    else:
        kind, columns = how.split(":")
        if kind == "dumb":
            env["TERM"] = "dumb"
        result = run_tty(data, env, int(columns))
    out = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    faults = []
    if result.returncode != 0:
        faults.append(f"ended with {result.returncode}: {result.stderr.decode(errors='replace')}")
    with open(env["LOG"], "rb") as log:
        if log.read().decode("utf-8", "replace") != data.decode("utf-8", "replace"):
            faults.append("the log does not hold the whole input")
    at = 0
    for pattern in must:
        m = re.compile(pattern).search(out, at)
        if not m:
            faults.append(f"missing (in order): {pattern!r}")
        else:
            at = m.end()
    for pattern in must_not:
        if re.search(pattern, out):
            faults.append(f"shown though it should not be: {pattern!r}")
    return [f"{name}: {f}\n  output: {out!r}" for f in faults]


CTRL_C_CASES = [
    # (lines before Ctrl-C, lines after it, what is said at the end)
    (b"[1/9] Building CXX object a.o\n", b"[2/9] Building CXX object b.o\nninja: build stopped: interrupted by user.\n",
     r"interrupted by user.*\n.*stopped after 2 of 9 steps"),
    (b"configuring build/release (CMake)\n", b"", r"stopped before the first step"),
]


def check_ctrl_c(before, after, said, tmp):
    """Ctrl-C reaches the whole group: the progress reads on to the build's
    last words, says where it stopped and ends as an interrupted command."""
    env = dict(os.environ, LOG=os.path.join(tmp, "ctrl-c.log"), QUILEX_PROGRESS_SECONDS="100000")
    if os.path.exists(env["LOG"]):
        os.remove(env["LOG"])
    proc = subprocess.Popen(
        [sys.executable, PROGRESS, env["LOG"], "build"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env
    )
    proc.stdin.write(before)
    proc.stdin.flush()
    # The handler is in place once the first line is in the log.
    while proc.poll() is None and not (os.path.exists(env["LOG"]) and os.path.getsize(env["LOG"]) >= len(before)):
        time.sleep(0.01)
    proc.send_signal(signal.SIGINT)
    try:
        proc.stdin.write(after)
        proc.stdin.close()
    except BrokenPipeError:  # it ended at Ctrl-C
        pass
    out = proc.stdout.read().decode()
    proc.wait()
    faults = []
    if proc.returncode != 130:
        faults.append(f"ended with {proc.returncode}, not 130")
    if not re.search(said, out):
        faults.append(f"does not say {said!r}")
    return [f"Ctrl-C: {f}\n  output: {out!r}" for f in faults]


def main():
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        for case in CASES:
            faults += check_case(*case, tmp)
        for case in CTRL_C_CASES:
            faults += check_ctrl_c(*case, tmp)
    for f in faults:
        print(f)
    print(f"{len(CASES) + len(CTRL_C_CASES)} cases, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
