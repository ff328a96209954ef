// The actor elements of XML level and archetype files: one element gives one
// actor description (attributes, placement, ignore lists, components), and
// the archetype files give the prefabs and the per-class component defaults
// those descriptions inherit from.
#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/core/value_text.h"
#include "engine/core/xml_parser.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/level_serializer.h"
#include "engine/math/math_text.h"

namespace Arvenne::GameServices {

namespace {

using Node = LevelSerializer::Node;

const char* Attribute(const Node* node, const char* name) {
  const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
  return attribute != nullptr ? attribute->value() : nullptr;
}

const Node* FirstElement(const Node* node) {
  for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    if (child->type() == rapidxml::node_element) return child;
  return nullptr;
}

const Node* NextElement(const Node* node) {
  for (const Node* sibling = node->next_sibling(); sibling != nullptr; sibling = sibling->next_sibling())
    if (sibling->type() == rapidxml::node_element) return sibling;
  return nullptr;
}

// The first child element of exactly that name.
const Node* Child(const Node* node, const char* name) {
  for (const Node* child = node->first_node(name); child != nullptr; child = child->next_sibling(name))
    if (child->type() == rapidxml::node_element) return child;
  return nullptr;
}

bool FlagText(const char* text) {
  return std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0 || std::strcmp(text, "True") == 0 ||
         std::strcmp(text, "TRUE") == 0;
}

void ReadFlag(const Node* element, const char* name, ActorDesc* desc, uint8_t flag) {
  if (const char* text = Attribute(element, name)) desc->SetFlag(flag, FlagText(text));
}

// False (logged) when the element's value is not a vector.
bool ReadPlacement(const Node* element, const char* name, const Math::Vector3& missing, Math::Vector3& out,
                   const ActorDesc* desc) {
  const Node* child = Child(element, name);
  if (child == nullptr) {
    out = missing;
    return true;
  }
  const char* text = Attribute(child, "value");
  Math::Vector3 value(0.0f);
  if (Math::DeserializeVector3(value, String(text != nullptr ? text : ""))) {
    out = value;
    return true;
  }
  QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::LevelSerializer::FillActorDesc",
               "Error reading %s in actor %s", name, desc->m_sName.c_str());
  return false;
}

bool IsNamedIgnoringCase(const Node* node, const char* name) {
  const size_t size = std::strlen(name);
  if (node->name_size() != size) return false;
  for (size_t i = 0; i < size; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(node->name()[i]) != lower(name[i])) return false;
  }
  return true;
}

// Reads one component element into the description `find` returns for its
// class (made on demand). False when its property list failed to read.
template <class Find>
bool ReadComponentElement(const Node* element, Find find) {
  static constexpr const char* function = "Arvenne::GameServices::LevelSerializer::LoadComponentDescs";
  const char* className = Attribute(element, "class");
  if (className == nullptr || className[0] == '\0') {
    // Without a class nothing could be built from it.
    QV_LOG_WARNING(Core::LOG_COMMON, function, "Component element <%s> without a class is skipped", element->name());
    return true;
  }
  ComponentDesc* desc = find(StringId(className));
  if (desc == nullptr) return false;
  const Node* first = FirstElement(element);
  if (first == nullptr) return true;
  if (const Node* props = Child(element, "props")) return desc->DeserializeFromXml(props) == 0;
  if (!IsNamedIgnoringCase(first, "resources"))
    QV_LOG_ERROR(Core::LOG_COMMON, function, "Component child node must be props or resources");
  return true;
}

}  // namespace

// ---- Actor elements ------------------------------------------------------------------------------

