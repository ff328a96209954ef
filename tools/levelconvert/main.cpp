// Bakes an XML level chunk file into the binary level form.
//
//   levelconvert [--drive NAME FOLDER]... [--rebase FROM TO] INPUT.QLM OUTPUT.QLM
//
// Each --drive maps a virtual drive ("DATA", "COMMON", "ARCHETYPES", ...) on a
// host folder, so that the prefabs the level names and the component
// archetype files ("COMMON:/ENGINE/ARCHETYPES/COMPONENTS.QLA", then
// "ARCHETYPES:/COMPONENTS.QLA") are found. The level is read as the game
// reads it; every prefab is collapsed into plain actors and the component
// archetypes' values are written into the components. --rebase replaces the
// leading FROM of every chunk path by TO (the baked chunks usually live
// elsewhere than their sources). The same input gives the same bytes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/string.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_buffer.h"
#include "engine/filesystem/memory_file.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/game/level_serializer.h"
#include "engine/gameservices/object_factory.h"
#include "tools/level_writer/level_writer.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: levelconvert [--drive NAME FOLDER]... [--rebase FROM TO] INPUT.QLM OUTPUT.QLM\n");
  return 2;
}

struct Options {
  std::vector<std::pair<std::string, std::string>> aDrives;
  std::string sRebaseFrom;
  std::string sRebaseTo;
  bool bRebase = false;
  std::string sInput;
  std::string sOutput;
};

bool Parse(int argc, char** argv, Options& options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--drive") == 0 && i + 2 < argc) {
      options.aDrives.push_back({argv[i + 1], argv[i + 2]});
      i += 2;
    } else if (std::strcmp(argv[i], "--rebase") == 0 && i + 2 < argc) {
      options.bRebase = true;
      options.sRebaseFrom = argv[i + 1];
      options.sRebaseTo = argv[i + 2];
      i += 2;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      return false;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 2) return false;
  options.sInput = positional[0];
  options.sOutput = positional[1];
  return true;
}

// The path with its leading `from` replaced by `to` (virtual paths compare
// in their canonical upper-case form).
VirtualPath Rebase(const VirtualPath& path, const std::string& from, const std::string& to) {
  const String canonicalFrom = VirtualPath(from.c_str()).AsString();
  const String& text = path.AsString();
  if (canonicalFrom.empty() || text.size() < canonicalFrom.size() ||
      std::strncmp(text.c_str(), canonicalFrom.c_str(), canonicalFrom.size()) != 0)
    return path;
  return VirtualPath((to + (text.c_str() + canonicalFrom.size())).c_str());
}

int Convert(const Options& options) {
  FileSystemController* controller = FileSystemController::GetInstance();
  for (const auto& [drive, folder] : options.aDrives) {
    const PhysicalPath host = PhysicalPath::Flatten(PhysicalFileSystem::MakeAbsolute(PhysicalPath(folder.c_str())));
    // One folder may serve several drives: a second mount of it is no error.
    const int mounted = controller->Mount(host, E_DEFAULT);
    if ((mounted != 0 && mounted != c_iResultAlreadyMounted) ||
        controller->AddAlias(VirtualPath((drive + ":/").c_str()), host) != 0) {
      std::fprintf(stderr, "levelconvert: cannot map %s on %s\n", drive.c_str(), folder.c_str());
      return 1;
    }
  }

  MemoryBuffer buffer;
  const PhysicalPath input = PhysicalFileSystem::MakeAbsolute(PhysicalPath(options.sInput.c_str()));
  if (PhysicalFileSystem::ReadAllMemoryBuffer(input, buffer) != 0) {
    std::fprintf(stderr, "levelconvert: cannot read %s\n", options.sInput.c_str());
    return 1;
  }
  StrongPtr<MemoryFile> memory(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.pData = buffer.GetBuffer();
  desc.uiSize = uint32_t(buffer.GetSize());
  desc.oPath = VirtualPath(MemoryFile::s_oMemoryDrive.AsString() + PhysicalPath(options.sInput.c_str()).GetName());
  if (memory->Create(&desc) != 0) return 1;
  StrongPtr<VirtualFile> file(memory.Get());

  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  StrongPtr<GameServices::LevelSerializer> serializer(QV_NEW(Memory::OT_GameProject)
                                                          GameServices::LevelSerializer(factory));
  serializer->LoadLevelBegin();
  if (serializer->LoadLevel(file, true) != 0) {
    std::fprintf(stderr, "levelconvert: cannot read the level %s\n", options.sInput.c_str());
    while (!serializer->LoadLevelEnd()) {
    }
    return 1;
  }
  // The level goes on without component archetypes when their files are
  // missing, as the game does.
  if (!GameServices::LevelSerializer::LoadLevelArchetypes())
    std::fprintf(stderr, "levelconvert: component archetypes not (all) found\n");
  serializer->LoadLevelActorHierarchy();

  const int actorCount = serializer->GetLoadRecordCount();
  Tools::LevelContent content;
  Tools::LevelWriter::FromSerializer(*serializer, content);
  if (options.bRebase)
    for (Game::LevelChunkData& chunk : content.aChunks)
      chunk.m_oPath = Rebase(chunk.m_oPath, options.sRebaseFrom, options.sRebaseTo);
  Array<uint8_t> bytes;
  int result = Tools::LevelWriter::WriteBinary(content, bytes);
  if (result == 0) result = Tools::LevelWriter::SaveFile(options.sOutput.c_str(), bytes.data(), size_t(bytes.size()));
  while (!serializer->LoadLevelEnd()) {
  }
  if (result != 0) {
    std::fprintf(stderr, "levelconvert: cannot write %s\n", options.sOutput.c_str());
    return 1;
  }
  std::printf("%s: %d actors, %d bytes\n", options.sOutput.c_str(), actorCount, bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return Usage();
  if (FileSystemController::CreateInstance() != 0 || GameServices::ObjectFactory::CreateInstance() != 0) {
    std::fprintf(stderr, "levelconvert: cannot start the file system\n");
    return 1;
  }
  const int result = Convert(options);
  GameServices::ObjectFactory::GetInstance()->CleanArchetypes();
  GameServices::ObjectFactory::DestroyInstance();
  FileSystemController::DestroyInstance();
  return result;
}
