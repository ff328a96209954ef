// Feeds arbitrary text to the archetype readers as an archetype file: an
// actor archetype (".QLA": an actor element with its components and child
// actors) and a prefab of component archetypes (".QPF": a components list).
// A damaged file must give a failure or a partial description, never a
// crash, an over-read, a leak or a runaway recursion. Seeds: the sample
// archetypes, data/COMMON/ARCHETYPES (see README).
#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/xml_parser.h"
#include "engine/game/level_serializer.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"

using namespace Arvenne;
using namespace Arvenne::GameServices;

namespace {

struct Setup {
  Setup() {
    UserLogCallback = nullptr;  // parse errors are expected by the thousand
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    ObjectFactory::CreateInstance();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s_xSetup;
  if (size == 0 || size > 0x40000) return 0;
  const String text(reinterpret_cast<const char*>(data), size);
  Core::RapidXMLParser parser;
  parser.SetFatalErrors(false);
  if (parser.ReadFromString(text) != 0) return 0;
  const LevelSerializer::Node* document = parser.SelectNodeByPath("");
  if (document == nullptr) return 0;
  const LevelSerializer::Node* element = document->first_node();
  while (element != nullptr && element->type() != rapidxml::node_element) element = element->next_sibling();
  if (element == nullptr) return 0;

  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (ActorDesc* desc = LevelSerializer::LoadArchetype(element)) factory->FreeActorDesc(desc);
  LevelSerializer::LoadComponentArchetypes(element);
  factory->CleanArchetypes();
  return 0;
}
