#include "tools/level_writer/level_writer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/game/level_binary_format.h"
#include "engine/gameservices/object_factory.h"
#include "engine/reflection/member_registry_serializer.h"

namespace Arvenne::Tools {

using GameServices::ActorDesc;
using GameServices::ComponentDesc;
using Desc = Core::MemberRegistryDesc;
namespace LB = GameServices::LevelBinary;

namespace {

constexpr const char* c_sFunction = "Arvenne::Tools::LevelWriter";

// Shortest text that reads back to the same float.
std::string FloatText(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.9g", double(value));
  return buffer;
}

std::string VectorText(const Math::Vector3& v) { return FloatText(v.x) + ";" + FloatText(v.y) + ";" + FloatText(v.z); }

const char* Text(const StringId& id) { return id.c_str() != nullptr ? id.c_str() : ""; }

TiXmlElement* AddChild(TiXmlElement* parent, const char* name) {
  auto* element = new TiXmlElement(name);
  parent->LinkEndChild(element);
  return element;
}

void AddValue(TiXmlElement* parent, const char* name, const std::string& value) {
  AddChild(parent, name)->SetAttribute("value", value.c_str());
}

// ---- XML ----------------------------------------------------------------------------------------

bool WriteComponents(TiXmlElement* parent, const GameServices::ComponentDescArray& components) {
  if (components.empty()) return true;
  TiXmlElement* list = AddChild(parent, "components");
  for (const ComponentDesc* component : components) {
    TiXmlElement* element = AddChild(list, "component");
    element->SetAttribute("class", Text(component->m_TypeName));
    TiXmlElement* props = nullptr;
    if (component->SerializeToXml(&props) != 0) {
      delete props;
      return false;
    }
    element->LinkEndChild(props);
  }
  return true;
}

// Children are "actor" elements in level and archetype files alike.
bool WriteActor(TiXmlElement* parent, const ActorDesc& desc) {
  TiXmlElement* element = AddChild(parent, "actor");
  element->SetAttribute("uid", std::to_string(desc.m_uiUID).c_str());
  if (const ActorDesc* archetype = desc.m_pArchetype) {
    // A whole archetype file is named by its path; a child inside one (a
    // prefab's sub-actor) by its UID there.
    if (archetype->m_pParent == nullptr)
      element->SetAttribute("instanceof", archetype->m_sName.c_str());
    else
      element->SetAttribute("parentuid", std::to_string(archetype->m_uiUID).c_str());
  }
  element->SetAttribute("name", desc.m_sName.c_str());
  element->SetAttribute("SelectiveLoadId", std::to_string(desc.m_uiSelectiveLoadId).c_str());
  element->SetAttribute("masks", std::to_string(desc.m_uiMasks).c_str());
  const auto flag = [&](const char* name, uint8_t bit) { element->SetAttribute(name, desc.HasFlag(bit) ? "1" : "0"); };
  flag("frozen", ActorDesc::E_FLAG_FROZEN);
  flag("static", ActorDesc::E_FLAG_STATIC);
  flag("AcceptsChildren", ActorDesc::E_FLAG_ACCEPTS_CHILDREN);
  flag("DrawGizmos", ActorDesc::E_FLAG_DRAW_GIZMOS);
  flag("Locked", ActorDesc::E_FLAG_LOCKED);
  AddValue(element, "Position", VectorText(desc.m_vPosition));
  AddValue(element, "Rotation", VectorText(desc.m_vRotation));
  AddValue(element, "Scale", VectorText(desc.m_vScale));
  if (!desc.m_oIgnoredComponents.empty()) {
    TiXmlElement* list = AddChild(element, "IgnoredComponents");
    for (const StringId& type : desc.m_oIgnoredComponents) AddChild(list, "component")->SetAttribute("class", Text(type));
  }
  if (!desc.m_oIgnoredChildren.empty()) {
    TiXmlElement* list = AddChild(element, "IgnoredChildren");
    for (uint32_t uid : desc.m_oIgnoredChildren)
      AddChild(list, "actor")->SetAttribute("uid", std::to_string(uid).c_str());
  }
  if (!WriteComponents(element, desc.m_oComponents)) return false;
  for (const ActorDesc::ChildPair& child : desc.m_oChildren)
    if (child.second != nullptr && !WriteActor(element, *child.second)) return false;
  return true;
}

const char* ChunkTypeText(Game::LevelChunkType type) {
  switch (type) {
    case Game::E_LEVEL_CHUNK_TYPE_MAIN: return "Main";
    case Game::E_LEVEL_CHUNK_TYPE_INTERNAL: return "Internal";
    default: return "Tile";
  }
}

// A colour byte as the reader's fraction: it scales by 255 and truncates.
std::string ColorText(Core::Color32 color) {
  const auto channel = [](uint8_t byte) { return FloatText((float(byte) + 0.5f) / 255.0f); };
  return channel(color.m_uiRed) + ";" + channel(color.m_uiGreen) + ";" + channel(color.m_uiBlue) + ";" +
         channel(color.m_uiAlpha);
}

void WriteZoneList(TiXmlElement* parent, const Game::ZoneList& zones) {
  TiXmlElement* body = AddChild(AddChild(parent, "ZoneList"), "list");
  TiXmlElement* points = AddChild(body, "points");
  for (const Math::Vector3& point : zones.GetPoints()) AddValue(points, "point", VectorText(point));
  TiXmlElement* list = AddChild(body, "zones");
  for (const Game::Zone* zone : zones.GetZones()) {
    TiXmlElement* element = AddChild(list, "zone");
    element->SetAttribute("uid", std::to_string(zone->GetUID()).c_str());
    element->SetAttribute("color", ColorText(zone->GetColor()).c_str());
    element->SetAttribute("name", zone->GetName().c_str());
    String flags;
    Core::Bitfield::Serialize(zone->GetFlags(), flags);
    element->SetAttribute("flags", flags.c_str());
    if (zone->IsEditorOnly()) element->SetAttribute("editoronly", "1");
    for (unsigned int index : zone->GetIndexBuffer()) AddValue(element, "index", std::to_string(index));
  }
}

String Print(const TiXmlDocument& document) {
  TiXmlPrinter printer;
  printer.SetIndent("  ");
  printer.SetLineBreak("\n");
  document.Accept(&printer);
  return String(printer.CStr());
}

// ---- Binary --------------------------------------------------------------------------------------

class Bytes {
 public:
  void U8(uint8_t v) { m_aData.push_back(v); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Vec(const Math::Vector3& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
  }
  void Raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_aData.insert(m_aData.end(), p, p + size);
  }
  void Append(const Bytes& other) { m_aData.insert(m_aData.end(), other.m_aData.begin(), other.m_aData.end()); }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_aData[at + i] = uint8_t(v >> (8 * i));
  }
  size_t Size() const { return m_aData.size(); }
  std::vector<uint8_t> m_aData;
};

class StringTable {
 public:
  StringTable() { Offset(""); }
  uint32_t Offset(const char* text) {
    const std::string key(text != nullptr ? text : "");
    const auto found = m_oOffsets.find(key);
    if (found != m_oOffsets.end()) return found->second;
    const uint32_t offset = uint32_t(m_oBytes.Size());
    m_oBytes.Raw(key.c_str(), key.size() + 1);
    m_oOffsets.emplace(key, offset);
    return offset;
  }
  Bytes m_oBytes;