bool LevelSerializer::FillActorDesc(const Node* element, ActorDesc* desc, ActorDesc* parent, bool overrideMode) {
  if (element == nullptr || desc == nullptr) return false;
  if (const char* text = Attribute(element, "uid")) Core::DeserializeUInt32(desc->m_uiUID, String(text));
  unsigned int parentUID = desc->m_uiUID;
  if (const char* text = Attribute(element, "parentuid")) {
    if (!Core::DeserializeUInt32(parentUID, String(text))) parentUID = desc->m_uiUID;
  }
  if (const char* text = Attribute(element, "SelectiveLoadId")) {
    if (!Core::DeserializeUInt32(desc->m_uiSelectiveLoadId, String(text))) desc->m_uiSelectiveLoadId = 0;
  }
  if (const char* text = Attribute(element, "name")) desc->m_sName = String(text);
  ReadFlag(element, "frozen", desc, ActorDesc::E_FLAG_FROZEN);
  if (const char* text = Attribute(element, "masks"))
    Core::DeserializeUInt32(desc->m_uiMasks, String(text));
  else
    desc->m_uiMasks = ActorDesc::c_uiDefaultMasks;
  ReadFlag(element, "static", desc, ActorDesc::E_FLAG_STATIC);
  ReadFlag(element, "AcceptsChildren", desc, ActorDesc::E_FLAG_ACCEPTS_CHILDREN);
  ReadFlag(element, "DrawGizmos", desc, ActorDesc::E_FLAG_DRAW_GIZMOS);
  ReadFlag(element, "Locked", desc, ActorDesc::E_FLAG_LOCKED);

  bool linked = false;
  if (!overrideMode || parentUID == desc->m_uiUID) {
    if (!FillActorDescWithArchetype(element, desc, parent, parentUID)) return false;
    // An overridden sub-actor is linked already: it keeps its one pair.
    if (parent != nullptr && desc->m_pParent != parent) {
      parent->m_oChildren.push_back(ActorDesc::ChildPair(desc->m_uiUID, desc));
      desc->m_pParent = parent;
      linked = true;
    }
  }

  if (!ReadPlacement(element, "Position", Math::V_VECTOR3_0, desc->m_vPosition, desc) ||
      !ReadPlacement(element, "Rotation", Math::V_VECTOR3_0, desc->m_vRotation, desc) ||
      !ReadPlacement(element, "Scale", Math::V_VECTOR3_1, desc->m_vScale, desc)) {
    // No parent keeps a child its caller is about to free.
    if (linked) UnlinkActorDesc(desc);
    return false;
  }

  if (const Node* ignored = Child(element, "IgnoredComponents")) {
    for (const Node* entry = FirstElement(ignored); entry != nullptr; entry = NextElement(entry))
      if (const char* className = Attribute(entry, "class")) desc->m_oIgnoredComponents.push_back(StringId(className));
  }
  if (const Node* ignored = Child(element, "IgnoredChildren")) {
    for (const Node* entry = FirstElement(ignored); entry != nullptr; entry = NextElement(entry)) {
      unsigned int uid = 0;
      if (const char* text = Attribute(entry, "uid"))
        if (Core::DeserializeUInt32(uid, String(text))) desc->m_oIgnoredChildren.push_back(uid);
    }
  }
  if (const Node* components = Child(element, "components")) LoadComponentDescs(components, desc->m_oComponents);
  return true;
}

bool LevelSerializer::FillActorDescChilds(const Node* element, ActorDesc* desc) {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (element == nullptr || desc == nullptr || factory == nullptr) return false;
  for (const Node* child = Child(element, "actor"); child != nullptr; child = child->next_sibling("actor")) {
    if (child->type() != rapidxml::node_element) continue;
    ActorDesc* childDesc = factory->AllocateActorDesc();
    if (childDesc == nullptr) return false;
    if (!FillActorDesc(child, childDesc, desc, false)) {
      UnlinkActorDesc(childDesc);
      factory->FreeActorDesc(childDesc);
      return false;
    }
    if (!FillActorDescChilds(child, childDesc)) return false;
  }
  return true;
}

bool LevelSerializer::LoadComponentDescs(const Node* element, ComponentDescArray& out) {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (element == nullptr || factory == nullptr) return false;
  bool ok = true;
  for (const Node* child = FirstElement(element); child != nullptr; child = NextElement(child)) {
    ok = ReadComponentElement(child, [&](StringId type) -> ComponentDesc* {
           for (ComponentDesc* existing : out)
             if (existing->m_TypeName == type) return existing;
           ComponentDesc* desc = factory->AllocateComponentDesc();
           if (desc == nullptr) return nullptr;
           desc->m_TypeName = type;
           out.push_back(desc);
           return desc;
         }) &&
         ok;
  }
  return ok;
}

// ---- Archetypes ------------------------------------------------------------------------------------

bool LevelSerializer::FillActorDescWithArchetype(const Node* element, ActorDesc* desc, ActorDesc* parent,
                                                 unsigned int parentUID) {
  if (element == nullptr || desc == nullptr) return false;
  if (const char* instanceOf = Attribute(element, "instanceof")) {
    const ActorDesc* archetype = ActorDesc::GetActorArchetype(StringId(instanceOf));
    if (archetype == nullptr) return false;
    desc->m_pArchetype = archetype;
    return true;
  }
  if (parent == nullptr || parentUID == desc->m_uiUID) return true;
  for (const ActorDesc* archetype = parent->m_pArchetype; archetype != nullptr; archetype = archetype->m_pArchetype) {
    const ActorDesc::ChildPair* pair = archetype->FindChild(parentUID);
    if (pair != archetype->m_oChildren.end()) {
      desc->m_pArchetype = pair->second;
      return true;
    }
  }
  QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::LevelSerializer::FillActorDescWithArchetype",
               "Actor %s with parentuid %d defined in %s did not match with a corresponding uid in archetype %s",
               desc->m_sName.c_str(), int(parentUID), parent->m_sName.c_str(),
               parent->m_pArchetype != nullptr ? parent->m_pArchetype->m_sName.c_str() : "");
  return false;
}

