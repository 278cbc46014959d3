// The external program of the GetBodyTextFromFile scripts:
//   body-writer FILE LINE...
// writes each LINE to FILE with CR LF after it, as a signing tool would leave
// its output for the news object to read.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: body-writer FILE LINE...\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  for (int i = 2; i < argc; ++i) std::fprintf(out, "%s\r\n", argv[i]);
  return std::fclose(out) == 0 ? 0 : 1;
}
