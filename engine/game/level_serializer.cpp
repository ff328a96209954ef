// The load pipeline of the level serializer: choosing the reader, the actor
// hierarchy of XML files with the prefabs' sub-actors, the four passes over
// the skeletons, and the slices of freeing at the end.
#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/log.h"
#include "engine/core/time_logger.h"
#include "engine/core/value_text.h"
#include "engine/core/xml_parser.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_loader_binary.h"
#include "engine/game/level_loader_xml.h"
#include "engine/game/level_serializer.h"

namespace Arvenne::GameServices {

namespace {

constexpr const char* c_sClass = "Arvenne::GameServices::LevelSerializer::";

using Record = LevelSerializer::LoadLevelActorData;
using Node = LevelSerializer::Node;

const char* Attribute(const Node* node, const char* name) {
  const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
  return attribute != nullptr ? attribute->value() : nullptr;
}

// `upper` is upper case; the name matches whatever its case.
bool NameIs(const Node* node, const char* upper, size_t size) {
  if (node->name_size() != size) return false;
  const char* name = node->name();
  for (size_t i = 0; i < size; ++i) {
    const char c = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 'a' + 'A') : name[i];
    if (c != upper[i]) return false;
  }
  return true;
}

bool IsActorElement(const Node* node) {
  return node->type() == rapidxml::node_element && (NameIs(node, "ACTOR", 5) || NameIs(node, "FOLDER", 6));
}

// Every description of the tree below `desc`, `desc` included.
void CollectSubtree(const ActorDesc* desc, Array<const ActorDesc*>& out) {
  out.push_back(desc);
  for (const ActorDesc::ChildPair& child : desc->m_oChildren)
    if (child.second != nullptr) CollectSubtree(child.second, out);
}

}  // namespace

void UnlinkActorDesc(ActorDesc* desc) {
  if (desc == nullptr || desc->m_pParent == nullptr) return;
  ActorDesc::ChildList& siblings = desc->m_pParent->m_oChildren;
  for (int i = 0; i < siblings.size(); ++i) {
    if (siblings[i].second == desc) {
      siblings.RemoveAt(i);
      break;
    }
  }
  desc->m_pParent = nullptr;
}

int ILevelLoader::OpenFile(const Core::VirtualPath& path, Core::StrongPtr<Core::VirtualFile>& file) {
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  if (controller == nullptr) return Core::c_iResultFileOpen;
  return controller->OpenFile(path, file, Core::OpenFileDesc());
}

// ---- Construction -------------------------------------------------------------------------

LevelSerializer::LevelSerializer(ObjectFactory* factory) : m_pFactory(factory) {}

LevelSerializer::~LevelSerializer() {
  FreeAllSkeletons();
  delete m_pLoader;
  m_pLoader = nullptr;
  ReleaseRecordBlocks();
  m_oLoadRecords.Free();
  m_oSkeletons.Free();
}

// ---- Record pool and skeletons --------------------------------------------------------------

Record* LevelSerializer::NewRecord() {
  constexpr uint32_t perBlock = c_uiRecordBlockSize / sizeof(Record);
  if (m_oRecordBlocks.empty() || m_uiRecordsUsedInBlock >= perBlock) {
    if (m_oRecordBlocks.size() >= m_iRecordBlockLimit) {
      if (m_bRecordsExhausted) return nullptr;
      m_bRecordsExhausted = true;
      QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::LevelSerializer::NewRecord",
                   "Too many actors in one level chunk: at most %u are loaded",
                   unsigned(perBlock * m_iRecordBlockLimit));
      return nullptr;
    }
    void* block = QV_ALLOC(c_uiRecordBlockSize, 64, Memory::OT_GameProject);
    if (block == nullptr) return nullptr;
    m_oRecordBlocks.push_back(block);
    m_uiRecordsUsedInBlock = 0;
  }
  auto* base = static_cast<Record*>(m_oRecordBlocks.back());
  return new (base + m_uiRecordsUsedInBlock++) Record();
}

