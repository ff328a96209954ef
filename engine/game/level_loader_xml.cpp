#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>

#include <cstring>

#include "engine/core/time_logger.h"
#include "engine/core/value_text.h"
#include "engine/game/level_loader_xml.h"
#include "engine/math/math_text.h"

namespace Arvenne::GameServices {

namespace {

using Node = LevelSerializer::Node;

// A tile coordinate that is missing or does not read.
constexpr int c_iNoCoordinate = -2147483647;

const char* Attribute(const Node* node, const char* name) {
  const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
  return attribute != nullptr ? attribute->value() : nullptr;
}

const Node* Child(const Node* node, const char* name) {
  for (const Node* child = node->first_node(name); child != nullptr; child = child->next_sibling(name))
    if (child->type() == rapidxml::node_element) return child;
  return nullptr;
}

const Node* NextNamed(const Node* node) {
  for (const Node* sibling = node->next_sibling(node->name(), node->name_size()); sibling != nullptr;
       sibling = sibling->next_sibling(node->name(), node->name_size()))
    if (sibling->type() == rapidxml::node_element) return sibling;
  return nullptr;
}

// The "value" attribute of the child, or null.
const char* ChildValue(const Node* node, const char* name) {
  const Node* child = Child(node, name);
  return child != nullptr ? Attribute(child, "value") : nullptr;
}

// A malformed vector leaves `out` as it was.
void ReadVector(const Node* node, const char* name, Math::Vector3& out) {
  if (const char* text = ChildValue(node, name)) {
    Math::Vector3 value(0.0f);
    if (Math::DeserializeVector3(value, String(text))) out = value;
  }
}

bool ReadBool(const Node* node, const char* name) {
  bool value = false;
  if (const char* text = Attribute(node, name)) Core::DeserializeBool(value, String(text));
  return value;
}

int ReadCoordinate(const Node* node, const char* name) {
  int value = c_iNoCoordinate;
  if (const char* text = Attribute(node, name))
    if (!Core::DeserializeInt32(value, String(text))) value = c_iNoCoordinate;
  return value;
}

// The bottom-left corner of tile (x, y) of a grid that starts at `origin`
// with tiles of `size` (tile coordinates count half tiles).
Math::Vector3 TileBottomLeft(int x, int y, const Math::Vector3& origin, const Math::Vector3& size) {
  Math::Vector3 corner(origin.x + float(x) * size.x * 0.5f, origin.y + float(y) * size.y * 0.5f, origin.z);
  if (y % 2 == 1) corner.x -= size.x * 0.5f;
  return corner;
}

}  // namespace

LevelLoaderXml::~LevelLoaderXml() {
  delete m_pParser;
  m_pParser = nullptr;
}

void LevelLoaderXml::Release() {
  delete m_pParser;
  m_pParser = nullptr;
}

int LevelLoaderXml::LoadLevel(const Core::StrongPtr<Core::VirtualFile>& file, bool) {
  Core::TimeLogger timer("LevelLoaderXml::LoadLevel");
  Core::StrongPtr<Core::VirtualFile> held = file;
  delete m_pParser;
  m_pParser = QV_NEW(Memory::OT_XML) Core::RapidXMLParser();
  const int result = m_pParser->ReadFile(held);
  if (result != 0) {
    timer.Stop();
    return result;
  }
  m_oLevelInfo = LevelInfo();
  m_oLevelChunks.clear();
  const Node* document = m_pParser->SelectNodeByPath("");
  const Node* levelInfo = nullptr;
  const Node* chunks = nullptr;
  const Node* tiles = nullptr;
  for (const Node* top = document->first_node(); top != nullptr; top = top->next_sibling()) {
    if (top->type() != rapidxml::node_element) continue;
    if (levelInfo == nullptr && std::strcmp(top->name(), "levelinfo") == 0) levelInfo = top;
    if (chunks == nullptr && std::strcmp(top->name(), "levelchunks") == 0) chunks = top;
    if (tiles == nullptr && std::strcmp(top->name(), "tiles") == 0) tiles = top;
  }
  if (levelInfo != nullptr) ReadLevelInfo(levelInfo);
  ReadLevelChunks(chunks != nullptr ? chunks : tiles);
  timer.Stop();
  return 0;
}

void LevelLoaderXml::ReadLevelInfo(const Node* element) {
  const char* type = ChildValue(element, "LevelChunkType");
  if (Child(element, "LevelChunkType") == nullptr) type = ChildValue(element, "TileType");
  if (type != nullptr && (std::strcmp(type, "Tile") == 0 || std::strcmp(type, "Internal") == 0)) return;
  ReadVector(element, "BottomLeft", m_oLevelInfo.m_vBottomLeft);
  ReadVector(element, "ShiftBoundary", m_oLevelInfo.m_vShiftBoundary);
  ReadVector(element, "TileSize", m_oLevelInfo.m_vTileSize);
  m_oLevelInfo.m_bPresent = true;
}

void LevelLoaderXml::ReadLevelChunks(const Node* element) {
  if (element == nullptr) return;
  const Node* entry = Child(element, "levelchunk");
  if (entry == nullptr) entry = Child(element, "tile");
  for (; entry != nullptr; entry = NextNamed(entry)) {
    Game::LevelChunkData data;
    data.m_eType = Game::E_LEVEL_CHUNK_TYPE_TILE;
    if (const char* type = ChildValue(entry, "LevelChunkType")) {
      if (std::strcmp(type, "Master") == 0 || std::strcmp(type, "Main") == 0)
        data.m_eType = Game::E_LEVEL_CHUNK_TYPE_MAIN;
      else if (std::strcmp(type, "Internal") == 0)
        data.m_eType = Game::E_LEVEL_CHUNK_TYPE_INTERNAL;
    }
    const Node* coord = Child(entry, "Coord");
    if (data.m_eType == Game::E_LEVEL_CHUNK_TYPE_TILE && coord != nullptr) {
      data.m_vBottomLeft = TileBottomLeft(ReadCoordinate(coord, "x"), ReadCoordinate(coord, "y"),
                                          m_oLevelInfo.m_vBottomLeft, m_oLevelInfo.m_vTileSize);
    } else {
      data.m_vBottomLeft = Math::Vector3(0.0f);
      ReadVector(entry, "BottomLeft", data.m_vBottomLeft);
    }
    if (const char* path = ChildValue(entry, "virtualPath")) data.m_oPath = Core::VirtualPath(path);
    const Node* bake = Child(entry, "Bake");
    data.m_bShouldBake = bake == nullptr || ReadBool(bake, "value");
    if (const Node* imposter = Child(entry, "Imposter")) {
      data.m_bHasImposter = ReadBool(imposter, "exist");
      data.m_bImposterHasMeshs = ReadBool(imposter, "hasMesh");
      data.m_bImposterHasTerrain = ReadBool(imposter, "hasTerrain");
    }
    // Each entry's list replaces the one before; the last one is handed on
    // and the replaced ones are freed with their last reference.
    if (const Node* zones = Child(entry, "ZoneList"))
      m_xZoneList = LevelSerializer::LoadZoneList(const_cast<Node*>(zones));
    else
      m_xZoneList = QV_NEW(Memory::OT_GameProject) Game::ZoneList();
    m_oLevelChunks.push_back(data);
  }
}

void LevelLoaderXml::LoadLevelActorHierarchy() {
  Core::TimeLogger timer("LevelLoaderXml::LoadLevelActorHierarchy");
  const Node* actors = nullptr;
  if (m_pParser != nullptr && m_pParser->IsOpened()) {
    const Node* document = m_pParser->SelectNodeByPath("");
    const Node* first = nullptr;
    for (const Node* top = document->first_node(); top != nullptr && first == nullptr; top = top->next_sibling())
      if (top->type() == rapidxml::node_element) first = top;
    if (first != nullptr) actors = Child(first, "actors");
  }
  m_pSerializer->LoadLevelActorFolders(actors, nullptr);
  timer.Stop();
}

}  // namespace Arvenne::GameServices
