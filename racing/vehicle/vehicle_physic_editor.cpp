#include "racing/vehicle/vehicle_physic_editor.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/xml_parser.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/path.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/reflection/member_registry_desc.h"
#include "racing/vehicle/vehicle_sdk.h"

namespace Arvenne::Racing {

using GameServices::Actor;
using GameServices::Component;
using GameServices::ComponentDesc;
using Desc = Core::MemberRegistryDesc;

Tz5VehiclePhysicEditor* Tz5VehiclePhysicEditor::s_pInstance = nullptr;

namespace {

const char* const c_pFunctionSave = "Tz5VehiclePhysicEditor::SaveDynaSettings";

const char* PropsNode() { return Desc::S_XML_MEMBER_PROPERTY_LIST_NODE; }
const char* PropNode() { return Desc::S_XML_MEMBER_PROPERTY_NODE; }
const char* NameAttribute() { return Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE; }
const char* ValueAttribute() { return Desc::S_XML_MEMBER_PROPERTY_VALUE_ATTRIBUTE; }

const TiXmlElement* TopElement(const TiXmlDocument& document, const char* name) {
  return document.FirstChildElement(name);
}

// The file's InstanceOf value; empty when it has none.
String ReadInstanceOf(const TiXmlDocument& document) {
  const TiXmlElement* element = TopElement(document, "InstanceOf");
  const char* value = element != nullptr ? element->Attribute(ValueAttribute()) : nullptr;
  return String(value != nullptr ? value : "");
}

void ReplaceFirst(String& text, const char* from, const char* to) {
  const std::string s(text.c_str());
  const size_t at = s.find(from);
  if (at == std::string::npos) return;
  text = String((s.substr(0, at) + to + s.substr(at + std::strlen(from))).c_str());
}

}  // namespace

// ---- ancestor records ------------------------------------------------------------------

Tz5PhysicAncestor::~Tz5PhysicAncestor() { Clear(); }

void Tz5PhysicAncestor::Clear() {
  for (Entry& entry : m_aEntries) delete entry.m_pDesc;
  m_aEntries.clear();
}

// ---- instance ------------------------------------------------------------------------

Tz5VehiclePhysicEditor::Tz5VehiclePhysicEditor() {
  if (s_pInstance == nullptr) s_pInstance = this;
}

Tz5VehiclePhysicEditor::~Tz5VehiclePhysicEditor() {
  Clear();
  if (s_pInstance == this) s_pInstance = nullptr;
}

void Tz5VehiclePhysicEditor::Clear() {
  for (Tz5PhysicAncestor* ancestor : m_aAncestors) delete ancestor;
  m_aAncestors.clear();
  for (PendingLoad& load : m_aPending) delete load.m_pParser;
  m_aPending.clear();
}

bool Tz5VehiclePhysicEditor::IsEditingVehicle(const Component& component) const {
  if (!m_bEditing || component.GetComponentState() != Component::E_STATE_READY) return false;
  const Actor* selected = GetSelectedVehicle();
  const Actor* owner = component.GetOwner();
  return selected != nullptr && owner != nullptr && (owner == selected || owner->GetParent() == selected);
}

// ---- cars --------------------------------------------------------------------------------

namespace {

// The tuner sees the telemetry of the selected car only.
void ShowCarTelemetry(Actor* car, bool show) {
  if (TZ5VehicleSDK* sdk = car != nullptr ? car->GetComponent<TZ5VehicleSDK>() : nullptr) sdk->ShowTelemetry(show);
}

}  // namespace

void Tz5VehiclePhysicEditor::RegisterVehicle(Actor* car) {
  if (car == nullptr) return;
  for (Actor* known : m_aVehicles)
    if (known == car) return;
  m_aVehicles.push_back(car);
  if (m_aVehicles.size() == 1) {
    m_iSelected = 0;
    ShowCarTelemetry(car, true);
  }
}

bool Tz5VehiclePhysicEditor::UnregisterVehicle(Actor* car) {
  int removed = -1;
  for (int i = m_aVehicles.size() - 1; i >= 0; --i)
    if (m_aVehicles[i] == car) {
      removed = i;
      break;
    }
  if (removed < 0) return false;
  m_aVehicles.erase(m_aVehicles.begin() + removed);
  const int count = m_aVehicles.size();
  if (m_iPreviousSelected == removed)
    m_iPreviousSelected = count;
  else if (m_iPreviousSelected > removed)
    --m_iPreviousSelected;
  if (m_iSelected == removed)
    m_iSelected = 0;
  else if (m_iSelected > removed)
    --m_iSelected;
  if (count == 0) return true;
  if (m_iPreviousSelected == m_iSelected && !m_bForceCamera) return true;
  ShowCarTelemetry(GetVehicle(m_iPreviousSelected), false);
  ShowCarTelemetry(GetVehicle(m_iSelected), true);
  m_iPreviousSelected = m_iSelected;
  ++m_uiSelectionChanged;
  return true;
}

void Tz5VehiclePhysicEditor::SelectVehicle(int index) {
  if (index >= 0 && index < m_aVehicles.size()) m_iSelected = index;
}

Actor* Tz5VehiclePhysicEditor::GetVehicle(int index) const {
  return index >= 0 && index < m_aVehicles.size() ? m_aVehicles[index] : nullptr;
}

void Tz5VehiclePhysicEditor::AddVehicleKind(const StringId& typeName, const String& actorName) {
  for (const VehicleKind& kind : m_aVehicleKinds)
    if (kind.m_oTypeName == typeName) return;
  m_aVehicleKinds.push_back(VehicleKind{typeName, actorName});
}

void Tz5VehiclePhysicEditor::AddWheelKind(const StringId& typeName) {
  for (const StringId& kind : m_aWheelKinds)
    if (kind == typeName) return;
  m_aWheelKinds.push_back(typeName);
}

// ---- the file format ----------------------------------------------------------------------

bool Tz5VehiclePhysicEditor::DeserializeComponentDescFromXml(ComponentDesc& desc, const TiXmlElement& element) {
  const TiXmlElement* props = element.FirstChildElement(PropsNode());
  if (props == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "DeserializeComponentDescFromXml", "Component child node must be props");
    return false;
  }
  for (const TiXmlElement* prop = props->FirstChildElement(PropNode()); prop != nullptr;
       prop = prop->NextSiblingElement(PropNode())) {
    const char* name = prop->Attribute(NameAttribute());
    const char* value = prop->Attribute(ValueAttribute());
    if (name == nullptr) continue;
    Desc::GenericProperty property{StringId(name)};
    property.value = String(value != nullptr ? value : "");
    desc.AddOrReplaceProperty(property);
  }
  return true;
}

