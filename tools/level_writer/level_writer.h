// The level writer: actor descriptions (or live actors, described first)
// with a level's information, chunk list and zone list, written as an XML
// level file or as a baked binary one, with every property a level file
// can hold. The game reads levels and never writes them; tools and tests
// do.
//
// The XML form keeps the prefab structure (instances name their archetype
// file, overridden sub-actors their prefab child); the binary form has no
// archetypes, so every description is collapsed first (the object factory's
// component archetypes and the prefabs are resolved into plain actors).
// Both forms are written in a fixed order from the input alone: the same
// input gives the same bytes.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/game/level_chunk_data.h"
#include "engine/game/level_serializer.h"
#include "engine/game/zone.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/actor_desc.h"

namespace Arvenne::Tools {

// What one level file holds. Nothing here is owned.
struct LevelContent {
  GameServices::LevelInfo oInfo;  // not written when not present
  Array<Game::LevelChunkData> aChunks;
  const Game::ZoneList* pZones = nullptr;
  // Root actor descriptions, in order.
  Array<const GameServices::ActorDesc*> aActors;
};

class LevelWriter {
 public:
  static constexpr int c_iResultFailed = 0x10000;

  // The XML level file. The zone list rides on the last chunk entry (the
  // form has no other place for it): without chunks it is not written and
  // a warning says so.
  static int WriteXml(const LevelContent& content, String& out);
  // An archetype file of `desc` (its children as "actor" elements).
  static int WriteArchetypeXml(const GameServices::ActorDesc& desc, String& out);
  // The baked level file. Needs the object factory (collapsing resolves the
  // component archetypes it holds). Actors whose UID is 0 or repeats get the
  // next free one, with a warning: components are matched to their actor by
  // UID.
  static int WriteBinary(const LevelContent& content, Array<uint8_t>& out);

  // A description tree of the actor and its children (from the factory's
  // pool; free it with ObjectFactory::FreeActorDesc): name, UID, local
  // placement, flags, masks, selective-load id and every saved member of
  // every component.
  static GameServices::ActorDesc* DescribeActor(const GameServices::Actor& actor);

  // What a serializer has read (LoadLevel, then LoadLevelActorHierarchy):
  // its level information, chunks, zone list and root descriptions.
  static void FromSerializer(const GameServices::LevelSerializer& serializer, LevelContent& out);

  // Writes the bytes to a host file through a temporary file renamed over
  // it, so a failed write leaves the previous file whole. 0 or 0x10000.
  static int SaveFile(const char* hostPath, const void* data, size_t size);
};

}  // namespace Arvenne::Tools
