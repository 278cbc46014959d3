#pragma once

// Reads an article text into a message: header fields, body lines and
// attachments, from plain text, uuencoded blocks, single-part MIME bodies and
// multipart structures. A body whose structure cannot be decoded is kept:
// the error text goes into the body and the whole text becomes the
// attachment "original.eml".

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/Stream.h"
#include "message/EMessageParserError.h"
#include "message/nxmsg.h"
#include "message/nxmsgcls.h"
#include "core/LineStream.h"

namespace nx {

class TnxCustomDecoder {
 public:
  // Copies the whole content of stream (from its start, whatever its
  // position) without the transfer's terminating "." line.
  explicit TnxCustomDecoder(TStream& stream);
  // The same, with the copy in text, whose room is reused: a message decoded
  // again and again keeps one buffer for it.
  TnxCustomDecoder(TStream& stream, TLineStream& text);
  // Decodes text as it stands, without a copy; text then holds the input
  // without its terminating line.
  struct TakeText {};
  TnxCustomDecoder(TLineStream& text, TakeText);
  virtual ~TnxCustomDecoder() = default;
  TnxCustomDecoder(const TnxCustomDecoder&) = delete;
  TnxCustomDecoder& operator=(const TnxCustomDecoder&) = delete;

  TnxCustomMessage* Message() const { return message_; }
  void SetMessage(TnxCustomMessage* message) { message_ = message; }

  // Decodes the whole text into Message(). Header errors and errors of a
  // text body's own decoding reach the caller; structural errors of the body
  // end in the stored original.
  void DecodeArticle();

  const TnxHeaders& ArticleHeaders() const { return articleHeaders_; }
  // The article text as copied: the input without its terminating line.
  std::string_view Text() const { return source_.View(); }

 protected:
  // Hands ArticleHeaders() to the message.
  virtual void TakeHeaders() = 0;

 private:
  enum class PartEnd { Delimiter, Closing, EndOfData };
  // How the data of an attachment are written: an index into
  // TransferEncodingNames, and for base64-class data whether it is uuencoded.
  struct DataEncoding {
    int encoding = 0;
    bool uuencoded = false;
  };

  std::string_view ReadLine() { return source_.ReadLineView(); }
  bool AtEnd() const { return source_.Eof(); }
  std::size_t Position() { return static_cast<std::size_t>(source_.Position()); }
  // Continues reading lines at position, the end not yet reached.
  void Rewind(std::size_t position);
  // Gives the memory of a large text back to the system behind position, in
  // steps, once forgetting_ says that nothing before it will be read again:
  // no rewind and no stored original can follow.
  void ForgetTextBefore(std::size_t position);
  // A uuencode begin line starts a line from here on: decoding it may fail,
  // and the failure stores the whole text.
  bool UUBeginLineAhead();
  // Every data line from here to the end decodes without a failure; the
  // position does not move.
  bool DataLinesDecode(bool uuencoded);
  // The quoted-printable lines from here to the end decode without a
  // failure, to decodedBytes bytes; the position does not move.
  bool QPLinesDecode(std::size_t& decodedBytes);
  // The plain lines and uuencoded blocks from here to the end decode without
  // a failure (known only when no yEnc block comes first); the position does
  // not move.
  bool UUBlocksDecode();
  // The multipart body from here decodes without a failure into a message
  // like Message() holding nothing yet; the position does not move.
  bool MultipartDecodes();
  // A text this large from here is worth a first pass that lets it be given back.
  bool WorthForgetting();
  // Bytes from here to the next occurrence of marker, or to the end.
  std::size_t BytesBefore(std::string_view marker);
  // Bytes from here to the next line that may end a uuencoded block (one
  // starting with a grave accent or the letter e), or to the end; lines end
  // as the line source ends them.
  std::size_t BytesBeforeBlockEnd();
  // Lines from here up to the first uuencode or yEnc begin line or the end;
  // the position does not move. beginFound tells which one stopped the count.
  std::size_t CountTextLines(bool& beginFound);

  void ReadHeaderBlock(TnxHeaders& list);
  void DecodeMime();
  void DecodePlain();
  void DecodeUUBlocks(std::string_view beginLine);
  // A =ybegin line starts a line between here and the position end.
  bool YEncBlockBefore(std::size_t end);
  // Decodes the yEnc block of beginLine, read from the line source, into an
  // attachment and goes on after it; the block's text ends at end at most.
  void DecodeYEncBlock(std::string_view beginLine, std::size_t end);
  // An unencoded part of type text/plain or application/octet-stream holding
  // yEnc blocks: each becomes an attachment, the other lines are dropped.
  PartEnd ReadYEncPart();
  void DecodeTextBody();
  void DecodeWholeBodyAttachment();
  void StoreFailedArticle(const std::string& text);

  void DecodeMultipart();
  void DecodeFirstPart();
  void DecodeOtherParts();
  // Reads the first part's body lines up to its delimiter line; with
  // yencBlocks, the yEnc blocks among them become attachments.
  PartEnd ReadFirstPartBody(bool quotedPrintable, bool yencBlocks);
  // Reads an attachment part's data up to the next line starting with the
  // delimiter, decoded into item.
  PartEnd ReadPartData(TnxAttItem& item, DataEncoding how);
  PartEnd PartEndOf(std::string_view line) const;

  // Unencoded MIME bodies of these types are searched for yEnc blocks.
  static bool MayCarryYEnc(std::string_view contentType);
  static DataEncoding DataEncodingOf(std::string_view transferEncoding);
  // The room reserved from an estimate of the text can far exceed what the
  // data decode to; an attachment keeps little more than its bytes.
  static void FitCapacity(std::string& data);
  // Room for the data of how encoded in about expected bytes of text: a room
  // the message's attachment list kept when one fits.
  std::string DataRoom(DataEncoding how, std::size_t expected);
  // Decodes one base64 or uuencoded data line; lines that carry no data are skipped.
  static void AppendDataLine(std::string_view line, bool uuencoded, std::string& data);
  std::string GeneratedName(std::string_view prefix) const;

  // The copy of the text when no buffer is given; source_ is one or the other.
  TLineStream ownText_;
  TLineStream& source_;
  TnxHeaders articleHeaders_;
  TnxHeaders partHeaders_;
  TnxCustomMessage* message_ = nullptr;
  std::string boundary_;
  bool inNestedAlternative_ = false;
  std::string outerBoundary_;
  bool topAlternative_ = false;
  bool forgetting_ = false;
  // A first pass: every failure is raised as in decoding, while the data
  // decoded and the lines read are dropped as they come.
  bool dryRun_ = false;
  // The text before this has been given back.
  std::size_t forgotten_ = 0;
};

// The decoder for news articles: the message must be a TnxArticle.
class TnxArticleDecoder : public TnxCustomDecoder {
 public:
  using TnxCustomDecoder::TnxCustomDecoder;

 protected:
  // The article takes sender, newsgroups, message identifier, subject and a
  // copy of the header lines; any other message class raises EInvalidCast.
  void TakeHeaders() override;
};

}  // namespace nx
