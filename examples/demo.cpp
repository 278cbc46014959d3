// A tour of both components against the local news server: the group list,
// a walk through a group, fetching and decoding articles, saving their
// attachments, the session log, and the text conversions of the expert.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "expert/ConvAuto.h"
#include "message/nxmsg.h"
#include "nntp/NNTP.h"

namespace {

// A variable that is set but empty counts as unset and yields the fallback.
std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

void Heading(const std::string& title) { std::cout << "\n== " << title << "\n"; }

// Article text is 8-bit (Latin-1 here); the terminal wants UTF-8.
std::string ForTerminal(const std::string& text) {
  std::string out;
  // The unsigned type matters: as a signed char, 0xE9 would be negative, pass the ASCII test and
  // go out unconverted.
  for (const unsigned char ch : text) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      // Latin-1 values equal their Unicode code points, so two bytes are enough for 0x80 to 0xFF:
      // 0xE9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

// Prints what a reader of the article would want to see.
void ShowArticle(const nx::TnxArticle& article, const std::string& saveDir) {
  std::cout << "  From:    " << ForTerminal(article.Sender().Name()) << " <" << article.Sender().Address() << ">\n"
            << "  Subject: " << ForTerminal(article.Subject()) << "\n";
  for (const auto& line : article.Body()) std::cout << "  | " << ForTerminal(line) << "\n";
  for (int i = 0; i < article.Attachments().Count(); ++i) {
    const auto& item = article.Attachments().Items(i);
    // The index is the same one Items takes, so the file saved is the item printed below. The
    // caller creates saveDir beforehand.
    article.SaveAttachment(i, saveDir);
    std::cout << "  attachment " << item.FileName() << " (" << item.ContentType() << ", "
              << item.Data().View().size() << " bytes) saved to " << saveDir << "/" << item.FileName() << "\n";
  }
}

void ShowExpert() {
  Heading("Transmuta.Expert conversions");
  nx::TExpert expert;
  const std::string cafe = "Caf\xe9 & <tea>";  // Windows-1252 text, as scripts hand it over
  // The label spells the accented letter as two UTF-8 bytes for the terminal, while the converter
  // gets the single byte 0xE9.
  std::cout << "  HTMLEncode(\"Caf\xc3\xa9 & <tea>\")   = " << expert.HTMLEncode(cafe) << "\n"
            << "  URLEncode(\"a b&c=d\")          = " << expert.URLEncode("a b&c=d") << "\n"
            << "  Base64EncodeStr(\"Newsvane\")   = " << expert.Base64EncodeStr("Newsvane") << "\n"
            << "  UUEncodeStr(\"Newsvane\")       = " << expert.UUEncodeStr("Newsvane") << "\n"
            << "  GetMIMEType(\"report.pdf\")     = " << expert.GetMIMEType("report.pdf") << "\n"
            << "  GetMIMEExt(\"image/jpeg\")      = " << expert.GetMIMEExt("image/jpeg") << "\n";
}

}  // namespace

int main() {
  const std::string server = EnvOr("NNTP_HOST", "127.0.0.1") + ":" + EnvOr("NNTP_PORT", "1119");
  const std::string group = EnvOr("DEMO_GROUP", "test.one");
  const auto workDir = std::filesystem::temp_directory_path() / "newsvane-demo";
  std::filesystem::create_directories(workDir);
  const std::string logFile = (workDir / "session.log").string();

  try {
    nx::TnxNNTP client;
    client.Server = server;
    client.LogFileName = logFile;
    client.SetTimeOut(30);

    Heading("Newsvane: the group list of " + server);
    client.RetrieveNewsGroupList();
    std::cout << "  " << client.GroupList().Count() << " groups; the test groups:\n";
    for (int i = 0; i < client.GroupList().Count(); ++i) {
      const auto& entry = client.GroupList().Items(i);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // A zero posting flag is printed as "?".
      if (entry.Name.rfind("test.", 0) == 0)
        std::cout << "    " << entry.Name << "  articles " << entry.First << "-" << entry.Last << "  posting "
                  << (entry.PostingFlag ? std::string(1, entry.PostingFlag) : std::string("?")) << "\n";
    }
    const std::string listFile = (workDir / "groups.txt").string();
    client.SaveGroupList(listFile);
    // This second client is given no server, so its list can come only from the file.
    nx::TnxNNTP reloaded;
    reloaded.LoadGroupList(listFile);
    std::cout << "  saved to " << listFile << " and read back: " << reloaded.GroupList().Count() << " groups\n";

    Heading("Newsvane: walking " + group);
    // The group has to be selected first: the count and the article numbers used from here on
    // belong to it.
    client.SetNewsGroup(group);
    std::cout << "  " << client.ArticleCount() << " articles, numbers " << client.FirstNumber() << " to "
              << client.LastNumber() << "\n  walk:";
    client.SelectArticle(client.FirstNumber());
    std::cout << " " << client.CurrentNumber();
    // At most nine moves follow the first article, so up to ten numbers are printed. The dots
    // below appear only if the walk stopped short of the last number.
    for (int step = 0; step < 9 && client.MoveNext(); ++step) std::cout << " " << client.CurrentNumber();
    std::cout << (client.CurrentNumber() < client.LastNumber() ? " ...\n" : "\n");

    Heading("Newsvane: the newest articles of " + group + ", decoded");
    const std::string saveDir = (workDir / "attachments").string();
    std::filesystem::create_directories(saveDir);
    // Takes the last three numbers without going below the first: 1 to 10 starts at 8, while 1 to
    // 2 starts at max(1, 0) = 1.
    const int first = std::max(client.FirstNumber(), client.LastNumber() - 2);
    for (int number = first; number <= client.LastNumber(); ++number) {
      // Numbers in a group may have gaps. Only a 220 reply is followed by article text, so for any
      // other reply there is no block to read and the number is passed over.
      if (client.SendCommand("ARTICLE " + std::to_string(number)) != 220) continue;
      nx::TMemoryStream text;
      // The whole block has to be taken off the connection before the next command, or its lines
      // would be read as that command's reply.
      client.ReadData(text, -1);
      // Rewinds the stream so that the article is parsed from its first byte.
      text.SetPosition(0);
      nx::TnxArticle article;
      article.LoadFromStream(text);
      std::cout << " article " << number << ":\n";
      ShowArticle(article, saveDir);
    }
  } catch (const nx::Exception& error) {
    std::cerr << "demo: " << error.Message() << "\n";
    // An error in the news part ends the tour here, without the conversions or the log excerpt.
    return 1;
  }

  ShowExpert();

  Heading("The session log (" + logFile + ")");
  // The client was local to the try block and is already destroyed when its log is read.
  std::ifstream log(logFile);
  std::string line;
  // The count is tested before the read, so no thirteenth line is fetched. If the log cannot be
  // opened, the first read fails and only the dots are printed.
  for (int shown = 0; shown < 12 && std::getline(log, line); ++shown) std::cout << "  " << line << "\n";
  std::cout << "  ...\n";
  return 0;
}
