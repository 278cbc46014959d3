# Newsvane.Conn and Transmuta.Expert from PowerShell (the type information
# lists the members: try  $c | Get-Member). A 32-bit PowerShell (SysWOW64)
# loads the x86 servers, a 64-bit one the x64 servers.
# Run: powershell -File news.ps1 [server[:port]] [group]
param([string]$Server = "news.example.com", [string]$Group = "comp.lang.powershell")

$x = New-Object -ComObject Transmuta.Expert
"HTMLEncode: " + $x.HTMLEncode("a<b")
"Base64EncodeStr: " + $x.Base64EncodeStr("Newsvane")

$c = New-Object -ComObject Newsvane.Conn
"Version: " + $c.Version
$c.Server = $Server
if ($c.SetNewsgroup($Group)) {
    "Articles: {0} ({1} to {2})" -f $c.TotalArticles, $c.FirstArticle, $c.LastArticle
    if ($c.GetArticleByNumber($c.FirstArticle)) {
        "Subject: " + $c.Subject
        "From: {0} <{1}>" -f $c.FromName, $c.FromAddress
        "Attachments: " + $c.AttachmentCount
    } else {
        "Failed: " + $c.Response
    }
    $rows = $c.GetNextArticleHeaders(3)      # (number, subject) rows; the last element is empty
    for ($i = 0; $i -lt $rows.Count - 1; $i++) { "Header: {0} {1}" -f $rows[$i][0], $rows[$i][1] }
} else {
    "Failed: " + $c.Response
}
[void][Runtime.InteropServices.Marshal]::ReleaseComObject($c)   # says QUIT now, not at exit
