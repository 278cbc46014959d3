// Transmuta.Expert from JScript, reached by ProgID only: non-ASCII text in
// the ANSI code page, numbers as JScript sends them, property round trips.
eval((function () {
  var files = new ActiveXObject("Scripting.FileSystemObject");
  return files.OpenTextFile(files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "checks.js")).ReadAll();
})());

var x = new ActiveXObject("Transmuta.Expert");
check("Version", x.Version, "1.5");
check("Cafe encoded", x.HTMLEncode("Caf\u00e9"), "Caf&eacute;");
check("Cafe decoded", x.HTMLDecode("Caf&eacute;"), "Caf\u00e9");
check("euro is one byte", x.URLEncode("\u20ac"), "%80");
check("bytes back to characters", x.URLDecode("%80%9F"), "\u20ac\u0178");
check("no equivalent becomes ?", x.HTMLEncode("\u65e5\u672c"), "??");
check("integer", x.HTMLEncode(42), "42");
check("double", x.HTMLEncode(0.125), "0.125");
check("whole double", x.HTMLEncode(2.0), "2");
check("boolean", x.HTMLEncode(false), "False");
check("Base64 of 8-bit text", x.Base64EncodeStr("\u00e9"), "6Q==");
check("Base64 back", x.Base64DecodeStr("6Q=="), "\u00e9");
var s = "JScript <text> & more";
check("UU round trip", x.UUDecodeStr(x.UUEncodeStr(s)), s);
check("GetMIMEExt", x.GetMIMEExt("image/gif"), "gif");
x.OutputFileName = "out.txt";
check("OutputFileName", x.OutputFileName, "out.txt");
x.OutputPath = "Z:\\tmp";
check("OutputPath", x.OutputPath, "Z:\\tmp\\");
check("URLDecode bad escape", x.URLDecode("%zz"), "");
check("Error", x.Error, "'$zz' is not a valid integer value");
try {
  x.NoSuchMember();
  check("unknown member throws", "no exception", "exception");
} catch (e) {
  check("unknown member number", (e.number >>> 0).toString(16), "800a01b6");
}
finish();
