// The Windows notification window and socket library binding on the system
// itself (run under Wine by the test runner): posting across threads, the
// pump's handling of the thread's other messages (where it stops) and of a quit request,
// destruction from another thread, the functions found by name and an
// asynchronous lookup answered through the window; an external program run
// and waited for, and the wait for a file another handle holds for writing.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/LastError.h"
#include "platform/NotificationWindow.h"
#include "platform/Process.h"
#include "platform/SharedFile.h"
#include "platform/WinsockApi.h"
#include "platform/win32/Windows.h"

using namespace nx::platform;

namespace {

// Raised by Check and turned into the exit code at the end of main; a failure does not stop the
// tests that follow.
int failures = 0;

void Check(bool condition, const char* what) {
  if (condition) return;
  ++failures;
  std::printf("FAIL %s\n", what);
}

// Gives up after 100 pumps, so a notification that never comes yields a short list and not a hang.
// Callers must therefore check the size or content of what they get. It has to run on the thread
// that created the window.
std::vector<Notification> PumpUntil(NotificationWindow& window, std::size_t count) {
  std::vector<Notification> received;
  for (int round = 0; round < 100 && received.size() < count; ++round) {
    window.Pump(100, [&](const Notification& notification) { received.push_back(notification); });
  }
  return received;
}

void PostsFromAnotherThreadArriveInOrder() {
  NotificationWindow window;
  std::thread poster([post = window.Poster()] {
    for (unsigned message = 1; message <= 3; ++message) post(Notification{message, 0, 0, {}, 0, {}});
  });
  const std::vector<Notification> received = PumpUntil(window, 3);
  poster.join();
  Check(received.size() == 3, "three posts received");
  for (std::size_t i = 0; i < received.size(); ++i) Check(received[i].message == i + 1, "posts in order");
}

// Kept outside the tests because a window procedure is a plain function and cannot capture a local
// counter.
int hostMessages = 0;

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7) ++hostMessages;
  return ::DefWindowProcA(window, message, wParam, lParam);
}

// A window of the script host's, counting its messages in hostMessages.
HWND NewHostWindow() {
  WNDCLASSA hostClass{};
  hostClass.lpfnWndProc = HostProcedure;
  hostClass.hInstance = ::GetModuleHandleA(nullptr);
  // Two tests call this function. The second registration fails because the class already exists,
  // and the window is then created from the first one.
  hostClass.lpszClassName = "TestHostWindow";
  ::RegisterClassA(&hostClass);
  // Reset for each new window, so every test counts from zero.
  hostMessages = 0;
  // HWND_MESSAGE makes a message-only window: it is never shown and gets no broadcasts, so stray
  // system messages are kept away from the test.
  return ::CreateWindowExA(0, "TestHostWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, hostClass.hInstance,
                           nullptr);
}

void ThePumpDispatchesTheThreadsOtherMessages() {
  const HWND host = NewHostWindow();
  NotificationWindow window;
  ::PostMessageA(host, WM_USER + 7, 0, 0);
  // The return value counts notifications only. The host's message is dispatched to its own window
  // procedure and so shows up in hostMessages, not here.
  const int handed = window.Pump(50, [](const Notification&) {});
  Check(handed == 0, "nothing of the host's is handed out");
  Check(hostMessages == 1, "the host's message dispatched during the wait");
  ::DestroyWindow(host);
}

// A pump ends at the message that brought a notification; what was queued
// behind it is dispatched, in order, by the next pump.
void APumpEndsAtANotificationAndTheNextDispatchesTheRest() {
  const HWND host = NewHostWindow();
  NotificationWindow window;
  ::PostMessageA(host, WM_USER + 7, 0, 0);
  window.Post(Notification{5, 0, 0, {}, 0, {}});
  ::PostMessageA(host, WM_USER + 7, 0, 0);
  std::vector<unsigned> handed;
  const auto collect = [&](const Notification& notification) { handed.push_back(notification.message); };
  Check(window.Pump(1000, collect) == 1 && handed == std::vector<unsigned>{5}, "the notification handed out");
  Check(hostMessages == 1, "the host's message before it dispatched, the one behind it not yet");
  Check(window.Pump(0, collect) == 0 && hostMessages == 2, "the next pump dispatches the rest");
  ::DestroyWindow(host);
}

void AQuitRequestIsHandedBack() {
  NotificationWindow window;
  ::PostQuitMessage(3);
  // A pump that swallowed the quit request would keep the host's own message loop from ending, so
  // the request has to be in the queue again afterwards, with its exit code 3 intact.
  Check(window.Pump(20, [](const Notification&) {}) == 0, "a quit request is no notification");
  MSG message;
  // PM_REMOVE also clears the request away, so it cannot disturb the pumps of the tests that
  // follow on this thread.
  Check(::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && message.wParam == 3,
        "the quit request is in the thread's queue again");
}

