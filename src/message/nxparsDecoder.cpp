#include "message/nxparsDecoder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "codec/Base64.h"
#include "codec/QuotedPrintable.h"
#include "codec/UUCode.h"
#include "codec/YEnc.h"
#include "codec/YEncBlock.h"
#include "core/StreamReuse.h"
#include "core/nxutils.h"
#include "message/ByteCounter.h"
#include "message/LineSplitter.h"
#include "message/MimeParameter.h"
#include "message/YEncAttachment.h"
#include "platform/AsciiCase.h"
#include "platform/MemoryPages.h"

namespace nx {
namespace {

constexpr std::string_view TerminatingLine = ".\r\n";
// Text is given back in steps of at least this many bytes.
constexpr std::size_t ForgetStep = std::size_t{4} << 20;

bool IsUpperEnd(std::string_view line) {
  return line.size() == 3 && (line[0] == 'e' || line[0] == 'E') && (line[1] == 'n' || line[1] == 'N') &&
         (line[2] == 'd' || line[2] == 'D');
}

std::string_view Cut(std::string_view text) { return text.substr(0, std::min(text.size(), MaxShortField)); }

// Leaves the article text without the transfer's terminating "." line, ready for reading lines.
void DropTerminatingLine(TLineStream& text) {
  const std::string_view view = text.View();
  if (view.ends_with(TerminatingLine)) {
    const std::size_t dot = view.size() - TerminatingLine.size();
    if (dot == 0 || view[dot - 1] == '\n' || view[dot - 1] == '\r') text.SetSize(static_cast<std::int64_t>(dot));
  }
  text.Reset();
}

// Copies the article text into text without the transfer's terminating "." line.
void CopyArticle(TStream& stream, TLineStream& text) {
  text.Clear();
  text.Reserve(static_cast<std::size_t>(stream.Size()));
  // Appended, not written over a zero-filled size: the room may be fresh pages.
  text.CopyFrom(stream, 0);
  DropTerminatingLine(text);
}

}  // namespace

bool TnxCustomDecoder::MayCarryYEnc(std::string_view contentType) {
  const std::string type = ascii::ToLower(FirstToken(contentType));
  return type == "text/plain" || type == "application/octet-stream";
}

TnxCustomDecoder::TnxCustomDecoder(TStream& stream) : TnxCustomDecoder(stream, ownText_) {}

TnxCustomDecoder::TnxCustomDecoder(TStream& stream, TLineStream& text) : source_(text) {
  CopyArticle(stream, source_);
}

TnxCustomDecoder::TnxCustomDecoder(TLineStream& text, TakeText) : source_(text) { DropTerminatingLine(source_); }

void TnxCustomDecoder::ForgetTextBefore(std::size_t position) {
  if (!forgetting_ || position < forgotten_ + ForgetStep) return;
  platform::DiscardPages(source_.Memory() + forgotten_, source_.Memory() + position);
  forgotten_ = position;
}

bool TnxCustomDecoder::UUBeginLineAhead() {
  const std::string_view text = Text();
  for (std::size_t start = std::min(Position(), text.size()); start < text.size();) {
    const void* lf = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t next = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1
                                           : text.size();
    // A lone CR ends a line too: every line start up to the line feed is looked at.
    for (std::size_t at = start; at < next;) {
      if (text[at] == 'b' || text[at] == 'B') {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        if (IsUUBeginLine(text.substr(at, end - at))) return true;
      }
      const void* cr = std::memchr(text.data() + at, '\r', next - at);
      if (cr == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) + 1;
    }
    start = next;
  }
  return false;
}

bool TnxCustomDecoder::DataLinesDecode(bool uuencoded) {
  const std::size_t start = Position();
  std::string scratch;
  bool decoded = true;
  try {
    for (std::string_view line = ReadLine(); !AtEnd() && line != "."; line = ReadLine()) {
      scratch.clear();
      AppendDataLine(line, uuencoded, scratch);
    }
  } catch (const Exception&) {
    decoded = false;
  }
  Rewind(start);
  return decoded;
}

bool TnxCustomDecoder::QPLinesDecode(std::size_t& decodedBytes) {
  const std::size_t start = Position();
  TnxByteCounter dropped;
  bool decoded = true;
  try {
    TQuotedPrintableDecoder qp(dropped);
    for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) qp.Add(line);
    qp.Finish();
  } catch (const Exception&) {
    decoded = false;
  }
  decodedBytes = dropped.Count();
  Rewind(start);
  return decoded;
}

