' Newsvane.Conn and Transmuta.Expert from VBScript.
' Run: cscript //nologo news.vbs [server[:port] [group]]
Option Explicit
Dim server, group, x, c, rows, i
server = "news.example.com" : group = "comp.lang.basic"
If WScript.Arguments.Count > 0 Then server = WScript.Arguments(0)
If WScript.Arguments.Count > 1 Then group = WScript.Arguments(1)

Set x = CreateObject("Transmuta.Expert")
WScript.Echo "HTMLEncode: " & x.HTMLEncode("a<b")
WScript.Echo "Base64EncodeStr: " & x.Base64EncodeStr("Newsvane")

Set c = CreateObject("Newsvane.Conn")
WScript.Echo "Version: " & c.Version
c.Server = server
If c.SetNewsgroup(group) Then
  WScript.Echo "Articles: " & c.TotalArticles & " (" & c.FirstArticle & " to " & c.LastArticle & ")"
  If c.GetArticleByNumber(c.FirstArticle) Then
    WScript.Echo "Subject: " & c.Subject
    WScript.Echo "From: " & c.FromName & " <" & c.FromAddress & ">"
    WScript.Echo "Attachments: " & c.AttachmentCount
  Else
    WScript.Echo "Failed: " & c.Response
  End If
  rows = c.GetNextArticleHeaders(3)           ' (number, subject) rows; the last element is empty
  For i = 0 To UBound(rows) - 1
    WScript.Echo "Header: " & rows(i)(0) & " " & rows(i)(1)
  Next
Else
  WScript.Echo "Failed: " & c.Response
End If
