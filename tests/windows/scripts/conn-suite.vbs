' Newsvane.Conn from VBScript against the project's news server, every member
' reached by name: groups on the open and the authenticating port, walks,
' fetches by number and by identifier, header fields, header pages, the group
' list saved and reloaded, a post with an attachment, extra headers and a body
' from an external program read back, the session log, and escaping failures.
' Arguments: the scratch directory and the body-writer program; the server
' comes from the NNTP_* variables of scripts/news-server.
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

Sub CheckStarts(name, actual, prefix)
  Check name, Left(actual, Len(prefix)), prefix
End Sub

Function ReadFile(path)
  ReadFile = ""
  If fso.FileExists(path) Then
    If fso.GetFile(path).Size > 0 Then ReadFile = fso.OpenTextFile(path).ReadAll()
  End If
End Function

Dim shell, fso, scratch, writer
Set shell = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")
scratch = WScript.Arguments(0)
writer = WScript.Arguments(1)

Function Setting(name)
  Setting = shell.Environment("PROCESS")(name)
End Function

If Setting("NNTP_HOST") = "" Then
  WScript.Echo "SKIP: NNTP_HOST is not set (export the variables of scripts/news-server env)"
  WScript.Quit 0
End If
Dim openServer, authServer
openServer = Setting("NNTP_HOST") & ":" & Setting("NNTP_PORT")
authServer = Setting("NNTP_HOST") & ":" & Setting("NNTP_AUTH_PORT")

' --- A group on the open port, walked and fetched (test.bench: articles 1 to
' 1000, "Bench article N", <bench.N@newsvane.test>).
Dim c
Set c = CreateObject("Newsvane.Conn")
c.Server = openServer
c.NNTPLog = scratch & "\open.log"
Check "Connected before use", c.Connected, False
Check "SetNewsgroup", c.SetNewsgroup("test.bench"), True
Check "Connected", c.Connected, True
Check "TotalArticles", c.TotalArticles, 1000
Check "FirstArticle", c.FirstArticle, 1
Check "LastArticle", c.LastArticle, 1000
Check "CurrentArticle after GROUP", c.CurrentArticle, 1
Check "same group in capitals", c.SetNewsgroup("TEST.BENCH"), True

Check "NextArticle", c.NextArticle(), True
Check "NextArticle again", c.NextArticle(), True
Check "CurrentArticle after two steps", c.CurrentArticle, 3
Check "PreviousArticle", c.PreviousArticle(), True
Check "CurrentArticle after a step back", c.CurrentArticle, 2
Check "PreviousArticle to the first", c.PreviousArticle(), True
Check "PreviousArticle at the first", c.PreviousArticle(), False
Check "CurrentArticle stays first", c.CurrentArticle, 1
Check "GetArticleByNumber last", c.GetArticleByNumber(1000), True
Check "NextArticle at the last", c.NextArticle(), False
Check "CurrentArticle stays last", c.CurrentArticle, 1000
Check "end of group is not a failure", c.Response, ""

Check "GetArticleByNumber", c.GetArticleByNumber(7), True
Check "Subject", c.Subject, "Bench article 7"
Check "FromName", c.FromName, "Bench Poster"
Check "FromAddress", c.FromAddress, "bench@newsvane.test"
Check "Groups", c.Groups, "test.bench"
Check "MessageID", c.MessageID, "<bench.7@newsvane.test>"
Check "BodyText", c.BodyText, "Small article number 7 for the group walk."
Check "Lines without a Lines header", c.Lines, 0
Check "DateTime is the Date header", c.DateTime, c.GetHeaderField("Date")
Check "DateTime names GMT", Right(c.DateTime, 3), "GMT"
Check "GetHeaderField", c.GetHeaderField("message-id"), "<bench.7@newsvane.test>"
Check "GetHeaderField with a colon", c.GetHeaderField("Newsgroups:"), "test.bench"
Check "GetHeaderField missing", c.GetHeaderField("X-Nothing"), ""
Check "no attachments", c.AttachmentCount, 0