 private:
  std::map<std::string, uint32_t> m_oOffsets;
};

struct DynamicEntry {
  uint32_t uiName;
  uint32_t uiValue;
  uint8_t uiType;
};

// The names of a header: plain values, nested descriptions and arrays, each
// kind sorted, so that the order depends on the names alone.
struct HeaderNames {
  std::vector<std::string> aValues, aDescs, aArrays;

  void Add(const Desc& desc) {
    for (const Desc::Property* property : desc.GetProperties()) {
      std::vector<std::string>* list = property->type == Desc::Property::PT_Generic    ? &aValues
                                       : property->type == Desc::Property::PT_Registry ? &aDescs
                                                                                        : &aArrays;
      const std::string name = Text(property->name);
      if (std::find(list->begin(), list->end(), name) == list->end()) list->push_back(name);
    }
  }
  void Sort() {
    std::sort(aValues.begin(), aValues.end());
    std::sort(aDescs.begin(), aDescs.end());
    std::sort(aArrays.begin(), aArrays.end());
  }
  int Count() const { return int(aValues.size() + aDescs.size() + aArrays.size()); }
};

class BinaryBuilder {
 public:
  bool Header(Bytes& out, uint32_t nameOffset, const HeaderNames& names, int elementCount) {
    if (names.Count() > 32767 || elementCount > 32767) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Too many properties or elements for a baked level");
      return false;
    }
    out.U32(nameOffset);
    out.U16(uint16_t(names.Count()));
    out.U16(uint16_t(names.aValues.size()));
    out.U16(uint16_t(names.aDescs.size()));
    out.U16(uint16_t(names.aArrays.size()));
    out.U16(uint16_t(elementCount));
    for (const auto* list : {&names.aValues, &names.aDescs, &names.aArrays})
      for (const std::string& name : *list) out.U32(m_oStrings.Offset(name.c_str()));
    m_uiMaxNames = std::max<uint32_t>(m_uiMaxNames, uint32_t(names.Count()));
    return true;
  }

