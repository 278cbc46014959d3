// Newsvane.Conn over TLS against the project's news server, through the
// system's Schannel: TLS from the first byte (NNTP_TLS_PORT) and STARTTLS on
// the open and the authenticating port, the server's certificate signed by
// the authority in NNTP_CA_FILE; refused without it, for a name it does not
// carry, and accepted unchecked with VerifyServer false.
eval((function () {
  var files = new ActiveXObject("Scripting.FileSystemObject");
  return files.OpenTextFile(files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "checks.js")).ReadAll();
})());

var env = new ActiveXObject("WScript.Shell").Environment("PROCESS");
var host = env("NNTP_HOST"), port = env("NNTP_PORT"), authPort = env("NNTP_AUTH_PORT");
var tlsPort = env("NNTP_TLS_PORT"), caUnix = env("NNTP_CA_FILE");
var user = env("NNTP_USER"), pass = env("NNTP_PASS");
if (!host || !port || !authPort || !tlsPort || !caUnix || !user || !pass) {
  WScript.Echo("SKIP: NNTP_HOST, NNTP_PORT, NNTP_AUTH_PORT, NNTP_TLS_PORT, NNTP_CA_FILE, NNTP_USER and NNTP_PASS must be set");
  WScript.Quit(0);
}
// The runner's Unix path as Wine's drive Z: names it.
var caFile = "Z:" + caUnix.replace(/\//g, "\\");

function conn(encryption, server) {
  var c = new ActiveXObject("Newsvane.Conn");
  c.Server = server;
  c.Encryption = encryption;
  c.TimeOut = 20;
  return c;
}
function isSecurityInfo(text) {
  return /^TLSv1\.[23] TLS_[A-Z0-9_]+$/.test(text);
}

// What the walks read: two articles of its own in test.one (test.big comes
// with the server), so that a brand-new server serves too.
for (var n = 1; n <= 2; n++) {
  var seed = conn(0, host + ":" + port);
  seed.PrepareToPost();
  seed.FromName = "Wine Seeder";
  seed.FromAddress = "seed@newsvane.test";
  seed.Groups = "test.one";
  seed.Subject = "conn-tls seed " + n;
  seed.BodyText = "Seeded for the walks.";
  check("seed " + n + " posted " + seed.Response, seed.PostArticle(), true);
  seed = null;
}

var c = new ActiveXObject("Newsvane.Conn");
check("Encryption default", c.Encryption, 0);
check("VerifyServer default", c.VerifyServer, true);
check("CAFile default", c.CAFile, "");
check("SecurityInfo default", c.SecurityInfo, "");
c = null;

// Each encrypted form: a group, a walk, an article by number and by identifier.
var forms = [
  {name: "TLS from the first byte", encryption: 1, port: tlsPort, authenticate: false},
  {name: "STARTTLS", encryption: 2, port: port, authenticate: false},
  {name: "STARTTLS with AUTHINFO", encryption: 2, port: authPort, authenticate: true}
];
for (var i = 0; i < forms.length; i++) {
  var f = forms[i];
  c = conn(f.encryption, host + ":" + f.port);
  c.CAFile = caFile;
  check(f.name + ": CAFile kept", c.CAFile, caFile);
  if (f.authenticate) {
    c.UserName = user;
    c.Password = pass;
  }
  check(f.name + ": SetNewsgroup", c.SetNewsgroup("test.one"), true);
  if (!c.Connected) WScript.Echo(f.name + ": " + c.Response);
  check(f.name + ": SecurityInfo " + c.SecurityInfo, isSecurityInfo(c.SecurityInfo), true);
  var first = c.FirstArticle;
  check(f.name + ": GetArticleByNumber", c.GetArticleByNumber(first), true);
  var subject = c.Subject, id = c.MessageID;
  check(f.name + ": NextArticle", c.NextArticle(), true);
  check(f.name + ": moved on", c.CurrentArticle > first, true);
  check(f.name + ": GetArticleByID", c.GetArticleByID(id), true);
  check(f.name + ": same article", c.Subject, subject);
  c = null;
}

// A big article over TLS arrives as over a plain connection.
var plain = conn(0, host + ":" + port), secure = conn(1, host + ":" + tlsPort);
secure.CAFile = caFile;
check("plain test.big", plain.SetNewsgroup("test.big"), true);
check("secure test.big", secure.SetNewsgroup("test.big"), true);
check("plain big article", plain.GetArticleByNumber(plain.FirstArticle), true);
check("secure big article", secure.GetArticleByNumber(plain.FirstArticle), true);
check("same body", secure.BodyText === plain.BodyText, true);
check("same attachments", secure.AttachmentCount, plain.AttachmentCount);
plain = null;
secure = null;

// How the certificate is judged: [name, encryption, host, verify, CA file, start of Response or "" when accepted].
var cases = [
  ["unknown authority", 1, host, true, "", "certificate verify failed: "],
  ["unknown authority after STARTTLS", 2, host, true, "", "certificate verify failed: "],
  ["a name the certificate lacks", 1, "localhost", true, caFile, "host name mismatch"],
  ["not verified", 1, "localhost", false, "", ""],
  ["unreadable CA file", 1, host, true, "Z:\\nonexistent\\ca.pem", "Cannot read the CA file Z:\\nonexistent\\ca.pem"]
];
for (var k = 0; k < cases.length; k++) {
  var t = cases[k];
  c = conn(t[1], t[2] + ":" + (t[1] === 1 ? tlsPort : port));
  c.VerifyServer = t[3];
  c.CAFile = t[4];
  var selected = c.SetNewsgroup("test.one");
  if (t[5] === "") {
    check(t[0] + ": accepted " + c.Response, selected, true);
    check(t[0] + ": SecurityInfo", isSecurityInfo(c.SecurityInfo), true);
  } else {
    check(t[0] + ": refused", selected, false);
    check(t[0] + ": reason", c.Response.substr(0, t[5].length), t[5]);
    check(t[0] + ": closed", c.Connected, false);
    check(t[0] + ": no SecurityInfo", c.SecurityInfo, "");
  }
  c = null;
}

finish();