String Tz5VehiclePhysicEditor::NormaliseAncestorPath(const String& path) {
  String result = path;
  ReplaceFirst(result, "RUNTIME:", "DATA:");
  ReplaceFirst(result, "DATA:/COMMON", "DATA:");
  return result;
}

Tz5PhysicAncestor* Tz5VehiclePhysicEditor::GetPhysicSettingsAncestor(const String& path) const {
  for (Tz5PhysicAncestor* ancestor : m_aAncestors)
    if (std::strcmp(ancestor->m_sPath.c_str(), path.c_str()) == 0) return ancestor;
  QV_LOG_INFO(Core::LOG_COMMON, "Tz5VehiclePhysicEditor::GetPhysicSettingsAncestor", "Ancestor not found");
  return nullptr;
}

Tz5PhysicAncestor* Tz5VehiclePhysicEditor::DeserializePhysicAncestor(const String& path, Component& component,
                                                                    int depth) {
  if (path.empty()) return nullptr;
  if (depth >= c_iMaxAncestorDepth) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5VehiclePhysicEditor::DeserializePhysicAncestor",
                 "Ancestor %s: the chain is deeper than %d files (or loops); it is cut there", path.c_str(),
                 c_iMaxAncestorDepth);
    return nullptr;
  }
  Core::XMLParser parser;
  if (parser.OpenFile(Core::VirtualPath(path)) != 0) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5VehiclePhysicEditor::DeserializePhysicAncestor", "Can't open Ancestor %s file",
                 path.c_str());
    return nullptr;
  }
  Tz5PhysicAncestor* record = nullptr;
  for (Tz5PhysicAncestor* ancestor : m_aAncestors)
    if (std::strcmp(ancestor->m_sPath.c_str(), path.c_str()) == 0) record = ancestor;
  if (record != nullptr) {
    record->Clear();
  } else {
    record = new Tz5PhysicAncestor();
    record->m_sPath = path;
    m_aAncestors.push_back(record);
  }
  const TiXmlDocument& document = parser.GetDocument();
  record->m_sAncestorPath = ReadInstanceOf(document);
  // The deeper files first; a file naming itself or a file of the chain ends it.
  if (std::strcmp(record->m_sAncestorPath.c_str(), path.c_str()) == 0) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5VehiclePhysicEditor::DeserializePhysicAncestor",
                 "Ancestor %s names itself; the chain is cut there", path.c_str());
    record->m_sAncestorPath.clear();
  } else {
    DeserializePhysicAncestor(record->m_sAncestorPath, component, depth + 1);
  }

  const Actor* owner = component.GetOwner();
  const Actor* car = owner;
  // A wheel component reads its car's file.
  if (car != nullptr && car->GetComponent<TZ5VehicleSDK>() == nullptr && car->GetParent() != nullptr) car = car->GetParent();
  for (const VehicleKind& kind : m_aVehicleKinds) {
    Tz5PhysicAncestor::Entry entry;
    entry.m_oTypeName = kind.m_oTypeName;
    entry.m_sActorName = car != nullptr ? car->GetName() : String();
    entry.m_pDesc = new ComponentDesc();
    if (const TiXmlElement* element = TopElement(document, kind.m_oTypeName.c_str()))
      DeserializeComponentDescFromXml(*entry.m_pDesc, *element);
    else
      QV_LOG_WARNING(Core::LOG_COMMON, "Tz5VehiclePhysicEditor::DeserializePhysicAncestor",
                     "Node %s not found in the DYN file", kind.m_oTypeName.c_str());
    record->m_aEntries.push_back(entry);
  }
  for (int w = 0; w < 4; ++w) {
    const char* wheel = TZ5VehicleSDK::GetWheelName(w);
    const TiXmlElement* wheelElement = TopElement(document, wheel);
    if (wheelElement == nullptr) continue;
    for (const StringId& kind : m_aWheelKinds) {
      const TiXmlElement* element = wheelElement->FirstChildElement(kind.c_str());
      if (element == nullptr) continue;
      Tz5PhysicAncestor::Entry entry;
      entry.m_oTypeName = kind;
      entry.m_sActorName = String(wheel);
      entry.m_pDesc = new ComponentDesc();
      DeserializeComponentDescFromXml(*entry.m_pDesc, *element);
      record->m_aEntries.push_back(entry);
    }
  }
  return record;
}

