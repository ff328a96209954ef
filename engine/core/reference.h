// The reference-counted base of reflected, copyable engine objects: a class
// deriving from it describes itself with a type record and copies its state
// from another instance through Copy, cloning or re-pointing what it refers to
// through the Clonage of the copy in progress (engine/reflection/clonage.h).
#pragma once

#include "engine/core/intrusive.h"

namespace Arvenne::Core {

class Clonage;

class Reference : public Intrusive {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Reference); }
  // Copies the state of `source` into this object; derived classes call their
  // base's Copy first. 0 on success.
  virtual int Copy(Reference* source, Clonage* clonage) { return 0; }
  static int RegisterSubTypes(bool) { return 0; }
};

template <>
const TYPE_INFO* TypeInfoTraits<Reference>::GetTypeInfo();

}  // namespace Arvenne::Core