' HEAD of the next article changes the header fields, not the body.
Check "NextArticle to 8", c.NextArticle(), True
Check "GetArticleHeaders", c.GetArticleHeaders(), True
Check "Subject after HEAD", c.Subject, "Bench article 8"
Check "MessageID after HEAD", c.MessageID, "<bench.8@newsvane.test>"
Check "BodyText keeps the fetched article", c.BodyText, "Small article number 7 for the group walk."
Check "GetHeaderField keeps the fetched article", c.GetHeaderField("Subject"), "Bench article 7"

Check "GetArticleByID", c.GetArticleByID("<bench.42@newsvane.test>"), True
Check "Subject by identifier", c.Subject, "Bench article 42"
Check "GetArticle with digits", c.GetArticle("43"), True
Check "Subject by GetArticle number", c.Subject, "Bench article 43"
Check "GetArticle with an identifier", c.GetArticle("<bench.44@newsvane.test>"), True
Check "Subject by GetArticle identifier", c.Subject, "Bench article 44"
Check "missing number", c.GetArticleByNumber(5000), False
CheckStarts "missing number reply", c.Response, "423 "
Check "missing identifier", c.GetArticleByID("<none@newsvane.test>"), False
CheckStarts "missing identifier reply", c.Response, "430 "
Check "unknown group", c.SetNewsgroup("test.absent"), False
CheckStarts "unknown group reply", c.Response, "411 "
Check "group kept after a refusal", c.TotalArticles, 1000
Check "UpdateGroupInfo", c.UpdateGroupInfo(), True
Check "CurrentArticle after UpdateGroupInfo", c.CurrentArticle, 1
CheckStarts "earlier failure stays in Response", c.Response, "411 "

' --- Header pages with HEAD and NEXT over test.holes (articles 1 to 31; 1, 2, 9,
' 10, 11 and 17 cancelled): n rows and one empty element, until that alone.
Dim pages, page, row
Set pages = CreateObject("Newsvane.Conn")
pages.Server = openServer
Check "pages: SetNewsgroup", pages.SetNewsgroup("test.holes"), True
page = pages.GetNextArticleHeaders(10)
Check "page 1 UBound", UBound(page), 10
Check "page 1 last element empty", IsEmpty(page(10)), True
row = page(0)
Check "row UBound", UBound(row), 1
Check "row number", row(0), 3
Check "row number type", TypeName(row(0)), "Long"
Check "row subject", page(1)(1), "Holes article 4"
Check "page 1 last row", page(9)(0), 15
page = pages.GetNextArticleHeaders(10)
Check "page 2 UBound", UBound(page), 10
Check "page 2 rows", page(0)(0) & " " & page(1)(0), "16 18"
page = pages.GetNextArticleHeaders(10)
Check "page 3 UBound", UBound(page), 5
Check "page 3 rows", page(0)(0) & " " & page(4)(0), "27 31"
Check "page 3 last element empty", IsEmpty(page(5)), True
page = pages.GetNextArticleHeaders(10)
Check "past the end UBound", UBound(page), 0
Check "past the end element", IsEmpty(page(0)), True

' The overview gives a whole group's rows at once.
Dim over
Set over = CreateObject("Newsvane.Conn")
over.Server = openServer
over.UseOverview = True
Check "UseOverview", over.UseOverview, True
Check "overview: SetNewsgroup", over.SetNewsgroup("test.bench"), True
page = over.GetNextArticleHeaders(1000)
Check "overview UBound", UBound(page), 1000
Check "overview rows", page(0)(0) & " " & page(999)(1), "1 Bench article 1000"
Set over = Nothing

' An article larger than MaxArticleSize fails the fetch and ends the connection.
Dim sized
Set sized = CreateObject("Newsvane.Conn")
sized.Server = openServer
Check "MaxArticleSize default", sized.MaxArticleSize, 0
Check "sized: SetNewsgroup", sized.SetNewsgroup("test.big"), True
sized.MaxArticleSize = 50000
Check "MaxArticleSize", sized.MaxArticleSize, 50000
Check "too large: fetch", sized.GetArticleByNumber(sized.FirstArticle), False
Check "too large: Response", sized.Response, "Article too large: more than 50000 bytes"
Check "too large: Connected", sized.Connected, False
Set sized = Nothing

