#!/usr/bin/python3
"""A pymodbus serial master doing the live pass of the poll cycle over and over: 0x4700, 0x4708,
0x4770, 0x4778, 0x4630 with eight registers, 0x481E and 0x4644 with one. It times a fixed number of
reads after a few warm-up passes and prints the rate.

    pymodbus_poll.py DEVICE BAUD PARITY(N|E|O) ascii|rtu TRANSACTIONS [WARMUP_PASSES]

Debian's pymodbus 3.0 chooses the framing by its framer class. pyserial refuses 7 data bits and any
parity on a pseudo-terminal, so it runs at 8 data bits there.
"""
import logging
import sys
import time

from pymodbus.client import ModbusSerialClient
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer

PASS = [(0x4700, 8), (0x4708, 8), (0x4770, 8), (0x4778, 8), (0x4630, 8), (0x481E, 1), (0x4644, 1)]


def main():
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    device, baud, parity, framing, transactions = sys.argv[1:6]
    baud, transactions = int(baud), int(transactions)
    warmup = int(sys.argv[6]) if len(sys.argv) > 6 else 3
    logging.disable(logging.CRITICAL)  # a refused read is counted, not logged
    framer = ModbusAsciiFramer if framing == "ascii" else ModbusRtuFramer
    client = ModbusSerialClient(device, framer=framer, baudrate=baud, bytesize=8, parity=parity,
                                stopbits=1, timeout=1)
    if not client.connect():
        print(f"cannot open {device}", file=sys.stderr)
        return 1

    def read(i):
        reg, count = PASS[i % len(PASS)]
        try:
            reply = client.read_holding_registers(reg, count, slave=1)
            return not reply.isError() and len(reply.registers) == count
        except Exception:  # pylint: disable=broad-except
            return False

    warmup_errors = sum(not read(i) for i in range(warmup * len(PASS)))
    start = time.monotonic()
    errors = sum(not read(i) for i in range(transactions))
    elapsed_ms = (time.monotonic() - start) * 1000
    client.close()
    tps = 1000 * transactions / elapsed_ms
    print(f"pymodbus {baud} 8{parity}1 {framing.upper()}: {transactions} transactions in {elapsed_ms:.1f} ms: "
          f"{tps:.1f} per second ({errors} errors, {warmup_errors} in warm-up)")
    print(f"RESULT label=pymodbus_{framing} transactions={transactions} elapsed_ms={elapsed_ms:.3f} "
          f"tps={tps:.2f} errors={errors}")
    return 0 if errors == 0 else 3


if __name__ == "__main__":
    sys.exit(main())
