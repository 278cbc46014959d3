// Transmuta.Expert in Unicode mode from JScript: characters beyond the ANSI
// code page and beyond U+FFFF through every string member, and files whose
// names hold such characters, created, converted and read back.
eval((function () {
  var files = new ActiveXObject("Scripting.FileSystemObject");
  return files.OpenTextFile(files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "checks.js")).ReadAll();
})());

var files = new ActiveXObject("Scripting.FileSystemObject");
var scratch = WScript.Arguments(0);
var x = new ActiveXObject("Transmuta.Expert");
check("off by default", x.UnicodeText, false);
check("default mode keeps a reference 1252 cannot show", x.HTMLDecode("&#321;&#8364;"), "&#321;\u20ac");
x.UnicodeText = true;
check("on", x.UnicodeText, true);

var privet = "\u041f\u0440\u0438\u0432\u0435\u0442";
var smile = "\ud83d\ude00";  // U+1F600, a surrogate pair
check("HTMLEncode Cyrillic", x.HTMLEncode(privet), "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;");
check("HTMLEncode named and beyond U+FFFF", x.HTMLEncode("\u00e9\u03b1\u20ac" + smile), "&eacute;&alpha;&euro;&#128512;");
check("HTMLDecode", x.HTMLDecode("&#321;&#x1F600;&#26085;&hellip;"), "\u0141" + smile + "\u65e5\u2026");
check("URLEncode", x.URLEncode("\u00e9 \u041f" + smile), "%C3%A9+%D0%9F%F0%9F%98%80");
check("URLDecode", x.URLDecode("%C3%A9+%D0%9F%F0%9F%98%80"), "\u00e9 \u041f" + smile);
check("Base64EncodeStr", x.Base64EncodeStr(smile), "8J+YgA==");
check("Base64DecodeStr", x.Base64DecodeStr("0J/RgNC40LLQtdGC"), privet);
check("UU round trip", x.UUDecodeStr(x.UUEncodeStr("\u65e5\u672c" + smile)), "\u65e5\u672c" + smile);
check("no error", x.Error, "");

// A file whose name is outside every single-byte code page.
var name = "Caf\u00e9 \u041f\u65e5" + smile + ".txt";
var stream = files.CreateTextFile(files.BuildPath(scratch, name), true);
stream.Write("line one\r\nline two\r\n");
stream.Close();
x.InputFileName = files.BuildPath(scratch, name);
x.OutputPath = scratch;
x.OutputFileName = "\u00e9\u041f.uue";
check("UUEncodeFile of a non-ASCII name", x.UUEncodeFile(), true);
check("the encoded file exists", files.FileExists(files.BuildPath(scratch, "\u00e9\u041f.uue")), true);
x.InputFileName = files.BuildPath(scratch, "\u00e9\u041f.uue");
x.OutputFileName = "back \u0416.txt";
check("UUDecodeFile", x.UUDecodeFile(), true);
check("decoded back", files.OpenTextFile(files.BuildPath(scratch, "back \u0416.txt")).ReadAll(), "line one\r\nline two\r\n");
x.InputFileName = files.BuildPath(scratch, "\u041d\u0435\u0442.txt");
check("a missing file", x.YEncodeFile(), false);
check("is named as given", x.Error, "Cannot open file " + files.BuildPath(scratch, "\u041d\u0435\u0442.txt"));

// The default mode opens a name of its code page through the wide functions too.
x.UnicodeText = false;
stream = files.CreateTextFile(files.BuildPath(scratch, "r\u00e9sum\u00e9.txt"), true);
stream.Write("abc");
stream.Close();
x.InputFileName = files.BuildPath(scratch, "r\u00e9sum\u00e9.txt");
x.OutputFileName = "r\u00e9sum\u00e9.b64";
check("default mode Base64EncodeFile", x.Base64EncodeFile(), true);
check("default mode output exists", files.FileExists(files.BuildPath(scratch, "r\u00e9sum\u00e9.b64")), true);
finish();