  bool Block(Bytes& out, const HeaderNames& names, const Desc& desc) {
    for (const std::string& name : names.aValues) {
      const Desc::Property* property = desc.GetProperty(StringId(name.c_str()));
      if (property != nullptr && property->type == Desc::Property::PT_Generic)
        out.U32(m_oStrings.Offset(static_cast<const Desc::GenericProperty*>(property)->value.c_str()));
      else
        out.U32(LB::c_uiNoValue);
    }
    for (const std::string& name : names.aDescs) {
      const Desc::Property* property = desc.GetProperty(StringId(name.c_str()));
      const Desc* nested = property != nullptr && property->type == Desc::Property::PT_Registry
                               ? static_cast<const Desc::MemberRegistryProperty*>(property)->desc
                               : nullptr;
      if (nested == nullptr) {
        out.I32(LB::c_iAbsent);
        continue;
      }
      out.I32(0);
      HeaderNames nestedNames;
      nestedNames.Add(*nested);
      nestedNames.Sort();
      if (!Header(out, 0, nestedNames, 0)) return false;
      out.U32(0);
      out.U32(0);
      if (!Block(out, nestedNames, *nested)) return false;
    }
    for (const std::string& name : names.aArrays) {
      const Desc::Property* property = desc.GetProperty(StringId(name.c_str()));
      if (property == nullptr || property->type != Desc::Property::PT_MultiRegistry) {
        out.I32(LB::c_iAbsent);
        continue;
      }
      const auto& elements = static_cast<const Desc::MultiMemberRegistryProperty*>(property)->descs;
      out.I32(0);
      HeaderNames elementNames;
      for (const Desc* element : elements)
        if (element != nullptr) elementNames.Add(*element);
      elementNames.Sort();
      if (!Header(out, 0, elementNames, elements.size())) return false;
      static const Desc s_oEmpty;
      for (int e = 0; e < elements.size(); ++e) {
        out.U32(0);
        out.U32(0);
        if (!Block(out, elementNames, elements[e] != nullptr ? *elements[e] : s_oEmpty)) return false;
      }
    }
    // Dynamic properties, in name order.
    std::vector<const Desc::DynamicProperty*> dynamics(desc.GetDynamicProperties().begin(),
                                                       desc.GetDynamicProperties().end());
    std::stable_sort(dynamics.begin(), dynamics.end(),
                     [](const Desc::DynamicProperty* a, const Desc::DynamicProperty* b) {
                       return std::strcmp(Text(a->name), Text(b->name)) < 0;
                     });
    out.U32(uint32_t(m_aDynamics.size()));
    out.U32(uint32_t(dynamics.size()));
    for (const Desc::DynamicProperty* property : dynamics)
      m_aDynamics.push_back(DynamicEntry{m_oStrings.Offset(Text(property->name)),
                                         m_oStrings.Offset(property->value.c_str()), uint8_t(property->type)});
    return true;
  }