void AWindowReleasedOnAnotherThreadIsDestroyedByItsOwner() {
  auto window = std::make_unique<NotificationWindow>();
  // The raw handle is kept because the object will be gone when the window's state is asked for.
  const HWND handle = reinterpret_cast<HWND>(window->SystemHandle());
  Check(::IsWindow(handle), "a system window");
  // Windows lets only the creating thread destroy a window, so a release elsewhere has to leave
  // the work to the owner. The join makes sure that the release is complete before the check.
  std::thread([&window] { window.reset(); }).join();
  Check(::IsWindow(handle), "not destroyed by another thread");
  // The released object can no longer be pumped, so a second window on the same thread does it:
  // pumping either one serves the messages of the whole thread.
  NotificationWindow other;
  other.Pump(20, [](const Notification&) {});
  Check(!::IsWindow(handle), "destroyed once its owner pumps");
}

// The cast is unchecked: Function must be the type that belongs to the name. The result is null
// for an unknown name or if the library is not loaded, so it is called only for names tested in
// the loop below.
template <class Function>
Function Find(const char* name) {
  return reinterpret_cast<Function>(FindSocketFunction(name));
}

void TheLibraryIsFoundByNameAndAnswersThroughTheWindow() {
  Check(LoadSocketLibrary("no-such-winsock.dll") == nullptr, "a missing library does not load");
  Check(FindSocketFunction("socket") == nullptr, "nothing found before the library is loaded");
  void* library = LoadSocketLibrary(SocketLibraryFileName());
  Check(library != nullptr, "the socket library loads");
  for (const char* name : {"WSAStartup", "WSACleanup", "socket", "connect", "closesocket", "recv", "send", "htons",
                           "inet_addr", "WSAGetLastError", "WSAIsBlocking", "WSACancelBlockingCall",
                           "WSAAsyncGetHostByName", "WSAAsyncGetServByName", "WSACancelAsyncRequest",
                           "WSAAsyncSelect", "gethostbyname", "gethostname", "getservbyname",
                           "WSAAsyncGetAddrInfo"}) {
    Check(FindSocketFunction(name) != nullptr, (std::string("found ") + name).c_str());
  }
  Check(FindSocketFunction("NoSuchFunction") == nullptr, "an unknown name is not found");

  Check(Find<WSAStartupFunction>("WSAStartup")(0x0101) == 0, "start-up");
  // 127.0.0.1 in network order, as a little-endian machine holds it.
  const std::uint32_t loopback = 0x0100007Fu;
  Check(Find<InetAddrFunction>("inet_addr")("127.0.0.1") == loopback &&
            Find<InetAddrFunction>("inet_addr")("no address") == AddressNone,
        "inet_addr");
  NotificationWindow window;
  const AsyncHandle request =
      Find<WSAAsyncGetHostByNameFunction>("WSAAsyncGetHostByName")(&window, HostLookupMessage, "localhost");
  Check(request != 0, "a lookup starts");
  const std::vector<Notification> received = PumpUntil(window, 1);
  bool answered = false;
  for (const Notification& notification : received) {
    answered = notification.message == HostLookupMessage && notification.handle == request &&
               NotificationError(notification.lParam) == 0 && !notification.addresses.empty() &&
               notification.addresses.front() == loopback;
  }
  Check(answered, "localhost answered with 127.0.0.1 through the window");
  std::vector<std::uint32_t> addresses;
  Check(Find<GetHostByNameFunction>("gethostbyname")("localhost", &addresses) && addresses.front() == loopback,
        "synchronous lookup");
  // The resolver of ws2_32.dll answers through the window too, IPv6 included.
  const AsyncHandle addressRequest =
      Find<WSAAsyncGetAddrInfoFunction>("WSAAsyncGetAddrInfo")(&window, AddressLookupMessage, "::1");
  Check(addressRequest != 0, "an address lookup starts");
  bool found6 = false;
  for (const Notification& notification : PumpUntil(window, 1)) {
    found6 = found6 || (notification.message == AddressLookupMessage && notification.handle == addressRequest &&
                        NotificationError(notification.lParam) == 0 && notification.found.size() == 1 &&
                        notification.found[0].family == AddressFamilyInet6 && notification.found[0].address6[15] == 1);
  }
  Check(found6, "::1 answered as an IPv6 address through the window");
  const SocketHandle socket6 = Find<SocketFunction>("socket")(AddressFamilyInet6, SocketTypeStream, 0);
  Check(socket6 != InvalidSocket, "an IPv6 socket");
  if (socket6 != InvalidSocket) Find<CloseSocketFunction>("closesocket")(socket6);
  const SocketHandle socket = Find<SocketFunction>("socket")(AddressFamilyInet, SocketTypeStream, 0);
  Check(socket != InvalidSocket, "a socket");
  Check(Find<WSAAsyncSelectFunction>("WSAAsyncSelect")(socket, &window, SocketEventMessage, 51) == 0,
        "events selected for the window");
  Check(Find<CloseSocketFunction>("closesocket")(socket) == 0, "closed");
  Check(Find<CloseSocketFunction>("closesocket")(socket) != 0 &&
            Find<WSAGetLastErrorFunction>("WSAGetLastError")() == ErrorNotSocket,
        "the library's own error number");
  Check(Find<WSACleanupFunction>("WSACleanup")() == 0, "clean-up");

  UnloadSocketLibrary(library);
  Check(FindSocketFunction("socket") == nullptr, "nothing found once unloaded");
}