' --- The group list: fetched, read as an array, saved and loaded again.
Dim names, i, hasOne, hasBench, hasDot, listFile, loaded
listFile = scratch & "\groups.txt"
Check "GetAllNewsgroups", pages.GetAllNewsgroups(""), True
names = pages.NewsGroups
Check "NewsGroups last element empty", IsEmpty(names(UBound(names))), True
hasOne = False : hasBench = False : hasDot = False
For i = 0 To UBound(names) - 1
  If names(i) = "test.one" Then hasOne = True
  If names(i) = "bench.group.5000" Then hasBench = True
  If names(i) = "." Then hasDot = True
Next
Check "NewsGroups holds test.one", hasOne, True
Check "NewsGroups holds bench.group.5000", hasBench, True
Check "NewsGroups leaves out the terminator", hasDot, False
Check "more than 5000 groups", UBound(names) > 5000, True
Check "SaveNewsgroupList", pages.SaveNewsgroupList(listFile), True
Check "saved line of test.bench", InStr(ReadFile(listFile), vbCrLf & "test.bench 1000 1 y" & vbCrLf) > 0, True
Set loaded = CreateObject("Newsvane.Conn")
Check "GetAllNewsgroups from the file", loaded.GetAllNewsgroups(listFile), True
Check "loading does not connect", loaded.Connected, False
Dim reloaded
reloaded = loaded.NewsGroups
Check "reloaded UBound", UBound(reloaded), UBound(names)
Check "reloaded name", reloaded(UBound(names) - 1), names(UBound(names) - 1)
Check "GetAllNewsgroups missing file", loaded.GetAllNewsgroups(scratch & "\absent.txt"), False
Check "missing file recorded", loaded.Response <> "", True
Check "SaveNewsgroupList to a missing directory", loaded.SaveNewsgroupList(scratch & "\absent\groups.txt"), False
Set loaded = Nothing
Set pages = Nothing

' --- The authenticating port: 480 without credentials, GROUP after AUTHINFO.
Dim anon, a, authLog
Set anon = CreateObject("Newsvane.Conn")
anon.Server = authServer
Check "auth port without credentials", anon.SetNewsgroup("test.one"), False
CheckStarts "auth port demand", anon.Response, "480 "
' A failure that escapes: the group list behind the same demand.
On Error Resume Next
names = anon.NewsGroups
Check "escaping failure number", Hex(Err.Number), "8000FFFF"
Check "escaping failure source", Err.Source, "Newsvane.Conn"
CheckStarts "escaping failure description", Err.Description, "480 "
On Error GoTo 0
Set anon = Nothing

authLog = scratch & "\auth.log"
Set a = CreateObject("Newsvane.Conn")
a.Server = authServer
a.UserName = Setting("NNTP_USER")
a.Password = Setting("NNTP_PASS")
a.NNTPLog = authLog
Check "UserName", a.UserName, Setting("NNTP_USER")
Check "Password reads as set", a.Password, Setting("NNTP_PASS")
Check "NNTPLog", a.NNTPLog, authLog
Check "auth port with credentials", a.SetNewsgroup("test.bench"), True
Check "auth port TotalArticles", a.TotalArticles, 1000
Check "auth port fetch", a.GetArticleByNumber(3), True
Check "auth port Subject", a.Subject, "Bench article 3"
Check "log not written while the object lives", fso.FileExists(authLog), False
Set a = Nothing
Dim logText
logText = ReadFile(authLog)
Check "log written at release", InStr(logText, "GROUP test.bench") > 0, True
Check "log has AUTHINFO USER", InStr(logText, "AUTHINFO USER " & Setting("NNTP_USER")) > 0, True
Check "log has AUTHINFO PASS", InStr(logText, "AUTHINFO PASS") > 0, True
Check "log never holds the password", InStr(logText, Setting("NNTP_PASS")), 0
Check "log has the goodbye", InStr(logText, "QUIT") > 0, True

