#!/usr/bin/env python3
"""The collector at plant scale: how many stations one line carries with every measured value refreshed
at least once a second, and the collector's CPU per station.

N krvsim stations (paced at the line's speed, with the given turnaround) share one pty bus
(tests/collect/pty_bus.py); `krvset collect` polls them, records each in its database and publishes to
a mosquitto broker on 127.0.0.1; mosquitto_sub takes every live message. After a warm-up (the first
parameter read of every station) it measures for --seconds: per station the longest time between two
live passes (the passes' own time stamps, "utcMs"), and the collector's user + system CPU from
/proc/PID/stat.

Usage: collect_bench.py --build BUILD --settings WORD --stations N [N ...] [--seconds S]
Prints one line per N: framing, N, the worst station's longest refresh gap, passes/s per station, CPU.
"""
import argparse
import json
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BAUDS = [2400, 4800, 9600, 19200, 38400, 57600, 115200]


def line_of(word):
    baud = BAUDS[min((word >> 4) & 7, 6)]
    data = 7 if word & 0x80 else 8
    parity = "NEO"[min((word >> 2) & 3, 2)]
    rtu = bool(word & 2)
    stop = 1 if word & 1 else 2
    return baud, data, parity, rtu, stop


def system_program(name):
    """The program's path: on the PATH, else in /usr/sbin or /sbin, where Debian puts servers such as
    mosquitto and which an ordinary user's PATH lacks. The name itself when it is nowhere."""
    return shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin") or name


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / tick


