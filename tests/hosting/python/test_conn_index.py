"""Index rows (GetNextOverview) and ArticleDate through the script host
against the local INN, held against Python's nntplib and email.utils."""

import datetime
import email.header
import email.parser
import email.utils
import os
import socket
import threading
import uuid
import warnings

import automation
import pytest

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import nntplib

UTC = datetime.timezone.utc


def python_date(text):
    """parsedate_to_datetime's answer, a time without a zone taken as UTC;
    None when it cannot read the text."""
    try:
        moment = email.utils.parsedate_to_datetime(text)
    except (TypeError, ValueError):
        return None
    return moment if moment.tzinfo else moment.replace(tzinfo=UTC)


def reference_server():
    return nntplib.NNTP(os.environ["NNTP_HOST"], int(os.environ.get("NNTP_PORT", "119")), readermode=True)


def header_text(field):
    """nntplib's decode_header, but with the bytes of encoded words read in
    the ANSI code page (Windows-1252), as header texts reach scripts without
    UnicodeText."""
    return "".join(text.decode("cp1252" if charset else "ascii") if isinstance(text, bytes) else text
                   for text, charset in email.header.decode_header(field))


def expected_rows(group):
    """The index rows nntplib's over() gives for the whole group."""
    with reference_server() as server:
        _, _, first, last, _ = server.group(group)
        _, overviews = server.over((first, last))
    rows = []
    for number, fields in overviews:
        name, address = email.utils.parseaddr(header_text(fields["from"]))
        rows.append((number, header_text(fields["subject"]), name, address, python_date(fields["date"]),
                     fields["message-id"], fields["references"], int(fields[":bytes"]), int(fields[":lines"])))
    return rows


def index_pages(conn, group, size):
    """Every page of the group, each with the current article after it."""
    assert conn.SetNewsgroup(group) is True, conn.Response
    pages = []
    while True:
        page = conn.GetNextOverview(size)
        assert page[-1] is None
        pages.append((page, conn.CurrentArticle))
        if len(page) == 1:
            return pages


def test_index_pages_equal_nntplib_over_and_page_as_header_pages(news_server):
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = news_server
    pages = index_pages(conn, "test.holes", 7)
    rows = [row for page, _ in pages for row in page[:-1]]
    assert rows == expected_rows("test.holes")
    # 31 numbers, six of them cancelled: pages of 7, 7, 7, 4, then none.
    assert [len(page) - 1 for page, _ in pages] == [7, 7, 7, 4, 0]
    assert all(len(row) == 9 and isinstance(row[4], datetime.datetime) for row in rows)
    assert "Déjà vu 6" in [row[1] for row in rows]

    headers = automation.CreateObject("Newsvane.Conn")
    headers.Server = news_server
    headers.UseOverview = True
    assert headers.SetNewsgroup("test.holes") is True
    for page, current in pages:
        assert (headers.GetNextArticleHeaders(7), headers.CurrentArticle) == \
            (tuple((row[0], row[1]) for row in page[:-1]) + (None,), current)


class NoOverviewProxy:
    """Relays a reader session to the local INN, but as a server without an
    overview: OVER is left out of CAPABILITIES, and OVER and XOVER are unknown."""

    MULTI_LINE = {100, 101, 215, 220, 221, 222, 224, 225, 230, 231}

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.address = "127.0.0.1:%d" % self.listener.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            client, _ = self.listener.accept()
            threading.Thread(target=self.session, args=(client,), daemon=True).start()

    def session(self, client):
        upstream = socket.create_connection((os.environ["NNTP_HOST"], int(os.environ["NNTP_PORT"])))
        server_in, client_in = upstream.makefile("rb"), client.makefile("rb")
        client.sendall(server_in.readline())
        for command in client_in:
            verb = command.split(b" ")[0].strip().upper()
            if verb in (b"OVER", b"XOVER"):
                client.sendall(b"500 Unknown command\r\n")
                continue
            upstream.sendall(command)
            status = server_in.readline()
            answer = [status]
            if status[:3].isdigit() and int(status[:3]) in self.MULTI_LINE:
                for line in server_in:
                    if not (verb == b"CAPABILITIES" and line.strip().upper().startswith(b"OVER")):
                        answer.append(line)
                    if line == b".\r\n":
                        break
            client.sendall(b"".join(answer))
            if verb == b"QUIT":
                break
        client.close()
        upstream.close()


def count_header(headers, name):
    try:
        return int(headers.get(name, "0"))
    except ValueError:
        return 0


