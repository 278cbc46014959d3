#!/usr/bin/env python3
"""A tour of both components, created by ProgID through the script host as a
web page script would: the group list, a walk through a group, fetched and
decoded articles with their attachments, a post with an attachment read back,
and the text conversions of the expert."""

import glob
import os
import re
import sys
import tempfile
import time

import automation

SERVER = "%s:%s" % (os.environ.get("NNTP_HOST", "127.0.0.1"), os.environ.get("NNTP_PORT", "1119"))
GROUP = os.environ.get("DEMO_GROUP", "test.one")
HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(tempfile.gettempdir(), "newsvane-demo")


def heading(title):
    print("\n== " + title)


def new_conn():
    conn = automation.CreateObject("Newsvane.Conn")
    conn.Server = SERVER
    conn.TimeOut = 30
    conn.AttachmentDirectory = os.path.join(WORK, "attachments")
    return conn


def show_article(conn):
    """What a reader of the fetched article wants to see."""
    print("  From:    %s <%s>" % (conn.FromName, conn.FromAddress))
    print("  Subject: " + conn.Subject)
    for line in conn.BodyText.splitlines():
        print("  | " + line)
    for number in range(1, conn.AttachmentCount + 1):
        conn.GetAttachmentInfo(number)
        conn.SaveAttachment(number)
        print("  attachment %s (%s, %d bytes) saved to %s" % (
            conn.AttFileName, conn.AttContentType, conn.AttFileSize,
            os.path.join(conn.AttachmentDirectory, conn.AttFileName)))


def group_list(conn):
    heading("Newsvane: the group list of " + SERVER)
    if not conn.GetAllNewsgroups(""):
        sys.exit("demo: " + conn.Response)
    names = [name for name in conn.NewsGroups if name]
    print("  %d groups; the test groups: %s" % (len(names), ", ".join(n for n in names if n.startswith("test."))))
    saved = os.path.join(WORK, "groups.txt")
    conn.SaveNewsgroupList(saved)
    print("  saved to " + saved)


def walk(conn):
    heading("Newsvane: walking " + GROUP)
    if not conn.SetNewsgroup(GROUP):
        sys.exit("demo: " + conn.Response)
    print("  %d articles, numbers %d to %d" % (conn.TotalArticles, conn.FirstArticle, conn.LastArticle))
    steps = [conn.CurrentArticle]
    while len(steps) < 10 and conn.NextArticle():
        steps.append(conn.CurrentArticle)
    print("  walk: " + " ".join(map(str, steps)) + (" ..." if steps[-1] < conn.LastArticle else ""))
    rows = conn.GetNextArticleHeaders(5)
    print("  first headers:")
    for number, subject in (row for row in rows if row):
        print("    %5d  %s" % (number, subject))


def sample_articles(conn):
    heading("Newsvane: the sample articles, decoded")
    for path in sorted(glob.glob(os.path.join(HERE, "articles", "*.txt"))):
        with open(path, encoding="latin-1") as text:
            message_id = re.search(r"^Message-ID: (\S+)", text.read(), re.M).group(1)
        if conn.GetArticleByID(message_id):
            print(" " + message_id + ":")
            show_article(conn)
        else:
            print(" %s: %s" % (message_id, conn.Response))


def post_and_read_back():
    heading("Newsvane: posting an article with an attachment")
    # A fresh object: one that fetched an article would post its attachments too.
    conn = new_conn()
    attachment = os.path.join(WORK, "price-list.csv")
    with open(attachment, "w") as out:
        out.write("item,price\r\ncoffee,2.50\r\ntea,1.80\r\n")
    subject = "Price list from the demo (%s)" % time.strftime("%H:%M:%S")
    conn.Subject = subject
    conn.FromName = "Newsvane Demo"
    conn.FromAddress = "demo@newsvane.test"
    conn.Groups = GROUP
    conn.BodyText = "Today's prices are attached.\r\nCafé au lait is back."
    conn.AddAttachment(attachment)
    if not conn.PostArticle():
        print("  post refused: " + conn.Response)
        return
    print("  posted \"%s\" to %s" % (subject, GROUP))
    reader = new_conn()
    reader.SetNewsgroup(GROUP)
    for number in range(reader.LastArticle, max(reader.FirstArticle, reader.LastArticle - 20) - 1, -1):
        if reader.GetArticleByNumber(number) and reader.Subject == subject:
            print(" read back as article %d:" % number)
            show_article(reader)
            return
    print("  not found among the newest articles")


def conversions():
    heading("Transmuta.Expert conversions")
    expert = automation.CreateObject("Transmuta.Expert")
    for call, argument in [("HTMLEncode", "Café & <tea>"), ("HTMLDecode", "Caf&eacute; &amp; &lt;tea&gt;"),
                           ("URLEncode", "a b&c=d"), ("URLDecode", "a+b%26c%3Dd"),
                           ("Base64EncodeStr", "Newsvane"), ("Base64DecodeStr", "TmV3c3ZhbmU="),
                           ("UUEncodeStr", "Newsvane"), ("GetMIMEType", "report.pdf"),
                           ("GetMIMEExt", "image/jpeg")]:
        print("  %-30s = %s" % ('%s("%s")' % (call, argument), getattr(expert, call)(argument)))
    expert.UUDecodeStr("not uuencoded")
    print("  a failed conversion leaves its reason in Error: " + expert.Error)


def main():
    os.makedirs(os.path.join(WORK, "attachments"), exist_ok=True)
    log = os.path.join(WORK, "session.log")
    conn = new_conn()
    conn.NNTPLog = log
    group_list(conn)
    walk(conn)
    sample_articles(conn)
    del conn  # says goodbye to the server and writes the session log
    post_and_read_back()

    conversions()

    heading("The session log (%s)" % log)
    with open(log, encoding="latin-1") as lines:
        for line in list(lines)[:10]:
            print("  " + line.rstrip())
    print("  ...")


if __name__ == "__main__":
    main()
