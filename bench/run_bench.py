#!/usr/bin/env python3
"""Runs every benchmark of Kelvanto Chat and prints one table.

Each figure is measured together with its baseline in the same run, on a
private X server (Xvfb) without a window manager: one warm-up round that is
thrown away, then --runs rounds, and the table shows the medians. Nothing
here fails on a figure: a miss is shown in the table, not in the exit code.
How to read the table: bench/README.md.
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

FLOOD_BYTES = 64 * 1024 * 1024
LONG_LINE_BYTES = 8 * 1024 * 1024
FLOOD_MARKER = "<Bench>end of the flood\r\n"
LONG_LINE_MARKER = "#end#"
RUN_TIMEOUT_S = 300
STARTS_PER_ROUND = 3


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


# ---- fixed data -------------------------------------------------------------

def flood_data():
    """Chat lines as a peer sends them, numbered, then the end marker."""
    out = bytearray()
    i = 0
    while len(out) < FLOOD_BYTES - len(FLOOD_MARKER):
        out += b"<Bench>line %08d: the quick brown fox jumps over the lazy dog, again\r\n" % i
        i += 1
    return bytes(out) + FLOOD_MARKER.encode()


def long_line_data():
    """8 MiB with no line break, ending in its marker."""
    pattern = b"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 "
    body = (pattern * (LONG_LINE_BYTES // len(pattern) + 1))[: LONG_LINE_BYTES - len(LONG_LINE_MARKER)]
    return body + LONG_LINE_MARKER.encode()


def line_ends_data():
    """Nothing but line ends, as `yes '' | nc` sends them, then the end marker."""
    return b"\n" * (FLOOD_BYTES - len(FLOOD_MARKER)) + FLOOD_MARKER.encode()


def lined_data(unbroken):
    """The same bytes cut into lines of 80 characters, each ended by CR LF."""
    marker = LONG_LINE_MARKER.encode()
    body = unbroken[: -len(marker)]
    lines = [body[i:i + 80] for i in range(0, len(body), 80)]
    return b"\r\n".join(lines) + marker


def write_data(folder):
    os.makedirs(folder, exist_ok=True)
    files = {}
    unbroken = long_line_data()
    for name, make in (("flood.txt", flood_data), ("long-line.txt", lambda: unbroken),
                       ("lined.txt", lambda: lined_data(unbroken)), ("line-ends.txt", line_ends_data)):
        path = os.path.join(folder, name)
        data = make()
        if not os.path.exists(path) or os.path.getsize(path) != len(data):
            with open(path, "wb") as f:
                f.write(data)
        files[name] = path
    return files


# ---- processes --------------------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def is_listening(port):
    suffix = ":%04X" % port
    with open("/proc/net/tcp") as f:
        for row in f.read().splitlines()[1:]:
            fields = row.split()
            if fields[1].endswith(suffix) and fields[3] == "0A":
                return True
    return False


def wait_listening(port, proc, timeout_s=30):
    end = time.monotonic() + timeout_s
    while not is_listening(port):
        if proc.poll() is not None or time.monotonic() > end:
            raise RuntimeError("nothing listens on port %d" % port)
        time.sleep(0.002)


def stop(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()


def key_values(command, env, timeout_s=RUN_TIMEOUT_S):
    """Runs a bench program; its "key value" lines as a dict of floats."""
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=timeout_s, text=True)
    if result.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (command[0], result.returncode, result.stderr.strip()))
    values = {}
    for line in result.stdout.splitlines():
        parts = line.split()
        if len(parts) == 2:
            values[parts[0]] = float(parts[1])
    return values


class Display:
    """A private Xvfb, found a free number by the server itself."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()

    def close(self):
        stop(self.proc)


# ---- the figures ------------------------------------------------------------

