// The multipart forms of the article decoder: the first part is the body
// (or, for a nested multipart/alternative, its first alternative), every
// further part an attachment.

#include <utility>

#include "codec/QuotedPrintable.h"
#include "codec/YEnc.h"
#include "core/nxutils.h"
#include "message/ByteCounter.h"
#include "message/LineSplitter.h"
#include "message/MimeParameter.h"
#include "message/nxparsDecoder.h"
#include "platform/MessageDispatch.h"
#include "platform/AsciiCase.h"

namespace nx {
namespace {

// The line break before a delimiter line belongs to the delimiter, not to the
// part: without this a text attachment would come back one CR LF longer than
// it was sent.
void DropDelimiterLineBreak(TMemoryStream& data) {
  const std::string_view bytes = data.View();
  if (bytes.ends_with("\r\n")) data.SetSize(data.Size() - 2);
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

TnxCustomDecoder::PartEnd TnxCustomDecoder::PartEndOf(std::string_view line) const {
  const bool closing = line.size() == boundary_.size() + 2 && line.ends_with("--");
  return closing ? PartEnd::Closing : PartEnd::Delimiter;
}

bool TnxCustomDecoder::MultipartDecodes() {
  const std::size_t start = Position();
  TnxArticle scratch;
  struct Pass {
    TnxCustomDecoder& decoder;
    TnxCustomMessage* message;
    ~Pass() {
      decoder.message_ = message;
      decoder.dryRun_ = false;
    }
  } pass{*this, message_};
  message_ = &scratch;
  dryRun_ = true;
  bool decoded = true;
  try {
    DecodeMultipart();
  } catch (const Exception&) {
    // Structural failures and those a text part raises to the caller alike:
    // the decoding proper meets them again with the whole text.
    decoded = false;
  }
  Rewind(start);
  return decoded;
}

void TnxCustomDecoder::DecodeMultipart() {
  // A failure stores the whole text: a large one is given back as it is
  // decoded only once a first pass has shown that none comes.
  if (!dryRun_ && message_->Body().empty() && message_->Attachments().Count() == 0 && WorthForgetting()) {
    forgetting_ = MultipartDecodes();
  }
  boundary_ = "--" + ParamValue("Boundary", GetHeaderValue(articleHeaders_, "Content-Type"));
  // The preamble before the first delimiter line is dropped.
  while (true) {
    const std::string_view line = ReadLine();
    if (AtEnd()) throw EMessageParserError(msgNoBoundary);
    if (line == boundary_) break;
  }
  DecodeFirstPart();
  DecodeOtherParts();
}

void TnxCustomDecoder::DecodeFirstPart() {
  ReadHeaderBlock(partHeaders_);
  const std::string pct = GetHeaderValue(partHeaders_, "Content-Type");
  inNestedAlternative_ = Contains(ascii::ToLower(pct), "multipart/alternative");
  if (inNestedAlternative_) {
    outerBoundary_ = boundary_;
    boundary_ = "--" + ParamValue("boundary", pct);
    while (true) {
      const std::string_view line = ReadLine();
      if (AtEnd()) throw EMessageParserError(msgNoBoundary);
      if (line == boundary_) break;
    }
    ReadHeaderBlock(partHeaders_);
  }
  const std::string cte = ascii::ToLower(GetHeaderValue(partHeaders_, "Content-Transfer-Encoding"));
  // A base64 first part is the first attachment, read with the other parts.
  if (cte == "base64") return;

  message_->Body().clear();
  message_->SetBodyCharSet(ParamValue("charset", GetHeaderValue(partHeaders_, "Content-Type")));
  const bool quotedPrintable = cte == "quoted-printable";
  if (quotedPrintable) message_->SetCharSet(csISO8859);
  // A part without a content type is text/plain.
  const PartEnd end = ReadFirstPartBody(quotedPrintable, !quotedPrintable && (pct.empty() || MayCarryYEnc(pct)));
  if (end == PartEnd::Closing) {
    // The only part: its type is the article's, and the rest is not read.
    message_->SetContentType(pct);
    while (!AtEnd()) ReadLine();
  } else if (end == PartEnd::EndOfData) {
    throw EMessageParserError(msgNoBoundary);
  }
}

TnxCustomDecoder::PartEnd TnxCustomDecoder::ReadFirstPartBody(bool quotedPrintable, bool yencBlocks) {
  auto& body = message_->Body();
  const auto readLines = [&](auto&& take) {
    std::size_t count = 0;
    while (true) {
      const std::string_view line = ReadLine();
      if (AtEnd()) return std::pair(PartEnd::EndOfData, count);
      if (line.starts_with(boundary_) && (line.size() == boundary_.size() || PartEndOf(line) == PartEnd::Closing)) {
        return std::pair(PartEndOf(line), count);
      }
      take(line);
      ++count;
      ForgetTextBefore(Position());
    }
  };
  // A first pass keeps one line, which tells the later parts all they ask of the body.
  const auto keep = [&](std::string_view line) {
    if (!dryRun_ || body.empty()) body.emplace_back(line);
  };
  const auto keepOrDecodeYEnc = [&](std::string_view line) {
    if (yencBlocks && IsYEncBeginLine(line)) {
      DecodeYEncBlock(line, Position() + BytesBefore(boundary_));
    } else {
      keep(line);
    }
  };

  if (!quotedPrintable) {
    const PartEnd end = readLines(keepOrDecodeYEnc).first;
    // A body with a line tells the later parts that the first part is done.
    if (body.empty()) body.emplace_back();
    return end;
  }

  const std::size_t start = Position();
  TnxLineSplitter decoded;
  TnxByteCounter dropped;
  PartEnd end = PartEnd::EndOfData;
  try {
    TQuotedPrintableDecoder qp(dryRun_ ? static_cast<TStream&>(dropped) : decoded);
    const auto [stop, count] = readLines([&](std::string_view line) { qp.Add(line); });
    if (count == 0) qp.Add({});
    qp.Finish();
    end = stop;
  } catch (const Exception&) {
    // The body keeps the lines as read when their decoding fails.
    Rewind(start);
    readLines(keep);
    if (body.empty()) body.emplace_back();
    throw;
  }
  if (!dryRun_) {
    body = std::move(decoded.Finish());
  } else if (!dropped.Empty()) {
    // The decoded text has a line exactly when any byte was written.
    body.emplace_back();
  }
  return end;
}

void TnxCustomDecoder::DecodeOtherParts() {
  if (AtEnd()) return;
  while (true) {
    platform::DispatchPendingMessages();
    auto& attachments = message_->Attachments();
    // After a base64 first part the headers read for it still serve.
    if (!message_->Body().empty() || attachments.Count() > 0) ReadHeaderBlock(partHeaders_);

    auto item = std::make_unique<TnxAttItem>();
    std::string pct(GetHeaderValue(partHeaders_, "Content-type"), 0, MaxShortField);
    if (pct.empty()) pct = "text/plain";
    item->SetContentType(FirstToken(pct));
    const TTextForm form = message_->TextForm();
    item->SetFileName(FileNameParameter("name", GetWholeHeaderValue(partHeaders_, "Content-type", form), form), form);
    const DataEncoding how = DataEncodingOf(GetHeaderValue(partHeaders_, "Content-Transfer-Encoding"));
    item->SetEncoding(how.encoding);
    if (item->FileName().empty()) {
      item->SetFileName(
          FileNameParameter("filename", GetWholeHeaderValue(partHeaders_, "Content-Disposition", form), form), form);
      item->SetEncoding(how.encoding);
    }
    if (item->FileName().empty()) {
      const std::string type = item->ContentType();
      const bool alternative = inNestedAlternative_ || topAlternative_;
      item->SetFileName(GeneratedName(alternative ? "_alt." : "att."));
      item->SetEncoding(how.encoding);
      if (!type.empty()) item->SetContentType(type);
    }

    try {
      PartEnd end = PartEnd::EndOfData;
      if (how.encoding == 0 && MayCarryYEnc(pct) && YEncBlockBefore(Position() + BytesBefore(boundary_))) {
        end = ReadYEncPart();
      } else {
        end = ReadPartData(*item, how);
        attachments.Add(std::move(item));
      }
      if (end == PartEnd::Delimiter) continue;
      if (!inNestedAlternative_) return;
      // Only the nested alternative has ended; the article's own delimiter
      // line must follow.
      inNestedAlternative_ = false;
      boundary_ = outerBoundary_;
      while (true) {
        const std::string_view line = ReadLine();
        if (AtEnd()) throw EMessageParserError(msgNoClosingBoundary);
        if (line.starts_with(boundary_)) {
          end = PartEndOf(line);
          break;
        }
      }
      if (end == PartEnd::Closing) return;
    } catch (const EMessageParserError&) {
      throw;
    } catch (const Exception&) {
      throw EMessageParserError(msgAttachmentDecodeError);
    }
  }
}

TnxCustomDecoder::PartEnd TnxCustomDecoder::ReadYEncPart() {
  const std::size_t end = Position() + BytesBefore(boundary_);
  for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) {
    if (line.starts_with(boundary_)) return PartEndOf(line);
    if (IsYEncBeginLine(line)) DecodeYEncBlock(line, end);
    ForgetTextBefore(Position());
  }
  return PartEnd::EndOfData;
}

TnxCustomDecoder::PartEnd TnxCustomDecoder::ReadPartData(TnxAttItem& item, DataEncoding how) {
  const std::size_t expected = BytesBefore(boundary_);
  PartEnd end = PartEnd::EndOfData;
  if (how.encoding == 2) {
    TnxByteCounter dropped;
    if (!dryRun_) item.Data().Reserve(expected);
    TQuotedPrintableDecoder qp(dryRun_ ? static_cast<TStream&>(dropped) : item.Data());
    for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) {
      if (line.starts_with(boundary_)) {
        end = PartEndOf(line);
        break;
      }
      qp.Add(line);
      ForgetTextBefore(Position());
    }
    qp.Finish();
    if (end != PartEnd::EndOfData) DropDelimiterLineBreak(item.Data());
    std::string data = item.Data().Release();
    FitCapacity(data);
    item.Data().Assign(std::move(data));
    return end;
  }
  std::string data = dryRun_ ? std::string() : DataRoom(how, expected);
  for (std::string_view line = ReadLine(); !AtEnd(); line = ReadLine()) {
    if (line.starts_with(boundary_)) {
      end = PartEndOf(line);
      break;
    }
    if (how.encoding == 1) {
      AppendDataLine(line, how.uuencoded, data);
      if (dryRun_) data.clear();
    } else if (!dryRun_) {
      data.append(line);
      data.append("\r\n");
    }
    ForgetTextBefore(Position());
  }
  if (how.encoding == 0 && end != PartEnd::EndOfData && data.ends_with("\r\n")) data.resize(data.size() - 2);
  FitCapacity(data);
  item.Data().Assign(std::move(data));
  return end;
}

}  // namespace nx
