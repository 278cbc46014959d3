"""Transmuta.Expert through the script host: values, strings, errors, arrays
of the description, unloading."""

import gc
import os
import subprocess
import sys

import automation
import pytest


def test_new_object_reads_its_defaults(expert):
    assert (expert.InputFileName, expert.OutputFileName, expert.OutputPath, expert.Error) == ("", "", "", "")
    assert expert.Version == "1.5"


@pytest.mark.parametrize("name", ["HTMLEncode", "htmlencode", "HTMLENCODE", "hTmLeNcOdE"])
def test_names_are_case_insensitive(expert, name):
    assert getattr(expert, name)("a<b") == "a&lt;b"
    assert expert.GetIDsOfNames(name) == 3


@pytest.mark.parametrize("name, value, expected", [
    ("InputFileName", "/tmp/in.txt", "/tmp/in.txt"),
    ("OutputFileName", "out.b64", "out.b64"),
    ("OutputPath", "/tmp/out", "/tmp/out/"),
    ("OutputPath", "", ""),
])
def test_property_put_get_round_trip(expert, name, value, expected):
    setattr(expert, name, value)
    assert getattr(expert, name) == expected


def test_non_ascii_text_crosses_in_the_ansi_code_page(expert):
    assert expert.HTMLEncode("Café") == "Caf&eacute;"
    assert expert.HTMLDecode("Caf&eacute;") == "Café"
    # "€" is byte 0x80 in Windows-1252: one byte to the codec, one character back.
    assert expert.URLEncode("€") == "%80"
    assert expert.URLDecode("%80%9F") == "€Ÿ"


def test_characters_without_equivalent_become_question_marks(expert):
    assert expert.HTMLEncode("日本") == "??"
    assert expert.Base64EncodeStr("😀") == "Pw=="  # one "?" for the one character


def test_error_keeps_the_last_failure_until_the_next(expert):
    assert expert.UUDecodeStr("abc") == ""
    assert expert.Error == "Invalid Character"
    assert expert.Base64EncodeStr("abc") == "YWJj"
    assert expert.Error == "Invalid Character"
    assert expert.URLDecode("%zz") == ""
    assert expert.Error == "'$zz' is not a valid integer value"


@pytest.mark.parametrize("call, code", [
    (lambda e: e.Invoke(3, automation.DISPATCH_METHOD), automation.DISP_E_BADPARAMCOUNT),
    (lambda e: e.Invoke(3, automation.DISPATCH_METHOD, "a", "b"), automation.DISP_E_BADPARAMCOUNT),
    (lambda e: e.Invoke(99, automation.DISPATCH_METHOD), automation.DISP_E_MEMBERNOTFOUND),
    (lambda e: e.Invoke(22, automation.DISPATCH_PROPERTYPUT, "2.0"), automation.DISP_E_MEMBERNOTFOUND),
    (lambda e: e.Invoke(3, automation.DISPATCH_PROPERTYGET), automation.DISP_E_MEMBERNOTFOUND),
    (lambda e: e.Invoke(3, automation.DISPATCH_METHOD, ("a",)), automation.DISP_E_TYPEMISMATCH),
    (lambda e: e.NoSuchMember, automation.DISP_E_UNKNOWNNAME),
    (lambda e: setattr(e, "Version", "2.0"), automation.DISP_E_MEMBERNOTFOUND),
])
def test_dispatch_errors(expert, call, code):
    with pytest.raises(automation.Error) as raised:
        call(expert)
    assert raised.value.hresult == code


def test_arguments_convert_to_the_declared_type(expert):
    assert expert.HTMLEncode(12) == "12"
    assert expert.HTMLEncode(True) == "True"
    assert expert.HTMLEncode(None) == ""


@pytest.mark.parametrize("argument, expected", [
    (automation.ByRef("a<b"), "a&lt;b"),
    (automation.ByRef(7), "7"),
    (automation.ByRef(2.5), "2.5"),
    (2.0, "2"),
    (0.125, "0.125"),
    (1e20, "1E+20"),
])
def test_script_variables_and_doubles_arrive_as_their_values(expert, argument, expected):
    assert expert.HTMLEncode(argument) == expected


