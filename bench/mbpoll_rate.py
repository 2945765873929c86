#!/usr/bin/python3
"""mbpoll as a peer master. mbpoll polls one block of registers over and over, at a period of its own
(-l, at least 10 ms); it cannot walk a sequence of blocks. So it is measured two ways:

  block     one mbpoll reading 0x4700 x 8 every 10 ms: polls per second
  sequence  the live pass (0x4700, 0x4708, 0x4770, 0x4778, 0x4630 x 8, 0x481E, 0x4644 x 1), one
            `mbpoll -1` process per read: reads per second

    mbpoll_rate.py DEVICE BAUD PARITY(none|even|odd) POLLS SEQUENCE_READS
"""
import subprocess
import sys
import time

PASS = [(0x4700, 8), (0x4708, 8), (0x4770, 8), (0x4778, 8), (0x4630, 8), (0x481E, 1), (0x4644, 1)]


def line_options(baud, parity):
    return ["-m", "rtu", "-a", "1", "-b", str(baud), "-P", parity, "-d", "8", "-s", "1", "-t", "4", "-0",
            "-o", "1"]


def block(device, baud, parity, polls):
    # Line-buffered, so that each poll's header is seen when it is printed.
    cmd = ["stdbuf", "-oL", "mbpoll"] + line_options(baud, parity) + ["-r", str(0x4700), "-c", "8", "-l", "10",
                                                                       device]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    stamps, errors = [], 0
    for line in proc.stdout:
        if line.startswith("-- Polling"):
            stamps.append(time.monotonic())
            if len(stamps) > polls:
                break
        elif "rror" in line or "imeout" in line:
            errors += 1
    proc.terminate()
    proc.wait()
    if len(stamps) < 2:
        return 0.0, errors
    return (len(stamps) - 1) / (stamps[-1] - stamps[0]), errors


def sequence(device, baud, parity, reads):
    errors = 0
    start = time.monotonic()
    for i in range(reads):
        reg, count = PASS[i % len(PASS)]
        cmd = ["mbpoll"] + line_options(baud, parity) + ["-r", str(reg), "-c", str(count), "-1", device]
        if subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            errors += 1
    return reads / (time.monotonic() - start), errors


def main():
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    device, baud, parity, polls, reads = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), \
        int(sys.argv[5])
    block_tps, block_errors = block(device, baud, parity, polls)
    # The killed poller's last reply may still be on its way: let the far end see the port closed first.
    time.sleep(0.5)
    print(f"mbpoll {baud} RTU, one block every 10 ms: {block_tps:.1f} polls per second ({block_errors} errors)")
    print(f"RESULT label=mbpoll_block transactions={polls} tps={block_tps:.2f} errors={block_errors}")
    seq_tps, seq_errors = sequence(device, baud, parity, reads)
    print(f"mbpoll {baud} RTU, live pass one process per read: {seq_tps:.1f} reads per second ({seq_errors} errors)")
    print(f"RESULT label=mbpoll_sequence transactions={reads} tps={seq_tps:.2f} errors={seq_errors}")
    return 0 if block_errors == 0 and seq_errors == 0 else 3


if __name__ == "__main__":
    sys.exit(main())
