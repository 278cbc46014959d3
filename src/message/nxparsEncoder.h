#pragma once

// Writes a message as article text: header lines, then the body in one of
// five layouts (plain text, HTML/RTF text, one attachment as the whole body,
// multipart, plain text with uuencoded attachments).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Stream.h"
#include "message/PostCharset.h"
#include "message/nxmsg.h"

namespace nx {

// Where the digits of a multipart boundary come from: each call gives 0 .. 8.
class TnxBoundaryDigits {
 public:
  virtual ~TnxBoundaryDigits() = default;
  virtual int NextDigit() = 0;
};

// The calling thread's generator, seeded once when the thread first asks.
TnxBoundaryDigits& DefaultBoundaryDigits();

class TnxCustomEncoder {
 public:
  // HasLongLines() is decided here, from the message's body as it stands.
  explicit TnxCustomEncoder(TnxCustomMessage& message,
                            TnxBoundaryDigits& digits = DefaultBoundaryDigits());
  virtual ~TnxCustomEncoder() = default;
  TnxCustomEncoder(const TnxCustomEncoder&) = delete;
  TnxCustomEncoder& operator=(const TnxCustomEncoder&) = delete;

  TnxCustomMessage& Message() { return message_; }
  TStream* Output() const { return output_; }
  void SetOutput(TStream* output) { output_ = output; }
  // Some body line is 256 characters long or longer.
  bool HasLongLines() const { return hasLongLines_; }

  // Writes the whole article text to Output(), starting at position 0.
  void EncodeArticle();

 protected:
  virtual void WriteHeaders() = 0;
  // Drops from the message's own headers the fields the encoder writes itself.
  void StripHeaders();
  void WriteLine(std::string_view line);
  // WriteLine for a header line; one holding CR or LF raises EMessageError.
  void WriteHeaderLine(std::string_view line);
  // A header line whose text outside ASCII is written as encoded words
  // (folded where that is needed); a line break in it raises EMessageError.
  void WriteTextHeaderLine(std::string_view line);
  // Writes a line that the encoder folded: CR LF only before a blank.
  void WriteFoldedLine(std::string_view text);

 private:
  void EncodeBodyLines();
  // How the text part is written, decided once from the body as it stands.
  const TTextPartForm& TextPart();
  void WriteTextPartHeaders(std::string_view type);
  void WriteTextBody(std::string_view type);
  void WriteHtmlRtfBody(std::string_view type);
  void WriteSinglePart();
  void WriteLosslessSinglePart();
  // The only attachment of a message without body lines, named
  // "_htmbody.htm" or "_rtfbody.rtf": it holds the HTML or RTF body itself.
  bool IsBodyFile(const TnxAttItem& item) const;
  void WriteAttachmentHeaders(const TnxAttItem& item);
  // The body lines, when there are any, are the first part (text/plain: in an
  // alternative the plain one); without attachments that part is written even
  // when empty, so that every multipart holds a part and is closed.
  void WriteMultipart(std::string_view type);
  void WriteAttachmentData(const TnxAttItem& item);
  void WriteUUArticle();
  std::string NewBoundary();

  TnxCustomMessage& message_;
  TnxBoundaryDigits& digits_;
  TStream* output_ = nullptr;
  std::vector<std::string> workLines_;
  std::optional<TTextPartForm> textPart_;
  bool hasLongLines_ = false;
};

// The encoder for news articles: writes From, Newsgroups, the remaining
// extra header lines, Subject and the MIME version.
class TnxArticleEncoder : public TnxCustomEncoder {
 public:
  // The message must be a TnxArticle (EInvalidCast otherwise).
  explicit TnxArticleEncoder(TnxCustomMessage& message,
                             TnxBoundaryDigits& digits = DefaultBoundaryDigits());

 protected:
  void WriteHeaders() override;

 private:
  static TnxArticle& AsArticle(TnxCustomMessage& message);

  TnxArticle& article_;
};

}  // namespace nx