def test_dll_can_unload_now_follows_the_objects():
    # Earlier tests' exceptions hold objects in reference cycles until collected.
    gc.collect()
    assert automation.DllCanUnloadNow("Transmuta.Expert") == automation.S_OK
    first = automation.CreateObject("Transmuta.Expert")
    second = automation.CreateObject("Transmuta.Expert")
    assert automation.DllCanUnloadNow("Transmuta.Expert") == automation.S_FALSE
    del first
    assert automation.DllCanUnloadNow("Transmuta.Expert") == automation.S_FALSE
    method = second.HTMLEncode
    del second
    # A looked-up method keeps its object alive.
    assert automation.DllCanUnloadNow("Transmuta.Expert") == automation.S_FALSE
    assert method("&") == "&amp;"
    del method
    assert automation.DllCanUnloadNow("Transmuta.Expert") == automation.S_OK


def test_unknown_progid_is_an_error():
    with pytest.raises(automation.Error) as raised:
        automation.CreateObject("Transmuta.Nothing")
    assert raised.value.hresult == 0x800401F3
    assert raised.value.description == "Invalid class string"


@pytest.mark.parametrize("setting, text, expected", [
    ("1251", "Ж€", "%C6%88"),
    ("28591", "é€", "%E9%3F"),
    ("1252", "é€", "%E9%80"),
    ("not-a-code-page", "é€", "%E9%80"),  # an unusable setting leaves Windows-1252
    # Multi-byte code pages: a character is its one or two bytes, "?" without one.
    ("932", "日本ｱé", "%93%FA%96%7B%B1%3F"),
    ("936", "你好", "%C4%E3%BA%C3"),
    ("949", "한글", "%C7%D1%B1%DB"),
    ("950", "中文", "%A4%A4%A4%E5"),
])
def test_the_code_page_setting(setting, text, expected):
    script = "import automation; print(automation.CreateObject('Transmuta.Expert').URLEncode(%r))" % text
    env = dict(os.environ, AUTOMATION_CODEPAGE=setting)
    result = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert result.stdout == expected + "\n"


def reference_yenc(data, line=128):
    """yEnc lines as a few lines of Python write them, for a cross-check."""
    out, column = bytearray(), 0
    for i, b in enumerate(data):
        c = (b + 42) % 256
        edge = column == 0 or column >= line - 1 or i == len(data) - 1
        if c in (0, 10, 13, 61) or (edge and c in (9, 32)) or (column == 0 and c == 46):
            out += bytes([61, (c + 64) % 256])
            column += 2
        else:
            out.append(c)
            column += 1
        if column >= line:
            out += b"\r\n"
            column = 0
    return bytes(out + (b"\r\n" if column else b""))


def test_yenc_files_agree_with_a_python_reference(expert, tmp_path):
    import zlib
    data = bytes(range(256)) + bytes((i * 37 + 11) % 256 for i in range(5000))
    (tmp_path / "every byte.bin").write_bytes(data)
    expert.InputFileName = str(tmp_path / "every byte.bin")
    expert.OutputPath = str(tmp_path)
    expert.OutputFileName = "data.yenc"
    assert expert.YEncodeFile()
    expected = (b"=ybegin line=128 size=%d name=every byte.bin\r\n" % len(data) + reference_yenc(data)
                + b"=yend size=%d crc32=%08x\r\n" % (len(data), zlib.crc32(data)))
    assert (tmp_path / "data.yenc").read_bytes() == expected

    # A file the reference wrote, with long lines, decodes under the name it carries.
    (tmp_path / "ref.yenc").write_bytes(b"=ybegin line=512 size=%d name=../x.bin\r\n" % len(data)
                                        + reference_yenc(data, 512)
                                        + b"=yend size=%d crc32=%08x\r\n" % (len(data), zlib.crc32(data)))
    expert.InputFileName = str(tmp_path / "ref.yenc")
    expert.OutputPath = str(tmp_path / "out")
    expert.OutputFileName = ""
    (tmp_path / "out").mkdir()
    assert expert.YDecodeFile()
    assert expert.OutputFileName == str(tmp_path / "out" / "x.bin")
    assert (tmp_path / "out" / "x.bin").read_bytes() == data
    assert (expert.GetIDsOfNames("YEncodeFile"), expert.GetIDsOfNames("YDecodeFile")) == (23, 24)


