#!/usr/bin/env python3
"""End-to-end checks of the private news server started by scripts/news-server:
greetings, the seeded groups, the authentication port, posting limits, TLS."""

import os
import random
import socket
import ssl
import string
import subprocess
import sys
import unittest

NEEDED = ("NNTP_HOST", "NNTP_PORT", "NNTP_AUTH_PORT", "NNTP_USER", "NNTP_PASS")
SKIP = 77


class Session:
    """A bare NNTP connection: one command, one reply line, dot blocks."""

    def __init__(self, port):
        self.sock = socket.create_connection((os.environ["NNTP_HOST"], int(port)), timeout=30)
        self.file = self.sock.makefile("rb")
        self.greeting = self.line()

    def line(self):
        text = self.file.readline()
        if not text:
            raise ConnectionError("server closed the connection")
        return text.rstrip(b"\r\n").decode("latin-1")

    def send(self, command):
        self.sock.sendall(command.encode("latin-1") + b"\r\n")
        return self.line()

    def block(self):
        """Lines of a dot-terminated block, dots unstuffed."""
        lines = []
        while True:
            text = self.file.readline()
            if not text:
                raise ConnectionError("server closed the connection inside a block")
            text = text.rstrip(b"\r\n")
            if text == b".":
                return lines
            lines.append(text[1:] if text.startswith(b"..") else text)

    def close(self):
        try:
            self.send("QUIT")
        except OSError:
            pass
        self.sock.close()


def unique_id():
    token = "".join(random.choices(string.ascii_lowercase + string.digits, k=12))
    return "<smoke.%s@newsvane.test>" % token


