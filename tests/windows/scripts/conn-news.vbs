' Newsvane.Conn against the project's news server, through the socket
' library of the system: a group on the open port and on the port that asks
' for AUTHINFO, a walk, an article by number and by identifier, a time-out
' against a listener that never greets, and many objects made and released.
' The server comes from NNTP_HOST, NNTP_PORT, NNTP_AUTH_PORT, NNTP_USER and
' NNTP_PASS; the silent listener from NNTP_STALL_PORT (set by the runner).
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

Dim env, host, port, authPort, user, pass, stallPort
Set env = CreateObject("WScript.Shell").Environment("PROCESS")
host = env("NNTP_HOST") : port = env("NNTP_PORT") : authPort = env("NNTP_AUTH_PORT")
user = env("NNTP_USER") : pass = env("NNTP_PASS") : stallPort = env("NNTP_STALL_PORT")
If host = "" Or port = "" Or authPort = "" Or user = "" Or pass = "" Or stallPort = "" Then
  WScript.Echo "SKIP: NNTP_HOST, NNTP_PORT, NNTP_AUTH_PORT, NNTP_USER, NNTP_PASS and NNTP_STALL_PORT must be set"
  WScript.Quit 0
End If

' What the walk reads: two articles of its own in test.one, so that a
' brand-new server serves too.
Dim c, first, subject, id, n
For n = 1 To 2
  Set c = CreateObject("Newsvane.Conn")
  c.Server = host & ":" & port
  c.PrepareToPost
  c.FromName = "Wine Seeder"
  c.FromAddress = "seed@newsvane.test"
  c.Groups = "test.one"
  c.Subject = "conn-news seed " & n
  c.BodyText = "Seeded for the walk."
  Check "seed " & n & " posted", c.PostArticle(), True
  Set c = Nothing
Next

Set c = CreateObject("Newsvane.Conn")
c.Server = host & ":" & port
Check "SetNewsgroup on the open port", c.SetNewsgroup("test.one"), True
Check "Connected", c.Connected, True
Check "group has articles", c.TotalArticles > 0 And c.FirstArticle <= c.LastArticle, True

' Walk: forward and back again lands on the first article.
first = c.FirstArticle
Check "GetArticleByNumber", c.GetArticleByNumber(first), True
subject = c.Subject
id = c.MessageID
Check "Subject read", Len(subject) > 0, True
Check "GetHeaderField Subject", c.GetHeaderField("Subject"), subject
Check "NextArticle", c.NextArticle(), True
Check "moved on", c.CurrentArticle > first, True
Check "PreviousArticle", c.PreviousArticle(), True
Check "back at the first", c.CurrentArticle, first
Check "GetArticleByID", c.GetArticleByID(id), True
Check "same article by identifier", c.Subject, subject
Check "unknown group", c.SetNewsgroup("no.such.group"), False
Check "unknown group response", Left(c.Response, 4), "411 "
Set c = Nothing

' The authenticating port: refused without a user, accepted with one.
Set c = CreateObject("Newsvane.Conn")
c.Server = host & ":" & authPort
Check "SetNewsgroup without a user", c.SetNewsgroup("test.one"), False
Check "refusal response", Left(c.Response, 4), "480 "
Set c = Nothing
Set c = CreateObject("Newsvane.Conn")
c.Server = host & ":" & authPort
c.UserName = user
c.Password = pass
Check "SetNewsgroup with AUTHINFO", c.SetNewsgroup("test.one"), True
Check "article after AUTHINFO", c.GetArticleByNumber(c.FirstArticle), True
Set c = Nothing

' A server that accepts and never greets: the wait ends with the time-out.
Set c = CreateObject("Newsvane.Conn")
c.Server = "127.0.0.1:" & stallPort
c.TimeOut = 1
Check "SetNewsgroup on a silent server", c.SetNewsgroup("test.one"), False
Check "time-out response", c.Response, "Operation timed out"
Check "closed after the time-out", c.Connected, False
Set c = Nothing

' Many objects, each with its own connection and window, made and released;
' the host must still end cleanly afterwards.
Dim i, ok
ok = 0
For i = 1 To 40
  Set c = CreateObject("Newsvane.Conn")
  c.Server = host & ":" & port
  If c.SetNewsgroup("test.one") Then ok = ok + 1
  Set c = Nothing
Next
Check "objects made and released", ok, 40

WScript.Echo passed & " passed, " & failed & " failed"
