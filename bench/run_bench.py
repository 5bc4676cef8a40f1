#!/usr/bin/env python3
"""Runs every benchmark of Kelvanto Chat and prints one table.

Each figure is measured together with its baseline in the same run, on a
private X server (Xvfb) without a window manager: one warm-up round that is
thrown away, then --runs rounds, and the table shows the medians. Nothing
here fails on a figure: a miss is shown in the table, not in the exit code.
How to read the table: bench/README.md.
"""

import argparse
import contextlib
import os
import select
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

FLOOD_BYTES = 64 * 1024 * 1024
LONG_LINE_BYTES = 8 * 1024 * 1024
FLOOD_MARKER = "<Bench>end of the flood\r\n"
LONG_LINE_MARKER = "#end#"
RUN_TIMEOUT_S = 300
STARTS_PER_ROUND = 3
LINE_SAMPLES = 30
PACE_INTERVAL_S = 0.05
PACE_SECONDS = 20
GLYPHS_SECONDS = 4
GLYPHS_SHAPES = ("marks", "letters", "scripts")
# Each contender alone at chat pace, for the X server's work on its behalf.
XSERVER_PACE_SECONDS = 5
# The spans of the idle run, in seconds from the link: after 10 s, after 30 s.
IDLE_SPANS_S = ((10, 20), (30, 40))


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

def free_ports(count):
    """Ports free on 127.0.0.1, all different: held together while picked."""
    held = [socket.socket() for _ in range(count)]
    try:
        for s in held:
            s.bind(("127.0.0.1", 0))
        return [s.getsockname()[1] for s in held]
    finally:
        for s in held:
            s.close()


def free_port():
    return free_ports(1)[0]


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
            # -noreset: without it the server resets whenever its last client
            # leaves, and a program starting at that moment cannot connect.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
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


# ---- the terminals ------------------------------------------------------------

# Each terminal runs netcat listening on a port, 80x24, where the script puts it.
TERMINALS = ("xterm", "urxvt", "st")
CONTENDERS = ("chat",) + TERMINALS
# Where each terminal goes on the screen: beside the window and each other.
PLACES = {"xterm": "+420+0", "urxvt": "+420+360", "st": "+0+600"}
# The bare log (kelvanto-bench-barelog), the floor at chat pace: beside them all.
BARE_PLACE = "910,0"


def terminal(kind, command, place=""):
    """The command line that runs `command` in a terminal of 80x24 at `place` (+X+Y)."""
    size = "80x24" + place
    if kind == "st":
        return ["st", "-g", size, "-e"] + command
    return [kind, "-geometry", size, "-e"] + command


def netcat_listen(port):
    return ["nc", "-l", "127.0.0.1", str(port)]


def netcat_listen_keys(port):
    """netcat that passes each typed key on at once: the terminal's line
    discipline otherwise holds typed keys until a line end."""
    return ["sh", "-c", "stty -icanon && exec nc -l 127.0.0.1 %d" % port]


# ---- what a process costs -------------------------------------------------------

def status_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError("no %s for process %d" % (field, pid))