class Bench:
    def __init__(self, build, env, data):
        self.build = build
        self.env = env
        self.data = data

    def program(self, name):
        return os.path.join(self.build, name)

    def bench(self, name):
        return os.path.join(self.build, "bench", name)

    def start_and_exit(self):
        """Each program started STARTS_PER_ROUND times, in turns; the medians."""
        starts = []
        for _ in range(STARTS_PER_ROUND):
            values = {}
            for who, program in (("chat", self.program("kelvanto-chat")),
                                 ("bare", self.bench("kelvanto-bench-bare"))):
                v = key_values([self.bench("kelvanto-bench-frame"), "--", program], self.env)
                for key in ("first_frame_ms", "exit_ms", "peak_rss_kb"):
                    values[who + "_" + key] = v[key]
            starts.append(values)
        return {key: statistics.median(v[key] for v in starts) for key in starts[0]}

    def chat_flood(self, path, marker, stall=False):
        command = [self.bench("kelvanto-bench-chat"), "flood", "--data", path, "--marker", marker]
        return key_values(command + (["--stall"] if stall else []), self.env)

    def netcat_into(self, receiver, path):
        """Seconds from the sender's start until the receiving side is done."""
        port = free_port()
        recv = subprocess.Popen(receiver + [str(port)], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_listening(port, recv)
            with open(path, "rb") as data:
                started = time.monotonic()
                send = subprocess.Popen(["nc", "-N", "127.0.0.1", str(port)], stdin=data,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                recv.wait(timeout=RUN_TIMEOUT_S)
                elapsed = time.monotonic() - started
                send.wait(timeout=30)
        finally:
            stop(recv)
        return elapsed * 1000

    def flood(self):
        path = self.data["flood.txt"]
        values = {"chat_ms": self.chat_flood(path, FLOOD_MARKER)["elapsed_ms"]}
        values.update(self.chat_flood(path, FLOOD_MARKER, stall=True))
        values["xterm_ms"] = self.netcat_into(["xterm", "-geometry", "80x24", "-e", "nc", "-l", "127.0.0.1"], path)
        values["null_ms"] = self.netcat_into(["nc", "-l", "127.0.0.1"], path)
        line_ends = self.chat_flood(self.data["line-ends.txt"], FLOOD_MARKER, stall=True)
        values["line_ends_max_stall_ms"] = line_ends["max_stall_ms"]
        return values

    def long_line(self):
        return {
            "unbroken_ms": self.chat_flood(self.data["long-line.txt"], LONG_LINE_MARKER)["elapsed_ms"],
            "lined_ms": self.chat_flood(self.data["lined.txt"], LONG_LINE_MARKER)["elapsed_ms"],
        }

    def append(self):
        return key_values([self.bench("kelvanto-bench-chat"), "append", "--lines", "2000,200000"], self.env)

    def latency(self):
        return key_values([self.bench("kelvanto-bench-chat"), "latency"], self.env)


def measure(name, step, runs):
    """One warm-up round, then the median of each value over `runs` rounds."""
    log("bench: %s (1 warm-up + %d runs)" % (name, runs))
    step()
    rounds = [step() for _ in range(runs)]
    return {key: statistics.median(r[key] for r in rounds) for key in rounds[0]}, rounds


# ---- the table --------------------------------------------------------------

def row(figure, value, baseline, ratio, target, met):
    """One line of the table; met is None for a row with no target."""
    return (figure, value, baseline, ratio, target, "-" if met is None else "yes" if met else "NO")


def table(m, runs):
    s, f, l, a, p = m["start"], m["flood"], m["long"], m["append"], m["latency"]
    rows = []

    def vs(figure, unit, ours, base, limit, fmt="%.1f"):
        ratio = ours / base
        rows.append(row(figure, (fmt + " %s") % (ours, unit), (fmt + " %s") % (base, unit),
                        "%.2fx" % ratio, "<= %.1fx" % limit, ratio <= limit))

    vs("start to first frame (vs bare Qt window)", "ms", s["chat_first_frame_ms"], s["bare_first_frame_ms"], 1.3)
    vs("close to exit (vs bare Qt window)", "ms", s["chat_exit_ms"], s["bare_exit_ms"], 1.3)
    vs("idle peak RSS (vs bare Qt window)", "MiB", s["chat_peak_rss_kb"] / 1024, s["bare_peak_rss_kb"] / 1024, 1.3)
    faster = f["xterm_ms"] / f["chat_ms"]
    rows.append(row("64 MiB of chat lines from nc into the log (vs xterm)", "%.0f ms" % f["chat_ms"],
                    "%.0f ms" % f["xterm_ms"], "%.1fx faster" % faster, ">= 5x faster", faster >= 5))
    rows.append(row("  the same into /dev/null (the limit)", "%.0f ms" % f["chat_ms"], "%.0f ms" % f["null_ms"],
                    "%.0fx slower" % (f["chat_ms"] / f["null_ms"]), "-", None))
    rows.append(row("longest event-loop stall in that flood (vs idle noise)", "%.1f ms" % f["max_stall_ms"],
                    "%.2f ms" % f["idle_max_stall_ms"], "-", "<= 50 ms", f["max_stall_ms"] <= 50))
    rows.append(row("  the same in 64 MiB of line ends alone (vs idle noise)", "%.1f ms" % f["line_ends_max_stall_ms"],
                    "%.2f ms" % f["idle_max_stall_ms"], "-", "<= 50 ms", f["line_ends_max_stall_ms"] <= 50))
    vs("8 MiB with no line break (vs 80-character lines)", "ms", l["unbroken_ms"], l["lined_ms"], 2.0, "%.0f")
    vs("append cost per line at 200,000 lines (vs 2,000)", "us", a["per_line_us_200000"], a["per_line_us_2000"], 1.5)
    vs("one line window to window, median (vs raw QTcpSocket)", "us", p["chat_median_us"], p["raw_median_us"], 2.0,
       "%.0f")
    vs("one line window to window, p99 (vs raw QTcpSocket)", "us", p["chat_p99_us"], p["raw_p99_us"], 2.0, "%.0f")

    header = ("Figure", "Kelvanto Chat", "Baseline", "Ratio", "Target", "Met")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    lines = ["Kelvanto Chat benchmarks: medians of %d runs after a warm-up" % runs]
    fmt = " | ".join("%%-%ds" % w for w in widths)
    lines.append(fmt % header)
    lines.append("-+-".join("-" * w for w in widths))
    lines += [fmt % r for r in rows]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-release", help="the release build folder")
    parser.add_argument("--runs", type=int, default=5, help="measured rounds per figure (after one warm-up)")
    parser.add_argument("--only", nargs="*", help="figures to run: start flood long append latency")
    args = parser.parse_args()

    for tool in ("Xvfb", "xterm", "nc"):
        if not shutil.which(tool):
            sys.exit("bench: %s is missing; `make bench` installs it" % tool)
    build = os.path.abspath(args.build)
    data = write_data(os.path.join(build, "bench-data"))

    display = Display()
    runtime = tempfile.mkdtemp(prefix="kelvanto-bench-")
    env = dict(os.environ)
    env.update({
        "DISPLAY": display.name,
        "QT_QPA_PLATFORM": "xcb",
        "XDG_RUNTIME_DIR": runtime,
        # No session bus: nothing is started on the side (no bus autolaunch,
        # no accessibility bridge), for the program and its baselines alike.
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(runtime, "no-bus"),
        "LC_ALL": "C.UTF-8",
    })
    env.pop("WAYLAND_DISPLAY", None)
    bench = Bench(build, env, data)
    steps = {"start": bench.start_and_exit, "flood": bench.flood, "long": bench.long_line,
             "append": bench.append, "latency": bench.latency}
    chosen = args.only or list(steps)
    measured = {}
    try:
        for name in chosen:
            measured[name], rounds = measure(name, steps[name], args.runs)
            for r in rounds:
                log("  " + " ".join("%s=%.3g" % kv for kv in sorted(r.items())))
    finally:
        display.close()
        shutil.rmtree(runtime, ignore_errors=True)

    if set(steps) <= set(measured):
        print(table(measured, args.runs))
    else:
        for name, values in measured.items():
            print(name, " ".join("%s=%.4g" % kv for kv in sorted(values.items())))


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
