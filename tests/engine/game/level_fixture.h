// Shared set-up of the level file tests: an object factory with two test
// component classes (plain values, a nested registry, a list of registries
// and dynamic members), a file system whose DATA, COMMON and ARCHETYPES
// drives are folders of a temporary folder, and helpers that run a level
// file through the serializer the way the level loader does and describe the
// actors it builds as text, so that two loads compare as strings.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_file.h"
#include "engine/game/level_serializer.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/reflection/member_makers.h"
#include "engine/reflection/member_registry.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::LevelTest {

class Item : public Core::MemberRegistry {
  QV_MEMBER_REGISTRY(Item);

 public:
  int m_iValue = 0;
  String m_sLabel;
};

// Every kind of value a level file stores.
class ValuesComponent : public Component {
  QV_MEMBER_REGISTRY(ValuesComponent);

 public:
  ValuesComponent(Actor& owner, CreationDesc& desc);
  static StringId TypeName();

  void GetDynamicMembers(Array<StringId>* names) const override;
  Core::Variant GetDynamicMemberValue(const StringId& name) const override;
  bool SetDynamicMemberValue(const StringId& name, const Core::Variant& value) override;

  int m_iCount = 0;
  float m_fSpeed = 1.0f;
  String m_sLabel;
  Math::Vector3 m_vOffset{0.0f, 0.0f, 0.0f};
  bool m_bOn = false;
  Item m_oNested;
  Core::MemberRegistryHolder m_oNestedHolder;
  Core::MemberRegistryArray m_oItems;
  std::map<std::string, Core::Variant> m_oDynamic;
};

class OtherComponent : public Component {
  QV_MEMBER_REGISTRY(OtherComponent);

 public:
  OtherComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  static StringId TypeName();
  int m_iLevel = 0;
};

// What a load built.
struct Loaded {
  int iResult = 0;
  Array<Actor*> aActors;
  // The actors as text (Describe), roots in order.
  std::string sText;
};

class LevelFixture : public ::testing::Test {
 public:
  static Core::StrongPtr<Core::VirtualFile> MemoryFileOf(const std::string& bytes, const char* name = "LEVEL.QLM");
  static void EndLoad(LevelSerializer& serializer);
  // One line per actor, depth first: depth, name, UID, placement, flags,
  // masks, selective-load id, then each component's class and the text of
  // every saved member.
  static std::string Describe(const Actor* actor, int depth = 0);
  static std::string DescribeAll(const Array<Actor*>& actors);

 protected:
  void SetUp() override;
  void TearDown() override;

  ObjectFactory& Factory() { return *ObjectFactory::GetInstance(); }
  // A fresh factory (and archetype cache), as a new run has.
  void RestartFactory();

  // A host file under the temporary folder; "DATA/X.QLA" is "DATA:/X.QLA".
  void Put(const std::string& name, const std::string& text) { m_oFolder.Put(name, text); }

  // LoadLevelBegin, LoadLevel, the archetypes, the hierarchy; then `between`
  // (while the descriptions exist), the four passes and FillActorArray.
  // LoadLevelEnd is left to the caller (EndLoad).
  template <class Between>
  Loaded Load(LevelSerializer& serializer, const std::string& bytes, Between between);
  Loaded Load(LevelSerializer& serializer, const std::string& bytes) {
    return Load(serializer, bytes, [](LevelSerializer&) {});
  }

  Core::Testing::TempFolder m_oFolder;
  Core::StrongPtr<LevelSerializer> m_xSerializer;
};

template <class Between>
Loaded LevelFixture::Load(LevelSerializer& serializer, const std::string& bytes, Between between) {
  Loaded loaded;
  serializer.LoadLevelBegin();
  loaded.iResult = serializer.LoadLevel(MemoryFileOf(bytes), true);
  if (loaded.iResult != 0) return loaded;
  LevelSerializer::LoadLevelArchetypes();
  serializer.LoadLevelActorHierarchy();
  between(serializer);
  float progress = 0.0f;
  while (serializer.AllocateNextLevelActor(progress)) {
  }
  while (serializer.DeserializeNextLevelActor(progress)) {
  }
  while (serializer.DeserializeNextLevelActorComponents(progress)) {
  }
  serializer.FillActorArray(loaded.aActors);
  while (serializer.FinalizeNextLevelActor(progress)) {
  }
  for (Actor* actor : loaded.aActors)
    if (actor != nullptr && !actor->HasParent()) loaded.sText += Describe(actor);
  return loaded;
}

}  // namespace Arvenne::GameServices::LevelTest

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::LevelTest::Item)
