#include "message/nxmsg.h"

#include "core/Exception.h"
#include "core/GenSuppt.h"
#include "message/nxparsEncoder.h"
#include "platform/FilePath.h"
#include "core/MessageTable.h"
#include "platform/AsciiCase.h"

namespace nx {

void TnxCustomMessage::Validate() {
  if (sender_.Address().empty()) throw EMessageError(MessageText(msgSenderRequired));
}

void TnxCustomMessage::Clear() {
  body_.clear();
  attachments_.Clear();
  sender_.Clear();
  headers_.clear();
  subject_.clear();
  encoding_ = meMIME;
  charSet_ = csUSASCII;
  bodyCharSet_.clear();
  storedContentType_.clear();
}

void TnxCustomMessage::SetSubject(std::string_view subject) {
  subject_ = CutShortField(subject, textForm_);
}

std::string TnxCustomMessage::ContentType() {
  if (!determineContentType_) return storedContentType_;
  const int count = attachments_.Count();
  std::string type;
  if (encoding_ == meUU) {
    type.clear();
  } else if (count == 1 && body_.empty() &&
             ascii::ToLower(NameOfAnyPath(attachments_.Items(0).FileName())) == "_rtfbody.rtf") {
    // A sole attachment with this reserved name stands for the text itself, but just when there
    // are no body lines.
    type = "text/rtf";
  } else if (count == 1 && body_.empty() &&
             ascii::ToLower(NameOfAnyPath(attachments_.Items(0).FileName())) == "_htmbody.htm") {
    type = "text/html";
  } else if (!body_.empty()) {
    if (count > 0) {
      type = "multipart/mixed";
    } else {
      // This is where a stored type counts, such as the "text/html" that the decoder sets for an
      // HTML body.
      type = storedContentType_.empty() ? std::string("text/plain") : storedContentType_;
    }
  } else if (count == 0) {
    type = "text/plain";
  } else if (count == 1) {
    type = attachments_.Items(0).ContentType();
  } else {
    type = "multipart/mixed";
  }
  storedContentType_ = type.substr(0, MaxShortField);
  return storedContentType_;
}

void TnxCustomMessage::SetContentType(std::string_view type) {
  storedContentType_ = ascii::ToLower(type.substr(0, MaxShortField));
}

void TnxCustomMessage::SaveAttachment(int index, const std::string& directory) const {
  const TnxAttItem& item = attachments_.Items(index);
  const std::string name = NameOfAnyPath(item.FileName());
  const std::string path = platform::AddPathDelimiter(directory) + name;
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) {
    throw EFCreateError("Cannot create file \"" + path + "\". Invalid file name");
  }
  TFileStream file(path, FileMode::Create, textForm_);
  const std::string_view data = item.Data().View();
  file.WriteBuffer(data.data(), data.size());
  file.Close();
}

void TnxArticle::Validate() {
  TnxCustomMessage::Validate();
  if (newsGroups_.empty()) throw EMessageError(MessageText(msgNewsgroupHeaderRequired));
  if (Subject().empty()) throw EMessageError(MessageText(msgSubjectHeaderRequired));
}

void TnxArticle::SaveToStream(TStream& stream) {
  TnxArticleEncoder encoder(*this);
  encoder.SetOutput(&stream);
  encoder.EncodeArticle();
}

void TnxArticle::Clear() {
  newsGroups_.clear();
  TnxCustomMessage::Clear();
}

void TnxArticle::ProcessHeaders(const std::vector<std::string>& lines) {
  ParseAddress(GetHeaderValue(lines, "FROM", TextForm()), Sender(), TextForm());
  newsGroups_ = GetHeaderValue(lines, "NEWSGROUPS");
  messageID_ = GetHeaderValue(lines, "MESSAGE-ID");
  const std::string subject = GetHeaderValue(lines, "Subject", TextForm());
  if (!subject.empty()) SetSubject(subject);
  Headers().assign(lines.begin(), lines.end());
}

}  // namespace nx
