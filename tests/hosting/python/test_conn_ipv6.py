"""Newsvane.Conn over IPv6 against the local INN listening on [::1] too
(scripts/news-server start --ipv6)."""

import os

import automation
import pytest


@pytest.fixture
def ipv6_host():
    if not os.environ.get("NNTP_IPV6_HOST"):
        pytest.skip("NNTP_IPV6_HOST is not set (start the news server with --ipv6)")
    return os.environ["NNTP_IPV6_HOST"]


def reader(server):
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = server
    return conn


def test_a_bracketed_ipv6_address_reads_as_ipv4_does(news_server, ipv6_host, tmp_path):
    log = tmp_path / "session.log"
    server = "[%s]:%s" % (ipv6_host, os.environ["NNTP_PORT"])
    conn = reader(server)
    conn.NNTPLog = str(log)
    assert conn.SetNewsgroup("test.holes") is True, conn.Response
    page = conn.GetNextOverview(10)
    assert conn.GetArticleByNumber(page[0][0]) is True
    over_ipv4 = reader(news_server)
    assert over_ipv4.SetNewsgroup("test.holes") is True
    assert page == over_ipv4.GetNextOverview(10)
    del conn
    # The log says which address answered.
    assert log.read_text().splitlines()[0] == "Connected to [::1]:%s" % os.environ["NNTP_PORT"]


def test_tls_checks_the_certificate_against_the_ipv6_address(ipv6_host):
    if not os.environ.get("NNTP_TLS_PORT"):
        pytest.skip("NNTP_TLS_PORT is not set")
    server = "[%s]:%s" % (ipv6_host, os.environ["NNTP_TLS_PORT"])
    # The server's certificate names 127.0.0.1 and news.newsvane.test, not ::1.
    checked = reader(server)
    checked.Encryption = 1
    checked.CAFile = os.environ["NNTP_CA_FILE"]
    assert checked.SetNewsgroup("test.one") is False
    assert checked.Response == "host name mismatch"
    unchecked = reader(server)
    unchecked.Encryption = 1
    unchecked.VerifyServer = False
    assert unchecked.SetNewsgroup("test.one") is True, unchecked.Response
    assert unchecked.SecurityInfo.startswith("TLSv1.")


def test_an_ipv6_address_nobody_listens_on_times_out_or_is_refused(ipv6_host):
    conn = reader("[%s]:9" % ipv6_host)
    conn.TimeOut = 2
    assert conn.SetNewsgroup("test.one") is False
    assert conn.Response in ("Operation timed out", "[10061] Connection refused")
