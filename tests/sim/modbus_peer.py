#!/usr/bin/python3
"""An independent Modbus master for the simulator's pty tests.

usage: modbus_peer.py PORT STEP [STEP ...]
Each STEP opens the port afresh, does one thing, closes it and prints one line:
  ascii|rtu:BAUD:read:SLAVE:REG:COUNT     -> "ok V1 V2 ..." | "exc CODE" | "none"
  ascii|rtu:BAUD:write:SLAVE:REG:VALUE    -> "ok VALUE" | "exc CODE" | "none"
  raw:BAUD:HEX:WAIT                       -> writes the bytes, waits WAIT s: "got HEX" | "none"
  sleep:SECONDS                           -> "slept"
Numbers may be decimal or 0x hex. Lines are 8N1: pyserial refuses 7 data bits on a pty.
"""
import logging
import sys
import time

import serial
from pymodbus.client import ModbusSerialClient
from pymodbus.pdu import ExceptionResponse
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer

logging.disable(logging.CRITICAL)


def number(text):
    return int(text, 0)


def modbus(port, framing, baud, op, args):
    framer = ModbusAsciiFramer if framing == "ascii" else ModbusRtuFramer
    # pymodbus 3.0 takes whole seconds here: 0.5 would become 0, no waiting at all.
    client = ModbusSerialClient(port, framer=framer, baudrate=baud, bytesize=8, parity="N",
                                stopbits=1, timeout=1, retries=0)
    client.connect()
    try:
        slave, reg, arg = (number(a) for a in args)
        if op == "read":
            reply = client.read_holding_registers(reg, arg, slave=slave)
        else:
            reply = client.write_register(reg, arg, slave=slave)
    finally:
        client.close()
    if isinstance(reply, ExceptionResponse):
        return "exc %d" % reply.exception_code
    if reply.isError():
        return "none"
    if op == "read":
        return "ok " + " ".join(str(v) for v in reply.registers)
    return "ok %d" % reply.value


def raw(port, baud, data, wait):
    with serial.Serial(port, baud, timeout=0) as line:
        line.write(bytes.fromhex(data))
        time.sleep(wait)
        got = line.read(4096)
    return "got " + got.hex() if got else "none"


def main():
    port = sys.argv[1]
    for step in sys.argv[2:]:
        parts = step.split(":")
        if parts[0] == "sleep":
            time.sleep(float(parts[1]))
            print("slept")
        elif parts[0] == "raw":
            print(raw(port, number(parts[1]), parts[2], float(parts[3])))
        else:
            print(modbus(port, parts[0], number(parts[1]), parts[2], parts[3:]))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
