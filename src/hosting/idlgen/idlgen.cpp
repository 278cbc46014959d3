// idlgen DIR: writes Newsvane.idl and Transmuta.idl into DIR from the
// servers' compiled-in type library descriptions, and beside them the member
// reference Members.md.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "hosting/idlgen/IdlWriter.h"
#include "hosting/idlgen/ReferenceWriter.h"
#include "hosting/newsvane/Newsvane_Notes.h"
#include "hosting/newsvane/Newsvane_TLB.h"
#include "hosting/transmuta/Transmuta_Notes.h"
#include "hosting/transmuta/Transmuta_TLB.h"

namespace {

void WriteFile(const std::filesystem::path& dir, const nx::hosting::TTypeLibDesc& library) {
  // The library's name becomes the file's name: "Newsvane" gives DIR/Newsvane.idl.
  const std::filesystem::path path = dir / (std::string(library.name) + ".idl");
  std::ofstream out(path, std::ios::binary);
  nx::hosting::WriteIdl(out, library);
  // Closing flushes what is still buffered, so the one test below catches a failed open, a failed
  // write and a failed flush alike.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteReferenceFile(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / "Members.md";
  std::ofstream out(path, std::ios::binary);
  nx::hosting::WriteReferenceHeading(out);
  nx::hosting::WriteReference(out, nx::hosting::Newsvane_TLB::Library, nx::hosting::Newsvane_TLB::Notes);
  nx::hosting::WriteReference(out, nx::hosting::Transmuta_TLB::Library, nx::hosting::Transmuta_TLB::Notes);
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: idlgen DIR\n");
    return 2;
  }
  try {
    WriteFile(argv[1], nx::hosting::Newsvane_TLB::Library);
    WriteFile(argv[1], nx::hosting::Transmuta_TLB::Library);
    WriteReferenceFile(argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "idlgen: %s\n", failure.what());
    return 1;
  }
  return 0;
}
