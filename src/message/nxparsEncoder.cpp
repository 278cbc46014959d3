#include "message/nxparsEncoder.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>

#include "codec/Base64.h"
#include "core/GenSuppt.h"
#include "codec/QuotedPrintable.h"
#include "codec/UUCode.h"
#include "core/MessageTable.h"
#include "message/MimeParameter.h"
#include "platform/AsciiCase.h"

namespace nx {

namespace {

// The pair "=_" cannot occur in quoted-printable or base64 data, so a part in either encoding
// cannot contain the delimiter.
constexpr std::string_view BoundaryPrefix = "----=_NextPart_000_";
constexpr std::size_t LongLine = 256;
// 57 bytes give 76 base64 characters. Being a multiple of three, the size leaves padding to the
// last line alone: 100 bytes become a line of 76 characters and one of 60.
constexpr std::size_t Base64Chunk = 57;

// A generator seeded from the system's entropy, the clock and the calling
// thread, so threads started together do not draw the same boundaries.
std::mt19937 SeededEngine() {
  std::random_device entropy;
  const auto clock = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  const std::uint64_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  std::seed_seq seeds{entropy(),
                      entropy(),
                      entropy(),
                      entropy(),
                      static_cast<std::uint32_t>(clock),
                      static_cast<std::uint32_t>(clock >> 32),
                      static_cast<std::uint32_t>(thread),
                      static_cast<std::uint32_t>(thread >> 32)};
  return std::mt19937(seeds);
}

// Digits 0 .. 8 from a generator of the calling thread, seeded when the
// thread first asks. The engine is plain data, so nothing runs at thread
// exit (a library may be unloaded before its callers' threads end).
class TThreadDigits : public TnxBoundaryDigits {
 public:
  int NextDigit() override {
    thread_local std::mt19937 engine = SeededEngine();
    std::uniform_int_distribution<int> digit(0, 8);
    return digit(engine);
  }
};

std::string Quoted(std::string_view text) {
  std::string result = "\"";
  result += text;
  result += '"';
  return result;
}

// Body lines as bytes, each line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  // The 2 is for CR LF, so the reserved size is exact: lines of 1 and 2 characters need 3 + 4 = 7
  // bytes.
  for (const std::string& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

// Lines of bytes that each end with CR LF.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.emplace_back(bytes.substr(at, end - at));
    at = end == std::string_view::npos ? bytes.size() : end + 2;
  }
  return lines;
}

void CheckNoLineBreak(std::string_view text) {
  // A line break inside a header value would smuggle in header lines of its
  // own (an "Approved:" line, a second "Newsgroups:").
  if (text.find_first_of("\r\n") != std::string_view::npos) throw EMessageError("A header line holds a line break");
}

std::vector<std::string> QuotedPrintableLines(std::string_view bytes) {
  std::vector<std::string> lines;
  EncodeQuotedPrintableLines(bytes, lines);
  return lines;
}

// The encoded lines as one text, each line with its CR LF, without a string per line.
std::string QuotedPrintableText(std::string_view bytes) {
  std::string text;
  EncodeQuotedPrintableText(bytes, text);
  return text;
}

}  // namespace

TnxBoundaryDigits& DefaultBoundaryDigits() {
  static TThreadDigits digits;
  return digits;
}

TnxCustomEncoder::TnxCustomEncoder(TnxCustomMessage& message, TnxBoundaryDigits& digits)
    : message_(message), digits_(digits) {
  for (const std::string& line : message_.Body()) {
    // One line of 256 characters settles it; 255 is still short enough for 7bit.
    if (line.size() >= LongLine) {
      hasLongLines_ = true;
      break;
    }
  }
}

void TnxCustomEncoder::EncodeArticle() {
  // Checked before WriteHeaders, which in the article encoder already changes the message's
  // headers.
  if (output_ == nullptr) throw EStreamError("No output stream for the article");
  output_->SetPosition(0);
  WriteHeaders();
  // Uuencoded articles skip the content type entirely and get no MIME header lines from the
  // layout.
  if (message_.Encoding() == meUU) {
    WriteUUArticle();
    return;
  }
  const std::string type = message_.ContentType();
  const bool htmlOrRtf = type == "text/html" || type == "text/rtf";
  const TnxAttList& attachments = message_.Attachments();
  if (type == "multipart/mixed" || type == "multipart/alternative") {
    // DetermineContentType() is asked only when the type is neither multipart nor text/plain. If
    // it returns false, a type other than HTML or RTF is written as text too, under its own name.
    WriteMultipart(type);
  } else if (type == "text/plain" || (!message_.DetermineContentType() && !htmlOrRtf)) {
    if (attachments.Count() == 0) {
      WriteTextBody(type);
    } else {
      WriteLosslessSinglePart();
    }
  } else if (htmlOrRtf) {
    if (attachments.Count() == 0 || IsBodyFile(attachments.Items(0))) {
      WriteHtmlRtfBody(type);
    } else {
      WriteLosslessSinglePart();
    }
  } else {
    WriteLosslessSinglePart();
  }
}

