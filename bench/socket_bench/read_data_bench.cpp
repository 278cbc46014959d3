#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "platform/LoopbackServer.h"
#include "socket/Socket.h"

namespace {

// A dot-terminated block of 76-byte lines, one in ten dot-stuffed.
std::string Block(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 80);
  for (std::size_t i = 0; text.size() < bytes; ++i) text += (i % 10 == 0 ? ".." : "M.") + std::string(72, 'M') + "\r\n";
  return text + ".\r\n";
}

// Reads a block of the given size from a loopback server per iteration: the
// article path from socket to memory stream, unstuffing included.
void BM_ReadData(benchmark::State& state) {
  const std::string block = Block(static_cast<std::size_t>(state.range(0)));
  nx::platform::LoopbackListener listener;
  std::thread server([&] {
    nx::platform::LoopbackConnection connection = listener.Accept(10000);
    char buffer[256];
    // One block per request line, until the client goes.
    while (connection.Receive(buffer, sizeof buffer, 10000) > 0) connection.SendAll(block);
  });
  {
    nx::TskSocket socket;
    socket.SizeInLines = true;
    socket.Server = "127.0.0.1:" + std::to_string(listener.Port());
    socket.Open();
    socket.Connect();
    for (auto _ : state) {
      socket.SendLine("ARTICLE");
      nx::TMemoryStream stream;
      socket.ReadData(stream, static_cast<std::int32_t>(state.range(1)));
      benchmark::DoNotOptimize(stream.Memory());
    }
    socket.Close();
  }
  server.join();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
}
// Arguments: block size, expected line count (-1: none given).
BENCHMARK(BM_ReadData)
    ->Args({64 << 10, -1})
    ->Args({20 << 20, -1})
    ->Args({20 << 20, (20 << 20) / 76})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