  StringTable m_oStrings;
  std::vector<DynamicEntry> m_aDynamics;
  uint32_t m_uiMaxNames = 0;
};

struct FlatActor {
  const ActorDesc* pDesc;
  uint32_t uiUID;
  int iDepth;
  size_t uiRecord;  // index of its record
};

void Flatten(const ActorDesc* desc, int depth, std::vector<FlatActor>& out) {
  out.push_back(FlatActor{desc, desc->m_uiUID, depth, 0});
  for (const ActorDesc::ChildPair& child : desc->m_oChildren)
    if (child.second != nullptr) Flatten(child.second, depth + 1, out);
}

size_t SubtreeSize(const std::vector<FlatActor>& actors, size_t i) {
  size_t end = i + 1;
  while (end < actors.size() && actors[end].iDepth > actors[i].iDepth) ++end;
  return end - i - 1;
}

}  // namespace

// ---- Public ------------------------------------------------------------------------------------

int LevelWriter::WriteXml(const LevelContent& content, String& out) {
  TiXmlDocument document;
  const bool hasInfo = content.oInfo.m_bPresent;
  auto* top = new TiXmlElement(hasInfo ? "levelinfo" : "level");
  document.LinkEndChild(top);
  if (hasInfo) {
    AddValue(top, "LevelChunkType", "Main");
    AddValue(top, "BottomLeft", VectorText(content.oInfo.m_vBottomLeft));
    AddValue(top, "ShiftBoundary", VectorText(content.oInfo.m_vShiftBoundary));
    AddValue(top, "TileSize", VectorText(content.oInfo.m_vTileSize));
  }
  TiXmlElement* actors = AddChild(top, "actors");
  for (const ActorDesc* desc : content.aActors)
    if (desc != nullptr && !WriteActor(actors, *desc)) return c_iResultFailed;

  if (!content.aChunks.empty()) {
    auto* chunks = new TiXmlElement("levelchunks");
    document.LinkEndChild(chunks);
    for (int i = 0; i < content.aChunks.size(); ++i) {
      const Game::LevelChunkData& data = content.aChunks[i];
      TiXmlElement* entry = AddChild(chunks, "levelchunk");
      AddValue(entry, "LevelChunkType", ChunkTypeText(data.m_eType));
      AddValue(entry, "virtualPath", data.m_oPath.c_str());
      AddValue(entry, "BottomLeft", VectorText(data.m_vBottomLeft));
      AddValue(entry, "Bake", data.m_bShouldBake ? "1" : "0");
      TiXmlElement* imposter = AddChild(entry, "Imposter");
      imposter->SetAttribute("exist", data.m_bHasImposter ? "1" : "0");
      imposter->SetAttribute("hasMesh", data.m_bImposterHasMeshs ? "1" : "0");
      imposter->SetAttribute("hasTerrain", data.m_bImposterHasTerrain ? "1" : "0");
      if (i + 1 == content.aChunks.size() && content.pZones != nullptr) WriteZoneList(entry, *content.pZones);
    }
  } else if (content.pZones != nullptr && !content.pZones->GetZones().empty()) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction, "A level without chunk entries has no place for its zone list");
  }
  out = Print(document);
  return 0;
}