void LevelSerializer::ReleaseRecordBlocks() {
  m_bRecordsExhausted = false;
  for (void* block : m_oRecordBlocks) QV_FREE(block);
  m_oRecordBlocks.Free();
  m_uiRecordsUsedInBlock = 0;
}

ActorSkeleton* LevelSerializer::AppendSkeleton(Record* parent) {
  if (m_pFactory == nullptr) return nullptr;
  ActorSkeleton* skeleton = m_pFactory->AllocateActorSkeleton();
  if (skeleton == nullptr) return nullptr;
  skeleton->m_iIndex = m_oSkeletons.size();
  skeleton->m_iParentIndex = parent != nullptr && parent->m_pSkeleton != nullptr ? parent->m_pSkeleton->m_iIndex : -1;
  m_oSkeletons.push_back(skeleton);
  return skeleton;
}

void LevelSerializer::FreeSkeleton(ActorSkeleton* skeleton) {
  if (skeleton == nullptr || m_pFactory == nullptr) return;
  if (ActorDesc* desc = skeleton->m_pDesc) {
    // The children have skeletons of their own and are freed with those.
    desc->m_oChildren.clear();
    m_pFactory->FreeActorDesc(desc);
  }
  m_pFactory->FreeActorSkeleton(skeleton);
}

void LevelSerializer::FreeAllSkeletons() {
  for (ActorSkeleton* skeleton : m_oSkeletons) FreeSkeleton(skeleton);
  m_oSkeletons.clear();
}

void LevelSerializer::RemoveActorSubtree(ActorDesc* desc) {
  Array<const ActorDesc*> gone;
  CollectSubtree(desc, gone);
  std::sort(gone.begin(), gone.end());
  auto isGone = [&gone](const ActorSkeleton* skeleton) {
    return skeleton != nullptr && std::binary_search(gone.begin(), gone.end(), skeleton->m_pDesc);
  };
  UnlinkActorDesc(desc);

  // Records and skeletons stay parallel: both lose the same entries, and
  // the skeletons after them learn their new indices.
  Array<int> newIndex(m_oSkeletons.size(), -1);
  int kept = 0;
  for (int i = 0; i < m_oSkeletons.size(); ++i) {
    if (!isGone(m_oSkeletons[i])) newIndex[i] = kept++;
  }
  int keptRecords = 0;
  for (int i = 0; i < m_oLoadRecords.size(); ++i)
    if (!isGone(m_oLoadRecords[i]->m_pSkeleton)) m_oLoadRecords[keptRecords++] = m_oLoadRecords[i];
  m_oLoadRecords.shrink(keptRecords);

  // The subtree's descriptions go with their root (whose destructor frees
  // its children): the skeletons only give their own storage back.
  Array<ActorSkeleton*> freed;
  int next = 0;
  for (int i = 0; i < m_oSkeletons.size(); ++i) {
    ActorSkeleton* skeleton = m_oSkeletons[i];
    if (isGone(skeleton)) {
      freed.push_back(skeleton);
      continue;
    }
    skeleton->m_iIndex = next;
    if (skeleton->m_iParentIndex >= 0 && skeleton->m_iParentIndex < newIndex.size())
      skeleton->m_iParentIndex = newIndex[skeleton->m_iParentIndex];
    m_oSkeletons[next++] = skeleton;
  }
  m_oSkeletons.shrink(next);
  if (m_pFactory == nullptr) return;
  for (ActorSkeleton* skeleton : freed) m_pFactory->FreeActorSkeleton(skeleton);
  m_pFactory->FreeActorDesc(desc);
}

// ---- Loading --------------------------------------------------------------------------------

const LevelInfo* LevelSerializer::GetLevelInfo() const {
  if (m_pLoader == nullptr || !m_pLoader->m_oLevelInfo.m_bPresent) return nullptr;
  return &m_pLoader->m_oLevelInfo;
}