' --- Compose and post: a body from an external program and from the script,
' extra headers, an attachment of every byte value; read back by number and
' by identifier. Leftovers cleared first must not reach the article.
Dim p, bodyFile, attachFile, allBytes, stream, subject, posted
bodyFile = scratch & "\body.txt"
attachFile = scratch & "\all-bytes.bin"
allBytes = ""
For i = 0 To 255
  allBytes = allBytes & Chr(i)
Next
Set stream = fso.CreateTextFile(attachFile, True)
stream.Write allBytes
stream.Close
Check "attachment source size", fso.GetFile(attachFile).Size, 256
Check "attachment source read back", ReadFile(attachFile) = allBytes, True
subject = "Wine VBScript post " & Year(Now) & Month(Now) & Day(Now) & "-" & CLng(Timer * 100)

Set p = CreateObject("Newsvane.Conn")
p.Server = openServer
p.NNTPLog = scratch & "\post.log"
Check "SuppressMsgBody default", p.SuppressMsgBody, True
p.PrepareToPost
p.BodyText = "left over body"
Check "AddExtraHeader leftover", p.AddExtraHeader("X-Leftover: yes"), True
Check "AddAttachment leftover", p.AddAttachment(scratch & "\nothing.bin"), True
p.ClearBodyText
p.ClearExtraHeaders
p.ClearAttachments
p.FromName = "Wine Poster"
p.FromAddress = "wine@newsvane.test"
p.Groups = "test.one"
p.Subject = subject
p.ReplyTo = "replies@newsvane.test"
p.Organization = "Newsvane under Wine"
p.FollowUpTo = "test.two"
p.Distribution = "local"
p.References = "<bench.1@newsvane.test>"
p.ExpirationDate = "Fri, 31 Dec 2027 12:00:00 GMT"
p.CharSet = 1
p.CustomCharSet = ""
p.Encoding = 2
p.WordWrap = False
p.WordWrapLen = 70
p.TimeOut = 30
Check "TimeOut", p.TimeOut, 30
p.MaxCallTime = 120
Check "MaxCallTime", p.MaxCallTime, 120
p.PGPPath = " " & writer & " "
p.PGPParams = """" & bodyFile & """ ""first line from the program"" second"
Check "GetBodyTextFromFile", p.GetBodyTextFromFile(bodyFile, True, False), True
Check "GetBodyTextFromFile records nothing", p.Response, ""
Check "PGPPath trimmed", p.PGPPath, writer
Check "input file erased", fso.FileExists(bodyFile), False
p.BodyText = "Line from the script"
Check "Write", p.Write("Line from Write"), True
Check "AddExtraHeader", p.AddExtraHeader("X-Wine-Suite: VBScript"), True
Check "AddAttachment", p.AddAttachment(attachFile), True
Check "PostArticle", p.PostArticle(), True
Check "post records nothing", p.Response, ""
Set p = Nothing
Check "message body kept out of the log", InStr(ReadFile(scratch & "\post.log"), "Message body suppressed.") > 0, True

Dim r, saved, response
Set r = CreateObject("Newsvane.Conn")
r.Server = openServer
Check "fetch by identifier needs a connection", r.GetArticleByID("<bench.1@newsvane.test>"), False
Check "not connected text", r.Response, "You have to connect to the server first"
Check "reader: SetNewsgroup", r.SetNewsgroup("test.one"), True
posted = 0
For i = r.LastArticle To r.LastArticle - 20 Step -1
  If posted = 0 And i >= r.FirstArticle Then
    If r.GetArticleByNumber(i) Then
      If r.Subject = subject Then posted = i
    End If
  End If
