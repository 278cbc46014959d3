"""Registers the server libraries in a fresh private registry and imports the
script host; CTest passes the paths through the environment."""

import os
import subprocess

import pytest

REGISTRY = os.environ["AUTOMATION_REGISTRY"]
REGSVR = os.environ["REGSVR"]
TRANSMUTA = os.environ["TRANSMUTA_LIBRARY"]
NEWSVANE = os.environ.get("NEWSVANE_LIBRARY", "")


def regsvr(*args, registry=REGISTRY):
    env = dict(os.environ, AUTOMATION_REGISTRY=registry)
    return subprocess.run([REGSVR, *args], env=env, capture_output=True, text=True)


def pytest_configure(config):
    for path in (REGISTRY, REGISTRY + ".lock"):
        if os.path.exists(path):
            os.remove(path)
    for library in (TRANSMUTA, NEWSVANE):
        if library:
            result = regsvr(library)
            assert result.returncode == 0, result.stderr


@pytest.fixture
def expert():
    import automation
    return automation.CreateObject("Transmuta.Expert")


@pytest.fixture
def conn():
    if not NEWSVANE:
        pytest.skip("the news server library is not built")
    import automation
    return automation.CreateObject("Newsvane.Conn")


@pytest.fixture
def news_server():
    """host:port of the local INN, or a skip when it is not running."""
    if not os.environ.get("NNTP_HOST"):
        pytest.skip("NNTP_HOST is not set")
    return "%s:%s" % (os.environ["NNTP_HOST"], os.environ.get("NNTP_PORT", "119"))
