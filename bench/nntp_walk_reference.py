#!/usr/bin/env python3
"""Reference for the nntp_walk benchmark, with Python's nntplib:

  nntp_walk_reference.py HOST PORT GROUP

prints the seconds taken by three walks over one connection (opened before
the clock starts): walk_next (GROUP, then NEXT until the server says there
is no next article), stat_all (STAT of every number from first to last) and
list (LIST). stat_all takes the numbers from a GROUP sent before its clock.
"""

import sys
import time

import quickack_nntplib as nntplib


def walk_next(server, group):
    server.group(group)
    moved = 0
    while True:
        try:
            server.next()
        except nntplib.NNTPTemporaryError as e:
            if not e.response.startswith(("420", "421")):  # 420: empty group
                raise
            return moved
        moved += 1


def timed(name, walk):
    start = time.perf_counter()
    count = walk()
    seconds = time.perf_counter() - start
    if count == 0:
        sys.exit("%s: nothing to walk" % name)
    print("%s %.6f" % (name, seconds))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    host, port, group = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with nntplib.NNTP(host, port, readermode=False) as server:
        timed("walk_next", lambda: walk_next(server, group))
        _, _, first, last, _ = server.group(group)
        timed("stat_all", lambda: sum(1 for n in range(first, last + 1) if server.stat(n)))
        timed("list", lambda: len(server.list()[1]))


if __name__ == "__main__":
    main()
