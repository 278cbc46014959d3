"""Objects and threads: only the creating thread may call an object, and the
last release lets other Python threads run while the object talks to its server."""

import os
import socket
import threading

import automation
import pytest

WRONG_THREAD = (automation.RPC_E_WRONG_THREAD,
                "The application called an interface that was marshalled for a different thread.")


def outcome(use):
    try:
        use()
        return None
    except automation.Error as error:
        return (error.hresult, error.description)


def in_thread(work):
    results = []
    thread = threading.Thread(target=lambda: results.append(work()))
    thread.start()
    thread.join()
    return results[0]


@pytest.mark.parametrize("fixture, prop, value, method", [
    ("expert", "InputFileName", "mine.txt", "HTMLEncode"),
    ("conn", "Subject", "mine", "ClearBodyText"),
])
def test_calls_from_another_thread_are_refused(request, fixture, prop, value, method):
    obj = request.getfixturevalue(fixture)
    setattr(obj, prop, value)
    bound = getattr(obj, method)
    args = ("<",) if method == "HTMLEncode" else ()
    uses = [
        lambda: getattr(obj, prop),
        lambda: setattr(obj, prop, "theirs"),
        lambda: getattr(obj, method)(*args),
        lambda: bound(*args),
        lambda: obj.GetIDsOfNames(prop),
        lambda: obj.Invoke(obj.GetIDsOfNames(prop), automation.DISPATCH_PROPERTYGET),
    ]
    assert in_thread(lambda: [outcome(use) for use in uses]) == [WRONG_THREAD] * len(uses)
    assert [outcome(use) for use in uses[2:4]] == [None, None]
    assert getattr(obj, prop) == value


def test_an_object_belongs_to_the_thread_that_created_it():
    def create_and_use():
        expert = automation.CreateObject("Transmuta.Expert")
        return expert, expert.HTMLEncode("<")

    expert, encoded = in_thread(create_and_use)
    assert encoded == "&lt;"
    assert outcome(lambda: expert.HTMLEncode("<")) == WRONG_THREAD


def test_the_last_release_lets_a_server_thread_answer_quit(tmp_path):
    if not os.environ.get("NEWSVANE_LIBRARY"):
        pytest.skip("the news server library is not built")
    listener = socket.create_server(("127.0.0.1", 0))
    received = []

    def serve():
        client, _ = listener.accept()
        with client, client.makefile("rb") as lines:
            client.sendall(b"200 ready\r\n")
            for line in lines:
                received.append(line)
                if line.startswith(b"GROUP "):
                    client.sendall(b"211 3 1 3 test.one\r\n")
                elif line == b"QUIT\r\n":
                    client.sendall(b"205 bye\r\n")
                    return

    server = threading.Thread(target=serve)
    server.start()
    log = tmp_path / "session.log"
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = "127.0.0.1:%d" % listener.getsockname()[1]
    conn.TimeOut = 5  # how long a release that keeps the server from answering would wait
    conn.NNTPLog = str(log)
    assert conn.SetNewsgroup("test.one") is True
    del conn
    server.join()
    listener.close()
    assert received == [b"GROUP test.one\r\n", b"QUIT\r\n"]
    assert log.read_bytes().splitlines()[-1] == b"205 bye"