def test_without_an_overview_the_rows_come_from_head_with_the_same_fields(news_server, tmp_path):
    proxy = NoOverviewProxy()
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = proxy.address
    conn.NNTPLog = str(tmp_path / "session.log")
    pages = index_pages(conn, "test.holes", 7)
    rows = [row for page, _ in pages for row in page[:-1]]
    del conn
    sent = (tmp_path / "session.log").read_text().splitlines()
    # One overview asked for and refused, then a HEAD per article.
    asked = [i for i, line in enumerate(sent) if "OVER" in line]
    assert [sent[i] for i in asked] == ["XOVER 1-8"] and sent[asked[0] + 1] == "500 Unknown command"
    assert sum(line == "HEAD" for line in sent) == 25
    assert [len(page) - 1 for page, _ in pages] == [7, 7, 7, 4, 0]
    # The overview's fields, but bytes and lines from the Bytes and Lines headers (0 without them).
    expected = []
    with reference_server() as server:
        server.group("test.holes")
        for row in expected_rows("test.holes"):
            _, head = server.head(row[0])
            headers = email.parser.BytesHeaderParser().parsebytes(b"\r\n".join(head.lines) + b"\r\n\r\n")
            expected.append(row[:7] + (count_header(headers, "Bytes"), count_header(headers, "Lines")))
    assert rows == expected
    # The pages and the current article after each are those of the overview.
    with_overview = automation.CreateObject("Newsvane.Conn")
    with_overview.Server = news_server
    assert [(len(page), current) for page, current in pages] == \
        [(len(page), current) for page, current in index_pages(with_overview, "test.holes", 7)]


def test_an_empty_group_has_one_empty_page(news_server):
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = news_server
    assert [page for page, _ in index_pages(conn, "test.empty", 10)] == [(None,)]


# Date forms news carries, as posted; parsedate_to_datetime reads each.
DATE_FORMS = [
    "Mon, 7 Dec 2026 10:00:00 +0000",
    "07 Dec 2026 10:00:00 +0100",            # no weekday
    "Mon, 7 Dec 2026 10:00 -0530",           # no seconds
    "Mon, 7 Dec 26 10:00:00 GMT",            # two-digit year
    "Wed, 9 Jun 99 23:59:59 EST",
    "Mon, 2 Mar 1998 08:15:00 PDT",
    "Sun, 29 Feb 2004 12:00:00 -0000",
    "Thu, 5 Jan 2006 01:02:03 UT",
    "Thu, 5 Jan 2006 01:02:03 Z",
    "Thu,  5 Jan  2006  01:02:03   +0200",   # extra blanks
    "Thu, 5 Jan 2006 01:02:03 +0200 (CEST)",  # a comment
    "thu, 5 jan 2006 01:02:03 gmt",
    "Thu, 5 Jan 2006 01:02:03 A",            # a military letter: as "-0000" says, the time is UTC
]
# Forms Python reads with a time that may be off by hours: a zone name that
# cannot be placed for certain. ArticleDate stays empty rather than wrong.
UNPLACED_DATE_FORMS = ["Thu, 5 Jan 2006 01:02:03 CET", "Thu, 5 Jan 2006 01:02:03 JST"]


@pytest.fixture(scope="module")
def dated_articles():
    """Posts one article per date form to test.two; their message ids by form."""
    if not os.environ.get("NNTP_HOST"):
        pytest.skip("NNTP_HOST is not set")
    posted = {}
    with reference_server() as server:
        for form in DATE_FORMS + UNPLACED_DATE_FORMS:
            message_id = "<date.%s@newsvane.test>" % uuid.uuid4().hex
            article = ["From: Dana Dates <dana@newsvane.test>", "Newsgroups: test.two",
                       "Subject: dated " + form, "Message-ID: " + message_id, "Date: " + form, "", "body"]
            server.post([line.encode() for line in article])
            posted[form] = message_id
    return posted


def expected_date(form):
    return None if form in UNPLACED_DATE_FORMS else python_date(form)


@pytest.mark.parametrize("form", DATE_FORMS + UNPLACED_DATE_FORMS)
def test_article_date_reads_the_forms_as_python_does(news_server, dated_articles, form):
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = news_server
    assert conn.ArticleDate is None
    assert conn.SetNewsgroup("test.two") is True, conn.Response
    assert conn.GetArticleByID(dated_articles[form]) is True, conn.Response
    assert conn.DateTime.split() == form.split()
    assert conn.ArticleDate == expected_date(form)
    if conn.ArticleDate is not None:
        assert conn.ArticleDate.tzinfo == UTC


def test_index_rows_read_the_date_forms_as_python_does(news_server, dated_articles):
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = news_server
    by_id = {row[5]: row for page, _ in index_pages(conn, "test.two", 500) for row in page[:-1]}
    for form, message_id in dated_articles.items():
        assert by_id[message_id][4] == expected_date(form), form