def wait_for(pred, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if pred():
            return True
        time.sleep(0.02)
    return pred()


def run(build, word, n, seconds, turnaround, warmup):
    baud, data, parity, rtu, stop = line_of(word)
    work = tempfile.mkdtemp(prefix="krv-collect-bench-")
    procs = []
    try:
        port = free_port()
        conf = os.path.join(work, "mosquitto.conf")
        with open(conf, "w") as f:
            f.write(f"listener {port} 127.0.0.1\nallow_anonymous true\npersistence false\n")
        procs.append(subprocess.Popen([system_program("mosquitto"), "-c", conf], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL))
        links = []
        for a in range(1, n + 1):
            link = os.path.join(work, f"s{a}")
            p = subprocess.Popen([os.path.join(build, "sim", "krvsim"), "--link", link, "--settings", str(word),
                                  "--address", str(a), "--pace", "--turnaround", str(turnaround), "--quiet"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            procs.append(p)
            p.stdout.readline()
            links.append(link)
        bus_link = os.path.join(work, "bus")
        bus = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests", "collect", "pty_bus.py"), "--link",
                                bus_link, "--baud", str(baud), "--stop-bits", str(stop)] + links,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        procs.append(bus)
        bus.stdout.readline()
        time.sleep(0.3)  # the broker listening
        stamps = {a: [] for a in range(1, n + 1)}
        sub = subprocess.Popen(["mosquitto_sub", "-p", str(port), "-t", "krv/L/+/live", "-v"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        procs.append(sub)
        measuring = threading.Event()

        def read():
            for line in sub.stdout:
                topic, _, payload = line.partition(" ")
                try:
                    o = json.loads(payload)
                except ValueError:
                    continue
                if not o.get("online") or not measuring.is_set():
                    continue
                chans = o.get("channels", [])
                if chans and all(c.get("fresh", {}).get("pv") for c in chans):
                    stamps[o["address"]].append(o["utcMs"])
                elif os.environ.get("KRV_BENCH_DEBUG"):
                    print("not fresh:", payload[:300], file=sys.stderr)

        threading.Thread(target=read, daemon=True).start()
        plant = os.path.join(work, "plant.ini")
        with open(plant, "w") as f:
            f.write(f"[mqtt]\nHost=127.0.0.1\nPort={port}\n\n[record]\nFolder={work}/rec\nInterval=0\n\n"
                    f"[line L]\nPort={bus_link}\nSettings={word}\nTimeout=300\n"
                    f"Stations=1-{n}\n")
        # What the collector says, with every request that went unanswered (krv.collect.debug); KRV_BENCH_LOG
        # names a file to keep it in.
        log_path = os.environ.get("KRV_BENCH_LOG") or os.path.join(work, "collector.log")
        log = open(log_path, "w")
        env = dict(os.environ, QT_LOGGING_RULES="krv.collect.debug=true")
        collector = subprocess.Popen([os.path.join(build, "src", "krvset"), "collect", "--config", plant],
                                     stdout=subprocess.DEVNULL, stderr=log, env=env)

        def unanswered():
            with open(log_path) as f:
                return sum(1 for line in f if line.startswith("krv.collect:"))

        procs.append(collector)
        time.sleep(warmup)
        measuring.set()
        w0 = time.time() * 1000
        u0 = unanswered()
        c0 = cpu_seconds(collector.pid)
        t0 = time.monotonic()
        time.sleep(seconds)
        c1 = cpu_seconds(collector.pid)
        t1 = time.monotonic()
        u1 = unanswered()
        w1 = time.time() * 1000
        measuring.clear()
        collector.send_signal(signal.SIGTERM)
        collector.wait(5)
        gaps = []
        rates = []
        all_gaps = []
        for a, ts in stamps.items():
            if len(ts) < 2:
                gaps.append(float("inf"))
                rates.append(0.0)
                continue
            gaps.append(max(b - a_ for a_, b in zip(ts, ts[1:])))
            all_gaps += [b - a_ for a_, b in zip(ts, ts[1:])]
            if os.environ.get("KRV_BENCH_DEBUG"):
                print(a, [b - a_ for a_, b in zip(ts, ts[1:]) if b - a_ > 1000], file=sys.stderr)
            rates.append((len(ts) - 1) / ((ts[-1] - ts[0]) / 1000.0))
        cpu = (c1 - c0) / (t1 - t0) * 100.0
        # The passes as recorded (every pass: Interval=0), apart from what reached the broker.
        db_gaps = []
        for a in range(1, n + 1):
            con = sqlite3.connect(os.path.join(work, "rec", f"L-{a}.sqlite"))
            ts = [r[0] for r in con.execute("SELECT t_ms FROM sample WHERE channel = 1 AND t_ms BETWEEN ? AND ? "
                                            "ORDER BY t_ms", (w0, w1))]
            con.close()
            db_gaps.append(max((b - a_ for a_, b in zip(ts, ts[1:])), default=float("inf")))
        framing = "RTU" if rtu else "ASCII"
        return {
            "line": f"{baud} {data}{parity}{stop} {framing}",
            "stations": n,
            "worst_gap_ms": max(gaps),
            "passes_per_s": min(rates),
            "cpu_percent": cpu,
            "cpu_per_station": cpu / n,
            "unanswered": u1 - u0,
            "db_worst_gap_ms": max(db_gaps),
            "within_1s": (sum(1 for g in all_gaps if g <= 1000) / len(all_gaps) * 100.0) if all_gaps else 0.0,
            "load": open("/proc/loadavg").read().split()[0],
        }
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(3)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--settings", type=lambda s: int(s, 0), required=True)
    ap.add_argument("--stations", type=int, nargs="+", required=True)
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--warmup", type=float, default=8)
    ap.add_argument("--turnaround", type=int, default=5)
    args = ap.parse_args()
    for n in args.stations:
        r = run(args.build, args.settings, n, args.seconds, args.turnaround, args.warmup)
        ok = "every PV within 1 s" if r["worst_gap_ms"] <= 1000 else "too many"
        print(f"{r['line']}: {n} stations: longest PV refresh gap {r['worst_gap_ms']:.0f} ms "
              f"({r['within_1s']:.1f} % of refreshes within 1 s; load {r['load']}), recorded passes' longest gap "
              f"{r['db_worst_gap_ms']:.0f} ms, "
              f"{r['passes_per_s']:.2f} passes/s for the slowest station, collector CPU "
              f"{r['cpu_percent']:.2f} % of a core ({r['cpu_per_station']:.3f} % per station), "
              f"{r['unanswered']} requests unanswered while measured: {ok}",
              flush=True)


if __name__ == "__main__":
    main()
