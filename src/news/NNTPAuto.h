#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextForm.h"
#include "platform/Variant.h"

namespace nx {

class TnxNNTP;
class TnxArticle;
class TskWinsock;

// The character set and the encoding a script chooses for posting, by the codes
// the script uses. Any other code is kept as given (CharSet reads it back) and
// posts as US-ASCII or uuencoded.
enum class TPostCharSet : std::int16_t { USASCII = 1, ISO8859 = 2 };
enum class TPostEncoding : std::int16_t { UUEncode = 1, MIME = 2 };

// The news object a script drives: one session with one server, the article
// fetched last and the article being composed. Property X reads as X() and
// writes as SetX(value).
class TConn {
 public:
  using TVariant = platform::TVariant;

  // Creates the client (loading the socket library) and the article.
  TConn();
  // The same with the given socket-library binding instead of the process's.
  explicit TConn(TskWinsock& binding);
  // Frees the client first (QUIT when connected, session log), then the rest.
  ~TConn();
  TConn(const TConn&) = delete;
  TConn& operator=(const TConn&) = delete;

  // Session and group.
  bool SetNewsgroup(const std::string& strNewsgroupName);
  std::int32_t FirstArticle() const;
  std::int32_t LastArticle() const;
  std::int32_t CurrentArticle();
  std::int32_t TotalArticles() const;
  bool NextArticle();
  bool PreviousArticle();
  bool UpdateGroupInfo();
  std::string Server() const;
  void SetServer(const std::string& value);
  std::string UserName() const;
  void SetUserName(const std::string& value);
  std::string Password() const;
  void SetPassword(const std::string& value);
  std::int32_t TimeOut() const;
  void SetTimeOut(std::int32_t value);
  // Seconds any member that talks to the server may take in all, however the
  // server trickles; 0 (the default): no bound. TimeOut still bounds each silence.
  std::int32_t MaxCallTime() const;
  void SetMaxCallTime(std::int32_t value);
  // The most bytes a received article (or any other block) may hold; 0 or
  // less for no limit.
  std::int32_t MaxArticleSize() const;
  void SetMaxArticleSize(std::int32_t value);
  std::string NNTPLog() const;
  void SetNNTPLog(const std::string& value);
  bool SuppressMsgBody() const;
  void SetSuppressMsgBody(bool value);
  bool Connected() const;
  const std::string& Response() const { return response_; }
  // 0 none, 1 TLS from the first byte, 2 STARTTLS; used by the next connection.
  std::int16_t Encryption() const;
  void SetEncryption(std::int16_t value);
  bool VerifyServer() const;
  void SetVerifyServer(bool value);
  std::string CAFile() const;
  void SetCAFile(const std::string& value);
  std::string SecurityInfo() const;
  std::string Version() const { return "1.50"; }
  // True: the strings are Unicode text (UTF-8 inside): texts read are
  // decoded from their charsets, posts are written as UTF-8.
  bool UnicodeText() const { return unicodeText_; }
  void SetUnicodeText(bool value);

  // Group list.
  bool GetAllNewsgroups(const std::string& strFileName);
  bool SaveNewsgroupList(const std::string& strFileName);
  TVariant NewsGroups();

  // Reading.
  bool GetArticle(const std::string& strArticle);
  bool GetArticleByNumber(std::int32_t intArticle);
  bool GetArticleByID(const std::string& strArticleID);
  bool GetArticleHeaders();
  std::string GetHeaderField(const std::string& strFieldName);
  TVariant GetNextArticleHeaders(std::int32_t intCount);
  // Header pages from the server's overview (OVER or XOVER) when it offers one.
  bool UseOverview() const;
  void SetUseOverview(bool value);
  // The next page of index rows, paged as GetNextArticleHeaders with
  // UseOverview: per article number, subject, sender name and address, date,
  // message id, references, bytes and lines.
  TVariant GetNextOverview(std::int32_t intCount);
  // The fetched article's Date as an automation date in UTC; empty when it has
  // none that can be read.
  const TVariant& ArticleDate() const { return articleDate_; }
  std::int32_t Lines() const { return lines_; }