bool LevelSerializer::LoadLevelArchetypes() {
  if (!LoadComponentArchetypes(Core::VirtualPath("COMMON:/ENGINE/ARCHETYPES/COMPONENTS.QLA"))) return false;
  return LoadComponentArchetypes(Core::VirtualPath("ARCHETYPES:/COMPONENTS.QLA"));
}

namespace {

// Opens and parses an archetype file: 0, the file's or the parser's code.
int ParseFile(const Core::VirtualPath& path, Core::RapidXMLParser& parser, bool& opened) {
  opened = false;
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  if (controller == nullptr) return Core::c_iResultFileOpen;
  Core::StrongPtr<Core::VirtualFile> file;
  const int result = controller->OpenFile(path, file, Core::OpenFileDesc());
  if (result != 0 || !file) return result != 0 ? result : Core::c_iResultFileOpen;
  opened = true;
  return parser.ReadFile(file);
}

const Node* FirstTopElement(const Core::RapidXMLParser& parser) {
  const Node* document = parser.SelectNodeByPath("");
  return document != nullptr ? FirstElement(document) : nullptr;
}

// Archetype files being read, outermost first: one naming itself again,
// directly or through others, would never end.
Array<String>& ArchetypesInProgress() {
  static Array<String> s_aInProgress;
  return s_aInProgress;
}

}  // namespace

bool LevelSerializer::LoadComponentArchetypes(const Core::VirtualPath& path) {
  auto* parser = QV_NEW(Memory::OT_XML) Core::RapidXMLParser();
  bool opened = false;
  bool ok = false;
  if (ParseFile(path, *parser, opened) == 0) {
    const Node* element = FirstTopElement(*parser);
    if (element == nullptr)
      QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::LevelSerializer::LoadComponentArchetypes",
                   "Invalid prefab file %s", path.c_str());
    else
      ok = LoadComponentArchetypes(element);
  }
  delete parser;
  return ok;
}

bool LevelSerializer::LoadComponentArchetypes(const Node* element) {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (element == nullptr || factory == nullptr) return false;
  const Node* components = Child(element, "components");
  if (components == nullptr) return false;
  // One archetype per class: a later element or file overrides the values
  // it names, property by property.
  bool ok = true;
  for (const Node* child = FirstElement(components); child != nullptr; child = NextElement(child)) {
    ok = ReadComponentElement(child, [&](StringId type) -> ComponentDesc* {
           if (ComponentDesc* existing = factory->GetComponentArchetype(type)) return existing;
           ComponentDesc* desc = factory->AllocateComponentDesc();
           if (desc == nullptr) return nullptr;
           desc->m_TypeName = type;
           factory->AddComponentArchetype(desc);
           return factory->GetComponentArchetype(type);
         }) &&
         ok;
  }
  return ok;
}

ActorDesc* LevelSerializer::LoadArchetype(const Core::VirtualPath& path) {
  static constexpr const char* function = "Arvenne::GameServices::LevelSerializer::LoadArchetype";
  Array<String>& inProgress = ArchetypesInProgress();
  for (const String& loading : inProgress) {
    if (loading == path.AsString()) {
      QV_LOG_ERROR(Core::LOG_COMMON, function, "Archetype %s is an instance of itself", path.c_str());
      return nullptr;
    }
  }
  auto* parser = QV_NEW(Memory::OT_XML) Core::RapidXMLParser();
  bool opened = false;
  const int result = ParseFile(path, *parser, opened);
  ActorDesc* desc = nullptr;
  if (opened && result != 0) {
    QV_LOG_ERROR(Core::LOG_COMMON, function, "Error parsing Archetype %s", path.c_str());
  } else if (result == 0) {
    const Node* element = FirstTopElement(*parser);
    if (element == nullptr) {
      QV_LOG_ERROR(Core::LOG_GAME, function, "Invalid prefab file %s", path.c_str());
    } else {
      inProgress.push_back(path.AsString());
      desc = LoadArchetype(element);
      inProgress.pop_back();
      if (desc == nullptr)
        QV_LOG_ERROR(Core::LOG_COMMON, function, "Error when loading archetype %s", path.c_str());
      else
        desc->m_sName = path.AsString();
    }
  }
  delete parser;
  return desc;
}

ActorDesc* LevelSerializer::LoadArchetype(const Node* element) {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (factory == nullptr || element == nullptr) return nullptr;
  ActorDesc* desc = factory->AllocateActorDesc();
  if (desc == nullptr) return nullptr;
  desc->SetFlag(ActorDesc::E_FLAG_ARCHETYPE_ROOT, true);
  if (!FillActorDesc(element, desc, nullptr, false) || !FillActorDescChilds(element, desc)) {
    // Nothing of a half-read archetype is kept: its children go with it.
    factory->FreeActorDesc(desc);
    return nullptr;
  }
  return desc;
}

}  // namespace Arvenne::GameServices