const ComponentDesc* Tz5VehiclePhysicEditor::GetComponent(const Tz5PhysicAncestor& ancestor, const StringId& typeName,
                                                          const String& actorName) {
  for (const Tz5PhysicAncestor::Entry& entry : ancestor.m_aEntries)
    if (entry.m_oTypeName == typeName && std::strcmp(entry.m_sActorName.c_str(), actorName.c_str()) == 0)
      return entry.m_pDesc;
  QV_LOG_INFO(Core::LOG_COMMON, "Tz5VehiclePhysicEditor::GetComponent", "Component %s from actor %s not found in Ancestor %s",
              typeName.c_str(), actorName.c_str(), ancestor.m_sPath.c_str());
  return nullptr;
}

namespace {

StringId TypeNameOf(const Component& component) { return component.GetTypeInfo()->GetTypeName(); }

String ActorNameOf(const Component& component) {
  return component.GetOwner() != nullptr ? component.GetOwner()->GetName() : String();
}

void CheckDesc(const Component& component, const ComponentDesc& desc) {
  for (const Desc::Property* property : desc.GetProperties())
    if (component.FindMember(property->name) == nullptr)
      QV_LOG_ERROR(Core::LOG_COMMON, "LogErrorNotFoundDuringDeserialize", "didn't find member %s in component %s",
                   property->name.c_str(), TypeNameOf(component).c_str());
}

}  // namespace