  // Header texts: filled by a fetch, set by the script for a post.
  std::string MessageID() const;
  void SetMessageID(const std::string& value);
  const std::string& Subject() const { return subject_; }
  void SetSubject(const std::string& value) { subject_ = value; }
  const std::string& FromName() const { return fromName_; }
  void SetFromName(const std::string& value) { fromName_ = value; }
  const std::string& FromAddress() const { return fromAddress_; }
  void SetFromAddress(const std::string& value) { fromAddress_ = value; }
  const std::string& ReplyTo() const { return replyTo_; }
  void SetReplyTo(const std::string& value) { replyTo_ = value; }
  const std::string& Organization() const { return organization_; }
  void SetOrganization(const std::string& value) { organization_ = value; }
  const std::string& FollowUpTo() const { return followUpTo_; }
  void SetFollowUpTo(const std::string& value) { followUpTo_ = value; }
  const std::string& ExpirationDate() const { return expirationDate_; }
  void SetExpirationDate(const std::string& value) { expirationDate_ = value; }
  const std::string& Distribution() const { return distribution_; }
  void SetDistribution(const std::string& value) { distribution_ = value; }
  const std::string& Groups() const { return groups_; }
  void SetGroups(const std::string& value) { groups_ = value; }
  const std::string& ContentType() const { return contentType_; }
  void SetContentType(const std::string& value) { contentType_ = value; }
  const std::string& References() const { return references_; }
  void SetReferences(const std::string& value) { references_ = value; }
  const std::string& DateTime() const { return dateTime_; }
  void SetDateTime(const std::string& value) { dateTime_ = value; }

  // Composing and posting.
  void PrepareToPost();
  bool PostArticle();
  std::string BodyText();
  void SetBodyText(const std::string& value);
  void ClearBodyText();
  bool GetBodyTextFromFile(const std::string& strInputFile, bool bolEraseInputFile,
                           bool bolShowWindow);
  bool AddExtraHeader(const std::string& strExtraHeader);
  void ClearExtraHeaders();
  bool AddAttachment(const std::string& strAttach);
  void ClearAttachments();
  bool Write(const std::string& strData);
  std::int16_t CharSet() const { return static_cast<std::int16_t>(charSet_); }
  void SetCharSet(std::int16_t value) { charSet_ = static_cast<TPostCharSet>(value); }
  const std::string& CustomCharSet() const { return customCharSet_; }
  void SetCustomCharSet(const std::string& value) { customCharSet_ = value; }
  std::int16_t Encoding() const { return encoding_ == TPostEncoding::UUEncode ? 1 : 0; }
  void SetEncoding(std::int16_t value) { encoding_ = static_cast<TPostEncoding>(value); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  std::int16_t WordWrapLen() const { return static_cast<std::int16_t>(wordWrapLen_); }
  void SetWordWrapLen(std::int16_t value) { wordWrapLen_ = value; }
  const std::string& PGPPath() const { return pgpPath_; }
  void SetPGPPath(const std::string& value) { pgpPath_ = value; }
  const std::string& PGPParams() const { return pgpParams_; }
  void SetPGPParams(const std::string& value) { pgpParams_ = value; }

  // Received attachments.
  std::int16_t AttachmentCount() const;
  bool GetAttachmentInfo(std::int16_t intAttachmentNumber);
  bool SaveAttachment(std::int16_t intAttachmentNumber);
  const std::string& AttContentType() const { return attContentType_; }
  const std::string& AttFileName() const { return attFileName_; }
  std::int32_t AttFileSize() const { return attFileSize_; }
  const std::string& AttachmentDirectory() const { return attachmentDirectory_; }
  void SetAttachmentDirectory(const std::string& value) { attachmentDirectory_ = value; }

 private:
  // Copies the header values of the fetched article into the fields.
  void TakeArticleFields();
  // Copies the header values of a header record into the fields.
  void TakeHeaderFields(const std::vector<std::string>& headers);
  // A header's text as header pages show it.
  std::string HeaderText(const std::vector<std::string>& headers, std::string_view name) const;
  TTextForm TextForm() const { return unicodeText_ ? TTextForm::Utf8 : TTextForm::AnsiCodePage; }

  // Owned for the object's whole life; the client is freed before the article.
  std::unique_ptr<TnxArticle> article_;
  std::unique_ptr<TnxNNTP> nntp_;
  std::vector<std::string> bodyLines_;
  std::vector<std::string> attachFiles_;

  std::string response_;
  std::string subject_, fromName_, fromAddress_, replyTo_, organization_, followUpTo_;
  std::string expirationDate_, distribution_, groups_, contentType_, references_, dateTime_;
  std::int32_t lines_ = 0;
  TVariant articleDate_;
  TPostCharSet charSet_ = TPostCharSet::USASCII;
  std::string customCharSet_;
  TPostEncoding encoding_ = TPostEncoding::MIME;
  bool wordWrap_ = false;
  std::int32_t wordWrapLen_ = 70;
  std::string pgpPath_, pgpParams_;
  std::int32_t externalProgramWait_ = 45;  // in units of 100 ms
  std::string attachmentDirectory_;
  std::string attContentType_, attFileName_;
  std::int32_t attFileSize_ = 0;
  bool unicodeText_ = false;
};

}  // namespace nx