bool TnxCustomDecoder::UUBlocksDecode() {
  const std::size_t start = Position();
  bool decoded = false;
  dryRun_ = true;
  try {
    // The lines DecodePlain reads up to its first uuencoded block.
    for (std::string_view line = ReadLine(); !AtEnd() && !IsYEncBeginLine(line); line = ReadLine()) {
      if (IsUUBeginLine(line)) {
        DecodeUUBlocks(line);
        decoded = true;
        break;
      }
    }
  } catch (const Exception&) {
    decoded = false;
  }
  dryRun_ = false;
  Rewind(start);
  return decoded;
}

bool TnxCustomDecoder::WorthForgetting() {
  return Text().size() - std::min(Position(), Text().size()) >= 2 * ForgetStep;
}

void TnxCustomDecoder::Rewind(std::size_t position) {
  source_.Reset();
  source_.SetPosition(static_cast<std::int64_t>(position));
}

// Counts from the current position without moving it. An empty or absent marker gives all the
// bytes that are left.
std::size_t TnxCustomDecoder::BytesBefore(std::string_view marker) {
  const std::string_view text = Text();
  const std::size_t from = std::min(Position(), text.size());
  const std::size_t at = marker.empty() ? std::string_view::npos : text.find(marker, from);
  return (at == std::string_view::npos ? text.size() : at) - from;
}

// Estimates the size of a uuencoded block for reserving room. The result is no limit on what is
// read: when it is too small, the data string grows.
std::size_t TnxCustomDecoder::BytesBeforeBlockEnd() {
  // Lines end where the line source ends them: at CR LF, LF or a lone CR.
  const std::string_view text = Text();
  const std::size_t from = std::min(Position(), text.size());
  std::size_t cr = text.find('\r', from);
  std::size_t lf = text.find('\n', from);
  while (cr != std::string_view::npos || lf != std::string_view::npos) {
    const std::size_t end = std::min(cr, lf);
    // CR LF is one break: with CR at 10 and LF at 11 the next line starts at 12, while a lone LF
    // at 10 gives 11.
    const std::size_t next = end == cr && end + 1 == lf ? end + 2 : end + 1;
    if (next >= text.size()) break;
    if (text[next] == '`' || text[next] == 'e' || text[next] == 'E') return end - from;
    // Only a position already passed is searched again. A kind of break that does not occur stays
    // npos, which is not below next, so the rest of the text is not scanned for it at each line.
    if (cr < next) cr = text.find('\r', next);
    if (lf < next) lf = text.find('\n', next);
  }
  return text.size() - from;
}

void TnxCustomDecoder::FitCapacity(std::string& data) {
  // An eighth of the size plus 64 bytes may stay unused: 800 bytes of data tolerate 164. Beyond
  // that the string is asked to shrink.
  if (data.capacity() - data.size() > data.size() / 8 + 64) data.shrink_to_fit();
}

std::string TnxCustomDecoder::DataRoom(DataEncoding how, std::size_t expected) {
  // Four encoded characters hold three bytes, and the added 3 covers what the division drops: 1000
  // characters reserve 753. Otherwise the added 2 make room for the CR LF that a last line without
  // a break is given.
  return message_->Attachments().TakeRoom(how.encoding == 1 ? expected / 4 * 3 + 3 : expected + 2);
}

std::size_t TnxCustomDecoder::CountTextLines(bool& beginFound) {
  const std::size_t start = Position();
  const bool wasAtEnd = AtEnd();
  std::size_t count = 0;
  beginFound = false;
  while (true) {
    const std::string_view line = ReadLine();
    // The end shows only after a read that finds no further line, so it is tested before the line
    // is counted. The other reading loops here do the same.
    if (AtEnd()) break;
    if (IsUUBeginLine(line) || IsYEncBeginLine(line)) {
      beginFound = true;
      break;
    }
    ++count;
  }
  // Goes back so that the caller can read the counted lines. A source already at its end is left
  // there.
  if (!wasAtEnd) Rewind(start);
  return count;
}

void TnxCustomDecoder::DecodeArticle() {
  // Headers are read and taken outside the try block, so errors raised there reach the caller
  // instead of being stored as a failed article.
  ReadHeaderBlock(articleHeaders_);
  TakeHeaders();
  try {
    if (GetHeaderValue(articleHeaders_, "MIME-VERSION") == "1.0") {
      DecodeMime();
    } else {
      DecodePlain();
    }
  } catch (const EMessageParserError& e) {
    StoreFailedArticle(e.Message());
  }
}

