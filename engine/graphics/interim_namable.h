// INTERIM (never lands): stands in for the engine's named base until it is on main.
#pragma once
#include "engine/core/reference.h"
#include "engine/core/string_id.h"
namespace Arvenne::Core {
class Namable : public Reference {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Namable); }
  int Copy(Reference* source, Clonage* clonage) override {
    if (source == nullptr) return 0x10003;
    m_sName = static_cast<Namable*>(source)->m_sName;
    return 0;
  }
  StringId GetStringId() const { return m_sName; }
  void SetName(const StringId& name) { m_sName = name; }
 private:
  StringId m_sName;
};
}  // namespace Arvenne::Core
template <>
const TYPE_INFO* Arvenne::Core::TypeInfoTraits<Arvenne::Core::Namable>::GetTypeInfo();
