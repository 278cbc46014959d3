"""Newsvane.Conn through the script host: defaults, the Response rule,
escaping failures, arrays, and a post read back from the local INN."""

import gc
import os
import uuid

import automation
import pytest


def test_new_object_reads_its_defaults(conn):
    assert conn.Connected is False
    assert conn.Response == ""
    assert conn.Version == "1.50"
    assert (conn.WordWrapLen, conn.CharSet, conn.Lines) == (70, 1, 0)
    assert (conn.TotalArticles, conn.FirstArticle, conn.LastArticle) == (0, 0, 0)
    assert (conn.TimeOut, conn.MaxCallTime) == (60, 0)
    assert conn.MaxArticleSize == 0


@pytest.mark.parametrize("name, value, expected", [
    ("Subject", "Café ☃ – news", "Caf\u00e9 ? – news"),  # no snowman in Windows-1252
    ("Subject", "Œuvre €", "Œuvre €"),
    ("WordWrapLen", 60, 60),
    ("WordWrapLen", "72", 72),
    ("CharSet", True, -1),
    ("WordWrap", 1, True),
    ("TimeOut", 30, 30),
    ("MaxCallTime", 20, 20),
    ("MaxArticleSize", 1 << 20, 1 << 20),
    ("Server", "news.example:1190", "news.example:1190"),
])
def test_property_put_get_round_trip(conn, name, value, expected):
    setattr(conn, name, value)
    assert getattr(conn, name) == expected


@pytest.mark.parametrize("value, expected", [
    (automation.ByRef(60), 60), (automation.ByRef("61"), 61), (65.5, 66), (66.5, 66), (automation.ByRef(70.4), 70),
])
def test_integers_from_variables_and_doubles_round_as_the_platform_does(conn, value, expected):
    conn.WordWrapLen = value
    assert conn.WordWrapLen == expected


def test_out_of_range_integer_is_refused(conn):
    with pytest.raises(automation.Error) as raised:
        conn.WordWrapLen = 40000
    assert raised.value.hresult == automation.DISP_E_OVERFLOW
    assert raised.value.argument == 0
    assert conn.WordWrapLen == 70


@pytest.mark.parametrize("arguments, code, position", [
    (("in.txt", ("not", "a", "boolean"), True), automation.DISP_E_TYPEMISMATCH, 1),
    (("in.txt", False, automation.ByRef("perhaps")), automation.DISP_E_TYPEMISMATCH, 2),
    (("in.txt", automation.Missing, True), automation.DISP_E_PARAMNOTFOUND, 1),
    ((automation.Missing, False, False), automation.DISP_E_PARAMNOTFOUND, 0),
])
def test_an_argument_that_is_missing_or_does_not_convert_is_named(conn, arguments, code, position):
    with pytest.raises(automation.Error) as raised:
        conn.GetBodyTextFromFile(*arguments)
    assert raised.value.hresult == code
    assert raised.value.argument == position
    assert conn.BodyText == ""  # the member never ran


def test_escaping_failure_is_an_automation_error(conn):
    with pytest.raises(automation.Error) as raised:
        conn.GetNextArticleHeaders(5)
    assert raised.value.hresult == automation.E_UNEXPECTED
    assert raised.value.source == "Newsvane.Conn"
    assert raised.value.description == "Newsgroup has not been selected"
    assert raised.value.argument is None
    assert conn.Response == ""  # escaping failures leave Response alone


def test_recorded_failure_keeps_its_text(conn):
    conn.Server = "127.0.0.1:9"
    conn.TimeOut = 1
    assert conn.NextArticle() is False
    assert conn.Response == "Newsgroup has not been selected"
    assert conn.ClearBodyText() is None
    assert conn.Response == "Newsgroup has not been selected"


def test_a_live_object_keeps_the_library_loaded(conn):
    assert automation.DllCanUnloadNow("Newsvane.Conn") == automation.S_FALSE


def test_reading_a_group(conn, news_server):
    conn.Server = news_server
    assert conn.SetNewsgroup("test.one") is True
    assert conn.SETNEWSGROUP("TEST.ONE") is True
    assert conn.TotalArticles > 0 and conn.FirstArticle <= conn.LastArticle
    rows = conn.GetNextArticleHeaders(2)
    assert len(rows) == 3 and rows[2] is None
    assert all(isinstance(n, int) and isinstance(s, str) for n, s in rows[:2])
    assert conn.GetArticleByNumber(rows[0][0]) is True
    assert conn.Subject == rows[0][1]
    assert conn.SetNewsgroup("no.such.group") is False
    assert conn.Response.startswith("411 ")
    assert conn.NextArticle() is True
    assert conn.Response.startswith("411 ")


def test_an_article_over_max_article_size_fails_and_ends_the_connection(conn, news_server):
    conn.Server = news_server
    assert conn.SetNewsgroup("test.big") is True
    conn.MaxArticleSize = 50000  # the articles of test.big hold about 100 KB
    assert conn.GetArticleByNumber(conn.FirstArticle) is False
    assert conn.Response == "Article too large: more than 50000 bytes"
    assert conn.Connected is False
    conn.MaxArticleSize = 0
    assert conn.SetNewsgroup("test.one") is True
    assert conn.GetArticleByNumber(conn.FirstArticle) is True


def test_group_names_are_an_array_ending_with_empty(conn, news_server):
    conn.Server = news_server
    groups = conn.NewsGroups
    assert isinstance(groups, tuple) and groups[-1] is None
    assert "test.one" in groups and "." not in groups


