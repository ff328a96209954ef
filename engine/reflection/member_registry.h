// Reflected members. A class deriving from MemberRegistry declares its
// members once per class, on its type record; every object can then be walked
// member by member (base-class members first), its members found by name,
// read and written as text through a serialisation context, copied from
// another object of the same class, hashed, and turned into a property
// description (member_registry_serializer.h). Objects may also expose
// dynamic members, known only at run time, whose values travel as Variants.
//
// Declaration is lazy: the first lookup, walk, copy or hash on an object of a
// class fills the member maps of the class and of its bases, top down. It is
// not guarded against two threads using a class for the first time at once;
// objects are created and edited on one thread.
//
// A member may hold other registries: MemberRegistryArray (a list of owned
// registries made by a wrapper) and MemberRegistryHolder (one nested registry
// that the owner keeps).
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/core/type_info.h"
#include "engine/core/variant.h"
#include "engine/reflection/serialization_context.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Core {

class MemberRegistry;
class MemberRegistryDesc;

// Bits of MemberTraitsInterface::flags; the other bits (4, 8, 16, 512, 4096
// occur) are carried for property editors.
enum MemberFlag : uint32_t {
  MF_NoHash = 1,       // left out of GenerateHash64
  MF_ReadOnly = 1,     // the same bit, read as: scripts may read the member but not write it
  MF_NoSerialize = 2,  // neither serialised nor hashed; description entries are ignored unless forced
};

// One member of one class.
class MemberTraitsInterface {
 public:
  MemberTraitsInterface(StringId memberName, uint32_t memberFlags) : name(memberName), flags(memberFlags) {}
  virtual ~MemberTraitsInterface() = default;
  MemberTraitsInterface(const MemberTraitsInterface&) = delete;
  MemberTraitsInterface& operator=(const MemberTraitsInterface&) = delete;

  // The record of the member's value type.
  virtual const TYPE_INFO* GetTypeInfo() const = 0;
  // Through the context's converter of the value type; false (text empty)
  // when there is none or it fails.
  virtual bool ToString(SerializationContext& context, const MemberRegistry* object, String* out) const = 0;
  // On success the value is stored and the object notified; on failure the
  // member is left as it was.
  virtual bool FromString(SerializationContext& context, MemberRegistry* object, const String& text) = 0;
  // Copies the source member's value into this member of the target; false
  // when the value types differ.
  virtual bool CopyValue(MemberRegistry* target, const MemberRegistry* source,
                         const MemberTraitsInterface* sourceTraits) = 0;
  // `value` points at a value of the member's type; then the object hears
  // OnPropertyModified(name, flag).
  virtual void SetValue(MemberRegistry* object, const void* value, bool flag) = 0;
  // `out` points at a constructed value of the member's type, replaced by a
  // copy of the member's value.
  virtual void GetValue(void* out, const MemberRegistry* object) const = 0;
  // The value's address inside the object, or null for a member reached
  // through accessors.
  virtual void* GetValuePtr(MemberRegistry* object) const = 0;

  StringId name;
  uint32_t flags;
};

// The members one class declares, in declaration order; owns its traits.
class MemberMap {
 public:
  MemberMap() = default;
  ~MemberMap();
  // A map owns its traits, so copying one would free them twice.
  MemberMap(const MemberMap&) = delete;
  MemberMap& operator=(const MemberMap&) = delete;

  // Takes ownership; no duplicate check.
  void Add(MemberTraitsInterface* traits);
  bool Contains(StringId name) const { return FindTraits(name) != nullptr; }
  MemberTraitsInterface* FindTraits(StringId name) const;
  // Deletes the first member of that name, keeping the order of the others.
  bool Remove(StringId name);
  // Deletes every member; the storage stays.
  void Release();
  int Size() const { return m_Traits.size(); }
  MemberTraitsInterface* const* begin() const { return m_Traits.begin(); }
  MemberTraitsInterface* const* end() const { return m_Traits.end(); }
  MemberTraitsInterface* operator[](int i) const { return m_Traits[i]; }

 private:
  Array<MemberTraitsInterface*> m_Traits;
};

// Walks an object's members: the class highest up the chain with members
// first, each class's members in declaration order.
class MemberIterator {
 public:
  MemberIterator() = default;

  bool IsValid() const;
  MemberTraitsInterface* operator*() const;
  MemberIterator& operator++();
  MemberIterator operator++(int);

  const MemberRegistry* registry = nullptr;
  const TYPE_INFO* typeInfo = nullptr;
  int32_t index = -1;
};

// One member of one object; both null when the object has no such member.
struct AbstractMember {
  MemberRegistry* registry = nullptr;
  MemberTraitsInterface* traits = nullptr;

