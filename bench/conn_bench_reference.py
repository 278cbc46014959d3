#!/usr/bin/env python3
"""Reference for the conn_bench benchmark, with Python's nntplib and email:

  conn_bench_reference.py HOST PORT BIG_GROUP COUNT HEADER_GROUP HEADERS [TLS_PORT CA_FILE]

prints the seconds taken by two jobs over one connection (opened before the
clock starts):
  fetch   GROUP BIG_GROUP, then for each of its first COUNT articles ARTICLE
          by number, email.message_from_bytes and the decoded payload of
          every attachment;
  headers GROUP HEADER_GROUP, then HEAD and NEXT from its first article
          until HEADERS records are read, taking each record's subject;
  over    GROUP HEADER_GROUP, then nntplib's over() for ranges of 100 from
          its first article until HEADERS subjects are read.
  tls     with a TLS port, the fetch again with NNTP_SSL (TLS from the first
          byte, the server checked against CA_FILE).
Each job checks what it got and fails when it got too little.
"""

import email
import email.policy
import ssl
import sys
import time

import quickack_nntplib as nntplib


def fetch(server, group, count):
    _, _, first, _, _ = server.group(group)
    attached = 0
    for number in range(first, first + count):
        _, info = server.article(number)
        message = email.message_from_bytes(b"\r\n".join(info.lines), policy=email.policy.compat32)
        for part in message.walk():
            if part.get_filename():
                attached += len(part.get_payload(decode=True))
    if attached < count * 1000:
        sys.exit("fetch: only %d attachment bytes in %d articles" % (attached, count))
    return count


def headers(server, group, wanted):
    _, _, first, _, _ = server.group(group)
    server.stat(first)
    subjects = 0
    while subjects < wanted:
        _, info = server.head()
        message = email.message_from_bytes(b"\r\n".join(info.lines), policy=email.policy.compat32)
        subjects += bool(message["Subject"])
        try:
            server.next()
        except nntplib.NNTPTemporaryError as e:
            if not e.response.startswith("421"):
                raise
            break
    if subjects < wanted:
        sys.exit("headers: only %d subjects" % subjects)
    return subjects


def over(server, group, wanted):
    _, _, first, last, _ = server.group(group)
    subjects = 0
    start = first
    while subjects < wanted and start <= last:
        _, rows = server.over((start, start + 99))
        subjects += sum(bool(fields["subject"]) for _, fields in rows)
        start += 100
    if subjects < wanted:
        sys.exit("over: only %d subjects" % subjects)
    return subjects


def timed(name, job):
    start = time.perf_counter()
    job()
    print("%s %.6f" % (name, time.perf_counter() - start))


def main():
    if len(sys.argv) not in (7, 9):
        sys.exit(__doc__)
    host, port, big, count, group, wanted = sys.argv[1:7]
    with nntplib.NNTP(host, int(port), readermode=False) as server:
        timed("fetch", lambda: fetch(server, big, int(count)))
        timed("headers", lambda: headers(server, group, int(wanted)))
        timed("over", lambda: over(server, group, int(wanted)))
    if len(sys.argv) == 9:
        context = ssl.create_default_context(cafile=sys.argv[8])
        with nntplib.NNTP_SSL(host, int(sys.argv[7]), ssl_context=context, readermode=False) as server:
            timed("tls", lambda: fetch(server, big, int(count)))


if __name__ == "__main__":
    main()