void Tz5VehiclePhysicEditor::ApplyPhysicSettings(Core::SerializationContext& context, Component& component,
                                                 const Tz5PhysicAncestor* ancestor, const TiXmlElement* element,
                                                 bool check, int depth) {
  if (ancestor != nullptr && depth < c_iMaxAncestorDepth) {
    if (!ancestor->m_sAncestorPath.empty()) {
      // The cache lookup is silent here: an unreadable ancestor was reported when it was read.
      for (const Tz5PhysicAncestor* deeper : m_aAncestors)
        if (std::strcmp(deeper->m_sPath.c_str(), ancestor->m_sAncestorPath.c_str()) == 0) {
          ApplyPhysicSettings(context, component, deeper, nullptr, check, depth + 1);
          break;
        }
    }
    if (const ComponentDesc* desc = GetComponent(*ancestor, TypeNameOf(component), ActorNameOf(component))) {
      if (check) CheckDesc(component, *desc);
      component.Deserialize(context, desc);
    }
  }
  if (element != nullptr) {
    ComponentDesc desc;
    DeserializeComponentDescFromXml(desc, *element);
    if (check) CheckDesc(component, desc);
    component.Deserialize(context, &desc);
  }
}

void Tz5VehiclePhysicEditor::CollectInheritedProperties(const Tz5PhysicAncestor* ancestor, const StringId& typeName,
                                                        const String& actorName, ComponentDesc& out,
                                                        int depth) const {
  if (ancestor == nullptr || depth >= c_iMaxAncestorDepth) return;
  if (!ancestor->m_sAncestorPath.empty())
    for (const Tz5PhysicAncestor* deeper : m_aAncestors)
      if (std::strcmp(deeper->m_sPath.c_str(), ancestor->m_sAncestorPath.c_str()) == 0) {
        CollectInheritedProperties(deeper, typeName, actorName, out, depth + 1);
        break;
      }
  for (const Tz5PhysicAncestor::Entry& entry : ancestor->m_aEntries)
    if (entry.m_oTypeName == typeName && std::strcmp(entry.m_sActorName.c_str(), actorName.c_str()) == 0) {
      for (const Desc::Property* property : entry.m_pDesc->GetProperties()) out.AddOrReplaceProperty(*property);
      break;
    }
}

void Tz5VehiclePhysicEditor::BuildChangedProperties(Core::SerializationContext& context, const Component& component,
                                                    ComponentDesc& out, const ComponentDesc& inherited) {
  // The file a car's values live in is not one of its values: a file that
  // named it would send the next save to its ancestor.
  const StringId ownPath("Physic settings path");
  for (Core::MemberIterator it = component.GetIterator(); it.IsValid(); ++it) {
    Core::MemberTraitsInterface* member = *it;
    if ((member->flags & 0x200u) == 0 || (member->flags & Core::MF_NoSerialize) != 0) continue;
    if (member->name == ownPath) continue;
    String text;
    member->ToString(context, &component, &text);
    const Desc::Property* base = inherited.GetProperty(member->name);
    const char* baseText = base != nullptr && base->type == Desc::Property::PT_Generic
                               ? static_cast<const Desc::GenericProperty*>(base)->value.c_str()
                               : "";
    if (std::strcmp(text.c_str(), baseText) == 0) continue;
    Desc::GenericProperty property{member->name};
    property.value = text;
    out.AddOrReplaceProperty(property);
  }
}

namespace {

bool LessNoCase(const Desc::Property* a, const Desc::Property* b) { return Desc::AbstractProperty::LessThanPredicate(a, b); }

// The component's element: its changed properties under "props", sorted.
void WriteComponentElement(Tz5VehiclePhysicEditor& editor, Core::SerializationContext& context,
                           const Component& component, const Tz5PhysicAncestor* ancestor, const char* name,
                           TiXmlNode& parent) {
  ComponentDesc inherited;
  editor.CollectInheritedProperties(ancestor, TypeNameOf(component), ActorNameOf(component), inherited);
  TiXmlElement element(name);
  TiXmlElement props(PropsNode());
  ComponentDesc changed;
  Tz5VehiclePhysicEditor::BuildChangedProperties(context, component, changed, inherited);
  Array<const Desc::Property*> sorted;
  for (const Desc::Property* property : changed.GetProperties()) sorted.push_back(property);
  std::stable_sort(sorted.begin(), sorted.end(), LessNoCase);
  for (const Desc::Property* property : sorted) {
    TiXmlElement prop(PropNode());
    prop.SetAttribute(NameAttribute(), property->name.c_str());
    prop.SetAttribute(ValueAttribute(), static_cast<const Desc::GenericProperty*>(property)->value.c_str());
    props.InsertEndChild(prop);
  }
  element.InsertEndChild(props);
  parent.InsertEndChild(element);
}

Core::SerializationContext& FactoryContext() {
  return GameServices::ObjectFactory::GetInstance()->GetSerializationContext();
}

}  // namespace

