// The base of keyed curves: a list of keys, each an abscissa and an
// ordinate, of types the concrete curve chooses (a float over time, a colour
// over a distance...). The base fixes how a curve is made from its key data;
// storage, evaluation and the value types belong to the concrete curves.
#pragma once

#include <cstdint>

#include "engine/core/reference.h"

namespace Arvenne::GameServices {

class Curve : public Core::Reference {
 public:
  // The key data a curve is created from; the curve reads it during Create
  // and keeps no pointer to it.
  struct Desc {
    const void* pAbscissa = nullptr;
    const void* pOrdinate = nullptr;
  };

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Curve); }

  // Hands the key data to SetKeys when the description gives both arrays;
  // anything less leaves the curve as it is. 0 in every case.
  virtual int Create(const Desc* desc);

  // ---- What a concrete curve supplies
  // Forgets every key.
  virtual void Clear() = 0;
  // Takes the keys from the abscissa and ordinate data of a description.
  virtual void SetKeys(const void* abscissa, const void* ordinate) = 0;
  virtual int GetKeyCount() const = 0;
  // The type records' identifiers of the two value types.
  virtual uint32_t GetAbscissaTypeId() const = 0;
  virtual uint32_t GetOrdinateTypeId() const = 0;
  // Writes the curve's value at `abscissa` into `ordinate`.
  virtual void Evaluate(const void* abscissa, void* ordinate) const = 0;
  // Copy one key's abscissa or ordinate into `out`.
  virtual void GetKeyAbscissa(int key, void* out) const = 0;
  virtual void GetKeyOrdinate(int key, void* out) const = 0;

  // The value types of the class; the base has none (0).
  static uint32_t GetClassAbscissaTypeId() { return 0; }
  static uint32_t GetClassOrddinateTypeId() { return 0; }
  static int RegisterSubTypes(bool) { return 0; }
};

}  // namespace Arvenne::GameServices

template <>
const TYPE_INFO* Arvenne::Core::TypeInfoTraits<Arvenne::GameServices::Curve>::GetTypeInfo();
