// The text converters of reflected values, chosen by the value's type. A
// context holds two ordered tables with the same key, writers and readers;
// the key is the value type's type id and the form of the handler: the value
// itself, a pointer to it, or a reflected member of that type (the member
// form reaches the value through the member's accessors, so a reader that
// fails leaves the member untouched and unnotified).
//
// A context starts with the base table of the engine's basic types; higher
// layers add theirs (an entry set twice keeps the later handler).
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/core/type_info.h"
#include "engine/memory/allocator.h"

namespace Arvenne::Core {

template <class T>
class GenericMember;

class SerializationContext {
 public:
  enum Form : uint8_t { F_Value = 0, F_Pointer = 1, F_Member = 2 };

  struct Key {
    uint32_t uiTypeId;
    uint8_t uiForm;
    friend bool operator<(const Key& a, const Key& b) {
      return a.uiTypeId != b.uiTypeId ? a.uiTypeId < b.uiTypeId : a.uiForm < b.uiForm;
    }
  };

  template <class T> using ValueWriter = bool (*)(const T&, String&);
  template <class T> using ValueReader = bool (*)(T&, const String&);
  template <class T> using MemberWriter = bool (*)(const GenericMember<T>&, String&);
  template <class T> using MemberReader = bool (*)(GenericMember<T>&, const String&);

  // Filled with the base table.
  SerializationContext();

  template <class T>
  void RegisterValue(ValueReader<T> reader, ValueWriter<T> writer) {
    Set(Key{TypeInfoTraits<T>::GetTypeInfo()->GetTypeId(), F_Value}, Erase(reader), Erase(writer));
  }
  template <class T>
  void RegisterMember(MemberReader<T> reader, MemberWriter<T> writer) {
    Set(Key{TypeInfoTraits<T>::GetTypeInfo()->GetTypeId(), F_Member}, Erase(reader), Erase(writer));
  }

  // Null when the type has no handler of that form.
  template <class T>
  ValueWriter<T> FindValueWriter() const {
    return reinterpret_cast<ValueWriter<T>>(Find(m_Writers, Key{TypeInfoTraits<T>::GetTypeInfo()->GetTypeId(), F_Value}));
  }
  template <class T>
  ValueReader<T> FindValueReader() const {
    return reinterpret_cast<ValueReader<T>>(Find(m_Readers, Key{TypeInfoTraits<T>::GetTypeInfo()->GetTypeId(), F_Value}));
  }
  template <class T>
  MemberWriter<T> FindMemberWriter() const {
    return reinterpret_cast<MemberWriter<T>>(Find(m_Writers, Key{TypeInfoTraits<T>::GetTypeInfo()->GetTypeId(), F_Member}));
  }
  template <class T>
  MemberReader<T> FindMemberReader() const {
    return reinterpret_cast<MemberReader<T>>(Find(m_Readers, Key{TypeInfoTraits<T>::GetTypeInfo()->GetTypeId(), F_Member}));
  }

  bool HasWriter(uint32_t typeId, Form form) const { return Find(m_Writers, Key{typeId, form}) != nullptr; }
  bool HasReader(uint32_t typeId, Form form) const { return Find(m_Readers, Key{typeId, form}) != nullptr; }

 private:
  using Handler = void (*)();
  using Table = Arvenne::map<Key, Handler>;

  template <class F>
  static Handler Erase(F function) {
    return reinterpret_cast<Handler>(function);
  }
  void Set(Key key, Handler reader, Handler writer);
  static Handler Find(const Table& table, Key key);

  Table m_Writers;
  Table m_Readers;
};

}  // namespace Arvenne::Core