int LevelWriter::WriteArchetypeXml(const ActorDesc& desc, String& out) {
  TiXmlDocument document;
  auto* holder = new TiXmlElement("archetype");
  if (!WriteActor(holder, desc)) {
    delete holder;
    return c_iResultFailed;
  }
  // The actor element itself is the document's first element.
  document.LinkEndChild(holder->FirstChildElement()->Clone());
  delete holder;
  out = Print(document);
  return 0;
}

int LevelWriter::WriteBinary(const LevelContent& content, Array<uint8_t>& out) {
  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  if (factory == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Baking a level needs the object factory");
    return c_iResultFailed;
  }
  // Archetypes resolved: plain actors with every component they get.
  std::vector<ActorDesc*> collapsed;
  for (const ActorDesc* desc : content.aActors) {
    if (desc == nullptr) continue;
    ActorDesc* copy = factory->AllocateActorDesc();
    desc->Collapse(copy);
    collapsed.push_back(copy);
  }
  std::vector<FlatActor> actors;
  for (const ActorDesc* desc : collapsed) Flatten(desc, 0, actors);

  // Unique UIDs: components find their actor by it.
  std::vector<uint32_t> taken;
  uint32_t highest = 0;
  for (const FlatActor& actor : actors) highest = std::max(highest, actor.uiUID);
  for (FlatActor& actor : actors) {
    const bool repeated = std::find(taken.begin(), taken.end(), actor.uiUID) != taken.end();
    if (actor.uiUID == 0 || repeated) {
      const uint32_t fresh = ++highest;
      QV_LOG_WARNING(Core::LOG_COMMON, c_sFunction, "Actor %s: UID %u replaced by %u", actor.pDesc->m_sName.c_str(),
                     actor.uiUID, fresh);
      actor.uiUID = fresh;
    }
    taken.push_back(actor.uiUID);
  }

  BinaryBuilder builder;
  StringTable& strings = builder.m_oStrings;

  Bytes chunks;
  for (const Game::LevelChunkData& data : content.aChunks) {
    chunks.I32(int32_t(data.m_eType));
    chunks.U32(strings.Offset(data.m_oPath.c_str()));
    chunks.Vec(data.m_vBottomLeft);
    chunks.U32((data.m_bShouldBake ? LB::c_uiChunkBake : 0) | (data.m_bHasImposter ? LB::c_uiChunkImposter : 0) |
               (data.m_bImposterHasMeshs ? LB::c_uiChunkImposterMesh : 0) |
               (data.m_bImposterHasTerrain ? LB::c_uiChunkImposterTerrain : 0));
  }

  Bytes records;
  uint32_t maxDepth = 0;
  for (size_t i = 0; i < actors.size(); ++i) {
    const ActorDesc& desc = *actors[i].pDesc;
    const uint8_t flags = uint8_t((desc.HasFlag(ActorDesc::E_FLAG_FROZEN) ? LB::c_uiFlagFrozen : 0) |
                                  (desc.HasFlag(ActorDesc::E_FLAG_STATIC) ? LB::c_uiFlagStatic : 0) |
                                  (desc.HasFlag(ActorDesc::E_FLAG_LOCKED) ? LB::c_uiFlagLocked : 0) |
                                  (desc.HasFlag(ActorDesc::E_FLAG_ACCEPTS_CHILDREN) ? LB::c_uiFlagAcceptsChildren : 0));
    records.U32(strings.Offset(desc.m_sName.c_str()));
    records.U32(actors[i].uiUID);
    records.U32(desc.m_uiMasks);
    records.U32(0);
    records.U32(uint32_t(SubtreeSize(actors, i) * LB::c_uiActorRecordSize));
    records.U32(desc.m_uiSelectiveLoadId);
    records.Vec(desc.m_vPosition);
    records.Vec(desc.m_vRotation);
    records.Vec(desc.m_vScale);
    records.I32(desc.m_oChildren.size());
    records.U16(uint16_t(std::min(desc.m_oComponents.size(), 65535)));
    if (actors[i].iDepth > 65535) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Actor hierarchy too deep for a baked level");
      for (ActorDesc* copy : collapsed) factory->FreeActorDesc(copy);
      return c_iResultFailed;
    }
    records.U16(uint16_t(actors[i].iDepth));
    records.U8(flags);
    maxDepth = std::max(maxDepth, uint32_t(actors[i].iDepth));
  }

  // Component groups: one per selective-load id, class blocks by name,
  // instances by UID.
  std::map<uint32_t, std::map<std::string, std::vector<std::pair<uint32_t, const ComponentDesc*>>>> groups;
  for (const FlatActor& actor : actors)
    for (const ComponentDesc* component : actor.pDesc->m_oComponents)
      groups[actor.pDesc->m_uiSelectiveLoadId][Text(component->m_TypeName)].push_back({actor.uiUID, component});
  Bytes groupBytes;
  bool ok = true;
  for (auto& [selectiveLoadId, classes] : groups) {
    groupBytes.U32(selectiveLoadId);
    const size_t sizeAt = groupBytes.Size();
    groupBytes.U32(0);
    groupBytes.U32(uint32_t(classes.size()));
    for (auto& [className, instances] : classes) {
      std::stable_sort(instances.begin(), instances.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      HeaderNames names;
      for (const auto& instance : instances) names.Add(*instance.second);
      names.Sort();
      ok = ok && builder.Header(groupBytes, strings.Offset(className.c_str()), names, int(instances.size()));
      for (const auto& instance : instances) {
        groupBytes.U32(instance.first);
        const size_t blockAt = groupBytes.Size();
        groupBytes.U32(0);
        ok = ok && builder.Block(groupBytes, names, *instance.second);
        groupBytes.PatchU32(blockAt, uint32_t(groupBytes.Size() - blockAt - 4));
      }
    }
    groupBytes.PatchU32(sizeAt, uint32_t(groupBytes.Size() - sizeAt - 4));
  }
  for (ActorDesc* copy : collapsed) factory->FreeActorDesc(copy);
  if (!ok) return c_iResultFailed;

  Bytes dynamics;
  for (const DynamicEntry& entry : builder.m_aDynamics) dynamics.U32(entry.uiName);
  for (const DynamicEntry& entry : builder.m_aDynamics) dynamics.U32(entry.uiValue);
  for (const DynamicEntry& entry : builder.m_aDynamics) dynamics.U8(entry.uiType);

  Bytes zones;
  const Game::ZoneList* list = content.pZones;
  zones.U32(list != nullptr ? uint32_t(list->GetPoints().size()) : 0u);
  if (list != nullptr)
    for (const Math::Vector3& point : list->GetPoints()) zones.Vec(point);
  zones.U32(list != nullptr ? uint32_t(list->GetZones().size()) : 0u);
  if (list != nullptr) {
    for (const Game::Zone* zone : list->GetZones()) {
      zones.U32(uint32_t(zone->GetUID()));
      zones.U32(uint32_t(zone->GetUID() >> 32));
      zones.U32(zone->GetFlags().GetValue());
      zones.U32(uint32_t(zone->GetName().size()));
      zones.Raw(zone->GetName().c_str(), zone->GetName().size());
      zones.U32(uint32_t(zone->GetIndexBuffer().size()));
      for (unsigned int index : zone->GetIndexBuffer()) zones.U32(index);
    }
  }

  Bytes file;
  file.Raw(LB::c_acMagic, 4);
  file.U32(LB::c_uiVersion);
  const GameServices::LevelInfo& info = content.oInfo;
  file.U32(info.m_bPresent ? 1u : 0u);
  file.Vec(info.m_bPresent ? info.m_vBottomLeft : Math::Vector3(0.0f));
  file.Vec(info.m_bPresent ? info.m_vShiftBoundary : Math::Vector3(0.0f));
  file.Vec(info.m_bPresent ? info.m_vTileSize : Math::Vector3(0.0f));
  file.U32(uint32_t(strings.m_oBytes.Size()));
  file.U32(uint32_t(actors.size()));
  file.U32(uint32_t(records.Size()));
  file.U32(uint32_t(groups.size()));
  file.U32(builder.m_uiMaxNames);
  file.U32(uint32_t(builder.m_aDynamics.size()));
  file.U32(uint32_t(content.aChunks.size()));
  file.U32(maxDepth);
  while (file.Size() < LB::c_uiHeaderSize) file.U8(0);
  file.Append(strings.m_oBytes);
  file.Append(chunks);
  file.Append(records);
  file.Append(dynamics);
  file.Append(groupBytes);
  file.Append(zones);
  out.clear();
  out.Append(file.m_aData.data(), int(file.Size()));
  return 0;
}

