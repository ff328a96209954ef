// The zone lists of XML level files. This file is the level serializer's
// adapter over the two XML libraries for them.
#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/value_text.h"
#include "engine/core/xml_parser.h"
#include "engine/game/level_serializer.h"
#include "engine/game/zone.h"
#include "engine/math/math_text.h"

namespace Arvenne::GameServices {

using Game::Zone;
using Game::ZoneList;
using Node = rapidxml::xml_node<char>;

namespace {

constexpr const char* c_sFunction = "Arvenne::GameServices::LevelSerializer::LoadZoneList";

Node* FirstElement(Node* node) {
  for (Node* child = node != nullptr ? node->first_node() : nullptr; child != nullptr; child = child->next_sibling())
    if (child->type() == rapidxml::node_element) return child;
  return nullptr;
}

Node* NextElement(Node* node) {
  for (Node* sibling = node->next_sibling(); sibling != nullptr; sibling = sibling->next_sibling())
    if (sibling->type() == rapidxml::node_element) return sibling;
  return nullptr;
}

const char* Attribute(const Node* node, const char* name) {
  const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
  return attribute != nullptr ? attribute->value() : nullptr;
}

// A colour channel from 0 to 1, scaled to a byte; out-of-range values are
// clamped and a value that is not a number is 0.
uint8_t ColorByte(float value) {
  const float scaled = value * 255.0f;
  return std::isnan(scaled) ? 0 : uint8_t(std::clamp(scaled, 0.0f, 255.0f));
}

// Reads one zone into `zone`; false when it names a point the list lacks or
// an index that is not a number.
bool ReadZone(Node* element, Zone& zone, ZoneList& list) {
  uint64_t uid = 0;
  if (const char* text = Attribute(element, "uid")) Core::DeserializeUInt64(uid, String(text));
  zone.SetUID(uid);
  if (const char* text = Attribute(element, "color")) {
    Math::Vector4 color(0.0f);
    Math::DeserializeVector4(color, String(text));
    zone.SetColor(Core::Color32(ColorByte(color.x), ColorByte(color.y), ColorByte(color.z), ColorByte(color.w)));
  } else {
    list.SetInEditor(false);
  }
  if (const char* text = Attribute(element, "name")) zone.SetName(String(text));
  else list.SetInEditor(false);
  if (const char* text = Attribute(element, "flags")) Core::Bitfield::Deserialize(zone.GetFlags(), String(text));
  if (Attribute(element, "editoronly") != nullptr) zone.SetEditorOnly(true);

  const unsigned pointCount = unsigned(list.GetPoints().size());
  for (Node* child = FirstElement(element); child != nullptr; child = NextElement(child)) {
    const char* text = Attribute(child, "value");
    if (text == nullptr) continue;
    unsigned index = 0;
    if (!Core::DeserializeUInt32(index, String(text)) || index >= pointCount) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Zone %s refers to point %s of a list of %u points: zone dropped",
                   zone.GetName().c_str(), text, pointCount);
      return false;
    }
    zone.AddIndex(index);
  }
  return true;
}

}  // namespace

ZoneList* LevelSerializer::LoadZoneList(Node* element) {
  ZoneList* list = QV_NEW(Memory::OT_GameProject) ZoneList();
  Node* body = FirstElement(element);
  if (body == nullptr) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction, "QLM doesn't have a ZoneList node!");
    return list;
  }
  Node* points = FirstElement(body);
  if (points == nullptr) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction, "ZoneList doesn't have a points node!");
    return list;
  }
  if (FirstElement(points) == nullptr) return list;
  for (Node* point = FirstElement(points); point != nullptr; point = NextElement(point)) {
    const char* text = Attribute(point, "value");
    if (text == nullptr) continue;
    Math::Vector3 position(0.0f);
    // A point that does not read stays in, at the origin, so the indices of
    // the points after it keep naming them.
    if (!Math::DeserializeVector3(position, String(text))) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Invalid zone point '%s'", text);
      position = Math::Vector3(0.0f);
    }
    list->AddPoint(position);
  }

  Node* zones = nullptr;
  for (Node* child = FirstElement(body); child != nullptr && zones == nullptr; child = NextElement(child))
    if (std::strcmp(child->name(), "zones") == 0) zones = child;
  if (zones == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Invalid XML node!");
    return list;
  }
  for (Node* element = FirstElement(zones); element != nullptr; element = NextElement(element)) {
    Zone* zone = QV_NEW(Memory::OT_GameProject) Zone(list);
    list->AddZone(zone);
    if (!ReadZone(element, *zone, *list)) list->DeleteZone(zone);
  }
  list->RefreshZones();
  return list;
}

ZoneList* LevelSerializer::LoadZoneList(TiXmlElement* element) {
  if (element == nullptr) return LoadZoneList(static_cast<Node*>(nullptr));
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  element->Accept(&printer);
  Core::RapidXMLParser parser;
  if (parser.ReadFromString(String(printer.CStr())) != 0) return LoadZoneList(static_cast<Node*>(nullptr));
  return LoadZoneList(FirstElement(parser.SelectNodeByPath("")));
}

}  // namespace Arvenne::GameServices