bool TnxCustomEncoder::IsBodyFile(const TnxAttItem& item) const {
  // With body lines or a second attachment the file is an ordinary attachment, whatever its name.
  // The name is compared without its path and in lower case, so "_HtmBody.HTM" matches.
  if (message_.Attachments().Count() != 1 || !message_.Body().empty()) return false;
  const std::string name = ascii::ToLower(NameOfAnyPath(item.FileName()));
  return name == "_htmbody.htm" || name == "_rtfbody.rtf";
}

void TnxCustomEncoder::WriteLosslessSinglePart() {
  // One attachment as the whole body cannot also carry body lines or further
  // attachments: then only the mixed layout keeps everything.
  const int count = message_.Attachments().Count();
  if (count > 1 || (count == 1 && !message_.Body().empty())) {
    WriteMultipart("multipart/mixed");
  } else {
    WriteSinglePart();
  }
}

void TnxCustomEncoder::StripHeaders() {
  TnxHeaders& headers = message_.Headers();
  // These fields go whether or not the derived encoder writes them again; the later group would
  // otherwise appear twice beside the lines written from the message's properties and by the
  // layouts.
  for (std::string_view field : {"From", "To", "CC", "BCC"}) RemoveHeader(headers, field);
  if (message_.RemoveRRHeader()) RemoveHeader(headers, "Return-Receipt-To");
  for (std::string_view field : {"X-Priority", "Subject", "Mime-Version", "Content-Type",
                                 "X-Encoding", "Content-Transfer-Encoding"}) {
    RemoveHeader(headers, field);
  }
}

void TnxCustomEncoder::WriteLine(std::string_view line) {
  output_->WriteString(line);
  output_->WriteString("\r\n");
}

void TnxCustomEncoder::WriteHeaderLine(std::string_view line) {
  CheckNoLineBreak(line);
  WriteLine(line);
}

void TnxCustomEncoder::WriteFoldedLine(std::string_view text) {
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    WriteLine(text.substr(at, end - at));
    at = end + 2;
  }
}

void TnxCustomEncoder::WriteTextHeaderLine(std::string_view line) {
  CheckNoLineBreak(line);
  if (!HasEightBitBytes(line)) {
    WriteLine(line);
    return;
  }
  // A continuation line keeps its blank; a field line its name.
  std::size_t valueStart = line.find_first_not_of(" \t");
  if (valueStart == 0) {
    const std::size_t colon = line.find(':');
    valueStart = colon == std::string_view::npos ? 0 : line.find_first_not_of(' ', colon + 1);
    if (valueStart == std::string_view::npos) valueStart = line.size();
  }
  const std::string_view value = line.substr(valueStart);
  WriteFoldedLine(HeaderWordWriterFor(message_, value).Unstructured(line.substr(0, valueStart), value));
}

const TTextPartForm& TnxCustomEncoder::TextPart() {
  if (!textPart_) textPart_ = TextPartForm(message_, hasLongLines_);
  return *textPart_;
}

void TnxCustomEncoder::EncodeBodyLines() {
  const TTextPartForm& part = TextPart();
  if (part.quotedPrintable) {
    workLines_ = QuotedPrintableLines(part.bytes);
  } else if (message_.TextForm() == TTextForm::AnsiCodePage) {
    workLines_ = message_.Body();
  } else {
    workLines_ = SplitLines(part.bytes);
  }
}

void TnxCustomEncoder::WriteTextPartHeaders(std::string_view type) {
  const TTextPartForm& part = TextPart();
  WriteHeaderLine("Content-Type: " + std::string(type) + "; charset=" + Quoted(part.label));
  WriteHeaderLine(part.quotedPrintable ? "Content-Transfer-Encoding: quoted-printable"
                                       : "Content-Transfer-Encoding: 7bit");
}

