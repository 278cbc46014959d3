' Transmuta.Expert from VBScript, reached by ProgID only: every member by
' name, variables passed by reference, VT_I2 literals and doubles, property
' round trips, the Error rule and file conversions on Z:\ paths.
' Argument: a scratch directory (a Windows path).
Option Explicit
Dim passed, failed
passed = 0 : failed = 0

Sub Check(name, actual, expected)
  If CStr(actual) = CStr(expected) Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAIL " & name & ": got [" & actual & "] expected [" & expected & "]"
  End If
End Sub

Dim x, s, n, d, fso, scratch
Set x = CreateObject("Transmuta.Expert")
' TypeName reads the interface's name from the type information.
Check "TypeName", TypeName(x), "IExpert"
Check "Version", x.Version, "1.5"
Check "Error starts empty", x.Error, ""

' Literals, variables (by reference), numbers of each kind.
Check "HTMLEncode literal", x.HTMLEncode("a<b & ""c"""), "a&lt;b &amp; &quot;c&quot;"
s = "x>y"
Check "HTMLEncode variable", x.HTMLEncode(s), "x&gt;y"
Check "variable unchanged", s, "x>y"
Check "HTMLDecode", x.HTMLDecode("&lt;p&gt;&amp;&quot;"), "<p>&"""
n = 12
Check "VT_I2 variable to text", x.HTMLEncode(n), "12"
Check "VT_I2 literal to text", x.URLEncode(7), "7"
Check "VT_I4 literal to text", x.URLEncode(70000), "70000"
d = 2.5
Check "double variable to text", x.HTMLEncode(d), "2.5"
Check "double literal to text", x.HTMLEncode(2.0), "2"
Check "boolean to text", x.HTMLEncode(True), "True"
Check "URLEncode", x.URLEncode("a b&c=d/e"), "a+b%26c%3Dd%2Fe"
Check "URLDecode", x.URLDecode("a+b%26c"), "a b&c"
Check "Base64EncodeStr", x.Base64EncodeStr("abc"), "YWJj"
Check "Base64DecodeStr", x.Base64DecodeStr("SGVsbG8sIFdvcmxk"), "Hello, World"
s = "The quick brown fox"
Check "UU round trip", x.UUDecodeStr(x.UUEncodeStr(s)), s
Check "GetMIMEType", x.GetMIMEType("Z:\a\b.txt"), "Plain Text (text/plain)"
Check "GetMIMEType unknown", x.GetMIMEType("b.unknownext"), "File attachment"
Check "GetMIMEExt", x.GetMIMEExt("text/html"), "html"
Check "GetMIMEDesc", x.GetMIMEDesc("image/gif"), "GIF Image"
Check "names ignore case", x.htmlencode("<"), "&lt;"

' Error keeps the last failure until the next one.
Check "UUDecodeStr bad input", x.UUDecodeStr("abc"), ""
Check "Error after failure", x.Error, "Invalid Character"
Check "Base64EncodeStr after failure", x.Base64EncodeStr("abc"), "YWJj"
Check "Error kept", x.Error, "Invalid Character"
Check "URLDecode bad escape", x.URLDecode("%zz"), ""
Check "Error replaced", x.Error, "'$zz' is not a valid integer value"

' Property round trips.
x.InputFileName = "Z:\tmp\in.txt"
Check "InputFileName", x.InputFileName, "Z:\tmp\in.txt"
x.OutputFileName = "out.b64"
Check "OutputFileName", x.OutputFileName, "out.b64"
x.OutputPath = "Z:\tmp\out"
Check "OutputPath gains a delimiter", x.OutputPath, "Z:\tmp\out\"
x.OutputPath = ""
Check "OutputPath empty", x.OutputPath, ""

' File conversions: encode a file and decode it back, on Z:\ paths.
scratch = WScript.Arguments(0)
Set fso = CreateObject("Scripting.FileSystemObject")
Dim f, original
original = "Line one" & vbCrLf & "Line two with <markup> & 8-bit: " & Chr(233) & vbCrLf
Set f = fso.CreateTextFile(scratch & "\plain.txt", True)
f.Write original
f.Close
x.InputFileName = scratch & "\plain.txt"
x.OutputPath = scratch
x.OutputFileName = "plain.b64"
Check "Base64EncodeFile", x.Base64EncodeFile(), True
Check "Base64 file written", fso.FileExists(scratch & "\plain.b64"), True
x.InputFileName = scratch & "\plain.b64"
x.OutputFileName = "plain.back"
Check "Base64DecodeFile", x.Base64DecodeFile(), True
Check "Base64 file round trip", fso.OpenTextFile(scratch & "\plain.back").ReadAll, original
x.InputFileName = scratch & "\plain.txt"
x.OutputFileName = "plain.uue"
Check "UUEncodeFile", x.UUEncodeFile(), True
x.InputFileName = scratch & "\plain.uue"
x.OutputFileName = "plain.uuback"
Check "UUDecodeFile", x.UUDecodeFile(), True
Check "UU file round trip", fso.OpenTextFile(scratch & "\plain.uuback").ReadAll, original
x.InputFileName = scratch & "\missing.txt"
x.OutputFileName = "never.b64"
Check "Base64EncodeFile missing input", x.Base64EncodeFile(), False
Check "missing input leaves Error", x.Error <> "", True

WScript.Echo passed & " passed, " & failed & " failed"
