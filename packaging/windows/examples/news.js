// Newsvane.Conn and Transmuta.Expert from JScript.
// Run: cscript //nologo news.js [server[:port] [group]]
var args = WScript.Arguments;
var server = args.length > 0 ? args(0) : "news.example.com";
var group = args.length > 1 ? args(1) : "comp.lang.javascript";

var x = new ActiveXObject("Transmuta.Expert");
WScript.Echo("HTMLEncode: " + x.HTMLEncode("a<b"));
WScript.Echo("Base64EncodeStr: " + x.Base64EncodeStr("Newsvane"));

var c = new ActiveXObject("Newsvane.Conn");
WScript.Echo("Version: " + c.Version);
c.Server = server;
if (c.SetNewsgroup(group)) {
  WScript.Echo("Articles: " + c.TotalArticles + " (" + c.FirstArticle + " to " + c.LastArticle + ")");
  if (c.GetArticleByNumber(c.FirstArticle)) {
    WScript.Echo("Subject: " + c.Subject);
    WScript.Echo("From: " + c.FromName + " <" + c.FromAddress + ">");
    WScript.Echo("Attachments: " + c.AttachmentCount);
  } else {
    WScript.Echo("Failed: " + c.Response);
  }
  // Arrays come as SAFEARRAYs: VBArray reads them; the last element is empty.
  var rows = new VBArray(c.GetNextArticleHeaders(3)).toArray();
  for (var i = 0; i < rows.length - 1; i++) {
    var row = new VBArray(rows[i]).toArray();
    WScript.Echo("Header: " + row[0] + " " + row[1]);
  }
} else {
  WScript.Echo("Failed: " + c.Response);
}