def fetch_posted(reader, subject):
    """Fetches the article with subject: the server numbers a post, so it is
    looked for among the group's newest articles."""
    newest = reader.LastArticle
    found = [n for n in range(newest, max(reader.FirstArticle, newest - 20) - 1, -1)
             if reader.GetArticleByNumber(n) and reader.Subject == subject]
    assert found, reader.Response
    assert reader.GetArticleByNumber(found[0]) is True


def test_post_with_attachment_and_read_it_back(conn, news_server, tmp_path):
    attachment = tmp_path / "notes.bin"
    attachment.write_bytes(bytes(range(256)))
    subject = "Script host post " + uuid.uuid4().hex
    conn.Server = news_server
    conn.Subject = subject
    conn.FromName = "Zoe Tester"
    conn.FromAddress = "zoe@newsvane.test"
    conn.Groups = "test.one"
    conn.BodyText = "Body with café\r\nsecond line"
    assert conn.AddAttachment(str(attachment)) is True
    assert conn.PostArticle() is True, conn.Response

    reader = automation.CreateObject("Newsvane.Conn")
    reader.Server = news_server
    reader.AttachmentDirectory = str(tmp_path / "saved")
    os.mkdir(reader.AttachmentDirectory)
    assert reader.SetNewsgroup("test.one") is True
    fetch_posted(reader, subject)
    assert reader.FromName == "Zoe Tester"
    assert "café" in reader.BodyText
    assert reader.AttachmentCount == 1
    assert reader.GetAttachmentInfo(1) is True
    assert (reader.AttFileName, reader.AttFileSize) == ("notes.bin", 256)
    assert reader.SaveAttachment(1) is True
    assert (tmp_path / "saved" / "notes.bin").read_bytes() == bytes(range(256))


@pytest.mark.parametrize("group", ["test.holes", "test.empty"])
def test_header_pages_from_the_overview_read_as_the_walk(news_server, group):
    def pages(use_overview):
        conn = automation.CreateObject("Newsvane.Conn")
        assert conn.UseOverview is False
        conn.Server = news_server
        conn.UseOverview = use_overview
        assert conn.UseOverview is use_overview
        assert conn.SetNewsgroup(group) is True, conn.Response
        seen = []
        for _ in range(2):
            seen.append((conn.GetNextArticleHeaders(10), conn.CurrentArticle, conn.FirstArticle))
        seen.append(("moved", conn.NextArticle(), conn.CurrentArticle))
        for _ in range(3):
            seen.append((conn.GetNextArticleHeaders(10), conn.CurrentArticle))
        assert conn.SetNewsgroup("test.two") is True and conn.SetNewsgroup(group) is True
        seen.append((conn.GetNextArticleHeaders(4), conn.CurrentArticle, conn.Response))
        return seen

    walked = pages(False)
    assert pages(True) == walked
    sizes = [len(page[0]) - 1 for page in walked if page[0] != "moved"]
    if group == "test.holes":
        # 31 numbers, six cancelled among them the first two: 10, 10, 5, nothing.
        assert sizes == [10, 10, 5, 0, 0, 4]
        numbers = [n for page in walked[:2] + walked[3:5] for n, _ in page[0][:-1]]
        assert numbers[:3] == [3, 4, 5] and 9 not in numbers and 17 not in numbers
        subjects = [s for page in walked[:2] for _, s in page[0][:-1]]
        assert "Déjà vu 6" in subjects and not any("=?" in s for s in subjects)
    else:
        assert sizes == [0, 0, 0, 0, 0, 0]


def test_file_names_of_the_code_page_reach_the_file_system(conn, news_server, tmp_path):
    """Names with characters outside ASCII (of the ANSI code page) open as the
    file system spells them: the attachment, the directory it is saved in, the
    group list and the session log."""
    attachment = tmp_path / "Café.bin"
    attachment.write_bytes(b"\x00\x01 caf\xe9")
    subject = "Named file " + uuid.uuid4().hex
    conn.Server = news_server
    conn.Subject, conn.FromName, conn.FromAddress, conn.Groups = subject, "Zoe", "zoe@newsvane.test", "test.one"
    conn.BodyText = "see the attachment"
    assert conn.AddAttachment(str(attachment)) is True, conn.Response
    assert conn.PostArticle() is True, conn.Response
    assert "test.one" in conn.NewsGroups
    assert conn.SaveNewsgroupList(str(tmp_path / "groupes é.txt")) is True, conn.Response
    assert b"test.one" in (tmp_path / "groupes é.txt").read_bytes()
    loader = automation.CreateObject("Newsvane.Conn")
    assert loader.GetAllNewsgroups(str(tmp_path / "groupes é.txt")) is True, loader.Response
    assert "test.one" in loader.NewsGroups

    reader = automation.CreateObject("Newsvane.Conn")
    reader.Server = news_server
    (tmp_path / "reçu").mkdir()
    reader.AttachmentDirectory = str(tmp_path / "reçu")
    assert reader.SetNewsgroup("test.one") is True
    fetch_posted(reader, subject)
    assert reader.GetAttachmentInfo(1) is True
    assert reader.SaveAttachment(1) is True, reader.Response
    assert (tmp_path / "reçu" / "Café.bin").read_bytes() == b"\x00\x01 caf\xe9"

    logger = automation.CreateObject("Newsvane.Conn")
    logger.Server = news_server
    logger.NNTPLog = str(tmp_path / "séance.log")
    assert logger.SetNewsgroup("test.one") is True
    del logger
    gc.collect()
    assert b"GROUP test.one" in (tmp_path / "séance.log").read_bytes()
