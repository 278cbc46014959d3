// Newsvane.Conn from JScript against the project's news server: header pages
// and the group list read with VBArray, a walk over a group with holes held
// against its header rows, an index page with its dates as JScript Dates, a
// uuencoded post with 8-bit text read back, and an escaping failure caught as
// an exception.
// Arguments: the scratch directory and the body-writer program; the server
// comes from the NNTP_* variables of scripts/news-server.
eval((function () {
  var files = new ActiveXObject("Scripting.FileSystemObject");
  return files.OpenTextFile(files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "checks.js")).ReadAll();
})());

var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var scratch = WScript.Arguments(0);
function setting(name) { return shell.Environment("PROCESS")(name); }
function readFile(path) {
  return fso.GetFile(path).Size > 0 ? fso.OpenTextFile(path).ReadAll() : "";
}

// A Date's fields as "year month day hours minutes seconds", local or UTC.
function localFields(d) {
  return [d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()].join(" ");
}
function utcFields(d) {
  return [d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(),
          d.getUTCSeconds()].join(" ");
}

function run() {
  var server = setting("NNTP_HOST") + ":" + setting("NNTP_PORT");

  // Pages of 300 from the overview of test.bench's 1,000 articles: 300, 300,
  // 300, 100, then the single empty element; each page's last element is empty.
  var c = new ActiveXObject("Newsvane.Conn");
  c.Server = server;
  c.UseOverview = true;
  check("SetNewsgroup", c.SetNewsgroup("test.bench"), true);
  var sizes = [], numbers = [], rows, page;
  do {
    page = new VBArray(c.GetNextArticleHeaders(300));
    rows = page.toArray();
    sizes.push(page.ubound(1));
    check("page ends with an empty element", typeof rows[rows.length - 1], "undefined");
    for (var i = 0; i < rows.length - 1; i++) {
      var row = new VBArray(rows[i]).toArray();
      numbers.push(row[0]);
      if (row[1] !== "Bench article " + row[0]) check("row subject", row[1], "Bench article " + row[0]);
    }
  } while (sizes.length < 10 && rows.length > 1);
  check("page sizes", sizes.join(" "), "300 300 300 100 0");
  check("rows in order", numbers[0] + " " + numbers[299] + " " + numbers[999], "1 300 1000");

  // The group list as an array.
  check("GetAllNewsgroups", c.GetAllNewsgroups(""), true);
  var names = new VBArray(c.NewsGroups).toArray();
  check("group list ends with an empty element", typeof names[names.length - 1], "undefined");
  var found = 0;
  for (var n = 0; n < names.length - 1; n++) {
    if (names[n] === "test.bench" || names[n] === "test.holes") found++;
    if (names[n] === ".") check("terminator left out", names[n], "");
  }
  check("group names", found, 2);

  // A walk with NextArticle from the first listed article meets the articles
  // the header rows list, holes and all; PreviousArticle walks back to it.
  var walk = new ActiveXObject("Newsvane.Conn");
  walk.Server = server;
  check("holes: SetNewsgroup", walk.SetNewsgroup("test.holes"), true);
  var listed = [];
  rows = new VBArray(walk.GetNextArticleHeaders(100)).toArray();
  for (var k = 0; k < rows.length - 1; k++) listed.push(new VBArray(rows[k]).toArray()[0]);
  check("holes: rows listed", listed.length > 2, true);
  check("holes: fetch the first listed", walk.GetArticleByNumber(listed[0]), true);
  var walked = [walk.CurrentArticle];
  while (walk.NextArticle()) walked.push(walk.CurrentArticle);
  check("walk meets the listed articles", walked.join(","), listed.join(","));
  var back = 0;
  while (walk.PreviousArticle()) back++;
  check("walk back", back, walked.length - 1);
  check("back at the first", walk.CurrentArticle, listed[0]);
  check("fetch a listed article", walk.GetArticle(String(listed[1])), true);
  check("fetched number", walk.GetHeaderField("Xref").split(":").pop(), listed[1]);

  // An index page of the group with holes: the header rows' numbers and
  // subjects, nine fields each, the date a VT_DATE that is the fetched
  // article's ArticleDate and its Date header's moment. JScript reads a
  // VT_DATE as local time, so its local fields are the UTC ones.
  var index = new ActiveXObject("Newsvane.Conn");
  index.Server = server;
  check("index: SetNewsgroup", index.SetNewsgroup("test.holes"), true);
  var indexRows = new VBArray(index.GetNextOverview(100)).toArray();
  check("index: as many rows as header rows", indexRows.length - 1, listed.length);
  check("index: ends with an empty element", typeof indexRows[indexRows.length - 1], "undefined");
  var first = new VBArray(indexRows[0]).toArray();
  check("index: fields", first.length, 9);
  check("index: number", first[0], listed[0]);
  check("index: subject", first[1], new VBArray(rows[0]).toArray()[1]);
  check("index: sender", first[2] + " <" + first[3] + ">", "Bench Poster <bench@newsvane.test>");
  // (Wine's JScript cannot say typeof of a VT_DATE; a Date made from it shows it is one.)
  check("index: date is a date", isNaN(new Date(first[4]).getTime()), false);
  check("index: message id", first[5], "<holes." + listed[0] + "@newsvane.test>");
  check("index: bytes and lines", first[7] > 0 && first[8] > 0, true);
  check("index: fetch", index.GetArticleByNumber(first[0]), true);
  var fetched = new Date(index.ArticleDate);
  check("ArticleDate is a date", isNaN(fetched.getTime()), false);
  check("ArticleDate equals the row's date", fetched.getTime(), new Date(first[4]).getTime());
  var header = new Date(Date.parse(index.DateTime));
  check("ArticleDate is the Date header in UTC", localFields(fetched), utcFields(header));
  check("no article yet: ArticleDate empty", typeof new ActiveXObject("Newsvane.Conn").ArticleDate, "undefined");

  // Over IPv6 when the server listens on it too: the same index page.
  if (setting("NNTP_IPV6_HOST")) {
    var six = new ActiveXObject("Newsvane.Conn");
    six.Server = "[" + setting("NNTP_IPV6_HOST") + "]:" + setting("NNTP_PORT");
    check("IPv6: SetNewsgroup", six.SetNewsgroup("test.holes"), six.Response === "" ? true : six.Response);
    var sixRows = new VBArray(six.GetNextOverview(100)).toArray();
    check("IPv6: index rows", sixRows.length, indexRows.length);
    check("IPv6: first row", new VBArray(sixRows[0]).toArray().join("|"), first.join("|"));
  }

  // A uuencoded post with 8-bit text (ISO-8859-1) and an attachment, read back.
  var attachFile = scratch + "\\notes.txt";
  var text = "Caf\u00e9 cr\u00e8me, na\u00efve";
  var stream = fso.CreateTextFile(attachFile, true);
  stream.Write("attached " + text + "\r\n");
  stream.Close();
  var subject = "Wine JScript post " + new Date().getTime();
  var p = new ActiveXObject("Newsvane.Conn");
  p.Server = server;
  p.PrepareToPost();
  p.FromName = "Wine Poster";
  p.FromAddress = "wine@newsvane.test";
  p.Groups = "test.one";
  p.Subject = subject;
  p.CharSet = 2;
  p.Encoding = 0;
  p.BodyText = text + "\r\nsecond line";
  check("AddExtraHeader", p.AddExtraHeader("X-Wine-Suite: JScript"), true);
  check("AddAttachment", p.AddAttachment(attachFile), true);
  check("PostArticle", p.PostArticle(), true);
  check("post records nothing", p.Response, "");

  var r = new ActiveXObject("Newsvane.Conn");
  r.Server = server;
  check("reader: SetNewsgroup", r.SetNewsgroup("test.one"), true);
  var posted = 0;
  for (var a = r.LastArticle; a >= r.LastArticle - 20 && a >= r.FirstArticle && !posted; a--) {
    if (r.GetArticleByNumber(a) && r.Subject === subject) posted = a;
  }
  check("posted article found", posted > 0, true);
  check("post extra header", r.GetHeaderField("X-Wine-Suite"), "JScript");
  // The empty line written before the uuencoded block stays in the body.
  check("post body in 8-bit text", r.BodyText, text + "\r\nsecond line\r\n");
  check("uuencoded attachment", r.AttachmentCount, 1);
  check("GetAttachmentInfo", r.GetAttachmentInfo(1), true);
  check("AttFileName", r.AttFileName, "notes.txt");
  check("AttFileSize", r.AttFileSize, fso.GetFile(attachFile).Size);
  fso.CreateFolder(scratch + "\\saved");
  r.AttachmentDirectory = scratch + "\\saved\\";
  check("SaveAttachment", r.SaveAttachment(1), true);
  check("saved bytes", readFile(scratch + "\\saved\\notes.txt") === readFile(attachFile), true);

  // A failure that escapes the member is an exception with its text.
  var fresh = new ActiveXObject("Newsvane.Conn");
  try {
    fresh.GetNextArticleHeaders(5);
    check("escaping failure throws", "no exception", "exception");
  } catch (e) {
    check("escaping failure number", (e.number >>> 0).toString(16), "8000ffff");
    check("escaping failure description", e.description, "Newsgroup has not been selected");
  }
}

if (!setting("NNTP_HOST")) {
  WScript.Echo("SKIP: NNTP_HOST is not set (export the variables of scripts/news-server env)");
} else {
  run();
  finish();
}
