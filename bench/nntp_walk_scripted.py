#!/usr/bin/env python3
"""The walk_next of the nntp_walk benchmark scripted through the automation
host, as a script page would walk a group with Newsvane.Conn:

  nntp_walk_scripted.py HOST PORT GROUP

prints "walk_next <seconds>": SetNewsgroup, then NextArticle until it returns
false. The connection and greeting come before the clock. The automation module
must be importable and Newsvane.Conn registered (bench/run_nntp_walk does both).
"""

import sys
import time

import automation


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    host, port, group = sys.argv[1:]
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = "%s:%s" % (host, port)
    if not conn.SetNewsgroup(group):  # connects
        sys.exit("nntp_walk_scripted: %s" % conn.Response)
    start = time.perf_counter()
    conn.SetNewsgroup(group)
    moved = 0
    while conn.NextArticle():
        moved += 1
    seconds = time.perf_counter() - start
    if moved == 0:
        sys.exit("walk_next: nothing to walk (%s)" % conn.Response)
    print("walk_next %.6f" % seconds)


if __name__ == "__main__":
    main()