const Array<Game::LevelChunkData>* LevelSerializer::GetLevelChunks() const {
  return m_pLoader != nullptr ? &m_pLoader->m_oLevelChunks : nullptr;
}

Game::ZoneList* LevelSerializer::GetZoneList() const {
  return m_pLoader != nullptr ? m_pLoader->m_xZoneList.Get() : nullptr;
}

int LevelSerializer::LoadLevel(const Core::StrongPtr<Core::VirtualFile>& file, bool readAll) {
  static constexpr const char* function = "Arvenne::GameServices::LevelSerializer::LoadLevel";
  if (!file) return Core::c_iResultFileOpen;
  if (m_pLoader != nullptr) {
    // The previous load still owns its actors' descriptions and records:
    // replacing its reader would lose them.
    QV_LOG_ERROR(Core::LOG_GAME, function, "Level %s: the previous level load was not ended",
                 file->GetFilePath().c_str());
    return c_iResultMalformed;
  }
  char magic[4] = {0, 0, 0, 0};
  uint32_t read = 0;
  const int result = file->Read(magic, 4, &read);
  if (result != 0) return result;
  file->Seek(0, Core::VirtualFile::FROM_START);
  if (read == 4 && std::memcmp(magic, "QLMB", 4) == 0) {
    m_iFormatState = E_FORMAT_BINARY;
    m_pLoader = QV_NEW(Memory::OT_GameProject) LevelLoaderBinary(this);
  } else {
    m_iFormatState = E_FORMAT_XML;
    QV_LOG_WARNING(Core::LOG_COMMON, function, "Level %s build is not up to date (using XML instead of Binary).",
                   file->GetFilePath().c_str());
    m_pLoader = QV_NEW(Memory::OT_GameProject) LevelLoaderXml(this);
  }
  m_pLoader->Reset();
  return m_pLoader->LoadLevel(file, readAll);
}

void LevelSerializer::LoadLevelBegin() {
  m_iCursor = 0;
  m_oLoadRecords.Free();
  ReleaseRecordBlocks();
  void* block = QV_ALLOC(c_uiRecordBlockSize, 64, Memory::OT_GameProject);
  if (block != nullptr) m_oRecordBlocks.push_back(block);
  FreeAllSkeletons();
}

void LevelSerializer::LoadLevelActorHierarchy() {
  m_iCursor = 0;
  m_oLoadRecords.clear();
  if (m_pLoader != nullptr) m_pLoader->LoadLevelActorHierarchy();
}

bool LevelSerializer::IsPlayMode() {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  if (context == nullptr || engine == nullptr || context->IsEditor()) return false;
  const int build = engine->GetLaunchMode().GetIndex();
  return build != 2 && build != 3;
}

bool LevelSerializer::PassesSelectiveLoad(uint32_t id, uint32_t mask, bool playMode) {
  const bool selected = mask == 0 || (id & 0x0FFFFFFFu) == 0 || (mask & id) != 0;
  const bool allowed = !playMode || id == 0xFFFFFFFFu || (id & 0x80000000u) == 0;
  return selected && allowed;
}

bool LevelSerializer::KeepsActor(uint32_t selectiveLoadId, const String& name, bool playMode) const {
  if (m_pFactory == nullptr) return true;
  if (!PassesSelectiveLoad(selectiveLoadId, m_pFactory->GetCurrentSelectiveLoadId().GetValue(), playMode))
    return false;
  ActorFilterDelegate* filter = m_pFactory->GetActorFilterDelegate();
  return filter == nullptr || filter->Invoke(name);
}

// ---- Actor hierarchy of XML files ----------------------------------------------------------------

