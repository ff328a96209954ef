// The reader of XML level files: the level information, the chunk list and
// the zone list when the file is read, the actor hierarchy later from the
// document it keeps parsed until the load ends.
#pragma once

#include "engine/core/xml_parser.h"
#include "engine/game/level_serializer.h"

namespace Arvenne::GameServices {

class LevelLoaderXml : public ILevelLoader {
 public:
  explicit LevelLoaderXml(LevelSerializer* serializer) : ILevelLoader(serializer) {}
  ~LevelLoaderXml() override;

  bool IsLoaded() const override { return m_pParser != nullptr && m_pParser->IsOpened(); }
  // The parser's code when the file does not parse; 0 otherwise (missing
  // parts are simply absent).
  int LoadLevel(const Core::StrongPtr<Core::VirtualFile>& file, bool readAll) override;
  void Reset() override {}
  void Release() override;
  void LoadLevelActorHierarchy() override;
  bool HasPendingActors() const override { return false; }
  bool ContinueActors() override { return true; }

 private:
  void ReadLevelInfo(const LevelSerializer::Node* element);
  void ReadLevelChunks(const LevelSerializer::Node* element);

  Core::RapidXMLParser* m_pParser = nullptr;
};

}  // namespace Arvenne::GameServices
