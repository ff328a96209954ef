// Builds a package file (".QKG") from host files.
//
//   package [-c store|zlib|lz4] OUTPUT.QKG BASE PATH...
//
// Every file named by a PATH (a file, or a folder taken with everything under
// it) must lie under BASE; its entry name is its path relative to BASE, which
// is how the game finds it when BASE is its runtime folder. Hidden names
// (starting with ".") are skipped.
#include <cstdio>
#include <cstring>

#include "engine/core/string.h"
#include "engine/filesystem/memory_buffer.h"
#include "engine/filesystem/package_writer.h"
#include "engine/filesystem/physical_file_system.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: package [-c store|zlib|lz4] OUTPUT.QKG BASE PATH...\n");
  return 2;
}

bool IsHidden(const PhysicalPath& path) {
  for (PhysicalPath p = path; !p.empty() && !p.IsRootPath(); p = p.GetParent()) {
    const String name = p.GetName();
    if (!name.empty() && name[0] == '.') return true;
    if (p.GetParent() == p) break;
  }
  return false;
}

int AddOne(PackageWriter& writer, const PhysicalPath& base, const PhysicalPath& file, QkgCompression compression) {
  if (!base.IsParentOf(file)) {
    std::fprintf(stderr, "package: %s is not under %s\n", file.c_str(), base.c_str());
    return 1;
  }
  MemoryBuffer buffer;
  if (PhysicalFileSystem::ReadAllMemoryBuffer(file, buffer) != 0) {
    std::fprintf(stderr, "package: cannot read %s\n", file.c_str());
    return 1;
  }
  const String name = file.Subtract(base);
  if (writer.AddFile(name, buffer.GetBuffer(), buffer.GetSize(), compression) != 0) {
    std::fprintf(stderr, "package: cannot add %s\n", file.c_str());
    return 1;
  }
  std::printf("%s\n", name.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QkgCompression compression = QKG_ZLIB;
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "-c") == 0) {
    const char* kind = argv[arg + 1];
    if (std::strcmp(kind, "store") == 0)
      compression = QKG_STORED;
    else if (std::strcmp(kind, "zlib") == 0)
      compression = QKG_ZLIB;
    else if (std::strcmp(kind, "lz4") == 0)
      compression = QKG_LZ4;
    else
      return Usage();
    arg += 2;
  }
  if (argc - arg < 3) return Usage();
  const PhysicalPath output = PhysicalFileSystem::MakeAbsolute(PhysicalPath(argv[arg]));
  const PhysicalPath base = PhysicalPath::Flatten(PhysicalFileSystem::MakeAbsolute(PhysicalPath(argv[arg + 1])));

  PackageWriter writer;
  for (int i = arg + 2; i < argc; ++i) {
    const PhysicalPath path = PhysicalPath::Flatten(PhysicalFileSystem::MakeAbsolute(PhysicalPath(argv[i])));
    switch (PhysicalFileSystem::GetHostEntry(path)) {
      case PhysicalFileSystem::HOST_FOLDER:
        // The listing holds regular files only and goes through each folder
        // once, however links loop.
        for (const PhysicalPath& file : PhysicalFileSystem::GetFileList(path, "*", true))
          if (!IsHidden(PhysicalPath(file.Subtract(base))) && AddOne(writer, base, file, compression) != 0) return 1;
        break;
      case PhysicalFileSystem::HOST_OTHER:
        // A pipe would block the read for ever, a device never end it.
        std::fprintf(stderr, "package: warning: %s is skipped: not a file or a folder\n", path.c_str());
        break;
      default:
        if (AddOne(writer, base, path, compression) != 0) return 1;
        break;
    }
  }
  if (writer.WriteToHost(output) != 0) {
    std::fprintf(stderr, "package: cannot write %s\n", output.c_str());
    return 1;
  }
  std::printf("%d entries written to %s\n", writer.GetEntryCount(), output.c_str());
  return 0;
}