Record* LevelSerializer::LoadLevelActorFolders(const Node* element, Record* parent) {
  if (element == nullptr || m_pFactory == nullptr) return nullptr;
  const bool playMode = IsPlayMode();
  Record* last = nullptr;
  for (const Node* child = element->first_node(); child != nullptr; child = child->next_sibling()) {
    if (!IsActorElement(child)) continue;

    if (const char* parentUIDText = Attribute(child, "parentuid")) {
      unsigned int parentUID = 0;
      Core::DeserializeUInt32(parentUID, String(parentUIDText));
      LoadOverrideActor(child, parent, parentUID);
      continue;
    }

    ActorSkeleton* skeleton = AppendSkeleton(parent);
    if (skeleton == nullptr) return last;
    ActorDesc* desc = m_pFactory->AllocateActorDesc();
    skeleton->m_pDesc = desc;
    ActorDesc* parentDesc = parent != nullptr ? parent->m_pSkeleton->m_pDesc : nullptr;
    const bool filled = desc != nullptr && FillActorDesc(child, desc, parentDesc, false);
    if (!filled || !KeepsActor(desc->m_uiSelectiveLoadId, desc->m_sName, playMode)) {
      if (!filled && desc != nullptr)
        QV_LOG_WARNING(Core::LOG_GAME, "Arvenne::GameServices::LevelSerializer::LoadLevelActorFolders",
                       "Actor %i (%s) is no longer valid and will not be loaded", int(desc->m_uiUID),
                       desc->m_sName.c_str());
      UnlinkActorDesc(desc);
      m_oSkeletons.pop_back();
      skeleton->m_pDesc = nullptr;
      m_pFactory->FreeActorDesc(desc);
      m_pFactory->FreeActorSkeleton(skeleton);
      continue;
    }
    // Records are taken only for the actors that stay.
    Record* record = NewRecord();
    if (record == nullptr) {
      UnlinkActorDesc(desc);
      m_oSkeletons.pop_back();
      skeleton->m_pDesc = nullptr;
      m_pFactory->FreeActorDesc(desc);
      m_pFactory->FreeActorSkeleton(skeleton);
      return last;
    }
    record->m_pParent = parent;
    record->m_pSkeleton = skeleton;
    m_oLoadRecords.push_back(record);
    AddPrefabSubActors(record);
    LoadLevelActorFolders(child, record);
    last = record;
  }
  return last;
}

void LevelSerializer::LoadOverrideActor(const Node* element, Record* parent, unsigned int parentUID) {
  static constexpr const char* function = "Arvenne::GameServices::LevelSerializer::LoadLevelActorFolders";
  ActorDesc* parentDesc = parent != nullptr ? parent->m_pSkeleton->m_pDesc : nullptr;
  ActorDesc::ChildPair* pair = parentDesc != nullptr ? parentDesc->FindPrefabChild(parentUID) : nullptr;
  if (parentDesc == nullptr || pair == parentDesc->m_oChildren.end()) {
    QV_LOG_WARNING(Core::LOG_GAME, function,
                   "Sub Actor %i was not found in parent %i (%s)'s prefab and will not be loaded", int(parentUID),
                   parentDesc != nullptr ? int(parentDesc->m_uiUID) : 0,
                   parentDesc != nullptr ? parentDesc->m_sName.c_str() : "");
    return;
  }
  ActorDesc* desc = pair->second;
  Record* record = nullptr;
  for (int i = m_oLoadRecords.size() - 1; i >= 0 && record == nullptr; --i)
    if (m_oLoadRecords[i]->m_pSkeleton->m_pDesc == desc) record = m_oLoadRecords[i];
  if (record == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, function,
                 "Sub Actor %i was not found in parent %i (%s)'s prefab and will not be loaded", int(parentUID),
                 int(parentDesc->m_uiUID), parentDesc->m_sName.c_str());
    return;
  }
  if (FillActorDesc(element, desc, parentDesc, true)) {
    pair->first = desc->m_uiUID;
    LoadLevelActorFolders(element, record);
    return;
  }
  QV_LOG_WARNING(Core::LOG_GAME, function, "Actor %i (%s) is no longer valid and will not be loaded",
                 int(desc->m_uiUID), desc->m_sName.c_str());
  // The sub-actors it brought go with it.
  RemoveActorSubtree(desc);
}