void Tz5VehiclePhysicEditor::SaveDynaSettings(TZ5VehicleSDK* vehicle) {
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  if (vehicle == nullptr) {
    Actor* selected = GetSelectedVehicle();
    vehicle = selected != nullptr ? selected->GetComponent<TZ5VehicleSDK>() : nullptr;
  }
  if (vehicle == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_pFunctionSave, "No vehicle selected");
    return;
  }
  const String path = vehicle->GetPhysicSettingsPath();
  Actor& car = *vehicle->GetOwner();
  if (path.empty()) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_pFunctionSave, "Physic settings path not set on vehicle %s", car.GetName().c_str());
    return;
  }
  Core::SerializationContext& context = FactoryContext();
  TiXmlDocument document;
  TiXmlElement instanceOf("InstanceOf");
  instanceOf.SetAttribute(ValueAttribute(), vehicle->GetPhysicsAncestor().c_str());
  document.InsertEndChild(instanceOf);
  const Tz5PhysicAncestor* ancestor = DeserializePhysicAncestor(vehicle->GetPhysicsAncestor(), *vehicle);
  // A kind the car lacks keeps its element, empty, so that the file keeps
  // its shape for the cars that have it.
  const auto write = [&](const Component* component, const char* name, TiXmlNode& parent) {
    if (component != nullptr) {
      WriteComponentElement(*this, context, *component, ancestor, name, parent);
      return;
    }
    TiXmlElement element(name);
    element.InsertEndChild(TiXmlElement(PropsNode()));
    parent.InsertEndChild(element);
  };
  for (const VehicleKind& kind : m_aVehicleKinds)
    write(car.GetComponent(kind.m_oTypeName), kind.m_oTypeName.c_str(), document);
  for (int w = 0; w < 4; ++w) {
    const Actor* wheel = car.FindChild(String(TZ5VehicleSDK::GetWheelName(w)));
    if (wheel == nullptr) continue;
    TiXmlElement wheelElement(wheel->GetName().c_str());
    for (const StringId& kind : m_aWheelKinds) write(wheel->GetComponent(kind), kind.c_str(), wheelElement);
    document.InsertEndChild(wheelElement);
  }
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  document.Accept(&printer);
  if (files == nullptr) return;
  // The file is written beside its target and renamed over it when closed:
  // a failed write leaves the previous file.
  Core::StrongPtr<Core::VirtualFile> file;
  if (files->NewFile(Core::VirtualPath(path), file, false) != 0 || !file) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_pFunctionSave, "Can't create the file %s", path.c_str());
    return;
  }
  uint32_t written = 0;
  const uint32_t size = static_cast<uint32_t>(printer.Size());
  if (file->Write(printer.CStr(), size, &written) != 0 || written != size) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_pFunctionSave, "Can't write to the file %s", path.c_str());
  }
  file->Close();
}

// ---- loading -------------------------------------------------------------------------------

