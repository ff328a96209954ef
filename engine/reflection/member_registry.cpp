#include "engine/reflection/member_registry.h"

#include "engine/core/hash.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/reflection/member_registry_serializer.h"

QV_DEFINE_TYPE_INFO(Arvenne::Core::MemberRegistry, "Arvenne::Core::MemberRegistry", void)
QV_DEFINE_TYPE_INFO(Arvenne::Core::MemberRegistryArray, "Arvenne::Core::MemberRegistryArray", void)
QV_DEFINE_TYPE_INFO(Arvenne::Core::MemberRegistryHolder, "Arvenne::Core::MemberRegistryHolder", void)
QV_DEFINE_TYPE_INFO(Arvenne::Core::CallbackMemberType, "Arvenne::Core::CallbackMemberType", void)

namespace Arvenne::Core {

namespace {

bool HasMembers(const TYPE_INFO* record) {
  return record->GetMemberMap() != nullptr && record->GetMemberMap()->Size() > 0;
}

// The class nearest below `above` on the object's chain (towards the
// object's own class) that has members; null when there is none. With
// `above` null, the class highest up the chain with members.
const TYPE_INFO* NextClassWithMembers(const TYPE_INFO* objectType, const TYPE_INFO* above) {
  const TYPE_INFO* found = nullptr;
  for (const TYPE_INFO* record = objectType; record != nullptr && record != above; record = record->GetParent())
    if (HasMembers(record)) found = record;
  return found;
}

}  // namespace

// ---- MemberMap ---------------------------------------------------------------

MemberMap::~MemberMap() {
  Release();
  m_Traits.Free();
}

void MemberMap::Add(MemberTraitsInterface* traits) {
  if (traits != nullptr) m_Traits.push_back(traits);
}

MemberTraitsInterface* MemberMap::FindTraits(StringId name) const {
  for (MemberTraitsInterface* traits : m_Traits)
    if (traits->name == name) return traits;
  return nullptr;
}

bool MemberMap::Remove(StringId name) {
  for (int i = 0; i < m_Traits.size(); ++i) {
    if (m_Traits[i]->name != name) continue;
    delete m_Traits[i];
    m_Traits.RemoveAt(i);
    return true;
  }
  return false;
}

void MemberMap::Release() {
  for (MemberTraitsInterface* traits : m_Traits) delete traits;
  m_Traits.clear();
}

// ---- MemberIterator ----------------------------------------------------------

bool MemberIterator::IsValid() const {
  return registry != nullptr && index >= 0 && typeInfo != nullptr && typeInfo->GetMemberMap() != nullptr &&
         index < typeInfo->GetMemberMap()->Size();
}

MemberTraitsInterface* MemberIterator::operator*() const {
  return IsValid() ? (*typeInfo->GetMemberMap())[index] : nullptr;
}

MemberIterator& MemberIterator::operator++() {
  if (registry == nullptr || typeInfo == nullptr) return *this;
  ++index;
  if (typeInfo->GetMemberMap() == nullptr || index >= typeInfo->GetMemberMap()->Size()) {
    index = 0;
    typeInfo = NextClassWithMembers(registry->GetTypeInfo(), typeInfo);
  }
  return *this;
}

MemberIterator MemberIterator::operator++(int) {
  MemberIterator previous = *this;
  ++*this;
  return previous;
}

// ---- MemberRegistry ----------------------------------------------------------

const TYPE_INFO* MemberRegistry::GetTypeInfo() const { return TypeInfoTraits<MemberRegistry>::GetTypeInfo(); }

int MemberRegistry::Deserialize(SerializationContext& context, const MemberRegistryDesc* desc) {
  return MemberRegistrySerializer::Deserialize(context, this, desc);
}

int MemberRegistry::Serialize(SerializationContext& context, MemberRegistryDesc& out,
                              const MemberRegistryDesc* reference) const {
  return MemberRegistrySerializer::Serialize(context, this, out, reference);
}

void MemberRegistry::RegisterMyStaticMember() const {
  DeclareMembers(TypeInfoTraits<MemberRegistry>::GetTypeInfo(), nullptr);
}

void MemberRegistry::DeclareMembers(const TYPE_INFO* record, void (*declare)(MemberMap&)) {
  if (record == nullptr || record->GetMemberMap() != nullptr) return;
  MemberMap* map = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) MemberMap();
  record->SetMemberMap(map);
  if (declare != nullptr) declare(*map);
}

MemberTraitsInterface* MemberRegistry::FindMember(StringId name) const {
  RegisterMyStaticMember();
  for (const TYPE_INFO* record = GetTypeInfo(); record != nullptr; record = record->GetParent())
    if (const MemberMap* map = record->GetMemberMap())
      if (MemberTraitsInterface* traits = map->FindTraits(name)) return traits;
  return nullptr;
}

AbstractMember MemberRegistry::GetAbstractMember(StringId name) const {
  MemberTraitsInterface* traits = FindMember(name);
  if (traits == nullptr) return AbstractMember();
  return AbstractMember{const_cast<MemberRegistry*>(this), traits};
}

