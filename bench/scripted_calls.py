#!/usr/bin/env python3
"""The cost of one scripted call through the automation host, without a
server: a property read, a property write and a method call on Newsvane.Conn
by name, and the same read by dispatch identifier (no name lookup):

  scripted_calls.py [REPS]

prints "<call> <microseconds per call>", the best of REPS (default 7) runs of
20,000 calls each. The automation module must be importable and Newsvane.Conn
registered (bench/run_nntp_walk shows how).
"""

import sys
import timeit

import automation

CALLS = {
    "property_read": "conn.Connected",
    "property_write": "conn.TimeOut = 60",
    "method_call": "conn.ClearBodyText()",
    "read_by_dispid": "conn.Invoke(connected, automation.DISPATCH_PROPERTYGET)",
}


def main():
    reps = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    conn = automation.CreateObject("Newsvane.Conn")
    names = {"conn": conn, "connected": conn.GetIDsOfNames("Connected"), "automation": automation}
    number = 20000
    for label, statement in CALLS.items():
        best = min(timeit.repeat(statement, globals=names, number=number, repeat=reps))
        print("%s %.3f" % (label, best / number * 1e6))


if __name__ == "__main__":
    main()
