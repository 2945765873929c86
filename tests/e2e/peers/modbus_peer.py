#!/usr/bin/python3
"""A Modbus slave that nobody here wrote: pymodbus's serial server on one end of a pty pair.

It holds the holding registers given by --seed ("address value" per line, decimal or 0x hex) and
answers function 03 and 06 in ASCII or RTU framing. Every request addressed to it is appended to --log
at once, one line each, so the test can see what arrived while the program still runs:
    R <address> <count>    a read of holding registers (answered, or refused with an exception)
    T <address>            a write of one register arrived (answered, or refused with an exception)
    W <address> <value>    the write was stored
With --sparse only the seeded registers exist (pymodbus answers anything else with exception 02);
otherwise all 65536 exist and the unseeded ones hold 0. "READY" on stdout means the port is open.
Uses Debian's pymodbus 3.0 (/usr/bin/python3).
"""

import argparse
import asyncio
import sys

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext,
                                ModbusSparseDataBlock)
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server import StartAsyncSerialServer


class LoggingContext(ModbusSlaveContext):
    """A slave context that writes each served request to the log."""

    def __init__(self, log, **kwargs):
        super().__init__(**kwargs)
        self._log = log

    def _line(self, text):
        self._log.write(text + "\n")
        self._log.flush()

    def validate(self, fc_as_hex, address, count=1):
        # pymodbus checks every read and write request here once, before it answers or refuses it.
        if fc_as_hex == 3:
            self._line(f"R {address} {count}")
        elif fc_as_hex == 6:
            self._line(f"T {address}")
        return super().validate(fc_as_hex, address, count)

    def setValues(self, fc_as_hex, address, values):
        super().setValues(fc_as_hex, address, values)
        if fc_as_hex == 6:
            for offset, value in enumerate(values):
                self._line(f"W {address + offset} {value}")


def read_seed(path):
    values = {}
    if not path:
        return values
    with open(path, encoding="ascii") as seed:
        for line in seed:
            parts = line.split()
            if len(parts) == 2:
                values[int(parts[0], 0)] = int(parts[1], 0) & 0xFFFF
    return values


async def serve(args):
    seed = read_seed(args.seed)
    if args.sparse:
        block = ModbusSparseDataBlock(dict(seed))
    else:
        block = ModbusSequentialDataBlock(0, [seed.get(a, 0) for a in range(0x10000)])
    log = open(args.log, "a", encoding="ascii") if args.log else open("/dev/null", "w", encoding="ascii")
    # zero_mode: register address n of a request is entry n of the block (pymodbus adds 1 otherwise).
    slave = LoggingContext(log, hr=block, zero_mode=True)
    context = ModbusServerContext(slaves={args.unit: slave}, single=False)
    server = await StartAsyncSerialServer(
        context=context,
        framer=ModbusAsciiFramer if args.framer == "ascii" else ModbusRtuFramer,
        port=args.port,
        baudrate=args.baud,
        bytesize=args.bytesize,
        parity=args.parity,
        stopbits=args.stopbits,
        timeout=0.005,
        ignore_missing_slaves=True,
        defer_start=True,
    )
    await server.start()
    if server.transport is None:
        print(f"cannot open {args.port}", file=sys.stderr, flush=True)
        sys.exit(1)
    print("READY", flush=True)
    await server.serve_forever()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", required=True)
    parser.add_argument("--framer", choices=("ascii", "rtu"), default="ascii")
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--bytesize", type=int, choices=(7, 8), default=8)
    parser.add_argument("--parity", choices=("N", "E", "O"), default="N")
    parser.add_argument("--stopbits", type=int, choices=(1, 2), default=1)
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--seed")
    parser.add_argument("--sparse", action="store_true")
    parser.add_argument("--log")
    args = parser.parse_args()
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