void TnxCustomEncoder::WriteTextBody(std::string_view type) {
  WriteTextPartHeaders(type);
  WriteLine("");
  EncodeBodyLines();
  for (const std::string& line : workLines_) WriteLine(line);
  workLines_.clear();
}

void TnxCustomEncoder::WriteHtmlRtfBody(std::string_view type) {
  std::string contentType = type == "text/html" ? "Content-Type: text/html" : "Content-Type: text/rtf";
  // A message made of nothing but "_htmbody.htm" / "_rtfbody.rtf" carries its
  // body in that attachment: its bytes are the text to write.
  const TnxAttList& attachments = message_.Attachments();
  const bool bodyFile = attachments.Count() == 1 && IsBodyFile(attachments.Items(0));
  std::string bytes;
  if (bodyFile) {
    bytes = std::string(attachments.Items(0).Data().View());
    if (message_.CharSet() == csISO8859) contentType += "; charset=" + Quoted(AnsiCharsetLabel(bytes));
  } else if (message_.TextForm() == TTextForm::Utf8) {
    const TTextPartForm& part = TextPart();
    bytes = part.bytes;
    contentType += "; charset=" + Quoted(part.label);
  } else {
    bytes = JoinLines(message_.Body());
    if (message_.CharSet() == csISO8859) contentType += "; charset=" + Quoted(AnsiCharsetLabel(bytes));
  }
  WriteHeaderLine(contentType);
  WriteHeaderLine("Content-Transfer-Encoding: quoted-printable");
  WriteLine("");
  message_.Body() = QuotedPrintableLines(bytes);
  for (const std::string& line : message_.Body()) WriteLine(line);
}

void TnxCustomEncoder::WriteAttachmentHeaders(const TnxAttItem& item) {
  const std::string fileName = NameOfAnyPath(item.FileName());
  const std::string encoding = TransferEncodingNames[static_cast<std::size_t>(item.Encoding())].data();
  if (message_.TextForm() == TTextForm::AnsiCodePage || !HasEightBitBytes(fileName)) {
    const std::string name = Quoted(fileName);
    WriteHeaderLine("Content-Type: " + item.ContentType() + "; name=" + name);
    WriteHeaderLine("Content-Transfer-Encoding: " + encoding);
    WriteHeaderLine("Content-Disposition: attachment; filename=" + name);
    return;
  }
  // RFC 2231 for readers that know it, encoded words in name= for older ones.
  CheckNoLineBreak(fileName);
  constexpr std::string_view nameStart = " name=\"";
  std::vector<std::string> words = HeaderWordWriterFor(message_, fileName).Words(fileName, 76 - nameStart.size());
  words.front() = "name=\"" + words.front();
  words.back() += '"';
  WriteFoldedLine(FoldTokens("Content-Type: " + item.ContentType() + ";", words));
  WriteHeaderLine("Content-Transfer-Encoding: " + encoding);
  WriteFoldedLine(FoldTokens("Content-Disposition: attachment;", Rfc2231Parameter("filename", fileName)));
}

void TnxCustomEncoder::WriteSinglePart() {
  const TnxAttItem& item = message_.Attachments().Items(0);
  WriteAttachmentHeaders(item);
  WriteLine("");
  WriteAttachmentData(item);
}

void TnxCustomEncoder::WriteAttachmentData(const TnxAttItem& item) {
  const std::string_view data = item.Data().View();
  switch (item.Encoding()) {
    case 1: {
      std::string line;
      for (std::size_t at = 0; at < data.size(); at += Base64Chunk) {
        line.clear();
        EncodeBase64Line(data.substr(at, Base64Chunk), line);
        WriteLine(line);
      }
      break;
    }
    case 2:
      output_->WriteString(QuotedPrintableText(data));
      break;
    default: {
      // Split at CR LF, CR or LF; a line end at the very end adds no empty line.
      std::size_t start = 0;
      while (start < data.size()) {
        const std::size_t end = data.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
          WriteLine(data.substr(start));
          break;
        }
        WriteLine(data.substr(start, end - start));
        start = end + 1;
        if (data[end] == '\r' && start < data.size() && data[start] == '\n') ++start;
      }
      break;
    }
  }
}