  bool IsValid() const { return registry != nullptr && traits != nullptr; }
  // The same member when its value type is T, else the empty member.
  template <class T>
  AbstractMember As() const {
    if (traits != nullptr && traits->GetTypeInfo()->GetTypeId() == TypeInfoTraits<T>::GetTypeInfo()->GetTypeId())
      return *this;
    return AbstractMember();
  }
};

// The handle through which the member form of a text converter reaches one
// member of type T of one object.
template <class T>
class GenericMember {
 public:
  using value_type = T;

  GenericMember(MemberRegistry* object, MemberTraitsInterface* traits) : m_pObject(object), m_pTraits(traits) {}

  T GetValue() const {
    T value{};
    m_pTraits->GetValue(&value, m_pObject);
    return value;
  }
  // Stores with change notification on.
  void SetValue(const T& value) { m_pTraits->SetValue(m_pObject, &value, true); }
  // The accessor shape the generic property converters take.
  void Read(T& out) const { m_pTraits->GetValue(&out, m_pObject); }
  void Write(const T& value) { SetValue(value); }
  MemberRegistry* GetObject() const { return m_pObject; }
  MemberTraitsInterface* GetTraits() const { return m_pTraits; }

 private:
  MemberRegistry* m_pObject;
  MemberTraitsInterface* m_pTraits;
};

class MemberRegistry : public Intrusive {
 public:
  MemberRegistry() = default;
  // A copy starts with fresh counting and copies nothing else.
  MemberRegistry(const MemberRegistry&) : Intrusive() {}
  MemberRegistry& operator=(const MemberRegistry&) { return *this; }
  ~MemberRegistry() override = default;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(MemberRegistry); }
  // Apply a description to this object / describe this object, leaving out
  // values equal to the reference's. 0 on success.
  virtual int Deserialize(SerializationContext& context, const MemberRegistryDesc* desc);
  virtual int Serialize(SerializationContext& context, MemberRegistryDesc& out,
                        const MemberRegistryDesc* reference) const;
  virtual void ToString(String* out) const { out->clear(); }
  // Makes sure the member maps of the object's class chain exist.
  virtual void RegisterMyStaticMember() const;
  virtual void OnPropertyModified(const StringId& name, bool flag) {}
  virtual void GetDynamicMembers(Array<StringId>* names) const {}
  virtual Variant GetDynamicMemberValue(const StringId& name) const { return Variant(); }
  virtual bool SetDynamicMemberValue(const StringId& name, const Variant& value) { return false; }

  // A derived class's member hides a base member of the same name.
  MemberTraitsInterface* FindMember(StringId name) const;
  AbstractMember GetAbstractMember(StringId name) const;
  MemberIterator GetIterator() const;
  // 0; 0x10001 when the source is null or of another class (nothing
  // changes); 0x10000 when a member copy fails (earlier members stay copied).
  int CopyFrom(const MemberRegistry* source);
  // Folds the names and texts of the members without flag bits 0 and 1 into
  // a 64-bit FNV hash; nested registries and registry arrays recursively.
  uint64_t GenerateHash64(SerializationContext& context, uint64_t seed) const;

  static int RegisterSubTypes(bool) { return 0; }
  static void RegisterMembers() {}

 protected:
  // The first time `record` is seen, gives it an empty member map and lets
  // `declare` fill it.
  static void DeclareMembers(const TYPE_INFO* record, void (*declare)(MemberMap&));
};

// Copies the member values of `source` into `target` pairwise by position
// (both are expected to be of one class), then its dynamic members.
void CopyRegistryMembers(MemberRegistry* target, const MemberRegistry* source);

// Makes the elements of a registry array.
class MemberRegistryWrapperBase {
 public:
  virtual ~MemberRegistryWrapperBase() = default;
  // A new element with no strong reference yet.
  virtual MemberRegistry* Create() const = 0;
};

template <class T>
class MemberRegistryWrapper final : public MemberRegistryWrapperBase {
 public:
  MemberRegistry* Create() const override { return QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) T(); }
  static const MemberRegistryWrapper* Get() {
    static const MemberRegistryWrapper s_oWrapper;
    return &s_oWrapper;
  }
};

// A list of registries owned through strong references; new elements come
// from the wrapper. Copies are deep: a copy makes its own elements and
// copies the source elements' members into them.
class MemberRegistryArray {
 public:
  using Element = StrongPtr<MemberRegistry>;