std::string TempDirectory() {
  char directory[MAX_PATH + 1];
  ::GetTempPathA(sizeof directory, directory);
  return directory;
}

// A file that cannot be opened reads as empty, so a missing output file makes the search in the
// caller fail.
std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void ProgramsRunInTheirDirectoryAndAreWaitedFor() {
  char self[MAX_PATH];
  ::GetModuleFileNameA(nullptr, self, sizeof self);
  // The directory may remain from an earlier run, which does no harm. The old where.txt is deleted
  // so that the text found later must come from this run.
  const std::string directory = TempDirectory() + "run-and-wait";
  ::CreateDirectoryA(directory.c_str(), nullptr);
  ::DeleteFileA((directory + "\\where.txt").c_str());
  // The redirection names a relative file, so the directory is tested twice: by where the file
  // appears and by the path that cd writes into it.
  Check(RunAndWait("cmd.exe /c cd > where.txt", 0, 20000, directory) == kWaitEnded, "a program ended");
  Check(ReadAll(directory + "\\where.txt").rfind("run-and-wait") != std::string::npos,
        "started in the given directory");
  // Starts this very program with --sleep, which makes main sleep for 3000 ms, well past the limit
  // of 50. The quotes keep a path with spaces together as one argument.
  Check(RunAndWait(std::string("\"") + self + "\" --sleep", 0, 50, "") == kWaitTimedOut,
        "a program still running at the time-out");
  // The error number is read only after the run has failed and with no call in between. The
  // namespace is spelled out because Windows has a global function of the same name.
  Check(RunAndWait("no-such-program-here.exe", 5, 1000, "") == kWaitFailed &&
            nx::platform::GetLastError() == ERROR_FILE_NOT_FOUND,
        "a program that cannot start, with the system's reason");
}

void TheFileWaitOutlastsAWriter() {
  const std::string path = TempDirectory() + "file-wait.txt";
  // The stream is a temporary, closed at the end of this statement, so it no longer holds the file
  // when the writer opens it.
  std::ofstream(path) << "text";
  // The writer lets others read. The conflict arises only because the probe wants to deny writing
  // while this handle already has write access.
  const HANDLE writer = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(writer != INVALID_HANDLE_VALUE, "a writer holds the file");
  TSharedFile probe;
  Check(probe.Open(path, {FileAccess::Read, FileShare::DenyWrite}) == ERROR_SHARING_VIOLATION,
        "denying writes to a file being written is a sharing violation");
  // The writer is closed about 200 ms later from a second thread, since this one is then blocked
  // in the wait.
  std::thread closer([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::CloseHandle(writer);
  });
  Check(WaitForFileAccess(path, {FileAccess::Read, FileShare::DenyWrite}), "opens once the writer is gone");
  // A thread must be joined before its object is destroyed, or the program is terminated.
  closer.join();
  ::DeleteFileA(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // The program started by the run-and-wait test: it outlasts the wait.
  if (argc > 1 && std::strcmp(argv[1], "--sleep") == 0) {
    ::Sleep(3000);
    // Returns before any test runs; otherwise the child would run the same tests and start a child
    // of its own.
    return 0;
  }
  ProgramsRunInTheirDirectoryAndAreWaitedFor();
  TheFileWaitOutlastsAWriter();
  PostsFromAnotherThreadArriveInOrder();
  ThePumpDispatchesTheThreadsOtherMessages();
  APumpEndsAtANotificationAndTheNextDispatchesTheRest();
  AQuitRequestIsHandedBack();
  AWindowReleasedOnAnotherThreadIsDestroyedByItsOwner();
  TheLibraryIsFoundByNameAndAnswersThroughTheWindow();
  std::printf("%s\n", failures == 0 ? "all passed" : "failed");
  return failures == 0 ? 0 : 1;
}
