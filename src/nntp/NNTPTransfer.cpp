#include <memory>
#include <string>
#include <vector>

#include "message/LineSplitter.h"
#include "nntp/CommandLine.h"
#include "nntp/NNTP.h"
#include "nntp/ReplyWords.h"
#include "core/MessageTable.h"
#include "core/StreamReuse.h"
#include "socket/SocketExceptions.h"
#include "core/TempFileStream.h"

// Fetching articles and header records, header batches and posting.

namespace nx {

namespace {

// The lines of a received block, split as a string list loads text.
std::vector<std::string> LinesOf(const TMemoryStream& stream) {
  TnxLineSplitter splitter;
  splitter.Append(stream.View());
  return std::move(splitter.Finish());
}

// The "Lines" header of a header block as a number; -1 when missing or not a number.
std::int32_t LineCount(const TMemoryStream& headerBlock) {
  const std::string value = GetHeaderValue(LinesOf(headerBlock), "LINES");
  // The whole value must be the number, not just its first word.
  return value.find(' ') == std::string::npos ? ReplyNumber(value, 0) : -1;
}

}  // namespace

void TnxNNTP::RetrieveArticle(const std::string& id) {
  // Without an article there is nothing to fill; refused before anything is sent.
  if (article_ == nullptr) RaiseError(msgArticleRequired);
  if (id.empty()) SendOwedSelect();
  TMemoryStream& stream = articleText_;
  const TStreamReuse reuse(stream);
  CheckArticleReply(SendCommand(CommandLine("HEAD", id)));
  // An article asked for by number becomes the server's current one: no
  // STAT is owed any more.
  if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) {
    currentNumber_ = ReplyNumber(LastReply, 1);
    owedSelect_ = 0;
  }
  ReadData(stream, -1);
  const std::int32_t lines = LineCount(stream);
  article_->Clear();
  stream.Clear();
  CheckArticleReply(SendCommand(CommandLine("ARTICLE", id)));
  ReadData(stream, lines);
  article_->LoadFromBlock(stream);
  if (OnArticleRetrieved) OnArticleRetrieved(*this);
}

void TnxNNTP::RetrieveCurrentArticle() {
  CheckGroupSelected();
  RetrieveArticle("");
}

void TnxNNTP::RetrieveArticleByNumber(std::int32_t number) {
  if (number != currentNumber_) SelectArticle(number);
  RetrieveCurrentArticle();
}

void TnxNNTP::RetrieveHeaders(TnxNgInfoItem& record) {
  CheckGroupSelected();
  SendOwedSelect();
  CheckArticleReply(SendCommand("HEAD"));
  record.ArticleNumber = ReplyNumber(LastReply, 1);
  TMemoryStream stream;
  ReadData(stream, -1);
  std::vector<std::string> lines = LinesOf(stream);
  record.swap(lines);
}

void TnxNNTP::RetrieveNextHeaders(std::int32_t count, bool append) {
  CheckGroupSelected();
  if (UseOverview && RetrieveOverviewHeaders(count, append)) return;
  WalkNextHeaders(count, append);
}

void TnxNNTP::RetrieveNextIndexRows(std::int32_t count) {
  CheckGroupSelected();
  if (RetrieveOverviewHeaders(count, false)) return;
  WalkNextHeaders(count, false);
}

void TnxNNTP::WalkNextHeaders(std::int32_t count, bool append) {
  if (!append) headerList_.Clear();
  if (batchPosition_ == -1) {
    try {
      SelectArticle(firstNumber_);
    } catch (const EServerError& error) {
      // 423: no article with that number (any more).
      if (error.Code() != 423) throw;
      if (!MoveToFirstExisting()) {
        if (OnLastHeaderRetrieved) OnLastHeaderRetrieved(*this);
        return;
      }
      firstNumber_ = currentNumber_;
    }
  } else {
    SelectArticle(batchPosition_);
    if (!MoveNext()) {
      if (OnLastHeaderRetrieved) OnLastHeaderRetrieved(*this);
      return;
    }
  }
  bool moved = true;
  std::int32_t retrieved = 0;
  do {
    auto record = std::make_unique<TnxNgInfoItem>();
    RetrieveHeaders(*record);
    headerList_.Add(std::move(record));
    if (OnNextHeaderRetrieved) OnNextHeaderRetrieved(*this, headerList_.Count() - 1);
    // A handler that cancelled has closed the socket: no NEXT can follow.
    if (Canceled()) break;
    moved = MoveNext();
    ++retrieved;
  } while (moved && retrieved != count);
  batchPosition_ = headerList_.Items(headerList_.Count() - 1).ArticleNumber;
  if (Canceled()) DoCancel();
  if (!moved && OnLastHeaderRetrieved) OnLastHeaderRetrieved(*this);
}

bool TnxNNTP::MoveToFirstExisting() {
  try {
    return MoveNext();
  } catch (const EServerError&) {
    // No current article to move on from (420): the group holds none.
    if (ReplyCode(LastReply) != 420) throw;
    return false;
  }
}

void TnxNNTP::Post() {
  if (article_ == nullptr) RaiseError(msgArticleRequired);
  article_->Validate();
  if (OnPosting) OnPosting(*this);
  TTempFileStream text;
  article_->SaveToStream(text);
  EnsureConnected();
  if (SendCommand("POST") != 340) RaiseServerError();
  SendStream(text);
  if (SendCommand(".") != 240) RaiseServerError();
  if (OnPosted) OnPosted(*this);
}

}  // namespace nx