  explicit MemberRegistryArray(const MemberRegistryWrapperBase* wrapper = nullptr) : m_pWrapper(wrapper) {}
  MemberRegistryArray(const MemberRegistryArray& other) : m_pWrapper(other.m_pWrapper) { Copy(other); }
  MemberRegistryArray(MemberRegistryArray&& other) noexcept
      : m_array(std::move(other.m_array)), m_pWrapper(other.m_pWrapper) {}
  // Keeps this array's wrapper (taking the source's when it has none).
  MemberRegistryArray& operator=(const MemberRegistryArray& other);
  virtual ~MemberRegistryArray();

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(MemberRegistryArray); }

  void Copy(const MemberRegistryArray& source);
  // Shrinking releases the tail; growing fills the new slots from the
  // wrapper (null slots without one). A negative size counts as 0.
  void resize(int n);
  // A new element from the wrapper, inserted at the position.
  Element* insert(Element* position);
  Element* erase(Element* position);
  Element& at(unsigned i) { return m_array[static_cast<int>(i)]; }
  const Element& at(unsigned i) const { return m_array[static_cast<int>(i)]; }
  Element* begin() { return m_array.begin(); }
  Element* end() { return m_array.end(); }
  const Element* begin() const { return m_array.begin(); }
  const Element* end() const { return m_array.end(); }
  int size() const { return m_array.size(); }
  bool empty() const { return m_array.empty(); }
  void clear() { resize(0); }
  const MemberRegistryWrapperBase* GetWrapper() const { return m_pWrapper; }

  static int RegisterSubTypes(bool) { return 0; }

 private:
  Array<Element> m_array;
  const MemberRegistryWrapperBase* m_pWrapper;
};

// One nested registry, not owned and not counted.
class MemberRegistryHolder {
 public:
  explicit MemberRegistryHolder(MemberRegistry* held = nullptr) : m_pRegistry(held) {}
  MemberRegistryHolder(const MemberRegistryHolder& other) : m_pRegistry(other.m_pRegistry) {}
  // Copies the other registry's members into this holder's registry (when
  // both hold one and they differ); the holder keeps its own registry.
  MemberRegistryHolder& operator=(const MemberRegistryHolder& other);
  virtual ~MemberRegistryHolder() { m_pRegistry = nullptr; }

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(MemberRegistryHolder); }

  MemberRegistry* Get() const { return m_pRegistry; }

  static int RegisterSubTypes(bool) { return 0; }

 private:
  MemberRegistry* m_pRegistry;
};

// The registry array a member holds: in place when the member has an
// address, else copied into `copy`.
const MemberRegistryArray* GetRegistryArray(const MemberTraitsInterface* traits, const MemberRegistry* object,
                                            MemberRegistryArray& copy);

// The value type of callback members (actions such as editor buttons).
struct CallbackMemberType {};

template <> const TYPE_INFO* TypeInfoTraits<MemberRegistry>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<MemberRegistryArray>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<MemberRegistryHolder>::GetTypeInfo();
template <> const TYPE_INFO* TypeInfoTraits<CallbackMemberType>::GetTypeInfo();

// Inside a class deriving (directly or not) from MemberRegistry: declares
// the type record, size and member declaration overrides, the static
// `DeclareMyMembers(MemberMap&)` in which the class adds its members, and the
// static `RegisterMembers()` that declares the class's own members once (its
// bases' at their first reflective use).
#define QV_MEMBER_REGISTRY(CLASS)                                                \
 public:                                                                         \
  const TYPE_INFO* GetTypeInfo() const override;                                 \
  uint32_t SizeOf() const override { return sizeof(CLASS); }                     \
  void RegisterMyStaticMember() const override;                                  \
  static void RegisterMembers();                                                 \
  static void DeclareMyMembers(::Arvenne::Core::MemberMap& map)

// In one source file, at global scope with the class's qualified name: the
// class's type record (named NAME, parent PARENT's record) and the overrides
// declared by QV_MEMBER_REGISTRY. Members are declared top down: the parent
// chain first, each class once per process.
#define QV_DEFINE_MEMBER_REGISTRY(CLASS, NAME, PARENT)                                                  \
  QV_DEFINE_TYPE_INFO(CLASS, NAME, PARENT)                                                              \
  const TYPE_INFO* CLASS::GetTypeInfo() const { return ::Arvenne::Core::TypeInfoTraits<CLASS>::GetTypeInfo(); } \
  void CLASS::RegisterMyStaticMember() const {                                                          \
    PARENT::RegisterMyStaticMember();                                                                   \
    RegisterMembers();                                                                                  \
  }                                                                                                     \
  void CLASS::RegisterMembers() {                                                                       \
    DeclareMembers(::Arvenne::Core::TypeInfoTraits<CLASS>::GetTypeInfo(), &CLASS::DeclareMyMembers);    \
  }

}  // namespace Arvenne::Core
