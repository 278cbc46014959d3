// Newsvane.Conn from JScript, reached by ProgID only: a member that needs a
// group fails as an automation error, caught with its number and text.
eval((function () {
  var files = new ActiveXObject("Scripting.FileSystemObject");
  return files.OpenTextFile(files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "checks.js")).ReadAll();
})());

var c = new ActiveXObject("Newsvane.Conn");
check("Version", c.Version, "1.50");
try {
  c.GetNextArticleHeaders(5);
  check("escaping failure throws", "no exception", "exception");
} catch (e) {
  check("escaping failure number", (e.number >>> 0).toString(16), "8000ffff");
  check("escaping failure description", e.description, "Newsgroup has not been selected");
  check("escaping failure message", e.message, "Newsgroup has not been selected");
}
check("Response untouched", c.Response, "");
try {
  c.GetBodyTextFromFile("in.txt", [1, 2], true);
  check("argument that does not convert throws", "no exception", "exception");
} catch (e) {
  check("argument that does not convert", (e.number >>> 0).toString(16), "80020005");
}

finish();