std::string TnxCustomEncoder::NewBoundary() {
  std::string boundary(BoundaryPrefix);
  // Digits 1 to 8 in turn give "----=_NextPart_000_12345678".
  for (int i = 0; i < 8; ++i) boundary += static_cast<char>('0' + digits_.NextDigit());
  return boundary;
}

void TnxCustomEncoder::WriteMultipart(std::string_view type) {
  const std::string boundary = NewBoundary();
  // The header carries the boundary without these two dashes; the decoder puts them back before
  // comparing lines.
  const std::string delimiter = "--" + boundary;
  const std::string closingDelimiter = delimiter + "--";
  WriteHeaderLine("Content-Type: " + std::string(type) + "; boundary=" + Quoted(boundary));
  WriteLine("");
  WriteLine(MessageText(msgMultipartPreamble));
  WriteLine("");
  WriteLine(delimiter);
  const TnxAttList& attachments = message_.Attachments();
  if (!message_.Body().empty() || attachments.Count() == 0) {
    WriteTextPartHeaders("text/plain");
    WriteLine("");
    EncodeBodyLines();
    for (const std::string& line : workLines_) WriteLine(line);
    workLines_.clear();
    WriteLine("");
    // This line both ends the text part and opens the first attachment, or closes the multipart
    // when there is none.
    WriteLine(attachments.Count() == 0 ? closingDelimiter : delimiter);
  }
  for (int i = 0; i < attachments.Count(); ++i) {
    const TnxAttItem& item = attachments.Items(i);
    // The first attachment's delimiter is already out, from the text part or from the start of the
    // multipart. A body with two attachments gives delimiter, text, delimiter, first, delimiter,
    // second, closing delimiter.
    if (i > 0) WriteLine(delimiter);
    WriteAttachmentHeaders(item);
    WriteLine("");
    WriteAttachmentData(item);
    WriteLine("");
    if (i == attachments.Count() - 1) WriteLine(closingDelimiter);
  }
}

void TnxCustomEncoder::WriteUUArticle() {
  WriteLine("");
  for (const std::string& line : message_.Body()) WriteLine(line);
  const TnxAttList& attachments = message_.Attachments();
  std::string line;
  for (int i = 0; i < attachments.Count(); ++i) {
    const TnxAttItem& item = attachments.Items(i);
    WriteLine("");
    // Not a header, but the same check applies: a line break in the file name would split the
    // begin line.
    WriteHeaderLine("begin 600 " + NameOfAnyPath(item.FileName()));
    const std::string_view data = item.Data().View();
    for (std::size_t at = 0; at < data.size(); at += UULineBytes) {
      line.clear();
      EncodeUULine(data.substr(at, UULineBytes), line);
      WriteLine(line);
    }
    // A grave accent alone is the zero-length line that ends the data; an empty attachment
    // consists of just begin, this line and end.
    WriteLine("`");
    WriteLine("end");
  }
}

TnxArticleEncoder::TnxArticleEncoder(TnxCustomMessage& message, TnxBoundaryDigits& digits)
    : TnxCustomEncoder(message, digits), article_(AsArticle(message)) {}

TnxArticle& TnxArticleEncoder::AsArticle(TnxCustomMessage& message) {
  // The pointer form of the cast yields null on a mismatch, so the caller gets EInvalidCast and
  // not std::bad_cast.
  auto* article = dynamic_cast<TnxArticle*>(&message);
  if (article == nullptr) throw EInvalidCast();
  return *article;
}

void TnxArticleEncoder::WriteHeaders() {
  const TnxMailAddress& sender = article_.Sender();
  CheckNoLineBreak(sender.Name());
  CheckNoLineBreak(sender.Address());
  if (sender.Name().empty()) {
    WriteHeaderLine("From:      <" + sender.Address() + ">");
  } else {
    constexpr std::string_view start = "From:     ";
    std::vector<std::string> tokens =
        HeaderWordWriterFor(article_, sender.Name()).PhraseTokens(sender.Name(), 76 - start.size());
    tokens.push_back("<" + sender.Address() + ">");
    WriteFoldedLine(FoldTokens(start, tokens));
  }
  WriteHeaderLine("Newsgroups: " + article_.NewsGroups());
  StripHeaders();
  for (const std::string& line : article_.Headers()) WriteTextHeaderLine(line);
  if (!article_.Subject().empty()) WriteTextHeaderLine("Subject: " + article_.Subject());
  if (article_.Encoding() == meMIME) WriteLine("Mime-Version: 1.0");
}

}  // namespace nx