void LevelSerializer::AddPrefabSubActors(Record* record) {
  if (record == nullptr || m_pFactory == nullptr) return;
  ActorDesc* desc = record->m_pSkeleton->m_pDesc;
  if (desc == nullptr || desc->m_pArchetype == nullptr) return;
  ActorDesc::ChildList subActors;
  desc->m_pArchetype->FillSubActorsList(subActors, false);
  for (const ActorDesc::ChildPair& sub : subActors) {
    if (desc->m_oIgnoredChildren.Find(sub.first) >= 0) continue;
    if (desc->FindPrefabChild(sub.first) != desc->m_oChildren.end()) {
      QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::LevelSerializer::AddPrefabSubActors",
                   "In Actor Desc %d (%s) trying to add prefab child %d(%s) twice", int(desc->m_uiUID),
                   desc->m_sName.c_str(), int(sub.first), sub.second->m_sName.c_str());
      continue;
    }
    Record* subRecord = NewRecord();
    if (subRecord == nullptr) return;
    ActorSkeleton* skeleton = AppendSkeleton(record);
    if (skeleton == nullptr) return;
    ActorDesc* subDesc = m_pFactory->AllocateActorDesc();
    if (subDesc == nullptr) {
      m_oSkeletons.pop_back();
      m_pFactory->FreeActorSkeleton(skeleton);
      return;
    }
    subDesc->m_sName = sub.second->m_sName;
    subDesc->m_pArchetype = sub.second;
    subDesc->m_pParent = desc;
    subDesc->m_uiUID = m_pFactory->GetNewUID();
    desc->m_oChildren.push_back(ActorDesc::ChildPair(subDesc->m_uiUID, subDesc));
    skeleton->m_pDesc = subDesc;
    subRecord->m_pParent = record;
    subRecord->m_pSkeleton = skeleton;
    m_oLoadRecords.push_back(subRecord);
    AddPrefabSubActors(subRecord);
  }
}

// ---- The four passes ------------------------------------------------------------------------------

template <class Step>
bool LevelSerializer::StepNextLevelActor(float& progress, Step step) {
  const int count = m_oLoadRecords.size();
  if (count == 0 || m_iCursor < 0 || m_iCursor >= count) {
    progress = 1.0f;
    m_iCursor = 0;
    return false;
  }
  step(m_iCursor, m_oLoadRecords[m_iCursor]);
  ++m_iCursor;
  if (m_iCursor < count) {
    progress = float(m_iCursor) / float(count);
    return true;
  }
  progress = 1.0f;
  m_iCursor = 0;
  return false;
}

bool LevelSerializer::AllocateNextLevelActor(float& progress) {
  return StepNextLevelActor(progress, [this](int i, Record*) { m_pFactory->AllocateActors(m_oSkeletons, i, i); });
}

bool LevelSerializer::DeserializeNextLevelActor(float& progress) {
  return StepNextLevelActor(progress, [this](int i, Record* record) {
    Actor* parentActor = record->m_pParent != nullptr ? record->m_pParent->m_pSkeleton->m_pActor : nullptr;
    m_pFactory->DeserializeActorSkeletons(m_oSkeletons, i, i, parentActor, nullptr,
                                          m_iFormatState == E_FORMAT_BINARY);
  });
}

bool LevelSerializer::DeserializeNextLevelActorComponents(float& progress) {
  return StepNextLevelActor(progress,
                            [this](int i, Record*) { m_pFactory->DeserializeActorSkeletonComponents(m_oSkeletons, i, i); });
}

