"""Newsvane.Conn's encryption members through the script host, and reading
news over TLS from the local INN (its TLS port and STARTTLS on its open port)."""

import os

import pytest


@pytest.fixture
def tls_server():
    """(host, open port, TLS port, CA file) of the local INN, or a skip."""
    names = ("NNTP_HOST", "NNTP_PORT", "NNTP_TLS_PORT", "NNTP_CA_FILE")
    if not all(os.environ.get(name) for name in names):
        pytest.skip("the local INN's TLS port is not set")
    return tuple(os.environ[name] for name in names)


def test_a_new_object_is_unencrypted_and_verifies(conn):
    assert (conn.Encryption, conn.VerifyServer, conn.CAFile, conn.SecurityInfo) == (0, True, "", "")


@pytest.mark.parametrize("name, value, expected", [
    ("Encryption", 1, 1),
    ("Encryption", "2", 2),
    ("VerifyServer", 0, False),
    ("CAFile", "/etc/news/ca.pem", "/etc/news/ca.pem"),
])
def test_encryption_members_round_trip(conn, name, value, expected):
    setattr(conn, name, value)
    assert getattr(conn, name) == expected


def test_security_info_cannot_be_set(conn):
    import automation
    with pytest.raises(automation.Error):
        conn.SecurityInfo = "TLSv1.3"


@pytest.mark.parametrize("encryption, port_index", [(1, 2), (2, 1)], ids=["tls", "starttls"])
def test_reading_news_over_tls(conn, tls_server, encryption, port_index):
    host, ca_file = tls_server[0], tls_server[3]
    conn.Server = "%s:%s" % (host, tls_server[port_index])
    conn.Encryption = encryption
    assert conn.SetNewsgroup("test.one") is False
    assert conn.Response.startswith("certificate verify failed: "), conn.Response

    conn.CAFile = ca_file
    assert conn.SetNewsgroup("test.one") is True, conn.Response
    assert conn.SecurityInfo.startswith("TLSv1."), conn.SecurityInfo
    rows = conn.GetNextArticleHeaders(2)
    assert conn.GetArticleByNumber(rows[0][0]) is True, conn.Response
    assert conn.Subject == rows[0][1]
