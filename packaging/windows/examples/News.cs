// Newsvane.Conn and Transmuta.Expert from C# by late binding (dynamic); the
// type information tells properties from methods. Build for x86 or x64 to
// load that bitness's servers; AnyCPU follows the process.
// Build: csc News.cs   Run: News.exe [server[:port] [group]]
using System;
using System.Runtime.InteropServices;

static class News
{
    static void Main(string[] args)
    {
        string server = args.Length > 0 ? args[0] : "news.example.com";
        string group = args.Length > 1 ? args[1] : "microsoft.public.dotnet.languages.csharp";

        dynamic x = Activator.CreateInstance(Type.GetTypeFromProgID("Transmuta.Expert", true));
        Console.WriteLine("HTMLEncode: " + x.HTMLEncode(strIn: "a<b"));   // a named argument
        Console.WriteLine("Base64EncodeStr: " + x.Base64EncodeStr("Newsvane"));

        dynamic c = Activator.CreateInstance(Type.GetTypeFromProgID("Newsvane.Conn", true));
        Console.WriteLine("Version: " + c.Version);
        c.Server = server;
        if (c.SetNewsgroup(group))
        {
            Console.WriteLine($"Articles: {c.TotalArticles} ({c.FirstArticle} to {c.LastArticle})");
            if (c.GetArticleByNumber(c.FirstArticle))
            {
                Console.WriteLine("Subject: " + c.Subject);
                Console.WriteLine($"From: {c.FromName} <{c.FromAddress}>");
                Console.WriteLine("Attachments: " + c.AttachmentCount);
            }
            else
            {
                Console.WriteLine("Failed: " + c.Response);
            }
            object[] rows = (object[])c.GetNextArticleHeaders(3);   // the last element is empty
            for (int i = 0; i < rows.Length - 1; i++)
            {
                var row = (object[])rows[i];
                Console.WriteLine($"Header: {row[0]} {row[1]}");
            }
        }
        else
        {
            Console.WriteLine("Failed: " + c.Response);
        }
        Marshal.ReleaseComObject(c);   // says QUIT now
    }
}
