// The reader of level chunk files (".QLM") and of archetype files (".QLA").
//
// A level file is binary (it starts with "QLMB", LevelLoaderBinary) or XML
// (LevelLoaderXml); the serializer picks the reader by those four bytes and
// keeps it (an ILevelLoader) until the load ends. The reader yields the
// level information, the chunk list and the zone list at once, then one
// description and one skeleton per actor; the serializer adds the actors that
// prefabs bring and hands the skeletons to the object factory in four passes
// that the level loader runs one actor at a time, so a level is built over
// several frames. Both formats end in the same descriptions, so nothing past
// the reader knows which one was read.
//
// The same actor-element readers serve archetype files, layers and single
// actors read from XML text.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/game/level_chunk_data.h"
#include "engine/game/zone.h"
#include "engine/gameservices/actor_desc.h"
#include "engine/gameservices/object_factory.h"
#include "engine/math/vector.h"

class TiXmlElement;

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace Arvenne::GameServices {

class LevelSerializer;

// What the main chunk's file says about the whole level.
struct LevelInfo {
  bool m_bPresent = false;
  Math::Vector3 m_vBottomLeft{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vShiftBoundary{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vTileSize{0.0f, 0.0f, 0.0f};
};

// The reader of one level file, kept by the serializer from LoadLevel until
// LoadLevelEnd.
class ILevelLoader {
 public:
  explicit ILevelLoader(LevelSerializer* serializer) : m_pSerializer(serializer) {}
  virtual ~ILevelLoader() = default;
  ILevelLoader(const ILevelLoader&) = delete;
  ILevelLoader& operator=(const ILevelLoader&) = delete;

  virtual bool IsLoaded() const = 0;
  // Reads the file's header part (and, for the binary form when `readAll`
  // is set, every actor and component). 0 or an error code.
  virtual int LoadLevel(const Core::StrongPtr<Core::VirtualFile>& file, bool readAll) = 0;
  virtual void Reset() = 0;
  virtual void Release() = 0;
  // Hands the actors to the serializer as load records and skeletons.
  virtual void LoadLevelActorHierarchy() = 0;
  virtual bool HasPendingActors() const = 0;
  // Reads the next slice of actors; true when everything is read.
  virtual bool ContinueActors() = 0;
  // Opens through the file system controller with default options.
  int OpenFile(const Core::VirtualPath& path, Core::StrongPtr<Core::VirtualFile>& file);

  LevelInfo m_oLevelInfo;
  Array<Game::LevelChunkData> m_oLevelChunks;
  // Handed on to the level chunk, which keeps its own reference: the loader
  // lets go of its one when it goes, so a list nobody took is freed then.
  Core::StrongPtr<Game::ZoneList> m_xZoneList;
  LevelSerializer* m_pSerializer;
};

class LevelSerializer : public Core::Intrusive {
 public:
  using Node = rapidxml::xml_node<char>;

  // One actor of the load: its skeleton and the record of its parent (null
  // for a root, and once the actor is finalized).
  struct LoadLevelActorData {
    LoadLevelActorData* m_pParent = nullptr;
    ActorSkeleton* m_pSkeleton = nullptr;
  };

  enum FormatState : int { E_FORMAT_XML = 0, E_FORMAT_BINARY = 1, E_FORMAT_NONE = 3 };

  static constexpr int c_iResultMalformed = 0x10000;
  static constexpr int c_iResultWrongMagic = 0x1000A;
  // Load records come from blocks of this size; a load needing more blocks
  // than the maximum fails cleanly.
  static constexpr uint32_t c_uiRecordBlockSize = 64 * 1024;
  static constexpr int c_iMaxRecordBlocks = 128;
  // LoadLevelEnd frees at most this many actors' descriptions per call.
  static constexpr int c_iFreesPerEndCall = 15;

  explicit LevelSerializer(ObjectFactory* factory);
  ~LevelSerializer() override;
  LevelSerializer(const LevelSerializer&) = delete;
  LevelSerializer& operator=(const LevelSerializer&) = delete;

  // ---- Level loading (main thread, except LoadLevel, which the
  // asynchronous loader's dispatch thread may run with `readAll` set).
  // Picks the reader from the first four bytes and reads the header part.
  // A load that was not ended by LoadLevelEnd is never replaced: 0x10000.
  int LoadLevel(const Core::StrongPtr<Core::VirtualFile>& file, bool readAll);
  bool IsLevelLoaded() const { return m_pLoader != nullptr && m_pLoader->IsLoaded(); }
  bool IsLevelLoading() const { return m_pLoader != nullptr; }
  ILevelLoader* GetLevelLoader() const { return m_pLoader; }
  // Null without a loader or without level information.
  const LevelInfo* GetLevelInfo() const;
  // Null without a loader.
  const Array<Game::LevelChunkData>* GetLevelChunks() const;
  Game::ZoneList* GetZoneList() const;

  // Frees what a previous load left and starts a new one.
  void LoadLevelBegin();
  void LoadLevelActorHierarchy();
  // The four passes, one actor per call: true while actors remain; the
  // progress is the share done (1 when finished).
  bool AllocateNextLevelActor(float& progress);
  bool DeserializeNextLevelActor(float& progress);
  bool DeserializeNextLevelActorComponents(float& progress);
  bool FinalizeNextLevelActor(float& progress);
  // Appends the actor of every skeleton, in skeleton order.
  void FillActorArray(Array<Actor*>& out) const;
  // Frees what the load leaves, a slice per call; true when done.
  bool LoadLevelEnd();

  // ---- Actors from XML text (main thread)
  // The layer's actors, built at once; the first one read, or null.
  Actor* LoadLayer(const String& text);
  // One actor (with its "actor" children) produced under `parent`.
  Actor* DeserializeActorFromString(const String& text, Actor* parent, Actor* insertAfter);

  // ---- Actor-element readers
  static bool FillActorDesc(const Node* element, ActorDesc* desc, ActorDesc* parent, bool overrideMode);
  static bool FillActorDescChilds(const Node* element, ActorDesc* desc);
  static bool FillActorDescWithArchetype(const Node* element, ActorDesc* desc, ActorDesc* parent,
                                         unsigned int parentUID);
  static bool LoadComponentDescs(const Node* element, ComponentDescArray& out);

  // ---- Archetype files
  static bool LoadLevelArchetypes();
  static bool LoadComponentArchetypes(const Core::VirtualPath& path);
  static bool LoadComponentArchetypes(const Node* element);
  // A new description (the caller owns it), or null.
  static ActorDesc* LoadArchetype(const Core::VirtualPath& path);
  static ActorDesc* LoadArchetype(const Node* element);

  // ---- Zone lists of XML level files
  // A new zone list (never null; the caller owns it) from a "ZoneList"
  // element: its first child holds the points (first child element, one
  // "value" vector per child) and the "zones" (attributes "uid", "color",
  // "name", "flags", "editoronly"; one "value" index per child). What is
  // missing is logged and the list keeps what was read; a zone naming a
  // point the list lacks is dropped with an error.
  static Game::ZoneList* LoadZoneList(rapidxml::xml_node<char>* element);
  // The same from TinyXML: the element is printed and read again.
  static Game::ZoneList* LoadZoneList(TiXmlElement* element);

  // ---- Selection of the actors to build
  // A game runs (not the editor, not a build).
  static bool IsPlayMode();
  // The selective-load test: mask 0, an identifier without low bits, or a
  // shared bit passes; in play mode an identifier with its top bit set
  // (other than 0xFFFFFFFF) never does.
  static bool PassesSelectiveLoad(uint32_t id, uint32_t mask, bool playMode);
  // The selective-load test with the factory's current mask, and the
  // factory's actor filter.
  bool KeepsActor(uint32_t selectiveLoadId, const String& name, bool playMode) const;

  // ---- State, for the level loader and tools
  int GetCursor() const { return m_iCursor; }
  int GetFormatState() const { return m_iFormatState; }
  int GetLoadRecordCount() const { return m_oLoadRecords.size(); }
  const ActorSkeletonArray& GetActorSkeletons() const { return m_oSkeletons; }
  ObjectFactory* GetFactory() const { return m_pFactory; }
  // Lowers the number of record blocks a load may use (at most the
  // default), for tools that bound their memory.
  void SetRecordBlockLimit(int blocks) { m_iRecordBlockLimit = blocks < c_iMaxRecordBlocks ? blocks : c_iMaxRecordBlocks; }

 private:
  friend class LevelLoaderXml;
  friend class LevelLoaderBinary;

  // Walks the ACTOR/FOLDER children of `element` under `parent`; the record
  // of the last actor kept at this level, or null.
  LoadLevelActorData* LoadLevelActorFolders(const Node* element, LoadLevelActorData* parent);
  // The override of a prefab's sub-actor by an element with "parentuid".
  void LoadOverrideActor(const Node* element, LoadLevelActorData* parent, unsigned int parentUID);
  void AddPrefabSubActors(LoadLevelActorData* record);

  // A record from the pool; null (logged) past the last block.
  LoadLevelActorData* NewRecord();
  void ReleaseRecordBlocks();
  // A skeleton appended to the array under the parent's skeleton.
  ActorSkeleton* AppendSkeleton(LoadLevelActorData* parent);
  // Frees the skeleton and its description (without the description's
  // children, which have skeletons of their own).
  void FreeSkeleton(ActorSkeleton* skeleton);
  // Takes `desc` and every description below it out of the records and
  // skeletons, frees them and renumbers the skeletons that follow.
  void RemoveActorSubtree(ActorDesc* desc);
  void FreeAllSkeletons();
  // Runs one pass step on the actor at the cursor.
  template <class Step>
  bool StepNextLevelActor(float& progress, Step step);

  ObjectFactory* m_pFactory;
  Array<LoadLevelActorData*> m_oLoadRecords;
  Array<void*> m_oRecordBlocks;
  uint32_t m_uiRecordsUsedInBlock = 0;
  int m_iRecordBlockLimit = c_iMaxRecordBlocks;
  // The pool ran out during this load (said once).
  bool m_bRecordsExhausted = false;
  ActorSkeletonArray m_oSkeletons;
  int m_iCursor = 0;
  int m_iFormatState = E_FORMAT_NONE;
  ILevelLoader* m_pLoader = nullptr;
};

// Removes the pair of `desc` from its parent's children and clears the link.
void UnlinkActorDesc(ActorDesc* desc);

}  // namespace Arvenne::GameServices
