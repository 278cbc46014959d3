#include "message/nxmsg.h"
#include "core/Recorded.h"
#include "news/NNTPAuto.h"
#include "nntp/NNTP.h"

namespace nx {

bool TConn::GetAllNewsgroups(const std::string& strFileName) {
  const TCallTimeBound bound(nntp_->TimeCounter());
  return Recorded(response_, [&] {
    if (strFileName.empty()) {
      nntp_->RetrieveNewsGroupList();
    } else {
      nntp_->LoadGroupList(strFileName, TextForm());
    }
  });
}

bool TConn::SaveNewsgroupList(const std::string& strFileName) {
  return Recorded(response_, [&] { nntp_->SaveGroupList(strFileName, TextForm()); });
}

TConn::TVariant TConn::NewsGroups() {
  const TCallTimeBound bound(nntp_->TimeCounter());
  TnxNewsGroupList& list = nntp_->GroupList();
  if (list.Count() == 0) nntp_->RetrieveNewsGroupList();
  try {
    TVariant::Array names;
    names.reserve(static_cast<std::size_t>(list.Count()) + 1);
    for (int i = 0; i < list.Count(); ++i) {
      // The entry made from the block terminator is no group.
      if (list.Items(i).Name != ".") names.emplace_back(list.Items(i).Name);
    }
    names.emplace_back();  // the array ends with one empty element
    return TVariant(std::move(names));
  } catch (const std::exception&) {
    return TVariant();
  }
}

}  // namespace nx