ActorDesc* LevelWriter::DescribeActor(const GameServices::Actor& actor) {
  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  if (factory == nullptr) return nullptr;
  ActorDesc* desc = factory->AllocateActorDesc();
  if (desc == nullptr) return nullptr;
  desc->m_sName = actor.GetName();
  desc->m_uiUID = actor.GetUID();
  desc->m_vPosition = actor.GetPos();
  desc->m_vRotation = actor.GetRotDeg();
  desc->m_vScale = actor.GetScale();
  desc->m_uiMasks = actor.GetMasks().GetValue();
  desc->m_uiSelectiveLoadId = actor.GetSelectiveLoadId().GetValue();
  desc->SetFlag(ActorDesc::E_FLAG_FROZEN, actor.IsFrozen());
  desc->SetFlag(ActorDesc::E_FLAG_STATIC, actor.GetStatic());
  desc->SetFlag(ActorDesc::E_FLAG_ACCEPTS_CHILDREN, actor.AcceptsChildren());
  desc->SetFlag(ActorDesc::E_FLAG_LOCKED, actor.IsLocked());
  for (int i = 0; i < actor.GetComponentCount(); ++i) {
    const GameServices::Component* component = actor.GetComponent(i);
    if (component == nullptr) continue;
    ComponentDesc* componentDesc = factory->AllocateComponentDesc();
    if (componentDesc == nullptr) continue;
    componentDesc->m_TypeName = component->GetTypeInfo()->GetTypeName();
    Core::MemberRegistrySerializer::Serialize(factory->GetSerializationContext(), component, *componentDesc, nullptr);
    desc->m_oComponents.push_back(componentDesc);
  }
  for (const GameServices::Actor* child : actor.GetChildrenList()) {
    ActorDesc* childDesc = DescribeActor(*child);
    if (childDesc == nullptr) continue;
    childDesc->m_pParent = desc;
    desc->m_oChildren.push_back(ActorDesc::ChildPair(childDesc->m_uiUID, childDesc));
  }
  return desc;
}

void LevelWriter::FromSerializer(const GameServices::LevelSerializer& serializer, LevelContent& out) {
  out = LevelContent();
  if (const GameServices::LevelInfo* info = serializer.GetLevelInfo()) out.oInfo = *info;
  if (const Array<Game::LevelChunkData>* chunks = serializer.GetLevelChunks()) out.aChunks = *chunks;
  out.pZones = serializer.GetZoneList();
  for (const GameServices::ActorSkeleton* skeleton : serializer.GetActorSkeletons())
    if (skeleton->m_pDesc != nullptr && skeleton->m_iParentIndex < 0) out.aActors.push_back(skeleton->m_pDesc);
}

int LevelWriter::SaveFile(const char* hostPath, const void* data, size_t size) {
  if (hostPath == nullptr) return c_iResultFailed;
  const std::string target(hostPath);
  const std::string temporary = target + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Cannot write %s", temporary.c_str());
    return c_iResultFailed;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    QV_LOG_ERROR(Core::LOG_COMMON, c_sFunction, "Cannot write %s", target.c_str());
    return c_iResultFailed;
  }
  return 0;
}

}  // namespace Arvenne::Tools