Next
Check "posted article found", posted > 0, True
Check "fetch the post", r.GetArticleByNumber(posted), True
Check "post FromName", r.FromName, "Wine Poster"
Check "post FromAddress", r.FromAddress, "wine@newsvane.test"
Check "post Groups", r.Groups, "test.one"
Check "post ReplyTo", r.ReplyTo, "replies@newsvane.test"
Check "post Organization", r.Organization, "Newsvane under Wine"
Check "post FollowUpTo", r.FollowUpTo, "test.two"
Check "post Distribution", r.Distribution, "local"
Check "post References", r.References, "<bench.1@newsvane.test>"
Check "post ExpirationDate", r.ExpirationDate, "Fri, 31 Dec 2027 12:00:00 GMT"
Check "post ContentType", r.ContentType, "multipart/mixed"
Check "post extra header", r.GetHeaderField("X-Wine-Suite"), "VBScript"
Check "post leftover header cleared", r.GetHeaderField("X-Leftover"), ""
Check "post X-Newsreader", r.GetHeaderField("X-Newsreader") <> "", True
' The empty line written before the part's delimiter stays in the body.
Check "post BodyText", r.BodyText, "first line from the program" & vbCrLf & "second" & vbCrLf & _
  "Line from the script" & vbCrLf & "Line from Write" & vbCrLf
Check "post AttachmentCount", r.AttachmentCount, 1
response = r.Response
Check "GetAttachmentInfo", r.GetAttachmentInfo(1), True
Check "AttFileName", r.AttFileName, "all-bytes.bin"
Check "AttFileSize", r.AttFileSize, 256
Check "AttContentType", r.AttContentType, "application/octet-stream"
Check "GetAttachmentInfo 0", r.GetAttachmentInfo(0), False
Check "GetAttachmentInfo 2", r.GetAttachmentInfo(2), False
Check "failed info keeps the values", r.AttFileName, "all-bytes.bin"
saved = scratch & "\saved"
fso.CreateFolder saved
r.AttachmentDirectory = saved
Check "AttachmentDirectory", r.AttachmentDirectory, saved
Check "SaveAttachment", r.SaveAttachment(1), True
Check "SaveAttachment twice overwrites", r.SaveAttachment(1), True
Check "SaveAttachment 2", r.SaveAttachment(2), False
Check "saved size", fso.GetFile(saved & "\all-bytes.bin").Size, 256
Check "saved bytes", ReadFile(saved & "\all-bytes.bin") = allBytes, True
r.AttachmentDirectory = scratch & "\absent"
Check "SaveAttachment to a missing directory", r.SaveAttachment(1), False
Check "attachment failures are quiet", r.Response, response

Dim id
id = r.MessageID
Check "post has an identifier", Left(id, 1) & Right(id, 1), "<>"
Check "fetch the post by identifier", r.GetArticleByID(id), True
Check "Subject by identifier", r.Subject, subject
Set r = Nothing

' --- The members that need no server, by name.
Dim m
Set m = CreateObject("Newsvane.Conn")
Check "Version", m.Version, "1.50"
m.CustomCharSet = "windows-1252"
Check "CustomCharSet", m.CustomCharSet, "windows-1252"
m.WordWrap = True
Check "WordWrap", m.WordWrap, True
m.SuppressMsgBody = False
Check "SuppressMsgBody", m.SuppressMsgBody, False
m.Encryption = 2
Check "Encryption", m.Encryption, 2
m.VerifyServer = False
Check "VerifyServer", m.VerifyServer, False
m.CAFile = "Z:\ca.pem"
Check "CAFile", m.CAFile, "Z:\ca.pem"
Check "SecurityInfo", m.SecurityInfo, ""
m.DateTime = "Tue, 1 Dec 2026 10:00:00 GMT"
Check "DateTime", m.DateTime, "Tue, 1 Dec 2026 10:00:00 GMT"
m.ContentType = "text/plain"
Check "ContentType", m.ContentType, "text/plain"
m.MessageID = "<set@newsvane.test>"
Check "MessageID", m.MessageID, "<set@newsvane.test>"
Check "NextArticle without a group", m.NextArticle(), False
Check "no group text", m.Response, "Newsgroup has not been selected"
Check "CurrentArticle without a group", m.CurrentArticle, 0
Set m = Nothing
Set c = Nothing
Check "open log has the walk", InStr(ReadFile(scratch & "\open.log"), "LAST") > 0, True

WScript.Echo passed & " passed, " & failed & " failed"