void TnxCustomDecoder::ReadHeaderBlock(TnxHeaders& list) {
  list.clear();
  while (true) {
    const std::string_view line = ReadLine();
    // The empty line is consumed, which leaves the position at the first line of the body.
    if (AtEnd() || line.empty()) return;
    // Four 0xFF bytes are what the line source gives at the end; met before
    // it, the header block cannot be told from the end of data.
    if (line == TLineStream::EndMarker) throw EMessageParserError(msgUnableToRetrieveHeaders);
    list.emplace_back(line);
  }
}

void TnxCustomDecoder::DecodeMime() {
  if (GetHeaderValue(articleHeaders_, "X-Mailer") == "V Mailsystem R #0001") {
    // This mailer's content type does not describe its body.
    RemoveHeader(articleHeaders_, "Content-Type");
  }
  const std::string ct = GetHeaderValue(articleHeaders_, "Content-type");
  const std::string lc = ascii::ToLower(ct);
  // Must come before the general test, which "multipart/alternative" would also pass.
  if (lc.find("multipart/alternative") != std::string::npos) {
    topAlternative_ = true;
    DecodeMultipart();
  } else if (lc.find("multipart") != std::string::npos) {
    DecodeMultipart();
  } else if (!ct.empty() && lc.find("text/") == std::string::npos) {
    // A type other than text makes the whole body one attachment, and so does a text type with a
    // name. A missing content type falls through to a text body.
    DecodeWholeBodyAttachment();
  } else if (const std::string name = ParamValue("name", ct); !name.empty() && name != "cc:Mail") {
    DecodeWholeBodyAttachment();
  } else {
    DecodeTextBody();
  }
}

void TnxCustomDecoder::DecodeTextBody() {
  const std::string ct = GetHeaderValue(articleHeaders_, "Content-Type");
  const std::string type = ascii::ToLower(FirstToken(ct));
  message_->SetBodyCharSet(ParamValue("charset", ct));
  if (type == "text/html" || type == "text/rtf") message_->SetContentType(type);
  const std::string cte = ascii::ToLower(GetHeaderValue(articleHeaders_, "Content-Transfer-Encoding"));
  auto& body = message_->Body();
  body.clear();
  if (cte == "quoted-printable") message_->SetCharSet(csISO8859);

  if (cte == "base64") {
    TnxLineSplitter decoded;
    std::string bytes;
    // A line that fails reaches the caller and stores no original: nothing is read twice.
    forgetting_ = true;
    while (true) {
      const std::string_view line = ReadLine();
      if (AtEnd()) break;
      if (line.empty()) continue;
      bytes.clear();
      DecodeBase64Line(line, bytes);
      decoded.Append(bytes);
      ForgetTextBefore(Position());
    }
    if (!decoded.Empty()) body = std::move(decoded.Finish());
    return;
  }

  bool beginFound = false;
  const std::size_t count = CountTextLines(beginFound);
  if (beginFound) {
    // A uuencoded file inside a text body: the article is read again as
    // plain text with uuencoded blocks.
    Rewind(0);
    ReadHeaderBlock(articleHeaders_);
    TakeHeaders();
    DecodePlain();
    return;
  }

  const std::size_t start = Position();
  if (cte != "quoted-printable") {
    body.reserve(count);
    // The body lines are the last the text is read for.
    forgetting_ = true;
    for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) {
      body.emplace_back(line);
      ForgetTextBefore(Position());
    }
    return;
  }
  // A failure keeps the lines as read: a large text is given back only once
  // a first pass has shown that none comes.
  std::size_t decodedBytes = 0;
  forgetting_ = WorthForgetting() && QPLinesDecode(decodedBytes);
  TnxLineSplitter decoded;
  decoded.Reserve(count);
  try {
    TQuotedPrintableDecoder qp(decoded);
    for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) {
      qp.Add(line);
      ForgetTextBefore(Position());
    }
    qp.Finish();
  } catch (const Exception&) {
    // The body keeps the lines as read when their decoding fails.
    Rewind(start);
    body.reserve(count);
    for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) body.emplace_back(line);
    throw;
  }
  body = std::move(decoded.Finish());
}

// Gives the encoding number of TnxAttItem and whether the lines are uuencoded. Uuencoded data
// count as 1, like base64, and an unknown or absent name gives 0, which takes the lines as they
// are.
TnxCustomDecoder::DataEncoding TnxCustomDecoder::DataEncodingOf(std::string_view transferEncoding) {
  const std::string cte = ascii::ToLower(transferEncoding);
  if (cte == "base64") return {1, false};
  if (cte.starts_with("x-uue")) return {1, true};
  if (cte == "quoted-printable") return {2, false};
  return {0, false};
}

