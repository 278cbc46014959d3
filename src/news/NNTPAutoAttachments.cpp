#include <cstdint>

#include "message/nxmsg.h"
#include "core/Recorded.h"
#include "news/NNTPAuto.h"

namespace nx {

std::int16_t TConn::AttachmentCount() const {
  // The list never holds more than 16 bits count.
  static_assert(TnxAttList::MostItems <= INT16_MAX);
  return static_cast<std::int16_t>(article_->Attachments().Count());
}

bool TConn::GetAttachmentInfo(std::int16_t intAttachmentNumber) {
  return Quiet([&] {
    // Looked up before the fields are assigned, so an exception here leaves the details of the
    // previous attachment in place.
    const TnxAttItem& item = article_->Attachments().Items(intAttachmentNumber - 1);
    attContentType_ = item.ContentType();
    attFileName_ = item.FileName();
    attFileSize_ = static_cast<std::int32_t>(item.Data().View().size());
  });
}

bool TConn::SaveAttachment(std::int16_t intAttachmentNumber) {
  return Quiet([&] { article_->SaveAttachment(intAttachmentNumber - 1, attachmentDirectory_); });
}

}  // namespace nx
