#include "platform/Process.h"

#include "platform/posix/SystemFileName.h"

#include <cerrno>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/LastError.h"

extern char** environ;

namespace nx::platform {

namespace {

// A descriptor that becomes readable when the process ends (through the system
// call: this C library's declaration of pidfd_open lacks C linkage for C++).
int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// A child left running is reaped by a thread of its own when it ends, so that
// it does not stay behind as a zombie.
void ReapLater(pid_t pid) {
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// A relative program path with a directory part names a file from this
// process's current directory, not from the child's starting directory.
std::string ProgramPath(const std::string& program, const std::string& directory) {
  if (directory.empty() || program.find('/') == std::string::npos) return program;
  std::error_code error;
  const auto path = std::filesystem::absolute(program, error);
  return error ? program : path.string();
}

std::int32_t Fail(int error) {
  SetLastError(error);
  return kWaitFailed;
}

}  // namespace

std::int32_t SpawnAndWait(const std::vector<std::string>& arguments, const std::string& directory,
                          std::int32_t timeoutMs) {
  if (arguments.empty() || arguments.front().empty()) return Fail(ENOENT);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (const int error = posix_spawn_file_actions_init(&actions); error != 0) return Fail(error);
  int error = 0;
  if (!directory.empty()) error = posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  const std::string program = ProgramPath(arguments.front(), directory);
  pid_t pid = 0;
  if (error == 0) error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return Fail(error);

  const int pidfd = OpenProcessDescriptor(pid);
  if (pidfd < 0) {
    const int openError = errno;
    ReapLater(pid);
    return Fail(openError);
  }
  pollfd ready{pidfd, POLLIN, 0};
  int polled;
  do {
    polled = ::poll(&ready, 1, timeoutMs < 0 ? -1 : timeoutMs);
  } while (polled < 0 && errno == EINTR);
  const int pollError = errno;
  ::close(pidfd);

  if (polled < 0) {
    ReapLater(pid);
    return Fail(pollError);
  }
  if (polled == 0) {
    ReapLater(pid);
    return kWaitTimedOut;
  }
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return kWaitEnded;
}

std::int32_t RunAndWait(std::string_view commandLine, std::int16_t /*show*/, std::int32_t timeoutMs,
                        const std::string& directory, TTextForm form) {
  const auto arguments = SplitCommandLine(SystemFileName(std::string(commandLine), form));
  if (!arguments) {
    SetLastError(EINVAL);
    return kWaitFailed;
  }
  return SpawnAndWait(*arguments, SystemFileName(directory, form), timeoutMs);
}

}  // namespace nx::platform