MemberIterator MemberRegistry::GetIterator() const {
  RegisterMyStaticMember();
  MemberIterator it;
  it.registry = this;
  it.index = 0;
  it.typeInfo = NextClassWithMembers(GetTypeInfo(), nullptr);
  return it;
}

int MemberRegistry::CopyFrom(const MemberRegistry* source) {
  if (source == nullptr || source->GetTypeInfo() != GetTypeInfo()) return c_iResultUnsupported;
  for (MemberIterator it = GetIterator(); it.IsValid(); ++it) {
    MemberTraitsInterface* traits = *it;
    if (!traits->CopyValue(this, source, traits)) return c_iResultFail;
  }
  return c_iResultOk;
}

uint64_t MemberRegistry::GenerateHash64(SerializationContext& context, uint64_t seed) const {
  const uint32_t holderId = TypeInfoTraits<MemberRegistryHolder>::GetTypeInfo()->GetTypeId();
  const uint32_t arrayId = TypeInfoTraits<MemberRegistryArray>::GetTypeInfo()->GetTypeId();
  uint64_t hash = seed;
  for (MemberIterator it = GetIterator(); it.IsValid(); ++it) {
    const MemberTraitsInterface* traits = *it;
    if ((traits->flags & (MF_NoHash | MF_NoSerialize)) != 0) continue;
    hash = FNVHash64(traits->name.c_str(), hash);
    const uint32_t typeId = traits->GetTypeInfo()->GetTypeId();
    if (typeId == holderId) {
      MemberRegistryHolder holder;
      traits->GetValue(&holder, this);
      if (holder.Get() != nullptr) hash = holder.Get()->GenerateHash64(context, hash);
    } else if (typeId == arrayId) {
      MemberRegistryArray copy;
      const MemberRegistryArray* array = GetRegistryArray(traits, this, copy);
      char count[16];
      Core::SPrintF(count, sizeof(count), "%d", array->size());
      hash = FNVHash64(count, hash);
      for (const MemberRegistryArray::Element& element : *array)
        if (element) hash = element->GenerateHash64(context, hash);
    } else {
      String text;
      traits->ToString(context, this, &text);
      hash = FNVHash64(text.c_str(), hash);
    }
  }
  return hash;
}

const MemberRegistryArray* GetRegistryArray(const MemberTraitsInterface* traits, const MemberRegistry* object,
                                            MemberRegistryArray& copy) {
  if (const void* inPlace = traits->GetValuePtr(const_cast<MemberRegistry*>(object)))
    return static_cast<const MemberRegistryArray*>(inPlace);
  traits->GetValue(&copy, object);
  return &copy;
}

void CopyRegistryMembers(MemberRegistry* target, const MemberRegistry* source) {
  if (target == nullptr || source == nullptr || target == source) return;
  MemberIterator from = source->GetIterator();
  MemberIterator to = target->GetIterator();
  for (; from.IsValid() && to.IsValid(); ++from, ++to) (*to)->CopyValue(target, source, *from);
  Array<StringId> names;
  source->GetDynamicMembers(&names);
  for (const StringId& name : names) target->SetDynamicMemberValue(name, source->GetDynamicMemberValue(name));
}

// ---- MemberRegistryArray -----------------------------------------------------

MemberRegistryArray& MemberRegistryArray::operator=(const MemberRegistryArray& other) {
  if (this == &other) return *this;
  if (m_pWrapper == nullptr) m_pWrapper = other.m_pWrapper;
  Copy(other);
  return *this;
}

MemberRegistryArray::~MemberRegistryArray() {
  resize(0);
  m_array.Free();
}

const TYPE_INFO* MemberRegistryArray::GetTypeInfo() const {
  return TypeInfoTraits<MemberRegistryArray>::GetTypeInfo();
}

void MemberRegistryArray::Copy(const MemberRegistryArray& source) {
  if (this == &source) return;
  resize(source.size());
  for (int i = 0; i < source.size() && i < size(); ++i)
    CopyRegistryMembers(m_array[i].Get(), source.m_array[i].Get());
}

void MemberRegistryArray::resize(int n) {
  if (n < 0) n = 0;
  const int old = m_array.size();
  if (n <= old) {
    m_array.resize(n);
    return;
  }
  m_array.resize(n);
  if (m_pWrapper != nullptr)
    for (int i = old; i < n; ++i) m_array[i] = m_pWrapper->Create();
}

MemberRegistryArray::Element* MemberRegistryArray::insert(Element* position) {
  // The slot is found again by its index: the array may move while growing.
  const auto index = position - m_array.begin();
  m_array.insert(position, Element(m_pWrapper != nullptr ? m_pWrapper->Create() : nullptr));
  return m_array.begin() + index;
}

MemberRegistryArray::Element* MemberRegistryArray::erase(Element* position) { return m_array.erase(position); }

// ---- MemberRegistryHolder ----------------------------------------------------

MemberRegistryHolder& MemberRegistryHolder::operator=(const MemberRegistryHolder& other) {
  if (this != &other) CopyRegistryMembers(m_pRegistry, other.m_pRegistry);
  return *this;
}

const TYPE_INFO* MemberRegistryHolder::GetTypeInfo() const {
  return TypeInfoTraits<MemberRegistryHolder>::GetTypeInfo();
}

}  // namespace Arvenne::Core