void TnxCustomDecoder::AppendDataLine(std::string_view line, bool uuencoded, std::string& data) {
  if (line.empty()) return;
  if (!uuencoded) {
    DecodeBase64Line(line, data);
  } else if (!IsUUBeginLine(line) && line != "`" && line != "end") {
    DecodeUULine(line, data);
  }
}

std::string TnxCustomDecoder::GeneratedName(std::string_view prefix) const {
  // The count is taken before the new item is added, so the first attachment of an empty list is
  // "att.0".
  return std::string(prefix) + std::to_string(message_->Attachments().Count());
}

void TnxCustomDecoder::DecodeWholeBodyAttachment() {
  const std::string ct(Cut(GetHeaderValue(articleHeaders_, "Content-type")));
  if (ct.empty()) throw EMessageParserError(msgMissingContentType);
  auto item = std::make_unique<TnxAttItem>();
  try {
    // In this form the content type always comes from the header.
    const std::string type = FirstToken(ct);
    const TTextForm form = message_->TextForm();
    item->SetFileName(
        FileNameParameter("name", GetWholeHeaderValue(articleHeaders_, "Content-type", form), form), form);
    item->SetContentType(type);
    const DataEncoding how = DataEncodingOf(GetHeaderValue(articleHeaders_, "Content-Transfer-Encoding"));
    if (how.encoding == 0 && MayCarryYEnc(ct) && YEncBlockBefore(Text().size())) {
      // The blocks are the attachments, named by their own lines.
      DecodePlain();
      return;
    }
    item->SetEncoding(how.encoding);
    if (item->FileName().empty()) {
      item->SetFileName(
          FileNameParameter("filename", GetWholeHeaderValue(articleHeaders_, "Content-Disposition", form), form), form);
      if (item->FileName().empty()) item->SetFileName(GeneratedName("att."));
      item->SetEncoding(how.encoding);
      item->SetContentType(type);
    }

    const std::size_t expected = BytesBefore({});
    if (how.encoding == 2) {
      // As for base64 data below: a large text that fails is not decoded.
      // The first pass tells the data's size too, so no room is fitted by a copy.
      std::size_t room = expected;
      if (expected >= 2 * ForgetStep) {
        if (!QPLinesDecode(room)) throw EMessageParserError(msgAttachmentDecodeError);
        forgetting_ = true;
      }
      item->Data().Reserve(room);
      TQuotedPrintableDecoder qp(item->Data());
      for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) {
        qp.Add(line);
        ForgetTextBefore(Position());
      }
      qp.Finish();
      std::string data = item->Data().Release();
      FitCapacity(data);
      item->Data().Assign(std::move(data));
    } else {
      std::string data = DataRoom(how, expected);
      if (how.encoding == 1) {
        // A line that fails would store the whole text: a large one is given
        // back as it is decoded only once a first pass has shown that none
        // fails, and one that does fail is not decoded at all.
        if (expected >= 2 * ForgetStep) {
          if (!DataLinesDecode(how.uuencoded)) throw EMessageParserError(msgAttachmentDecodeError);
          forgetting_ = true;
        }
        for (std::string_view line = ReadLine(); !AtEnd() && line != "."; line = ReadLine()) {
          AppendDataLine(line, how.uuencoded, data);
          ForgetTextBefore(Position());
        }
      } else {
        for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) {
          data.append(line);
          data.append("\r\n");
        }
      }
      FitCapacity(data);
      item->Data().Assign(std::move(data));
    }
    message_->Attachments().Add(std::move(item));
  } catch (const EMessageParserError&) {
    throw;
  } catch (const Exception&) {
    throw EMessageParserError(msgAttachmentDecodeError);
  }
}

void TnxCustomDecoder::DecodePlain() {
  bool beginFound = false;
  auto& body = message_->Body();
  body.reserve(body.size() + CountTextLines(beginFound));
  // Lines and yEnc blocks are read once, front to back; only a uuencoded
  // block's failure would want the whole text again, so a large text with
  // uuencoded blocks is first read once to see that none fails.
  forgetting_ = !UUBeginLineAhead() || (WorthForgetting() && UUBlocksDecode());
  while (true) {
    ForgetTextBefore(Position());
    const std::string_view line = ReadLine();
    if (AtEnd()) return;
    if (IsUUBeginLine(line)) {
      DecodeUUBlocks(line);
      message_->SetEncoding(meUU);
      return;
    }
    if (IsYEncBeginLine(line)) {
      DecodeYEncBlock(line, Text().size());
      continue;
    }
    body.emplace_back(line);
  }
}

