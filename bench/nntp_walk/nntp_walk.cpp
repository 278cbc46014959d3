// Times three walks over one connection to a news server, for comparison
// with the nntplib reference (bench/nntp_walk_reference.py):
//   nntp_walk HOST PORT GROUP
// prints "walk_next <seconds>" (GROUP, then NEXT to the end), "stat_all
// <seconds>" (STAT of every number from first to last) and "list <seconds>"
// (LIST into the group list). The connection and greeting come before the clock.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "core/Exception.h"
#include "nntp/NNTP.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs walk, which returns how many steps it took, and prints its time.
bool Timed(const char* name, const std::function<long()>& walk) {
  const auto start = Clock::now();
  const long steps = walk();
  const std::chrono::duration<double> seconds = Clock::now() - start;
  if (steps == 0) {
    std::fprintf(stderr, "%s: nothing to walk\n", name);
    return false;
  }
  std::printf("%s %.6f\n", name, seconds.count());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nntp_walk HOST PORT GROUP\n");
    return 2;
  }
  const std::string group = argv[3];
  try {
    nx::TnxNNTP client;
    client.Server = std::string(argv[1]) + ":" + argv[2];
    client.EnsureConnected();
    const bool ok =
        Timed("walk_next",
              [&] {
                client.SetNewsGroup(group);
                long moved = 0;
                while (client.MoveNext()) ++moved;
                return moved;
              }) &&
        Timed("stat_all",
              [&] {
                long stated = 0;
                for (std::int32_t n = client.FirstNumber(); n <= client.LastNumber(); ++n, ++stated) {
                  client.SelectArticle(n);
                }
                return stated;
              }) &&
        Timed("list", [&] {
          client.RetrieveNewsGroupList();
          return static_cast<long>(client.GroupList().Count());
        });
    return ok ? 0 : 1;
  } catch (const nx::Exception& error) {
    std::fprintf(stderr, "nntp_walk: %s\n", error.what());
    return 1;
  }
}
