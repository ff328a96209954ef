// A reference-counted object with a name. Managers, scene objects and
// resources are looked up by it, so the name is an interned identifier that
// compares by pointer. A copy takes the name only: counting starts afresh, as
// for every Reference.
#pragma once

#include "engine/core/reference.h"
#include "engine/core/string_id.h"

namespace Arvenne::Core {

class Namable : public Reference {
 public:
  Namable() = default;
  explicit Namable(const StringId& name) : m_Name(name) {}
  Namable(const Namable& other) : Reference(other), m_Name(other.m_Name) {}
  Namable& operator=(const Namable& other) {
    m_Name = other.m_Name;
    return *this;
  }

  const StringId& GetStringId() const { return m_Name; }
  const char* GetName() const { return m_Name.c_str(); }
  void SetName(const StringId& name) { m_Name = name; }

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Namable); }
  // Takes the name of a source that is a Namable; any other source is left
  // alone. 0.
  int Copy(Reference* source, Clonage* clonage) override;
  static int RegisterSubTypes(bool) { return 0; }

 protected:
  StringId m_Name;
};

template <>
const TYPE_INFO* TypeInfoTraits<Namable>::GetTypeInfo();

}  // namespace Arvenne::Core