def scheduling(pid):
    """The scheduler's counts of each thread of a process so far, by thread:
    its time on a CPU in nanoseconds (exact, where the process's user and
    system times count in ticks of 10 ms), and how often it left the CPU,
    asleep or made to give way. Each sleep ends in a wake-up."""
    threads = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                ns = int(f.read().split()[0])
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                switches = sum(int(line.split()[1]) for line in f
                               if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")))
        except FileNotFoundError:
            continue  # the thread ended meanwhile
        threads[tid] = (ns, switches)
    return threads


def grown(before, after):
    """CPU nanoseconds and wake-ups between two counts of scheduling(); a
    thread that began since counts whole, one that ended is not counted."""
    ns = switches = 0
    for tid, (now_ns, now_switches) in after.items():
        was_ns, was_switches = before.get(tid, (0, 0))
        ns += now_ns - was_ns
        switches += now_switches - was_switches
    return ns, switches


def at_chat_pace(socks, seconds, read):
    """A chat line every PACE_INTERVAL_S to every socket, for a second of
    warm-up and then `seconds`; what read() gives at the start of the
    measured lines and after them, and how many lines that was."""
    warmup = int(1 / PACE_INTERVAL_S)
    total = warmup + int(seconds / PACE_INTERVAL_S)
    started = time.monotonic()
    before = None
    for i in range(total):
        if i == warmup:
            before = read()
        time.sleep(max(0.0, started + i * PACE_INTERVAL_S - time.monotonic()))
        line = b"<Bench>line %08d: the quick brown fox jumps over the lazy dog, again\r\n" % i
        for s in socks.values():
            s.sendall(line)
    time.sleep(PACE_INTERVAL_S)
    return before, read(), total - warmup


class RssGrowth:
    """The peak RSS of a process from now on, less its RSS now: the kernel's
    peak is reset (clear_refs), then read every few ms until stopped or the
    process is gone, so the peak just before a terminal ends is kept."""

    def __init__(self, pid):
        self.pid = pid
        with open("/proc/%d/clear_refs" % pid, "w") as f:
            f.write("5")
        self.base_kb = status_kb(pid, "VmRSS")
        self.peak_kb = self.base_kb
        self.running = True
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        while self.running:
            try:
                self.peak_kb = max(self.peak_kb, status_kb(self.pid, "VmHWM"))
            except (OSError, RuntimeError):
                return
            time.sleep(0.005)

    def stop_mib(self):
        self.running = False
        self.thread.join()
        return (self.peak_kb - self.base_kb) / 1024


# ---- the figures ------------------------------------------------------------

class Bench:
    def __init__(self, build, env, data, xserver_pid):
        self.build = build
        self.env = env
        self.data = data
        self.xserver_pid = xserver_pid

    def program(self, name):
        return os.path.join(self.build, name)

    def bench(self, name):
        return os.path.join(self.build, "bench", name)

    def quiet(self, command):
        """A process of the run, with no input and its output dropped."""
        return subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def start_and_exit(self):
        """Each program started STARTS_PER_ROUND times, in turns; the medians."""
        starts = []
        for _ in range(STARTS_PER_ROUND):
            values = {}
            for who, program in (("chat", self.program("kelvanto-chat")),
                                 ("bare", self.bench("kelvanto-bench-bare")),
                                 ("plain", self.bench("kelvanto-bench-plain"))):
                v = key_values([self.bench("kelvanto-bench-frame"), "--", program], self.env)
                for key in ("first_frame_ms", "exit_ms", "peak_rss_kb"):
                    values[who + "_" + key] = v[key]
            starts.append(values)
        return {key: statistics.median(v[key] for v in starts) for key in starts[0]}

    def chat_flood(self, path, marker, stall=False):
        command = [self.bench("kelvanto-bench-chat"), "flood", "--data", path, "--marker", marker]
        return key_values(command + (["--stall"] if stall else []), self.env)

    def netcat_into(self, receiver, path):
        """Milliseconds from the sender's start until the receiving side is done;
        receiver(port) is its command line."""
        port = free_port()
        recv = self.quiet(receiver(port))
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

    def into_terminals(self, path, prefix):
        return {"%s_%s_ms" % (kind, prefix): self.netcat_into(lambda port, k=kind: terminal(k, netcat_listen(port)),
                                                             path)
                for kind in TERMINALS}

    def serve_chat(self, port, marker=None, blinking=False):
        """A listening window of the program for a peer outside; its process
        and what it printed of its window (id, entry line, log). Its caret
        does not blink, unless blinking."""
        command = [self.bench("kelvanto-bench-chat"), "serve", "--port", str(port)]
        if marker:
            command += ["--marker", marker]
        if blinking:
            command.append("--blinking")
        return self.serve(command)

    def serve_bare(self, port):
        """The bare log listening for a peer outside, as serve_chat."""
        return self.serve([self.bench("kelvanto-bench-barelog"), "--port", str(port), "--at", BARE_PLACE])

    def serve(self, command):
        proc = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, bufsize=0)
        printed = b""
        end = time.monotonic() + 30
        while not printed.endswith(b"ready\n"):
            ready, _, _ = select.select([proc.stdout], [], [], max(0.0, end - time.monotonic()))
            chunk = os.read(proc.stdout.fileno(), 4096) if ready else b""
            if not chunk:
                stop(proc)
                raise RuntimeError("the chat window did not get ready: " + proc.stderr.read().decode().strip())
            printed += chunk
        info = {line.split()[0]: line.split()[1:] for line in printed.decode().splitlines()}
        return proc, info

    def end_chat(self, proc):
        proc.wait(timeout=RUN_TIMEOUT_S)
        if proc.returncode != 0:
            raise RuntimeError("the chat window failed: " + proc.stderr.read().decode().strip())

    def probe(self, *args):
        return key_values([self.bench("kelvanto-bench-probe")] + [str(a) for a in args], self.env)

    def flood(self):
        path = self.data["flood.txt"]
        values = {"chat_ms": self.chat_flood(path, FLOOD_MARKER)["elapsed_ms"]}
        values.update(self.chat_flood(path, FLOOD_MARKER, stall=True))
        values.update(self.into_terminals(path, "flood"))
        values["null_ms"] = self.netcat_into(netcat_listen, path)
        line_ends = self.chat_flood(self.data["line-ends.txt"], FLOOD_MARKER, stall=True)
        values["line_ends_max_stall_ms"] = line_ends["max_stall_ms"]
        return values

    def keys(self):
        """Keys pressed during the flood, and the memory it takes, in runs of
        their own (the probe watches every drawing)."""
        path = self.data["flood.txt"]
        port = free_port()
        proc, info = self.serve_chat(port, FLOOD_MARKER)
        try:
            rss = RssGrowth(proc.pid)
            v = self.probe("keys", "--port", port, "--data", path, "--window", info["window"][0],
                           "--rect", ",".join(info["entry"]))
            values = {"chat_key_ms": v["key_max_ms"], "chat_keys": v["keys"], "chat_rss_mib": rss.stop_mib()}
            self.end_chat(proc)
        finally:
            stop(proc)
        for kind in ("urxvt", "st"):
            port = free_port()
            proc = self.quiet(terminal(kind, netcat_listen_keys(port)))
            try:
                wait_listening(port, proc)
                time.sleep(0.3)  # let the terminal settle before its memory is read
                rss = RssGrowth(proc.pid)
                v = self.probe("keys", "--port", port, "--data", path)
                proc.wait(timeout=30)
                values.update({kind + "_key_ms": v["key_max_ms"], kind + "_keys": v["keys"],
                               kind + "_rss_mib": rss.stop_mib()})
            finally:
                stop(proc)
        return values

    def long_line(self):
        values = {
            "unbroken_ms": self.chat_flood(self.data["long-line.txt"], LONG_LINE_MARKER)["elapsed_ms"],
            "lined_ms": self.chat_flood(self.data["lined.txt"], LONG_LINE_MARKER)["elapsed_ms"],
        }
        values.update(self.into_terminals(self.data["long-line.txt"], "unbroken"))
        return values

    def append(self):
        return key_values([self.bench("kelvanto-bench-chat"), "append", "--lines", "2000,200000"], self.env)

    def latency(self):
        return key_values([self.bench("kelvanto-bench-chat"), "latency"], self.env)

    def entry(self):
        return key_values([self.bench("kelvanto-bench-chat"), "entry"], self.env)

    def glyphs(self):
        """Hostile text at chat pace, each shape beside plain lines of the same
        size: the longest stall, and the CPU per line with the Chat tab in front
        and behind the other tab."""
        values = {}
        for shape in GLYPHS_SHAPES:
            command = [self.bench("kelvanto-bench-chat"), "glyphs", "--shape", shape,
                       "--seconds", str(GLYPHS_SECONDS)]
            values[shape + "_stall_ms"] = key_values(command + ["--stall"], self.env)["max_stall_ms"]
            values[shape + "_cpu_ms"] = key_values(command, self.env)["cpu_per_line_ms"]
            values[shape + "_hidden_cpu_ms"] = key_values(command + ["--hidden"], self.env)["cpu_per_line_ms"]
        return values

    def one_line(self):
        """A line from a peer until the first drawing of it: in the log (of the
        window, and of the bare log), or in the terminal's window; one window
        on the screen at a time."""
        values = {}
        for who, serve in (("chat", self.serve_chat), ("bare", self.serve_bare)):
            port = free_port()
            proc, info = serve(port)
            try:
                v = self.probe("line", "--port", port, "--lines", LINE_SAMPLES, "--window", info["window"][0],
                               "--rect", ",".join(info["log"]))
                self.end_chat(proc)
            finally:
                stop(proc)
            values[who + "_line_ms"] = v["line_median_ms"]
        for kind in TERMINALS:
            port = free_port()
            proc = self.quiet(terminal(kind, netcat_listen(port)))
            try:
                wait_listening(port, proc)
                values[kind + "_line_ms"] = self.probe("line", "--port", port, "--lines", LINE_SAMPLES)["line_median_ms"]
                proc.wait(timeout=30)
            finally:
                stop(proc)
        return values

    @contextlib.contextmanager
    def linked(self, kinds, blinking=False):
        """The contenders of kinds (the window, terminals running netcat), each
        at its place on the screen, and a peer socket linked to each: their
        processes and sockets. At the end the peers close, and each contender
        is waited for until it has ended by itself."""
        procs, socks = {}, {}
        try:
            ports = dict(zip(kinds, free_ports(len(kinds))))
            for who, port in ports.items():
                if who == "chat":
                    procs[who], _ = self.serve_chat(port, blinking=blinking)
                elif who == "bare":
                    procs[who], _ = self.serve_bare(port)
                else:
                    procs[who] = self.quiet(terminal(who, netcat_listen(port), PLACES[who]))
            for who, port in ports.items():
                if who not in ("chat", "bare"):  # the windows say when they listen (on every address)
                    wait_listening(port, procs[who])
                socks[who] = socket.create_connection(("127.0.0.1", port))
                socks[who].setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            yield procs, socks
            for s in socks.values():
                s.close()
            socks = {}
            for who, proc in procs.items():
                if who in ("chat", "bare"):
                    self.end_chat(proc)
                else:
                    proc.wait(timeout=30)
        finally:
            for s in socks.values():
                s.close()
            for p in procs.values():
                stop(p)

    def pace(self):
        """A chat line every PACE_INTERVAL_S into the window and into each
        terminal at once, side by side on the screen; the CPU time each
        process spent, per line, after the first second."""
        with self.linked(CONTENDERS + ("bare",)) as (procs, socks):
            time.sleep(0.5)
            before, after, lines = at_chat_pace(socks, PACE_SECONDS,
                                                lambda: {who: scheduling(p.pid) for who, p in procs.items()})
        return {who + "_cpu_ms": grown(before[who], after[who])[0] / 1e6 / lines for who in procs}

    def xserver(self):
        """The X server's CPU per line at chat pace for each contender, alone
        on the screen in turn, so that what the server did was for it."""
        values = {}
        for who in CONTENDERS + ("bare",):
            with self.linked((who,)) as (_, socks):
                time.sleep(0.5)
                before, after, lines = at_chat_pace(socks, XSERVER_PACE_SECONDS,
                                                    lambda: scheduling(self.xserver_pid))
            values[who + "_xserver_ms"] = grown(before, after)[0] / 1e6 / lines
        return values

    def idle(self):
        """The contenders side by side, linked and left alone (the window
        active, its caret in the entry line and blinking as the desktop sets
        it): the wake-ups and CPU time a second of each over the spans of
        IDLE_SPANS_S."""
        values = {}
        with self.linked(CONTENDERS, blinking=True) as (procs, _):
            linked_at = time.monotonic()
            for since, until in IDLE_SPANS_S:
                time.sleep(max(0.0, linked_at + since - time.monotonic()))
                before = {who: scheduling(p.pid) for who, p in procs.items()}
                started = time.monotonic()
                time.sleep(max(0.0, linked_at + until - time.monotonic()))
                after = {who: scheduling(p.pid) for who, p in procs.items()}
                seconds = time.monotonic() - started
                for who in procs:
                    ns, wakeups = grown(before[who], after[who])
                    values["%s_idle%d_wakeups" % (who, since)] = wakeups / seconds
                    values["%s_idle%d_cpu_ms" % (who, since)] = ns / 1e6 / seconds
        return values


