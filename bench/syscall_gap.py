#!/usr/bin/python3
"""The master's gap at the system-call level, from a `perf trace -e read,write` log of an ASCII run:
for each request written to the serial device, the time since the last read from it returned. The
device is the descriptor with the most 17-byte writes (an ASCII read request is 17 characters; the
event loop's own wake-up writes are 8 bytes).

    perf trace -e read,write -o LOG -- krv_bench_poll ... --settings 453 ...
    syscall_gap.py LOG
"""
import collections
import re
import sys

LINE = re.compile(r"\s*([\d.]+) \(\s*([\d.]+) ms\): \S+ (read|write)\(fd: (\d+).*= (-?\d+)")


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    events = []
    for line in open(sys.argv[1], errors="replace"):
        m = LINE.match(line)
        if m:
            events.append((float(m.group(1)), float(m.group(2)), m.group(3), int(m.group(4)), int(m.group(5))))
    writes = collections.Counter(fd for _, _, kind, fd, n in events if kind == "write" and n == 17)
    if not writes:
        print("no 17-byte writes in the log", file=sys.stderr)
        return 1
    device = writes.most_common(1)[0][0]
    gaps, last_read_end = [], None
    for start, duration, kind, fd, n in events:
        if fd != device or n <= 0:
            continue
        if kind == "read":
            last_read_end = start + duration
        elif last_read_end is not None:
            gaps.append((start - last_read_end) * 1000.0)
            last_read_end = None
    gaps = sorted(gaps[len(gaps) // 10:])  # the first pass and warm-up left out
    median = gaps[len(gaps) // 2]
    p99 = gaps[min(len(gaps) - 1, int(len(gaps) * 0.99))]
    print(f"last read returned -> request write(): median {median:.1f} us, 99th {p99:.1f} us ({len(gaps)})")
    print(f"RESULT label=syscall_gap gap_median_us={median:.2f} gap_p99_us={p99:.2f} count={len(gaps)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
