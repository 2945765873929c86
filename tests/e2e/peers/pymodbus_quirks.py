#!/usr/bin/python3
"""Probes how Debian's pymodbus 3.0 serial server (modbus_peer.py) answers on a pty, and prints what it
saw: the cases where it behaves unlike a Modbus slave on a serial line, and its reply time.

    /usr/bin/python3 tests/e2e/peers/pymodbus_quirks.py

Each probe starts a fresh socat pty pair and a fresh peer, writes raw request bytes with pyserial and
reads for a short while. Nothing here is part of the program's tests; docs/reliability.md cites it.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

import serial

HERE = os.path.dirname(os.path.abspath(__file__))


def lrc(data):
    return (-sum(data)) & 0xFF


def crc(data):
    value = 0xFFFF
    for byte in data:
        value ^= byte
        for _ in range(8):
            value = (value >> 1) ^ 0xA001 if value & 1 else value >> 1
    return bytes([value & 0xFF, value >> 8])


def ascii_frame(data, lower=False, bad_lrc=False):
    text = data.hex() + "%02x" % ((lrc(data) + (1 if bad_lrc else 0)) & 0xFF)
    return b":" + (text if lower else text.upper()).encode() + b"\r\n"


def rtu_frame(data, bad_crc=False):
    check = crc(data)
    if bad_crc:
        check = bytes([check[0] ^ 0xFF, check[1]])
    return data + check


READ_VERSION = bytes([1, 3, 0x47, 0xF1, 0, 1])


class Peer:
    """socat's pty pair with the pymodbus peer on one end; the probe talks on the other."""

    def __init__(self, framer, sparse=False):
        self.dir = tempfile.TemporaryDirectory()
        near = os.path.join(self.dir.name, "probe")
        far = os.path.join(self.dir.name, "peer")
        seed = os.path.join(self.dir.name, "seed")
        with open(seed, "w", encoding="ascii") as out:
            out.write("0x47F1 0x0190\n")
        self.socat = subprocess.Popen(
            ["socat", f"pty,raw,echo=0,link={near}", f"pty,raw,echo=0,link={far}"])
        deadline = time.monotonic() + 5
        while not (os.path.exists(near) and os.path.exists(far)):
            if time.monotonic() > deadline:
                raise RuntimeError("socat did not start")
            time.sleep(0.01)
        args = [sys.executable, os.path.join(HERE, "modbus_peer.py"), "--port", far, "--framer", framer,
                "--baud", "38400", "--seed", seed]
        if sparse:
            args.append("--sparse")
        self.peer = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
        if self.peer.stdout.readline().strip() != "READY":
            raise RuntimeError("the peer did not start")
        self.line = serial.Serial(near, 38400, timeout=0.05)

    def ask(self, frame, wait=0.3):
        self.line.reset_input_buffer()
        self.line.write(frame)
        got = b""
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            got += self.line.read(256)
        return got

    def reply_time_ms(self, frame, expected_length, count=50):
        times = []
        for _ in range(count):
            self.line.reset_input_buffer()
            start = time.perf_counter()
            self.line.write(frame)
            got = b""
            while len(got) < expected_length and time.perf_counter() - start < 1:
                got += self.line.read(expected_length - len(got))
            times.append((time.perf_counter() - start) * 1000)
        return statistics.median(times), max(times)

    def close(self):
        self.line.close()
        for proc in (self.peer, self.socat):
            proc.kill()
            proc.wait()
        self.dir.cleanup()


def probe(title, framer, steps, sparse=False):
    peer = Peer(framer, sparse)
    try:
        results = [(what, peer.ask(frame)) for what, frame in steps]
    finally:
        peer.close()
    print(title)
    for what, got in results:
        print(f"    {what:<44} -> {got!r}")


def main():
    good = ascii_frame(READ_VERSION)
    probe("ASCII: a request with a wrong LRC, then good requests", "ascii",
          [("good read", good), ("read with LRC off by one", ascii_frame(READ_VERSION, bad_lrc=True)),
           ("good read", good), ("good read", good)])
    probe("ASCII: lower-case hex digits", "ascii",
          [("read in lower case", ascii_frame(READ_VERSION, lower=True))])
    probe("ASCII: a request for another slave address, then a good one", "ascii",
          [("read for address 2", ascii_frame(bytes([2]) + READ_VERSION[1:])), ("good read", good)])
    probe("RTU: a request with a wrong CRC, then a good one", "rtu",
          [("read with a broken CRC", rtu_frame(READ_VERSION, bad_crc=True)),
           ("good read", rtu_frame(READ_VERSION))])
    probe("Registers the slave does not hold (--sparse)", "rtu",
          [("read 0x4700", rtu_frame(bytes([1, 3, 0x47, 0, 0, 8]))),
           ("write 0x10D8", rtu_frame(bytes([1, 6, 0x10, 0xD8, 0, 1])))], sparse=True)

    for framer, frame, length in (("ascii", good, 15), ("rtu", rtu_frame(READ_VERSION), 7)):
        peer = Peer(framer)
        try:
            median, worst = peer.reply_time_ms(frame, length)
        finally:
            peer.close()
        print(f"{framer.upper()} reply time over a pty, request written to reply read: "
              f"median {median:.1f} ms, worst {worst:.1f} ms of 50")


if __name__ == "__main__":
    main()