def measure(name, step, runs, warmup=True):
    """A warm-up round (unless the step warms up itself), then the median of
    each value over `runs` rounds."""
    log("bench: %s (%s%d runs)" % (name, "1 warm-up + " if warmup else "", runs))
    if warmup:
        step()
    rounds = [step() for _ in range(runs)]
    return {key: statistics.median(r[key] for r in rounds) for key in rounds[0]}, rounds


# ---- the table --------------------------------------------------------------

def row(figure, ours, terminals, other, ratio, target, met):
    """One line of the table; met is None for a row with no target."""
    return (figure, ours) + tuple(terminals) + (other, ratio, target,
                                                "-" if met is None else "yes" if met else "NO")


def table(m, runs):
    s, f, k, l, a, p, o, c, e, g, x, i = (m["start"], m["flood"], m["keys"], m["long"], m["append"], m["latency"],
                                          m["line"], m["pace"], m["entry"], m["glyphs"], m["xserver"], m["idle"])
    rows = []
    none = ("-",) * len(TERMINALS)

    def terms(values, key, fmt):
        return tuple(fmt % values[key % kind] if key % kind in values else "-" for kind in TERMINALS)

    def vs(figure, unit, ours, base, limit, fmt="%.1f"):
        ratio = ours / base
        rows.append(row(figure, (fmt + " %s") % (ours, unit), none, (fmt + " %s") % (base, unit),
                        "%.2fx" % ratio, "<= %.1fx" % limit, ratio <= limit))

    def vs_terminal(figure, values, ours, pattern, against, limit, scale=1, other="-"):
        """Ours beside every terminal, against one of them."""
        shown = {key: v / scale for key, v in values.items()}
        ratio = values[ours] / values[pattern % against]
        rows.append(row(figure, "%.2f" % shown[ours], terms(shown, pattern, "%.2f"), other, "%.2fx" % ratio,
                        "<= %gx" % limit, ratio <= limit))

    vs("start to first frame (vs bare Qt window)", "ms", s["chat_first_frame_ms"], s["bare_first_frame_ms"], 1.15)
    ratio = s["chat_first_frame_ms"] / s["plain_first_frame_ms"]
    rows.append(row("  the same (vs its controls in plain Qt)", "%.1f ms" % s["chat_first_frame_ms"], none,
                    "%.1f ms" % s["plain_first_frame_ms"], "%.2fx" % ratio, "-", None))
    vs("close to exit (vs bare Qt window)", "ms", s["chat_exit_ms"], s["bare_exit_ms"], 1.3)
    vs("idle peak RSS (vs bare Qt window)", "MiB", s["chat_peak_rss_kb"] / 1024, s["bare_peak_rss_kb"] / 1024, 1.3)

    vs_terminal("64 MiB chat flood, s (vs urxvt)", f, "chat_ms", "%s_flood_ms", "urxvt", 0.25, 1000)
    ratio = f["chat_ms"] / f["null_ms"]
    rows.append(row("  the same (vs nc into /dev/null)", "%.2f" % (f["chat_ms"] / 1000), none,
                    "%.2f" % (f["null_ms"] / 1000), "%.1fx" % ratio, "<= 2x", ratio <= 2))
    best = min(k["urxvt_key_ms"], k["st_key_ms"])
    ratio = k["chat_key_ms"] / best
    rows.append(row("longest key wait in the flood, ms (vs best of urxvt, st)", "%.1f" % k["chat_key_ms"],
                    terms(k, "%s_key_ms", "%.1f"), "-", "%.1fx" % ratio, "<= 1.5x and <= 5",
                    ratio <= 1.5 and k["chat_key_ms"] <= 5))
    rows.append(row("longest event-loop stall in the flood, ms (vs idle noise)", "%.1f" % f["max_stall_ms"], none,
                    "%.2f" % f["idle_max_stall_ms"], "-", "<= 5", f["max_stall_ms"] <= 5))
    rows.append(row("  the same in 64 MiB of line ends alone, ms (vs idle noise)", "%.1f" % f["line_ends_max_stall_ms"],
                    none, "%.2f" % f["idle_max_stall_ms"], "-", "<= 50", f["line_ends_max_stall_ms"] <= 50))
    rows.append(row("RSS growth in the flood, MiB", "%.1f" % k["chat_rss_mib"], terms(k, "%s_rss_mib", "%.1f"),
                    "-", "-", "<= 12", k["chat_rss_mib"] <= 12))
    vs_terminal("8 MiB without a line break, s (vs urxvt)", l, "unbroken_ms", "%s_unbroken_ms", "urxvt", 0.5, 1000)
    ratio = l["unbroken_ms"] / l["lined_ms"]
    rows.append(row("  the same (vs 80-character lines)", "%.2f" % (l["unbroken_ms"] / 1000), none,
                    "%.2f" % (l["lined_ms"] / 1000), "%.2fx" % ratio, "<= 2.0x", ratio <= 2))
    vs_terminal("one line from a peer to its first pixels, ms (vs xterm)", o, "chat_line_ms", "%s_line_ms", "xterm",
                1.0, other="%.2f" % o["bare_line_ms"])
    def vs_best_terminal(figure, values, kind, fmt):
        """Ours against the terminal that did best, the bare log beside them."""
        ours = values["chat_%s_ms" % kind]
        ratio = ours / min(values["%s_%s_ms" % (term, kind)] for term in TERMINALS)
        rows.append(row(figure, fmt % ours, terms(values, "%%s_%s_ms" % kind, fmt),
                        fmt % values["bare_%s_ms" % kind], "%.2fx" % ratio, "<= 1.0x", ratio <= 1.0))

    vs_best_terminal("CPU per line at chat pace, ms (vs best terminal)", c, "cpu", "%.2f")
    vs_best_terminal("  the X server's CPU per line, ms (vs best terminal)", x, "xserver", "%.3f")
    for since, _ in IDLE_SPANS_S:
        rows.append(row("idle after %d s, wake-ups a second" % since,
                        "%.1f" % i["chat_idle%d_wakeups" % since], terms(i, "%%s_idle%d_wakeups" % since, "%.1f"),
                        "-", "-", "<= 1", i["chat_idle%d_wakeups" % since] <= 1))
        rows.append(row("  the same, CPU ms a second", "%.3f" % i["chat_idle%d_cpu_ms" % since],
                        terms(i, "%%s_idle%d_cpu_ms" % since, "%.3f"), "-", "-", "<= 0.01",
                        i["chat_idle%d_cpu_ms" % since] <= 0.01))
    vs("append cost per line at 200,000 lines (vs 2,000)", "us", a["per_line_us_200000"], a["per_line_us_2000"], 1.5)
    vs("one line window to window, median (vs raw QTcpSocket)", "us", p["chat_median_us"], p["raw_median_us"], 2.0,
       "%.0f")
    vs("one line window to window, p99 (vs raw QTcpSocket)", "us", p["chat_p99_us"], p["raw_p99_us"], 1.5, "%.0f")

    def bounded(figure, ours, base, limit):
        """Milliseconds against a baseline, the target an absolute bound."""
        ratio = ours / base
        rows.append(row(figure, "%.2f ms" % ours, none, "%.2f ms" % base,
                        ("%.2fx" if ratio >= 0.1 else "%.2gx") % ratio,
                        "<= %g ms" % limit if limit else "-", ours <= limit if limit else None))

    bounded("key in a full entry line, median (vs QLineEdit of 1 Mi)", e["full_median_ms"],
            e["lineedit_median_ms"], 50)
    bounded("  the longest key (vs QLineEdit of 1 Mi)", e["full_max_ms"], e["lineedit_max_ms"], 50)
    bounded("  the median key (vs the empty entry line)", e["full_median_ms"], e["empty_median_ms"], None)
    bounded("Enter sending a full entry line (vs a short line)", e["enter_full_ms"], e["enter_short_ms"], 50)

    def stall(figure, shape, limit):
        ours, base = g[shape + "_stall_ms"], g["letters_stall_ms"]
        rows.append(row(figure, "%.1f ms" % ours, none, "%.1f ms" % base, "%.2fx" % (ours / base),
                        "<= %g ms" % limit, ours <= limit))

    stall("longest event-loop stall, 20 lines/s of a letter and 9,999 marks (vs plain lines)", "marks", 50)
    stall("  the same, Latin and Greek letters by turns (vs plain lines)", "scripts", 50)
    vs("CPU per line of a letter and 9,999 marks (vs plain lines of the same size)", "ms", g["marks_cpu_ms"],
       g["letters_cpu_ms"], 2.0, "%.2f")
    vs("  the same, the Chat tab hidden (vs plain lines, hidden)", "ms", g["marks_hidden_cpu_ms"],
       g["letters_hidden_cpu_ms"], 2.0, "%.2f")
    vs("  Latin and Greek letters by turns (vs plain lines)", "ms", g["scripts_cpu_ms"], g["letters_cpu_ms"], 2.0,
       "%.2f")

    header = ("Figure", "Kelvanto Chat") + TERMINALS + ("Baseline", "Ratio", "Target", "Met")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    lines = ["Kelvanto Chat benchmarks: medians of %d runs" % runs]
    fmt = " | ".join("%%-%ds" % w for w in widths)
    lines.append(fmt % header)
    lines.append("-+-".join("-" * w for w in widths))
    lines += [fmt % r for r in rows]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-release", help="the release build folder")
    parser.add_argument("--runs", type=int, default=5, help="measured rounds per figure (after one warm-up)")
    parser.add_argument("--only", nargs="*",
                        help="figures to run: start flood keys long append latency line pace xserver idle entry glyphs")
    args = parser.parse_args()

    for tool in ("Xvfb", "nc", "stty") + TERMINALS:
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
    bench = Bench(build, env, data, display.proc.pid)
    steps = {"start": bench.start_and_exit, "flood": bench.flood, "keys": bench.keys, "long": bench.long_line,
             "append": bench.append, "latency": bench.latency, "line": bench.one_line, "pace": bench.pace,
             "xserver": bench.xserver, "idle": bench.idle, "entry": bench.entry, "glyphs": bench.glyphs}
    # The chat-pace runs are long and warm up in their first second, the idle
    # run in the ten seconds before its first span; the entry line's keys
    # warm up in their own process.
    warms_itself = {"pace", "xserver", "idle", "entry"}
    chosen = args.only or list(steps)
    measured = {}
    try:
        for name in chosen:
            measured[name], rounds = measure(name, steps[name], args.runs, name not in warms_itself)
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
