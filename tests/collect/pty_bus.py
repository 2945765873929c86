#!/usr/bin/env python3
"""A two-wire bus of pseudo-terminals for the collector's tests: one master end (the link given with
--link) and several stations (the --link paths of krvsim instances). What the master sends reaches
every station; what any station sends reaches the master, as on an RS-485 line. A station whose
simulator went away is opened again as soon as its link shows up again, so a station can be killed
and restarted under a running collector.

Prints "ready" on stdout once the master end exists; runs until SIGTERM.
"""
import argparse
import os
import select
import signal
import sys
import termios
import tty

BAUDS = {2400: termios.B2400, 4800: termios.B4800, 9600: termios.B9600, 19200: termios.B19200,
         38400: termios.B38400, 57600: termios.B57600, 115200: termios.B115200}


def make_raw(fd, baud, stop_bits):
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = BAUDS[baud]
    if stop_bits == 2:
        attrs[2] |= termios.CSTOPB
    else:
        attrs[2] &= ~termios.CSTOPB
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--link", required=True)
    parser.add_argument("--baud", type=int, default=38400)
    parser.add_argument("--stop-bits", type=int, default=1)
    parser.add_argument("stations", nargs="+")
    args = parser.parse_args()

    master, slave = os.openpty()
    make_raw(slave, args.baud, args.stop_bits)
    os.set_blocking(master, False)
    try:
        os.unlink(args.link)
    except FileNotFoundError:
        pass
    os.symlink(os.ttyname(slave), args.link)

    legs = {path: None for path in args.stations}  # path -> fd, None while its station is away
    running = [True]

    def stop(*_):
        running[0] = False

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    def reopen():
        for path, fd in legs.items():
            if fd is not None:
                continue
            try:
                fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
            except OSError:
                continue
            try:
                make_raw(fd, args.baud, args.stop_bits)
            except termios.error:
                os.close(fd)
                continue
            legs[path] = fd

    def drop(path):
        fd = legs[path]
        if fd is not None:
            os.close(fd)
        legs[path] = None

    reopen()
    print("ready", flush=True)
    while running[0]:
        fds = [master] + [fd for fd in legs.values() if fd is not None]
        try:
            readable, _, _ = select.select(fds, [], [], 0.05)
        except InterruptedError:
            continue
        for fd in readable:
            # A leg dropped earlier in this round (a write to it failed) has its descriptor closed.
            if fd != master and fd not in legs.values():
                continue
            try:
                data = os.read(fd, 4096)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if fd == master:
                if not data:
                    continue
                for path, leg in list(legs.items()):
                    if leg is None:
                        continue
                    try:
                        os.write(leg, data)
                    except OSError:
                        drop(path)
            else:
                path = next(p for p, f in legs.items() if f == fd)
                if not data:
                    drop(path)  # its simulator is gone
                    continue
                try:
                    os.write(master, data)
                except OSError:
                    pass
        reopen()
    for path in list(legs):
        drop(path)
    try:
        os.unlink(args.link)
    except FileNotFoundError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
