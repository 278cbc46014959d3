#include <filesystem>

#include "core/TTextFile.h"
#include "core/nxutils.h"
#include "news/NNTPAuto.h"
#include "core/Recorded.h"
#include "platform/Charset.h"
#include "platform/FileName.h"
#include "platform/FilePath.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/SharedFile.h"

namespace nx {

namespace {

constexpr std::int16_t kShowNormal = 5;
constexpr std::int16_t kHide = 0;

// The directory part of a program path; empty when it names none.
std::string DirectoryOf(const std::string& program) {
  return std::filesystem::path(program).parent_path().string();
}

// A relative name is taken inside directory; the process's current directory
// is never changed for it.
std::string InDirectory(const std::string& directory, const std::string& fileName) {
  if (directory.empty() || std::filesystem::path(fileName).is_absolute()) return fileName;
  return platform::AddPathDelimiter(directory) + fileName;
}

}  // namespace

bool TConn::GetBodyTextFromFile(const std::string& strInputFile, bool bolEraseInputFile, bool bolShowWindow) {
  bool result = true;
  try {
    std::string directory;
    if (!pgpPath_.empty()) {
      pgpPath_ = Trim(pgpPath_);
      pgpParams_ = Trim(pgpParams_);
      directory = DirectoryOf(pgpPath_);
      if (!directory.empty() && !platform::DirectoryExists(directory, TextForm())) return false;
    }
    if (!pgpPath_.empty() && !pgpParams_.empty()) {
      const std::int32_t outcome = platform::RunAndWait(
          pgpPath_ + " " + pgpParams_, bolShowWindow ? kShowNormal : kHide, externalProgramWait_ * 100, directory);
      if (outcome == platform::kWaitFailed) {
        response_ = "Exec failed. GetLastError reports: " + std::to_string(platform::GetLastError());
      }
    }

    const std::string fileName = InDirectory(directory, strInputFile);
    if (!platform::WaitForFileAccess(fileName, {platform::FileAccess::Read, platform::FileShare::DenyWrite},
                                     TextForm())) {
      response_ = "Timed out waiting for file access.";
      return false;
    }

    try {
      TTextFile file(fileName, TextForm());
      if (const int openError = OpenTextShared(file); openError != 0) {
        result = false;
        response_ = "Error opening Input file. Error #" + std::to_string(openError);
      } else {
        std::string line;
        while (!file.Eof()) {
          if (const int readError = file.ReadLn(line); readError != 0) {
            result = false;
            response_ = "Error " + std::to_string(readError) + " occurred during file read.";
            break;
          }
          // Unicode text is UTF-8 inside; a file in another charset reads as undeclared text.
          bodyLines_.push_back(unicodeText_ ? platform::DecodeUndeclared(line) : line);
        }
        file.Close();
      }
      if (bolEraseInputFile) {
        platform::RemoveFile(fileName, TextForm());
      }
    } catch (const std::exception& failure) {
      result = false;
      response_ = FailureText(failure);
    }
  } catch (const std::exception&) {
    result = false;
  }
  return result;
}

}  // namespace nx