def test_damaged_yenc_file_is_written_and_reported(expert, tmp_path):
    (tmp_path / "bad.yenc").write_bytes(b"=ybegin line=128 size=3 name=y.bin\r\n\x8b\x8c\x8d\r\n=yend size=3 crc32=1\r\n")
    expert.InputFileName = str(tmp_path / "bad.yenc")
    expert.OutputPath = str(tmp_path)
    assert expert.YDecodeFile() is False
    assert expert.Error == "yEnc CRC32 mismatch"
    assert (tmp_path / "y.bin").read_bytes() == b"abc"


def test_unicode_text_is_off_by_default_and_member_25(expert):
    assert expert.UnicodeText is False
    assert expert.GetIDsOfNames("UnicodeText") == 25
    expert.UnicodeText = True
    assert expert.UnicodeText is True


@pytest.mark.parametrize("member, text, expected", [
    ("HTMLEncode", "Привет, Café", "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;, Caf&eacute;"),
    ("HTMLEncode", "日本 😀 𝄞 €", "&#26085;&#26412; &#128512; &#119070; &euro;"),
    ("HTMLDecode", "&#321;&#x1F600;&#119070;&alpha;&hellip;&amp;", "Ł😀𝄞α…&"),
    ("URLEncode", "é П😀", "%C3%A9+%D0%9F%F0%9F%98%80"),
    ("URLDecode", "%C3%A9+%D0%9F%F0%9F%98%80%FF", "é П😀\ufffd"),
    ("Base64EncodeStr", "😀", "8J+YgA=="),
    ("Base64DecodeStr", "8J+YgA==", "😀"),
    ("UUEncodeStr", "Ж", '"T)8'),
])
def test_unicode_mode_works_on_characters_and_their_utf8_bytes(expert, member, text, expected):
    expert.UnicodeText = True
    assert getattr(expert, member)(text) == expected
    assert expert.Error == ""


def test_unicode_round_trips_keep_surrogate_pairs(expert):
    expert.UnicodeText = True
    text = "Grüße – Привет 日本語 😀𝄞"
    assert expert.HTMLDecode(expert.HTMLEncode(text)) == text
    assert expert.URLDecode(expert.URLEncode(text)) == text
    assert expert.Base64DecodeStr(expert.Base64EncodeStr(text)) == text
    assert expert.UUDecodeStr(expert.UUEncodeStr("😀𝄞")) == "😀𝄞"


def test_default_mode_keeps_references_the_code_page_cannot_show(expert):
    assert expert.HTMLDecode("&#321; &#8364; &#233;") == "&#321; € é"


@pytest.mark.parametrize("unicode", [False, True])
def test_non_ascii_file_names_reach_the_file_system_in_both_modes(expert, tmp_path, unicode):
    expert.UnicodeText = unicode
    (tmp_path / "Café.txt").write_bytes(b"data\r\n")
    expert.InputFileName = str(tmp_path / "Café.txt")
    expert.OutputPath = str(tmp_path)
    expert.OutputFileName = "Café.uue"
    assert expert.UUEncodeFile(), expert.Error
    assert (tmp_path / "Café.uue").read_bytes().startswith(b"begin 600 Caf")
    expert.InputFileName = str(tmp_path / "Café.uue")
    expert.OutputFileName = "Ünïcode.txt"
    assert expert.UUDecodeFile()
    assert (tmp_path / "Ünïcode.txt").read_bytes() == b"data\r\n"


def test_unicode_file_names_outside_the_code_page(expert, tmp_path):
    expert.UnicodeText = True
    (tmp_path / "Привет 日本.txt").write_bytes(b"x")
    expert.InputFileName = str(tmp_path / "Привет 日本.txt")
    expert.OutputPath = str(tmp_path)
    expert.OutputFileName = "😀.yenc"
    assert expert.YEncodeFile(), expert.Error
    assert b"name=\xd0\x9f" in (tmp_path / "😀.yenc").read_bytes()
    expert.InputFileName = str(tmp_path / "Нет.txt")
    assert expert.Base64EncodeFile() is False
    assert expert.Error == "Cannot open file " + str(tmp_path / "Нет.txt")
