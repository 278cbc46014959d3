"""Self-registration writes the Part's keys in order into the registry file
and unregistration removes them, leaving other entries alone."""

import os

import automation
import pytest
from conftest import NEWSVANE, TRANSMUTA, regsvr

SERVERS = [
    pytest.param(TRANSMUTA, "Transmuta", "Expert", "{CA0A6DD3-FB50-4CA3-B322-37A756BD7C36}",
                 "{AFC85A58-33E8-41A1-886B-CDCDE02ADE07}", id="Transmuta"),
    pytest.param(NEWSVANE, "Newsvane", "Conn", "{AAB1B886-ABFF-4610-97C9-575A3F5F2654}",
                 "{0E5B8790-FCA0-44D2-AC40-751BD6497EFC}", id="Newsvane"),
]


def read(registry, monkeypatch):
    monkeypatch.setenv("AUTOMATION_REGISTRY", registry)
    return automation.ReadRegistry()


@pytest.mark.parametrize("library, lib_name, class_name, clsid, libid", SERVERS)
def test_register_and_unregister(library, lib_name, class_name, clsid, libid, tmp_path, monkeypatch):
    if not library:
        pytest.skip("library not built")
    registry = str(tmp_path / "sub dir" / "registry.reg")
    path = os.path.realpath(library)
    progid = lib_name + "." + class_name
    description = lib_name + " " + class_name + " Object"

    result = regsvr(library, registry=registry)
    assert result.returncode == 0
    assert result.stdout == "DllRegisterServer in %s succeeded.\n" % library
    assert read(registry, monkeypatch) == [
        ("TypeLib\\%s\\1.0" % libid, [("", lib_name + " Library")]),
        ("TypeLib\\%s\\1.0\\0\\linux64" % libid, [("", path)]),
        ("TypeLib\\%s\\1.0\\FLAGS" % libid, [("", "0")]),
        ("TypeLib\\%s\\1.0\\HELPDIR" % libid, [("", os.path.dirname(path))]),
        ("CLSID\\" + clsid, [("", description)]),
        ("CLSID\\%s\\InprocServer32" % clsid, [("", path), ("ThreadingModel", "Apartment")]),
        (progid, [("", description)]),
        (progid + "\\Clsid", [("", clsid)]),
        ("CLSID\\%s\\ProgID" % clsid, [("", progid)]),
        ("CLSID\\%s\\Version" % clsid, [("", "1.0")]),
        ("CLSID\\%s\\TypeLib" % clsid, [("", libid)]),
    ]
    # Registering again changes nothing.
    assert regsvr(library, registry=registry).returncode == 0
    assert len(read(registry, monkeypatch)) == 11

    result = regsvr("-u", library, registry=registry)
    assert result.returncode == 0
    assert read(registry, monkeypatch) == []


def test_unregistration_keeps_other_entries(tmp_path, monkeypatch):
    registry = str(tmp_path / "registry.reg")
    with open(registry, "w") as f:
        f.write('[Other.Thing]\n@="kept \\"quoted\\""\n')
    assert regsvr(TRANSMUTA, registry=registry).returncode == 0
    assert regsvr("-u", TRANSMUTA, registry=registry).returncode == 0
    assert regsvr("-u", TRANSMUTA, registry=registry).returncode == 0  # missing keys are skipped
    assert read(registry, monkeypatch) == [("Other.Thing", [("", 'kept "quoted"')])]


def test_objects_are_created_through_the_registry(tmp_path, monkeypatch):
    registry = str(tmp_path / "registry.reg")
    monkeypatch.setenv("AUTOMATION_REGISTRY", registry)
    with pytest.raises(automation.Error) as raised:
        automation.CreateObject("Transmuta.Expert")
    assert raised.value.hresult == 0x800401F3
    assert regsvr(TRANSMUTA, registry=registry).returncode == 0
    assert automation.CreateObject("Transmuta.Expert").Version == "1.5"


@pytest.mark.parametrize("args, code, message", [
    (["/no/such/library.so"], 1, "regsvr: /no/such/library.so: "),
    ([], 2, "usage: regsvr [-u] LIBRARY\n"),
    (["-x", "lib.so"], 2, "usage: regsvr [-u] LIBRARY\n"),
])
def test_regsvr_failures(args, code, message):
    result = regsvr(*args)
    assert result.returncode == code
    assert result.stderr.startswith(message)


def test_a_malformed_registry_fails_registration(tmp_path):
    registry = str(tmp_path / "registry.reg")
    with open(registry, "w") as f:
        f.write("no key here\n")
    result = regsvr(TRANSMUTA, registry=registry)
    assert result.returncode == 1
    assert "DllRegisterServer" in result.stderr and "0x80004005" in result.stderr