bool TnxCustomDecoder::YEncBlockBefore(std::size_t end) {
  const std::string_view text = Text().substr(0, end);
  for (std::size_t at = text.find("=ybegin ", Position()); at != std::string_view::npos;
       at = text.find("=ybegin ", at + 1)) {
    // A match counts only at the start of a line, so text that mentions "=ybegin " within a
    // sentence is passed over.
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') return true;
  }
  return false;
}

void TnxCustomDecoder::DecodeYEncBlock(std::string_view beginLine, std::size_t end) {
  const auto start = static_cast<std::size_t>(beginLine.data() - Text().data());
  TYEncBlock block;
  const std::size_t taken =
      ReadYEncBlock(Text().substr(start, end - start), block, [this, start, &block](std::size_t behind) {
        if (dryRun_) block.Data.clear();
        ForgetTextBefore(start + behind);
      });
  message_->Attachments().Add(MakeYEncAttachment(std::move(block), GeneratedName("att."), message_->TextForm()));
  Rewind(start + taken);
}

void TnxCustomDecoder::DecodeUUBlocks(std::string_view beginLine) {
  while (true) {
    auto item = std::make_unique<TnxAttItem>();
    try {
      item->SetFileName(UUBeginFileName(beginLine), message_->TextForm());
      if (item->FileName().empty()) item->SetFileName(GeneratedName("att."));
      std::string data = dryRun_ ? std::string() : message_->Attachments().TakeRoom(BytesBeforeBlockEnd() / 4 * 3 + 3);
      while (true) {
        const std::string_view line = ReadLine();
        if (AtEnd() || line == "`" || IsUpperEnd(line)) break;
        if (!line.empty()) DecodeUULine(line, data);
        if (dryRun_) data.clear();
        ForgetTextBefore(Position());
      }
      FitCapacity(data);
      item->Data().Assign(std::move(data));
    } catch (const Exception&) {
      throw EMessageParserError(msgAttachmentDecodeError);
    }
    if (!dryRun_) message_->Attachments().Add(std::move(item));
    // Text between blocks and after the last one is dropped.
    while (true) {
      ForgetTextBefore(Position());
      const std::string_view line = ReadLine();
      if (AtEnd()) return;
      if (IsUUBeginLine(line)) {
        beginLine = line;
        break;
      }
    }
  }
}

void TnxCustomDecoder::StoreFailedArticle(const std::string& text) {
  auto& body = message_->Body();
  body.emplace_back("The following error has been occured while processing the message:");
  body.push_back(text);
  body.emplace_back("The original message will be stored as an attachment");
  // Only a failure that no first pass foresaw can meet a text partly given
  // back, and that text is no longer the original.
  if (forgotten_ > 0) return;
  try {
    auto item = std::make_unique<TnxAttItem>();
    item->SetFileName("original.eml");
    item->SetEncoding(0);
    item->SetContentType("message/rfc822");
    // The text is not read again: the original takes it over instead of a copy.
    item->Data().Assign(source_.Release());
    message_->Attachments().Add(std::move(item));
  } catch (const std::exception&) {
    // The article then ends with the error lines alone.
  }
}

void TnxArticleDecoder::TakeHeaders() {
  auto* article = dynamic_cast<TnxArticle*>(Message());
  // The cast gives null for a message of another class and also when none has been set.
  if (article == nullptr) throw EInvalidCast();
  article->ProcessHeaders(ArticleHeaders());
}

void TnxArticle::LoadFromStream(TStream& stream) {
  // The copy is not needed after the decoding; its room stays for the next article.
  const TStreamReuse reuse(text_);
  TnxArticleDecoder decoder(stream, text_);
  decoder.SetMessage(this);
  decoder.DecodeArticle();
}

void TnxArticle::LoadFromBlock(TMemoryStream& block) {
  // The decoder reads the block where it lies; the block's room stays its own.
  TLineStream text;
  text.Swap(block);
  struct GiveBack {
    TLineStream& text;
    TMemoryStream& block;
    ~GiveBack() {
      text.Clear();
      block.Swap(text);
    }
  } giveBack{text, block};
  TnxArticleDecoder decoder(text, TnxArticleDecoder::TakeText{});
  decoder.SetMessage(this);
  decoder.DecodeArticle();
}

}  // namespace nx
