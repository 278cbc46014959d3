#include "message/nxmsg.h"
#include "news/BodyText.h"
#include "core/Recorded.h"
#include "news/NNTPAuto.h"

namespace nx {

std::string TConn::MessageID() const { return article_->MessageID(); }
void TConn::SetMessageID(const std::string& value) { article_->SetMessageID(value); }

std::string TConn::BodyText() {
  try {
    if (!unicodeText_) return JoinBodyText(article_->Body());
    return DecodeBodyText(JoinBodyText(article_->Body()), article_->BodyCharSet());
  } catch (const std::exception&) {
    return {};
  }
}

// Adds to the lines already there; ClearBodyText starts afresh.
void TConn::SetBodyText(const std::string& value) { AppendBodyText(bodyLines_, value); }

bool TConn::Write(const std::string& strData) {
  AppendBodyText(bodyLines_, strData);
  return true;
}

void TConn::ClearBodyText() { bodyLines_.clear(); }

bool TConn::AddExtraHeader(const std::string& strExtraHeader) {
  article_->Headers().push_back(strExtraHeader);
  return true;
}

void TConn::ClearExtraHeaders() { article_->Headers().clear(); }

bool TConn::AddAttachment(const std::string& strAttach) {
  return Quiet([&] { attachFiles_.push_back(strAttach); });
}

void TConn::ClearAttachments() { attachFiles_.clear(); }

void TConn::PrepareToPost() {
  for (std::string* text : {&subject_, &fromName_, &fromAddress_, &groups_, &replyTo_, &organization_,
                            &followUpTo_, &expirationDate_, &distribution_, &contentType_, &references_}) {
    text->clear();
  }
  lines_ = 0;
  articleDate_ = TVariant();
  attachFiles_.clear();
  article_->Body().clear();
  article_->Headers().clear();
  bodyLines_.clear();
}

}  // namespace nx
