// conn_bench's fetch and header jobs through Newsvane.Conn from a script, for
// the Windows server under Wine (bench/run_conn_bench_wine):
//   cscript //nologo conn_bench.js HOST PORT BIG_GROUP COUNT HEADER_GROUP HEADERS
// prints "fetch <seconds>" and "headers <seconds>" as conn_bench does; the
// connection and its greeting come before the clock.
var args = WScript.Arguments;
var bigGroup = args(2), count = Number(args(3)), headerGroup = args(4), wanted = Number(args(5));

function fail(job, why) {
  WScript.Echo(job + ": " + why);
  WScript.Quit(1);
}

function timed(name, job) {
  var start = new Date().getTime();
  job();
  WScript.Echo(name + " " + ((new Date().getTime() - start) / 1000).toFixed(6));
}

var conn = new ActiveXObject("Newsvane.Conn");
conn.Server = args(0) + ":" + args(1);
if (!conn.SetNewsgroup(headerGroup)) fail("conn_bench.js", conn.Response);

timed("fetch", function () {
  if (!conn.SetNewsgroup(bigGroup)) fail("fetch", conn.Response);
  var attached = 0, first = conn.FirstArticle;
  for (var n = first; n < first + count; n++) {
    if (!conn.GetArticleByNumber(n)) fail("fetch", conn.Response);
    for (var i = 1; i <= conn.AttachmentCount; i++) {
      if (conn.GetAttachmentInfo(i)) attached += conn.AttFileSize;
    }
  }
  if (attached < count * 1000) fail("fetch", "only " + attached + " attachment bytes");
});

timed("headers", function () {
  if (!conn.SetNewsgroup(headerGroup)) fail("headers", conn.Response);
  var subjects = 0;
  while (subjects < wanted) {
    // Every page ends with one empty element; a page of that alone is the end.
    var rows = new VBArray(conn.GetNextArticleHeaders(100)).toArray();
    if (rows.length < 2) break;
    for (var i = 0; i < rows.length - 1; i++) {
      if (new VBArray(rows[i]).toArray()[1]) subjects++;
    }
  }
  if (subjects < wanted) fail("headers", "only " + subjects + " subjects");
});
