#pragma once

// Messages in memory: the generic message and the news article.

#include <string>
#include <string_view>
#include <vector>

#include "core/Exception.h"
#include "core/LineStream.h"
#include "core/Stream.h"
#include "message/nxmsgcls.h"

namespace nx {

// A message cannot be posted as it stands (a required field is missing).
class EMessageError : public Exception {
 public:
  using Exception::Exception;
};

// A message of the wrong class was handed to an article encoder or decoder.
class EInvalidCast : public Exception {
 public:
  EInvalidCast() : Exception("Invalid class typecast") {}
};

// Form of the article text.
enum TMsgEncoding { meMIME, meUU };

// Character set of the body text: written as "us-ascii" / "iso-8859-1".
enum TCharSet { csUSASCII, csISO8859 };

// A message in memory: author, subject, raw headers, body lines, attachments,
// and the content type, computed from body and attachments or taken as set.
class TnxCustomMessage {
 public:
  TnxCustomMessage() = default;
  virtual ~TnxCustomMessage() = default;
  TnxCustomMessage(const TnxCustomMessage&) = delete;
  TnxCustomMessage& operator=(const TnxCustomMessage&) = delete;

  // Raises EMessageError when a field needed for posting is missing.
  virtual void Validate();
  // Writes the message text from position 0 of stream.
  virtual void SaveToStream(TStream& stream) = 0;
  // Decodes a message text into this message, adding to what it holds.
  virtual void LoadFromStream(TStream& stream) = 0;
  // Empties the message for the next fetch.
  virtual void Clear();
  // Takes the message's fields from a header block.
  virtual void ProcessHeaders(const std::vector<std::string>& lines) = 0;

  TnxMailAddress& Sender() { return sender_; }
  const TnxMailAddress& Sender() const { return sender_; }

  const std::string& Subject() const { return subject_; }
  void SetSubject(std::string_view subject);

  TMsgEncoding Encoding() const { return encoding_; }
  void SetEncoding(TMsgEncoding encoding) { encoding_ = encoding; }

  TCharSet CharSet() const { return charSet_; }
  void SetCharSet(TCharSet charSet) { charSet_ = charSet; }

  // The charset label of the text part the body was read from; empty when
  // the article declares none.
  const std::string& BodyCharSet() const { return bodyCharSet_; }
  void SetBodyCharSet(std::string_view label) { bodyCharSet_ = label; }

  // How the message's texts are held: bytes, or UTF-8 for an object that
  // speaks Unicode (headers are decoded from their charsets, posts written
  // as UTF-8). Kept across Clear.
  TTextForm TextForm() const { return textForm_; }
  void SetTextForm(TTextForm form) { textForm_ = form; }

  TnxHeaders& Headers() { return headers_; }
  const TnxHeaders& Headers() const { return headers_; }

  std::vector<std::string>& Body() { return body_; }
  const std::vector<std::string>& Body() const { return body_; }

  TnxAttList& Attachments() { return attachments_; }
  const TnxAttList& Attachments() const { return attachments_; }

  // The computed content type (stored as it is computed) while
  // DetermineContentType() holds, otherwise the stored one.
  std::string ContentType();
  // Stores the type lower-cased and cut to 255 characters.
  void SetContentType(std::string_view type);
  const std::string& StoredContentType() const { return storedContentType_; }

  // Charset name that replaces the CharSet texts when posting, if not empty.
  const std::string& CustomCharSet() const { return customCharSet_; }
  void SetCustomCharSet(std::string_view name) { customCharSet_ = name; }

  bool DetermineContentType() const { return determineContentType_; }
  void SetDetermineContentType(bool value) { determineContentType_ = value; }

  // When set, posting also drops a "Return-Receipt-To" header line.
  bool RemoveRRHeader() const { return removeRRHeader_; }
  void SetRemoveRRHeader(bool value) { removeRRHeader_ = value; }

  // Writes the bytes of attachment index (0-based) to a file in directory,
  // named after the last component of the attachment's file name only.
  void SaveAttachment(int index, const std::string& directory) const;

 private:
  TnxMailAddress sender_;
  std::string subject_;
  TMsgEncoding encoding_ = meMIME;
  TCharSet charSet_ = csUSASCII;
  std::string bodyCharSet_;
  TTextForm textForm_ = TTextForm::AnsiCodePage;
  TnxHeaders headers_;
  std::vector<std::string> body_;
  TnxAttList attachments_;
  std::string storedContentType_ = "text/plain";
  std::string customCharSet_;
  bool determineContentType_ = true;
  bool removeRRHeader_ = false;
};

// A news article: a message with newsgroups and a message identifier.
class TnxArticle : public TnxCustomMessage {
 public:
  // Sender address, then newsgroups, then subject must be present.
  void Validate() override;
  // Writes the article text with TnxArticleEncoder.
  void SaveToStream(TStream& stream) override;
  // Decodes an article text with TnxArticleDecoder; defined beside the
  // decoder (nxparsDecoder.cpp), which is the only code it needs.
  void LoadFromStream(TStream& stream) override;
  // The same for a text received into memory, decoded where it lies instead
  // of copied: block is left empty, its room kept.
  void LoadFromBlock(TMemoryStream& block);
  void Clear() override;
  void ProcessHeaders(const std::vector<std::string>& lines) override;

  // Value of the "Newsgroups" line: group names separated by commas.
  const std::string& NewsGroups() const { return newsGroups_; }
  void SetNewsGroups(std::string_view groups) { newsGroups_ = groups; }

  // "Message-ID" of the last article read; never written when posting.
  const std::string& MessageID() const { return messageID_; }
  void SetMessageID(std::string_view id) { messageID_ = id; }

 private:
  std::string newsGroups_;
  std::string messageID_;
  // The decoder's copy of the article text; empty between loads, its room kept.
  TLineStream text_;
};

}  // namespace nx
