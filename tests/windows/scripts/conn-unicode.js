// Newsvane.Conn in Unicode mode from JScript against the project's news
// server: articles of test.unicode in UTF-8, KOI8-R, Shift_JIS and
// ISO-2022-JP read from their charsets, attachment names in RFC 2231 and
// encoded words saved under those names, and Cyrillic and CJK posts (with an
// attachment whose name is outside every code page) read back.
// Argument: the scratch directory; the server comes from the NNTP_* variables.
eval((function () {
  var files = new ActiveXObject("Scripting.FileSystemObject");
  return files.OpenTextFile(files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "checks.js")).ReadAll();
})());

var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var scratch = WScript.Arguments(0);
var server = shell.Environment("PROCESS")("NNTP_HOST") + ":" + shell.Environment("PROCESS")("NNTP_PORT");

var RU = "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! \u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 \u0444\u0440\u0430\u043d\u0446\u0443\u0437\u0441\u043a\u0438\u0445 \u0431\u0443\u043b\u043e\u043a.";
var JA = "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3067\u3059\u3002\u3053\u3093\u306b\u3061\u306f\u3001\u4e16\u754c\uff01";
var DE = "Gr\u00fc\u00dfe aus K\u00f6ln \u2013 Stra\u00dfe, B\u00fccher, \u00c4pfel";
var NAMES = ["Caf\u00e9.txt", "\u65e5\u672c\u8a9e\u306e\u6587\u66f8.bin", "\u041f\u0440\u0438\u0432\u0435\u0442.dat", "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.zip", "Gr\u00fc\u00dfe.txt"];

function reader() {
  var c = new ActiveXObject("Newsvane.Conn");
  check("UnicodeText off by default", c.UnicodeText, false);
  c.UnicodeText = true;
  check("UnicodeText on", c.UnicodeText, true);
  c.Server = server;
  return c;
}

function fetch(c, name) {
  check(name + ": SetNewsgroup", c.SetNewsgroup("test.unicode"), true);
  check(name + ": fetched", c.GetArticleByID("<unicode." + name + "@newsvane.test>"), true);
}

function body(c) { return c.BodyText.replace(/(\r\n)+$/, ""); }

function run() {
  var c = reader();
  fetch(c, "utf8_8bit");
  check("UTF-8 subject", c.Subject, DE + " " + RU);
  check("UTF-8 sender", c.FromName, "J\u00f6rg M\u00fcller");
  check("UTF-8 body", body(c), RU + "\r\n" + JA + "\r\nemoji \ud83d\ude00 \ud834\udd1e");

  fetch(c, "koi8r");
  check("KOI8-R subject", c.Subject, RU);
  check("KOI8-R sender", c.FromName, "\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432");
  check("KOI8-R body", body(c), RU);

  fetch(c, "shift_jis");
  check("Shift_JIS subject", c.Subject, JA);
  check("Shift_JIS body", body(c), JA);

  fetch(c, "iso2022jp");
  check("ISO-2022-JP subject", c.Subject, JA);
  check("ISO-2022-JP body", body(c), JA);

  fetch(c, "split_character");
  check("a character split across two words", c.Subject, JA);

  fetch(c, "rfc2231_names");
  c.AttachmentDirectory = scratch;
  check("attachments", c.AttachmentCount, NAMES.length);
  for (var i = 0; i < NAMES.length; i++) {
    check("name " + (i + 1), c.GetAttachmentInfo(i + 1) && c.AttFileName, NAMES[i]);
    check("saved " + (i + 1), c.SaveAttachment(i + 1), true);
    check("file " + NAMES[i], fso.FileExists(fso.BuildPath(scratch, NAMES[i])), true);
  }

  // Posts in Cyrillic and CJK, each with an attachment named outside every code page.
  var texts = [RU, JA + " \u4e2d\u6587 \ud55c\uad6d\uc5b4 \ud83d\ude00"];
  for (var t = 0; t < texts.length; t++) {
    var tag = "jscript-unicode-" + new Date().getTime() + "-" + t;
    var attachment = fso.BuildPath(scratch, "\u0444\u0430\u0439\u043b \u65e5" + t + ".txt");
    var stream = fso.CreateTextFile(attachment, true);
    stream.Write("attachment " + t);
    stream.Close();
    var p = reader();
    p.PrepareToPost();
    p.FromName = texts[t].substring(0, 6) + ", Jr.";
    p.FromAddress = "poster@newsvane.test";
    p.Groups = "test.one";
    p.Subject = tag + " " + texts[t];
    p.BodyText = texts[t] + "\r\n" + texts[t];
    p.AddAttachment(attachment);
    check("post " + t, p.PostArticle() || p.Response, true);

    var r = reader();
    var found = 0;
    for (var attempt = 0; attempt < 50 && !found; attempt++) {
      if (attempt > 0) WScript.Sleep(100);
      r.SetNewsgroup("test.one");
      var rows = new VBArray(r.GetNextArticleHeaders(1000)).toArray();
      for (var k = 0; k < rows.length - 1; k++) {
        var row = new VBArray(rows[k]).toArray();
        if (row[1].indexOf(tag) === 0) found = row[0];
      }
    }
    check("post " + t + " listed", found > 0, true);
    check("post " + t + " fetched", r.GetArticleByNumber(found), true);
    check("post " + t + " subject", r.Subject, tag + " " + texts[t]);
    check("post " + t + " sender", r.FromName, texts[t].substring(0, 6) + ", Jr.");
    check("post " + t + " body", body(r), texts[t] + "\r\n" + texts[t]);
    check("post " + t + " attachment name", r.GetAttachmentInfo(1) && r.AttFileName, fso.GetFileName(attachment));
  }

  // A charset that cannot write the text fails the post with the reason.
  var k8 = reader();
  k8.PrepareToPost();
  k8.FromAddress = "poster@newsvane.test";
  k8.Groups = "test.one";
  k8.Subject = "koi8-r";
  k8.CustomCharSet = "koi8-r";
  k8.BodyText = RU + " \u65e5";
  check("unrepresentable", k8.PostArticle(), false);
  check("unrepresentable reason", k8.Response, "The text cannot be written in koi8-r: it holds U+65E5");
}

try {
  run();
} catch (e) {
  check("no exception", e.message, "");
}
finish();