bool LevelSerializer::FinalizeNextLevelActor(float& progress) {
  const bool more = StepNextLevelActor(progress, [this](int i, Record* record) {
    record->m_pSkeleton->m_pActor =
        m_pFactory->FinalizeActorSkeletons(m_oSkeletons, i, i, m_iFormatState == E_FORMAT_BINARY);
    record->m_pParent = nullptr;
  });
  if (!more) m_oLoadRecords.clear();
  return more;
}

void LevelSerializer::FillActorArray(Array<Actor*>& out) const {
  out.reserve(out.size() + m_oSkeletons.size());
  for (const ActorSkeleton* skeleton : m_oSkeletons) out.push_back(skeleton->m_pActor);
}

bool LevelSerializer::LoadLevelEnd() {
  if (m_iCursor == 0) {
    m_oLoadRecords.Free();
    ReleaseRecordBlocks();
    if (m_pLoader != nullptr) m_pLoader->Release();
  }
  int freed = 0;
  while (m_iCursor < m_oSkeletons.size()) {
    if (freed == c_iFreesPerEndCall) return false;
    FreeSkeleton(m_oSkeletons[m_iCursor]);
    m_oSkeletons[m_iCursor] = nullptr;
    ++m_iCursor;
    ++freed;
  }
  m_iCursor = 0;
  m_oSkeletons.clear();
  delete m_pLoader;
  m_pLoader = nullptr;
  m_iFormatState = E_FORMAT_NONE;
  return true;
}

// ---- Actors from text ------------------------------------------------------------------------------

Actor* LevelSerializer::LoadLayer(const String& text) {
  LoadLevelBegin();
  Core::RapidXMLParser parser;
  // A leading byte-order mark is not part of the document.
  String body = text;
  if (body.size() >= 3 && std::memcmp(body.c_str(), "\xEF\xBB\xBF", 3) == 0) body = String(body.c_str() + 3);
  Actor* first = nullptr;
  if (parser.ReadFromString(body) == 0) {
    m_iCursor = 0;
    m_oLoadRecords.clear();
    LoadLevelActorFolders(parser.SelectNodeByPath(""), nullptr);
    float progress = 0.0f;
    while (AllocateNextLevelActor(progress)) {
    }
    while (DeserializeNextLevelActor(progress)) {
    }
    while (DeserializeNextLevelActorComponents(progress)) {
    }
    while (FinalizeNextLevelActor(progress)) {
    }
    if (!m_oSkeletons.empty()) first = m_oSkeletons[0]->m_pActor;
  }
  // One call frees everything when the cursor is at 0 and few actors remain;
  // a big layer needs more.
  while (!LoadLevelEnd()) {
  }
  return first;
}

Actor* LevelSerializer::DeserializeActorFromString(const String& text, Actor* parent, Actor* insertAfter) {
  static constexpr const char* function = "Arvenne::GameServices::LevelSerializer::DeserializeActorFromString";
  if (m_pFactory == nullptr) return nullptr;
  Core::RapidXMLParser parser;
  if (parser.ReadFromString(text) != 0) return nullptr;
  const Node* element = nullptr;
  for (const Node* child = parser.SelectNodeByPath("")->first_node(); child != nullptr && element == nullptr;
       child = child->next_sibling())
    if (child->type() == rapidxml::node_element) element = child;
  if (element == nullptr) return nullptr;
  ActorDesc* desc = m_pFactory->AllocateActorDesc();
  if (desc == nullptr) return nullptr;
  if (!FillActorDesc(element, desc, nullptr, false))
    QV_LOG_ERROR(Core::LOG_GAME, function, "Error reading Actor from desc %s", text.c_str());
  Actor* actor = nullptr;
  if (FillActorDescChilds(element, desc)) actor = m_pFactory->Produce(desc, parent, insertAfter);
  m_pFactory->FreeActorDesc(desc);
  return actor;
}

}  // namespace Arvenne::GameServices