int Tz5VehiclePhysicEditor::GetLoadingVehicleIndex(TZ5VehicleSDK& vehicle) {
  for (int i = 0; i < m_aPending.size(); ++i)
    if (m_aPending[i].m_pVehicle == &vehicle) return i;
  if (m_bOverride) vehicle.SetPhysicSettingsPath(m_sOverridePath);
  const String path = vehicle.GetPhysicSettingsPath();
  PendingLoad load;
  load.m_pVehicle = &vehicle;
  if (!path.empty()) {
    auto* parser = new Core::XMLParser();
    if (parser->OpenFile(Core::VirtualPath(path)) != 0) {
      QV_LOG_ERROR(Core::LOG_COMMON, "Tz5VehiclePhysicEditor::GetLoadingVehicleIndex", "Failed reading file %s",
                   path.c_str());
      delete parser;
      return -1;
    }
    const String ancestorPath = NormaliseAncestorPath(ReadInstanceOf(parser->GetDocument()));
    vehicle.SetPhysicsAncestor(ancestorPath);
    load.m_pParser = parser;
    load.m_pAncestor = DeserializePhysicAncestor(ancestorPath, vehicle);
  }
  m_aPending.push_back(load);
  return m_aPending.size() - 1;
}

namespace {

void CountCall(Array<Tz5VehiclePhysicEditor::PendingLoad>& pending, int index) {
  if (++pending[index].m_iCalls < Tz5VehiclePhysicEditor::c_iLoadCallsPerCar) return;
  delete pending[index].m_pParser;
  pending.erase(pending.begin() + index);
}

}  // namespace

void Tz5VehiclePhysicEditor::OnVehicleLoaded(Actor& car) {
  TZ5VehicleSDK* vehicle = car.GetComponent<TZ5VehicleSDK>();
  if (vehicle == nullptr || (vehicle->GetPhysicSettingsPath().empty() && !m_bOverride)) return;
  vehicle->SetTorqueCurveLengthProperty(5);
  const int index = GetLoadingVehicleIndex(*vehicle);
  if (index < 0) return;
  m_bLoading = true;
  const PendingLoad& load = m_aPending[index];
  if (load.m_pParser != nullptr) {
    const TiXmlDocument& document = load.m_pParser->GetDocument();
    for (const VehicleKind& kind : m_aVehicleKinds)
      if (Component* component = car.GetComponent(kind.m_oTypeName))
        ApplyPhysicSettings(FactoryContext(), *component, load.m_pAncestor,
                            TopElement(document, kind.m_oTypeName.c_str()), false);
  }
  CountCall(m_aPending, index);
  m_bLoading = false;
}

void Tz5VehiclePhysicEditor::OnWheelLoaded(Actor& wheel) {
  Actor* car = wheel.GetParent();
  TZ5VehicleSDK* vehicle = car != nullptr ? car->GetComponent<TZ5VehicleSDK>() : nullptr;
  if (vehicle == nullptr || (vehicle->GetPhysicSettingsPath().empty() && !m_bOverride)) return;
  const int index = GetLoadingVehicleIndex(*vehicle);
  if (index < 0) return;
  m_bLoading = true;
  const PendingLoad& load = m_aPending[index];
  if (load.m_pParser != nullptr) {
    const TiXmlElement* wheelElement = TopElement(load.m_pParser->GetDocument(), wheel.GetName().c_str());
    for (const StringId& kind : m_aWheelKinds) {
      Component* component = wheel.GetComponent(kind);
      if (component == nullptr) continue;
      const TiXmlElement* element = wheelElement != nullptr ? wheelElement->FirstChildElement(kind.c_str()) : nullptr;
      ApplyPhysicSettings(FactoryContext(), *component, load.m_pAncestor, element, false);
    }
  }
  CountCall(m_aPending, index);
  m_bLoading = false;
}

void Tz5VehiclePhysicEditor::LoadDynaSettings(TZ5VehicleSDK* vehicle) {
  if (vehicle == nullptr) {
    Actor* selected = GetSelectedVehicle();
    vehicle = selected != nullptr ? selected->GetComponent<TZ5VehicleSDK>() : nullptr;
  }
  if (vehicle == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5VehiclePhysicEditor::LoadDynaSettings", "No vehicle selected");
    return;
  }
  Actor& car = *vehicle->GetOwner();
  OnVehicleLoaded(car);
  for (int w = 0; w < 4; ++w)
    if (Actor* wheel = car.FindChild(String(TZ5VehicleSDK::GetWheelName(w)))) OnWheelLoaded(*wheel);
  for (LoadListener* listener : m_aListeners) listener->OnDynaSettingsLoaded(*vehicle);
}

}  // namespace Arvenne::Racing
