#include <utility>

#include "message/nxmsg.h"
#include "news/BodyComposer.h"
#include "core/Recorded.h"
#include "news/NNTPAuto.h"
#include "nntp/NNTP.h"

namespace nx {

namespace {

constexpr const char* kNewsreader = "Newsvane 1.50";

}  // namespace

void TConn::SetUnicodeText(bool value) {
  unicodeText_ = value;
  article_->SetTextForm(TextForm());
  nntp_->LogFileForm = TextForm();
}

bool TConn::PostArticle() {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] {
    const TTextForm form = TextForm();
    article_->Body() = ComposeBody(bodyLines_, wordWrap_, wordWrapLen_, form);
    article_->SetSubject(subject_);
    article_->Sender().SetName(fromName_, form);
    article_->Sender().SetAddress(fromAddress_, form);
    article_->SetNewsGroups(groups_);

    const std::pair<const char*, const std::string*> extraHeaders[] = {
        {"Reply-To: ", &replyTo_},          {"Organization: ", &organization_}, {"FollowUp-To: ", &followUpTo_},
        {"Expires: ", &expirationDate_},    {"Distribution: ", &distribution_}, {"References: ", &references_}};
    for (const auto& [name, value] : extraHeaders) {
      if (!value->empty()) article_->Headers().push_back(name + *value);
    }

    article_->SetCharSet(charSet_ == TPostCharSet::ISO8859 ? csISO8859 : csUSASCII);
    if (!customCharSet_.empty()) article_->SetCustomCharSet(customCharSet_);
    article_->SetEncoding(encoding_ == TPostEncoding::MIME ? meMIME : meUU);
    for (const std::string& file : attachFiles_) article_->Attachments().AddFile(file, form);
    article_->Headers().push_back(std::string("X-Newsreader: ") + kNewsreader);
    if (!contentType_.empty() && attachFiles_.empty()) {
      article_->SetDetermineContentType(false);
      article_->SetContentType(CutShortField(contentType_));
    }
    nntp_->Post();
  });
}

}  // namespace nx
