"""Newsvane.Conn and Transmuta.Expert from Python with pywin32 (pip install pywin32).

A 32-bit Python loads the x86 servers, a 64-bit one the x64 servers.
Run: python news.py [server[:port] [group]]
"""
import sys

import win32com.client

server = sys.argv[1] if len(sys.argv) > 1 else "news.example.com"
group = sys.argv[2] if len(sys.argv) > 2 else "comp.lang.python"

# EnsureDispatch reads the type information and generates a wrapper with every member.
x = win32com.client.gencache.EnsureDispatch("Transmuta.Expert")
print("HTMLEncode:", x.HTMLEncode("a<b"))
print("Base64EncodeStr:", x.Base64EncodeStr(strIn="Newsvane"))   # arguments may be named

c = win32com.client.Dispatch("Newsvane.Conn")
print("Version:", c.Version)
c.Server = server
if c.SetNewsgroup(group):
    print(f"Articles: {c.TotalArticles} ({c.FirstArticle} to {c.LastArticle})")
    if c.GetArticleByNumber(c.FirstArticle):
        print("Subject:", c.Subject)
        print(f"From: {c.FromName} <{c.FromAddress}>")
        print("Attachments:", c.AttachmentCount)
    else:
        print("Failed:", c.Response)
    for number, subject in c.GetNextArticleHeaders(3)[:-1]:   # the last element is empty
        print("Header:", number, subject)
else:
    print("Failed:", c.Response)
del c   # says QUIT now