class NewsServerTest(unittest.TestCase):
    def open(self, port_variable="NNTP_PORT"):
        session = Session(os.environ[port_variable])
        self.addCleanup(session.close)
        return session

    def test_open_port_greets_and_holds_the_bench_group(self):
        s = self.open()
        self.assertTrue(s.greeting.startswith("200 "), s.greeting)
        words = s.send("GROUP test.bench").split()
        self.assertEqual(words[0], "211")
        count, first, last = map(int, words[1:4])
        self.assertGreaterEqual(count, 1000)
        self.assertEqual(first, 1)
        self.assertEqual(last, count)
        self.assertEqual(words[4], "test.bench")
        self.assertEqual(s.send("STAT 1000").split()[:3], ["223", "1000", "<bench.1000@newsvane.test>"])
        self.assertTrue(s.send("GROUP test.empty").startswith("211 0 "))

    def tls_context(self):
        if not (os.environ.get("NNTP_TLS_PORT") and os.environ.get("NNTP_CA_FILE")):
            self.skipTest("NNTP_TLS_PORT / NNTP_CA_FILE not set")
        return ssl.create_default_context(cafile=os.environ["NNTP_CA_FILE"])

    def test_tls_port_greets_over_tls_with_a_certificate_of_the_private_authority(self):
        context = self.tls_context()
        host = os.environ["NNTP_HOST"]
        with socket.create_connection((host, int(os.environ["NNTP_TLS_PORT"])), timeout=30) as raw:
            with context.wrap_socket(raw, server_hostname=host) as tls:
                self.assertTrue(tls.makefile("rb").readline().startswith(b"200 "))
        # The certificate does not carry the name localhost.
        with socket.create_connection((host, int(os.environ["NNTP_TLS_PORT"])), timeout=30) as raw:
            with self.assertRaises(ssl.SSLCertVerificationError):
                context.wrap_socket(raw, server_hostname="localhost")

    def test_open_and_auth_ports_offer_starttls(self):
        context = self.tls_context()
        for variable in ("NNTP_PORT", "NNTP_AUTH_PORT"):
            s = self.open(variable)
            self.assertTrue(s.send("STARTTLS").startswith("382 "))
            with context.wrap_socket(s.sock, server_hostname=os.environ["NNTP_HOST"]) as tls:
                tls.sendall(b"GROUP test.one\r\n")
                self.assertEqual(tls.makefile("rb").readline().split()[0], b"211" if variable == "NNTP_PORT" else b"480")

    def test_list_has_the_test_groups_and_5000_more(self):
        s = self.open()
        self.assertTrue(s.send("LIST").startswith("215"))
        flags = {}
        for line in s.block():
            words = line.decode("latin-1").split()
            flags[words[0]] = words[3]
        expected = {"test.one": "y", "test.two": "y", "test.empty": "y", "test.moderated": "m",
                    "test.nopost": "n", "test.bench": "y", "bench.group.0001": "y",
                    "bench.group.5000": "y"}
        self.assertEqual({g: flags.get(g) for g in expected}, expected)
        self.assertEqual(sum(g.startswith("bench.group.") for g in flags), 5000)

    def test_auth_port_answers_480_until_authinfo(self):
        s = self.open("NNTP_AUTH_PORT")
        self.assertRegex(s.greeting, r"^20[01] ")
        cases = [  # command, expected reply code
            ("GROUP test.one", "480"),
            ("LIST", "480"),
            ("AUTHINFO USER " + os.environ["NNTP_USER"], "381"),
            ("AUTHINFO PASS wrong-" + os.environ["NNTP_PASS"], "481"),
            ("GROUP test.one", "480"),
            ("AUTHINFO USER " + os.environ["NNTP_USER"], "381"),
            ("AUTHINFO PASS " + os.environ["NNTP_PASS"], "281"),
            ("GROUP test.bench", "211"),
        ]
        for command, code in cases:
            with self.subTest(command=command):
                self.assertEqual(s.send(command)[:3], code)

    def test_open_port_accepts_authinfo_too(self):
        s = self.open()
        self.assertEqual(s.send("AUTHINFO USER " + os.environ["NNTP_USER"])[:3], "381")
        self.assertEqual(s.send("AUTHINFO PASS " + os.environ["NNTP_PASS"])[:3], "281")

    def test_reader_posts_a_multi_megabyte_article_without_authentication(self):
        s = self.open()
        message_id = unique_id()
        body = [b"." + b"%07d " % n + b"x" * 70 for n in range(40000)]  # ~3 MB, all dot-stuffed
        self.assertEqual(s.send("POST")[:3], "340")
        head = ["From: Smoke <smoke@newsvane.test>", "Newsgroups: test.two",
                "Subject: large post", "Message-ID: " + message_id]
        wire = b"\r\n".join([h.encode() for h in head] + [b""] + [b"." + line for line in body])
        s.sock.sendall(wire + b"\r\n.\r\n")
        self.assertEqual(s.line()[:3], "240")
        self.assertEqual(s.send("BODY " + message_id)[:3], "222")
        self.assertEqual(s.block(), body)

    @unittest.skipUnless(os.geteuid() == 0, "the launcher's post needs root")
    def test_launcher_posts_into_groups_readers_cannot_post_to(self):
        script = os.environ.get("NEWS_SERVER_SCRIPT", "scripts/news-server")
        s = self.open()
        for group in ("test.nopost", "test.moderated"):
            with self.subTest(group=group):
                message_id = unique_id()
                article = "Message-ID: %s\nSubject: injected\n\n.dot line\nend\n" % message_id
                out = subprocess.run([script, "post", group, "-"], input=article.encode(),
                                     capture_output=True, check=True).stdout.decode().split()
                self.assertEqual(out[0], message_id)
                name, number = out[1].split(":")
                self.assertEqual(name, group)
                self.assertEqual(s.send("GROUP " + group)[:3], "211")
                self.assertEqual(s.send("BODY " + number).split()[:3], ["222", number, message_id])
                self.assertEqual(s.block(), [b".dot line", b"end"])


if __name__ == "__main__":
    missing = [name for name in NEEDED if not os.environ.get(name)]
    if missing:
        print("skipped: no news server (%s not set); ./test starts one" % ", ".join(missing))
        sys.exit(SKIP)
    unittest.main(verbosity=2)
