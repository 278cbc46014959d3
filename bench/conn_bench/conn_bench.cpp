// Times the news client's two heavy jobs over one connection, for comparison
// with the nntplib reference (bench/conn_bench_reference.py):
//   conn_bench HOST PORT BIG_GROUP COUNT HEADER_GROUP HEADERS
// prints "fetch <seconds>" (the first COUNT articles of BIG_GROUP fetched by
// number and decoded, attachments included) and "headers <seconds>" (header
// records of HEADER_GROUP in batches of 100 until HEADERS are read). The
// connection and greeting come before the clock.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "codec/Exception.h"
#include "message/nxmsg.h"
#include "nntp/NNTP.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs job, which returns whether it got what it should, and prints its time.
bool Timed(const char* name, const std::function<bool()>& job) {
  const auto start = Clock::now();
  const bool ok = job();
  const std::chrono::duration<double> seconds = Clock::now() - start;
  if (!ok) return false;
  std::printf("%s %.6f\n", name, seconds.count());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: conn_bench HOST PORT BIG_GROUP COUNT HEADER_GROUP HEADERS\n");
    return 2;
  }
  const std::string bigGroup = argv[3];
  const long count = std::atol(argv[4]);
  const std::string headerGroup = argv[5];
  const long wanted = std::atol(argv[6]);
  try {
    nx::TnxNNTP client;
    nx::TnxArticle article;
    client.SetArticle(&article);
    client.Server = std::string(argv[1]) + ":" + argv[2];
    client.EnsureConnected();
    const bool ok =
        Timed("fetch",
              [&] {
                client.SetNewsGroup(bigGroup);
                long attached = 0;
                for (long n = client.FirstNumber(); n < client.FirstNumber() + count; ++n) {
                  client.RetrieveArticleByNumber(static_cast<std::int32_t>(n));
                  for (int i = 0; i < article.Attachments().Count(); ++i) {
                    attached += static_cast<long>(article.Attachments().Items(i).Data().Size());
                  }
                }
                if (attached >= count * 1000) return true;
                std::fprintf(stderr, "fetch: only %ld attachment bytes in %ld articles\n", attached, count);
                return false;
              }) &&
        Timed("headers", [&] {
          bool last = false;
          client.OnLastHeaderRetrieved = [&](nx::TskSocket&) { last = true; };
          client.SetNewsGroup(headerGroup);
          long subjects = 0;
          while (!last && subjects < wanted) {
            client.RetrieveNextHeaders(100, false);
            nx::TnxNgInfoList& records = client.HeaderList();
            for (int i = 0; i < records.Count(); ++i) subjects += !nx::GetHeaderValue(records.Items(i), "Subject").empty();
          }
          if (subjects >= wanted) return true;
          std::fprintf(stderr, "headers: only %ld subjects\n", subjects);
          return false;
        });
    return ok ? 0 : 1;
  } catch (const nx::Exception& error) {
    std::fprintf(stderr, "conn_bench: %s\n", error.what());
    return 1;
  }
}
