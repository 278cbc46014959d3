"""Conn with UnicodeText on, through the news server: the corpus of
tests/data/unicode (group test.unicode) read from its charsets, and posts in
several scripts read back and checked on the wire."""

import base64
import os
import re
import socket
import time
import uuid

import pytest

import automation

CORPUS = os.path.join(os.path.dirname(__file__), "..", "..", "data", "unicode")
CASES = sorted(name[:-4] for name in os.listdir(CORPUS) if name.endswith(".txt"))


def expected(name):
    fields = []
    with open(os.path.join(CORPUS, name + ".expected"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(": ")
            value = re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n"}.get(m.group(1), m.group(1)), value)
            fields.append((key, value))
    return fields


def message_id(name):
    return "<unicode.%s@newsvane.test>" % name


def unicode_conn(news_server):
    conn = automation.CreateObject("Newsvane.Conn")
    assert conn.UnicodeText is False
    conn.UnicodeText = True
    assert conn.UnicodeText is True
    conn.Server = news_server
    return conn


def fetch(conn, name):
    """The corpus article name, fetched by its message-id in test.unicode."""
    assert conn.SetNewsgroup("test.unicode") is True, conn.Response
    assert conn.GetArticleByID(message_id(name)) is True, conn.Response


def posted(reader, tag):
    """The numbers of the test.one articles whose subject starts with tag, once the server shows them."""
    for _ in range(50):
        assert reader.SetNewsgroup("test.one") is True
        found = [n for n, s in reader.GetNextArticleHeaders(1000)[:-1] if s.startswith(tag)]
        if found:
            return found
        time.sleep(0.1)
    return []


def raw_article(news_server, mid):
    """The article's bytes as the server holds them."""
    host, port = news_server.rsplit(":", 1)
    with socket.create_connection((host, int(port)), timeout=10) as s:
        f = s.makefile("rb")
        f.readline()
        s.sendall(b"ARTICLE " + mid.encode() + b"\r\n")
        assert f.readline().startswith(b"220")
        lines = []
        for line in iter(f.readline, b""):
            if line == b".\r\n":
                break
            lines.append(line[1:] if line.startswith(b"..") else line)
        s.sendall(b"QUIT\r\n")
    return b"".join(lines)


@pytest.mark.parametrize("name", CASES)
def test_the_corpus_reads_from_its_charsets(news_server, name, tmp_path):
    conn = unicode_conn(news_server)
    fetch(conn, name)
    conn.AttachmentDirectory = str(tmp_path)
    for key, value in expected(name):
        if key == "BodyText":
            assert conn.BodyText.rstrip("\r\n") == value.rstrip("\r\n")
        elif key.startswith("AttFileName "):
            number = int(key.split()[1])
            assert conn.GetAttachmentInfo(number) is True
            assert conn.AttFileName == value
            assert conn.SaveAttachment(number) is True
            assert (tmp_path / value).read_bytes() == b"attachment data"
        elif key in ("Subject", "FromName", "FromAddress"):
            assert getattr(conn, key) == value, key
        else:
            assert conn.GetHeaderField(key) == value, key


def test_header_pages_show_decoded_subjects_from_head_and_overview(news_server):
    subjects = {}
    for name in CASES:
        for key, value in expected(name):
            if key == "Subject":
                subjects[name] = value
    pages = []
    for use_overview in (False, True):
        conn = unicode_conn(news_server)
        conn.UseOverview = use_overview
        assert conn.SetNewsgroup("test.unicode") is True
        rows = conn.GetNextArticleHeaders(100)[:-1]
        assert len(rows) == len(CASES)
        pages.append(rows)
    assert pages[0] == pages[1]
    assert sorted(s for _, s in pages[0]) == sorted(subjects.values())


def test_the_default_mode_reads_bytes_as_before(news_server):
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = news_server
    fetch(conn, "koi8r")
    # One character per byte of the ANSI code page (windows-1252 here).
    koi8 = "Привет".encode("koi8-r").decode("cp1252")
    assert conn.Subject.startswith(koi8)
    # RFC 2231 names are decoded in the default mode too (to their bytes).
    fetch(conn, "rfc2231_names")
    assert conn.GetAttachmentInfo(1) is True and conn.AttFileName == "Café.txt"


TEXTS = {
    "latin": "Grüße aus Köln – à bientôt, garçon",
    "cyrillic": "Привет, мир! Съешь же ещё этих мягких французских булок",
    "greek": "Καλημέρα κόσμε, τι κάνεις;",
    "cjk": "日本語の件名です。中文标题。한국어 제목",
    "emoji": "Emoji 😀🎉 and the G clef 𝄞",
}


@pytest.mark.parametrize("script", sorted(TEXTS))
def test_posts_read_back_and_go_out_as_7bit_words(news_server, script, tmp_path):
    text = TEXTS[script]
    tag = uuid.uuid4().hex
    attachment = tmp_path / (text[:12].strip() + ".txt")
    attachment.write_bytes(b"attachment data")
    conn = unicode_conn(news_server)
    conn.PrepareToPost()
    conn.FromName, conn.FromAddress = text[:20] + ", Jr.", "poster@newsvane.test"
    conn.Groups = "test.one"
    conn.Subject = tag + " " + " ".join([text] * 4)
    conn.Organization = text
    conn.BodyText = text + "\r\n" + text
    conn.AddAttachment(str(attachment))
    assert conn.PostArticle() is True, conn.Response

    reader = unicode_conn(news_server)
    found = posted(reader, tag)
    assert found, "the post did not arrive"
    assert reader.GetArticleByNumber(found[0]) is True
    assert reader.Subject == conn.Subject[:255]
    assert reader.FromName == conn.FromName
    assert reader.Organization == text
    assert reader.BodyText.rstrip("\r\n") == text + "\r\n" + text
    assert reader.GetAttachmentInfo(1) is True and reader.AttFileName == attachment.name

    wire = raw_article(news_server, reader.MessageID)
    head, _, body = wire.partition(b"\r\n\r\n")
    for line in head.split(b"\r\n"):
        assert max(line) < 0x80, line
        assert len(line) <= 998
        for word in re.findall(rb"=\?[^?]+\?[BQ]\?[^?]*\?=", line):
            assert len(word) <= 75 and word.startswith(b"=?utf-8?"), word
    words = [w for line in head.split(b"\r\n") for w in re.findall(rb"=\?utf-8\?B\?([^?]*)\?=", line)]
    for w in words:
        base64.b64decode(w).decode("utf-8")  # every word holds whole characters
    assert b'Content-Type: text/plain; charset="utf-8"' in body
    assert b"filename*=utf-8''" in body or b"filename*0*=utf-8''" in body


def test_a_custom_charset_posts_its_bytes_and_refuses_what_it_cannot_write(news_server):
    conn = unicode_conn(news_server)
    conn.PrepareToPost()
    conn.FromAddress, conn.Groups = "poster@newsvane.test", "test.one"
    conn.Subject = "koi8 " + uuid.uuid4().hex
    conn.CustomCharSet = "koi8-r"
    conn.BodyText = "Привет, 日本"
    assert conn.PostArticle() is False
    assert conn.Response == "The text cannot be written in koi8-r: it holds U+65E5"
    conn.PrepareToPost()
    conn.FromAddress, conn.Groups = "poster@newsvane.test", "test.one"
    conn.Subject = "Тема " + uuid.uuid4().hex
    conn.BodyText = "Привет"
    assert conn.PostArticle() is True, conn.Response


def test_the_default_mode_posts_8bit_headers_that_the_server_takes(news_server):
    """Before, INN refused "Café" in a Subject ("unexpected byte"): it goes out as encoded words now."""
    tag = uuid.uuid4().hex
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = news_server
    conn.PrepareToPost()
    conn.FromName, conn.FromAddress = "Doe, Jöhn", "poster@newsvane.test"
    conn.Groups, conn.Subject = "test.one", tag + " Café – 5 €"
    conn.CharSet = 2
    conn.BodyText = "Prix : 5 €"
    assert conn.PostArticle() is True, conn.Response
    reader = automation.CreateObject("Newsvane.Conn")
    reader.Server = news_server
    found = posted(reader, tag)
    assert found and reader.GetArticleByNumber(found[0]) is True
    assert (reader.Subject, reader.FromName, reader.BodyText.rstrip("\r\n")) == (conn.Subject, "Doe, Jöhn", "Prix : 5 €")
    wire = raw_article(news_server, reader.MessageID)
    assert b'Content-Type: text/plain; charset="windows-1252"' in wire
    assert b'From:     =?iso-8859-1?Q?Doe=2C_J=F6hn?= <poster@newsvane.test>' in wire
