#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/TextForm.h"

namespace nx {

enum class SeekOrigin { Begin, Current, End };

// A byte stream with a position, the common currency between the socket,
// the message code and the file converters.
class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Writes count bytes; returns how many were written.
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t Size();

  std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }

  // Like Read/Write, but a short transfer raises EReadError / EWriteError.
  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count);
  void WriteString(std::string_view text) { WriteBuffer(text.data(), text.size()); }

  // Copies count bytes from source's position; count 0 copies all of source from its start.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// A growable in-memory stream; its bytes are directly reachable for fast scanning.
class TMemoryStream : public TStream {
 public:
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }

  void SetSize(std::int64_t size);
  // Empties the stream; its room stays for the next content.
  void Clear();
  const char* Memory() const { return data_.data(); }
  char* Memory() { return data_.data(); }
  std::string_view View() const { return data_; }
  // Takes over text as the whole content, position 0.
  void Assign(std::string text);
  std::string Release();
  void Reserve(std::size_t capacity) { data_.reserve(capacity); }
  std::size_t Capacity() const { return data_.capacity(); }
  // Gives the room beyond the content back when there is more than most of it,
  // so that a stream kept for reuse stays small after one huge content.
  void LimitCapacity(std::size_t most);

  // File names are text of the given form (platform/FileName.h).
  void LoadFromFile(const std::string& fileName, platform::TTextForm form = platform::TTextForm::AnsiCodePage);
  void SaveToFile(const std::string& fileName, platform::TTextForm form = platform::TTextForm::AnsiCodePage) const;

 private:
  std::string data_;
  std::size_t position_ = 0;
};

// The room a memory stream kept between jobs (a connection's article, a
// message's text) holds on to: enough for the large articles of binary groups,
// so that a long fetch neither gives memory back to the system nor takes it
// again for every article.
inline constexpr std::size_t MostKeptRoom = std::size_t{2} << 20;

enum class FileMode { Create, OpenRead, OpenWrite, OpenReadWrite };

// A stream on a named file. Create truncates or makes the file; the open modes need it to exist.
// The name is text of the given form (platform/FileName.h); messages show it as given.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, FileMode mode,
              platform::TTextForm form = platform::TTextForm::AnsiCodePage);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

  const std::string& FileName() const { return fileName_; }

  // Flushes and closes the file; a failure (a full disk shows up here) raises EWriteError.
  // Writers call it before reporting success; the destructor closes without reporting.
  void Close();

 protected:
  void CloseSilently() noexcept;

 private:
  std::string fileName_;
  std::FILE* file_ = nullptr;
};

}  // namespace nx
