"""Every member of both objects, as their type descriptions list them, is
reached by name and by dispatch identifier with the same outcome."""

import os

import automation
import pytest

PROGIDS = ["Transmuta.Expert"] + (["Newsvane.Conn"] if os.environ.get("NEWSVANE_LIBRARY") else [])

SAMPLE = {automation.VT_BSTR: "x", automation.VT_I2: 1, automation.VT_I4: 1, automation.VT_BOOL: False}
RESULT_TYPE = {
    automation.VT_VOID: type(None),
    automation.VT_BSTR: str,
    automation.VT_I2: int,
    automation.VT_I4: int,
    automation.VT_BOOL: bool,
    automation.VT_VARIANT: (tuple, type(None)),
}
FLAGS = {"method": automation.DISPATCH_METHOD, "get": automation.DISPATCH_PROPERTYGET,
         "put": automation.DISPATCH_PROPERTYPUT}


def new_object(progid):
    obj = automation.CreateObject(progid)
    if progid == "Newsvane.Conn":
        # Nothing listens on port 9 of loopback: any connection fails at once.
        obj.Server = "127.0.0.1:9"
        obj.TimeOut = 1
    return obj


def members():
    for progid in PROGIDS:
        for member in automation.CreateObject(progid).TypeInfo():
            yield pytest.param(progid, member, id="%s.%s.%s" % (progid, member["name"], member["kind"]))


def outcome(call):
    """The result, or the code of an automation error (a failure the member lets escape)."""
    try:
        return call()
    except automation.Error as error:
        assert error.hresult == automation.E_UNEXPECTED, error.description
        return ("error", error.description)


@pytest.mark.parametrize("progid, member", members())
def test_member_by_name_and_by_dispid(progid, member, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / SAMPLE[automation.VT_BSTR]).write_text("a file named like the sample text\n")
    args = [SAMPLE[vt] for vt in member["params"]]
    by_name_obj, by_id_obj = new_object(progid), new_object(progid)
    name = member["name"]
    if member["kind"] == "method":
        by_name = outcome(lambda: getattr(by_name_obj, name)(*args))
    elif member["kind"] == "get":
        by_name = outcome(lambda: getattr(by_name_obj, name))
    else:
        by_name = outcome(lambda: setattr(by_name_obj, name, *args))
    by_id = outcome(lambda: by_id_obj.Invoke(member["dispid"], FLAGS[member["kind"]], *args))
    assert by_name == by_id
    if not isinstance(by_name, tuple) or by_name[:1] != ("error",):
        assert isinstance(by_name, RESULT_TYPE[member["result"]])
    assert by_name_obj.GetIDsOfNames(name.lower()) == member["dispid"]


@pytest.mark.parametrize("progid", PROGIDS)
def test_description_pairs_each_writer_with_a_reader(progid):
    listed = automation.CreateObject(progid).TypeInfo()
    readers = {(m["name"], m["dispid"], m["result"]) for m in listed if m["kind"] == "get"}
    for writer in (m for m in listed if m["kind"] == "put"):
        assert (writer["name"], writer["dispid"], writer["params"][0]) in readers
    dispids = {}
    for m in listed:
        assert dispids.setdefault(m["name"], m["dispid"]) == m["dispid"]
    assert len(set(dispids.values())) == len(dispids)


@pytest.mark.parametrize("progid", PROGIDS)
def test_names_used_again_reach_the_same_members(progid):
    obj = new_object(progid)
    # Properties that read the object's state (not the server's).
    getters = [m for m in obj.TypeInfo() if m["kind"] == "get" and not m["params"]
               and not isinstance(outcome(lambda: obj.Invoke(m["dispid"], automation.DISPATCH_PROPERTYGET)), tuple)]
    assert getters
    for _ in range(2):  # first through the object's name service, then remembered
        for member in getters:
            expected = obj.Invoke(member["dispid"], automation.DISPATCH_PROPERTYGET)
            for spelling in (member["name"], member["name"].lower(), member["name"].upper()):
                assert getattr(obj, spelling) == expected, spelling
        for spelling in ("NoSuchMember", "nosuchmember"):
            with pytest.raises(automation.Error) as raised:
                getattr(obj, spelling)
            assert raised.value.hresult == automation.DISP_E_UNKNOWNNAME
    # The wrapper's own attributes come before the object's members.
    assert type(obj).__name__ == "Object" and callable(obj.Invoke) and callable(obj.TypeInfo)
    with pytest.raises(AttributeError):
        del obj.Invoke
