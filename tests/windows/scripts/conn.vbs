' Newsvane.Conn from VBScript, reached by ProgID only: creation, the
' properties that need no server, Version, and a member that needs a group
' failing as an automation error.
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

Dim c, n, d, s
Set c = CreateObject("Newsvane.Conn")
' TypeName reads the interface's name from the type information.
Check "TypeName", TypeName(c), "IConn"
Check "Version", c.Version, "1.50"
Check "Connected", c.Connected, False
Check "Response", c.Response, ""
Check "WordWrapLen default", c.WordWrapLen, 70
Check "CharSet default", c.CharSet, 1
Check "Lines", c.Lines, 0
Check "TotalArticles", c.TotalArticles, 0

' Property round trips with literals, variables and doubles.
c.Subject = "Hello & <news>"
Check "Subject", c.Subject, "Hello & <news>"
s = "news.example:1190"
c.Server = s
Check "Server from a variable", c.Server, s
n = 60
c.WordWrapLen = n
Check "WordWrapLen from a VT_I2 variable", c.WordWrapLen, 60
c.WordWrapLen = "72"
Check "WordWrapLen from text", c.WordWrapLen, 72
d = 65.5
c.WordWrapLen = d
Check "WordWrapLen from a double (halves to even)", c.WordWrapLen, 66
c.TimeOut = 30
Check "TimeOut", c.TimeOut, 30
Check "MaxCallTime by default", c.MaxCallTime, 0
c.MaxCallTime = 20
Check "MaxCallTime", c.MaxCallTime, 20
c.WordWrap = 1
Check "WordWrap", c.WordWrap, True
c.CharSet = True
Check "CharSet from a boolean", c.CharSet, -1

' A value out of range is refused and leaves the property alone.
On Error Resume Next
c.WordWrapLen = 40000
Check "overflow number", Err.Number, 6
On Error GoTo 0
Check "WordWrapLen kept", c.WordWrapLen, 66

' A member that needs a group: an automation error with the class as source.
On Error Resume Next
Dim headers
headers = c.GetNextArticleHeaders(5)
Check "escaping failure number", Hex(Err.Number), "8000FFFF"
Check "escaping failure source", Err.Source, "Newsvane.Conn"
Check "escaping failure description", Err.Description, "Newsgroup has not been selected"
On Error GoTo 0
Check "Response untouched", c.Response, ""

' An argument that cannot convert, and one left out.
On Error Resume Next
c.GetBodyTextFromFile "in.txt", Array(1), True
Check "argument that does not convert", Err.Number, 13
Err.Clear
c.GetBodyTextFromFile "in.txt", , True
Check "argument left out (DISP_E_PARAMNOTFOUND)", Err.Number, 448
On Error GoTo 0
Check "BodyText untouched", c.BodyText, ""

WScript.Echo passed & " passed, " & failed & " failed"
