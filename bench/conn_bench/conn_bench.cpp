// Times the news object's two heavy jobs over one connection, for comparison
// with the nntplib reference (bench/conn_bench_reference.py):
//   conn_bench HOST PORT BIG_GROUP COUNT HEADER_GROUP HEADERS [TLS_PORT CA_FILE]
// prints "fetch <seconds>" (the first COUNT articles of BIG_GROUP fetched by
// number and decoded, attachments included) and "headers <seconds>" (header
// records of HEADER_GROUP in batches of 100 until HEADERS are read) and
// "overview <seconds>" (the same pages with UseOverview) and "index <seconds>"
// (the same pages of index rows with GetNextOverview); with a TLS port also
// "tls <seconds>", the fetch again over TLS from the first byte. Each
// connection, its greeting and handshake come before the clock.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>

#include "news/NNTPAuto.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Failed(const char* job, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", job, why.c_str());
  return false;
}

// Runs job, which returns whether it got what it should, and prints its time.
bool Timed(const char* name, const std::function<bool()>& job) {
  const auto start = Clock::now();
  const bool ok = job();
  const std::chrono::duration<double> seconds = Clock::now() - start;
  if (!ok) return false;
  std::printf("%s %.6f\n", name, seconds.count());
  return true;
}

// The first count articles of group fetched by number and decoded.
bool Fetch(nx::TConn& conn, const std::string& group, long count) {
  if (!conn.SetNewsgroup(group)) return Failed("fetch", conn.Response());
  long attached = 0;
  const long first = conn.FirstArticle();
  for (long n = first; n < first + count; ++n) {
    if (!conn.GetArticleByNumber(static_cast<std::int32_t>(n))) return Failed("fetch", conn.Response());
    for (std::int16_t i = 1; i <= conn.AttachmentCount(); ++i) {
      if (conn.GetAttachmentInfo(i)) attached += conn.AttFileSize();
    }
  }
  if (attached >= count * 1000) return true;
  return Failed("fetch", "only " + std::to_string(attached) + " attachment bytes");
}

using PageMember = nx::TConn::TVariant (nx::TConn::*)(std::int32_t);

// Pages of 100 rows (header rows, or index rows with page set to
// GetNextOverview) until wanted subjects are read.
bool PagedSubjects(const char* job, nx::TConn& conn, long wanted, PageMember page = &nx::TConn::GetNextArticleHeaders) {
  long subjects = 0;
  while (subjects < wanted) {
    const nx::TConn::TVariant rows = (conn.*page)(100);
    // Every page ends with one empty element; a page of that alone is the end.
    if (rows.UpperBound() < 1) break;
    for (const nx::TConn::TVariant& row : rows.AsArray()) {
      if (!row.IsEmpty()) subjects += !row.AsArray().at(1).AsString().empty();
    }
  }
  if (subjects >= wanted) return true;
  return Failed(job, "only " + std::to_string(subjects) + " subjects");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 9) {
    std::fprintf(stderr, "usage: conn_bench HOST PORT BIG_GROUP COUNT HEADER_GROUP HEADERS [TLS_PORT CA_FILE]\n");
    return 2;
  }
  const std::string bigGroup = argv[3];
  const long count = std::atol(argv[4]);
  const std::string headerGroup = argv[5];
  const long wanted = std::atol(argv[6]);
  try {
    nx::TConn conn;
    conn.SetServer(std::string(argv[1]) + ":" + argv[2]);
    if (!conn.SetNewsgroup(headerGroup)) {
      std::fprintf(stderr, "conn_bench: %s\n", conn.Response().c_str());
      return 1;
    }
    bool ok = Timed("fetch", [&] { return Fetch(conn, bigGroup, count); }) &&
        Timed("headers", [&] {
          if (!conn.SetNewsgroup(headerGroup)) return Failed("headers", conn.Response());
          return PagedSubjects("headers", conn, wanted);
        }) &&
        // Another group first, so that selecting the header group again restarts paging.
        conn.SetNewsgroup(bigGroup) && Timed("overview", [&] {
          conn.SetUseOverview(true);
          if (!conn.SetNewsgroup(headerGroup)) return Failed("overview", conn.Response());
          return PagedSubjects("overview", conn, wanted);
        }) &&
        conn.SetNewsgroup(bigGroup) && Timed("index", [&] {
          if (!conn.SetNewsgroup(headerGroup)) return Failed("index", conn.Response());
          return PagedSubjects("index", conn, wanted, &nx::TConn::GetNextOverview);
        });
    if (ok && argc == 9) {
      nx::TConn secure;
      secure.SetServer(std::string(argv[1]) + ":" + argv[7]);
      secure.SetEncryption(1);
      secure.SetCAFile(argv[8]);
      if (!secure.SetNewsgroup(headerGroup)) {
        std::fprintf(stderr, "conn_bench: %s\n", secure.Response().c_str());
        return 1;
      }
      ok = Timed("tls", [&] { return Fetch(secure, bigGroup, count); });
    }
    return ok ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "conn_bench: %s\n", error.what());
    return 1;
  }
}
