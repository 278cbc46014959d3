// The checks every JScript test shares, evaluated in its global scope: check
// counts a result and reports a wrong one, finish prints the closing line the
// runner reads. (The VBScript tests each carry their own Check: Wine's
// VBScript has no ExecuteGlobal and its cscript runs no .wsf files.)
var passed = 0, failed = 0;

function check(name, actual, expected) {
  if (String(actual) === String(expected)) {
    passed++;
  } else {
    failed++;
    WScript.Echo("FAIL " + name + ": got [" + actual + "] expected [" + expected + "]");
  }
}

function finish() {
  WScript.Echo(passed + " passed, " + failed + " failed");
}
