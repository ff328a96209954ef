// A set of up to 32 flags in one word (bit k = flag k), and the bit scan used
// to walk such sets from the lowest flag up.
//
// The set can name its flags: attached to a string enumeration whose entries
// carry the flag masks in their data word, editors list the flags by name. It
// is a small polymorphic value so that the reflection layer handles it like
// any other typed property; the text form is the flag word alone.
#pragma once

#include <cstdint>

#include "engine/core/list.h"
#include "engine/core/string.h"
#include "engine/core/type_info.h"

namespace Arvenne::Core {

class StringEnumeration;
struct StringEnumerator;

class Bitfield {
 public:
  constexpr Bitfield() noexcept = default;
  constexpr explicit Bitfield(uint32_t value) noexcept : m_uiFlags(value) {}
  constexpr Bitfield(uint32_t value, const StringEnumeration* names) noexcept
      : m_uiFlags(value), m_pAvailableFlags(names) {}
  constexpr Bitfield(const Bitfield&) noexcept = default;
  constexpr Bitfield& operator=(const Bitfield&) noexcept = default;
  virtual ~Bitfield() = default;

  // Replaces the flags; the naming enumeration stays.
  constexpr Bitfield& operator=(uint32_t value) noexcept {
    m_uiFlags = value;
    return *this;
  }
  // Equal flag words are equal sets, whatever names they carry.
  constexpr bool operator==(const Bitfield& other) const noexcept { return m_uiFlags == other.m_uiFlags; }
  constexpr bool operator!=(const Bitfield& other) const noexcept { return m_uiFlags != other.m_uiFlags; }

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(Bitfield); }
  static int RegisterSubTypes(bool) { return 0; }

  constexpr uint32_t GetValue() const noexcept { return m_uiFlags; }
  constexpr bool IsSet(int bit) const noexcept { return (m_uiFlags >> bit) & 1u; }
  constexpr void Set(int bit) noexcept { m_uiFlags |= 1u << bit; }
  constexpr void Clear(int bit) noexcept { m_uiFlags &= ~(1u << bit); }

  // ---- Masks: any bit of the mask set; set or clear all of them.
  constexpr bool HasFlag(uint32_t mask) const noexcept { return (m_uiFlags & mask) != 0; }
  constexpr void RaiseFlag(uint32_t mask) noexcept { m_uiFlags |= mask; }
  constexpr void LowerFlag(uint32_t mask) noexcept { m_uiFlags &= ~mask; }
  constexpr void ClearFlags() noexcept { m_uiFlags = 0; }

  // ---- Single bits by number, taken modulo 32 (33 is bit 1).
  constexpr bool HasFlagId(uint32_t bit) const noexcept { return (m_uiFlags >> (bit & 31u)) & 1u; }
  constexpr void RaiseFlagId(uint32_t bit) noexcept { m_uiFlags |= 1u << (bit & 31u); }
  constexpr void LowerFlagId(uint32_t bit) noexcept { m_uiFlags &= ~(1u << (bit & 31u)); }

  constexpr int CountFlags() const noexcept { return __builtin_popcount(m_uiFlags); }

  // A bare set of those bits, without this one's names.
  constexpr Bitfield operator()(uint32_t bits) const noexcept { return Bitfield(bits); }

  void SetAvailableFlags(const StringEnumeration* names) noexcept { m_pAvailableFlags = names; }
  // The enumeration naming the flags, or null.
  const StringEnumeration* GetAvailableFlagsEnumeration() const noexcept { return m_pAvailableFlags; }
  // The attached enumeration's entries that carry a flag (data word not 0),
  // in table order; empty without an enumeration.
  list<const StringEnumerator*> GetAvailableFlags() const;

  // The set bits numbered from 1, ascending, separated by spaces ("1 3 32");
  // "0" when none is set.
  String GetBinaryString() const;

  // Text form: the flag word as an unsigned decimal, without the names.
  // Reading fails, leaving the set unchanged, when the text holds
  // no number.
  static bool Serialize(const Bitfield& value, String& out);
  static bool Deserialize(Bitfield& value, const String& text);

  // The same for a reflected member. `Member` is the reflection layer's
  // accessor of one member of one object: `value_type`, `Read(value_type&)`
  // and `Write(const value_type&)`.
  template <typename Member>
  static bool SerializeProperty(const Member& member, String& out) {
    Bitfield value;
    member.Read(value);
    return Serialize(value, out);
  }
  template <typename Member>
  static bool DeserializeProperty(Member& member, const String& text) {
    Bitfield value;
    if (!Deserialize(value, text)) return false;
    member.Write(value);
    return true;
  }

 private:
  uint32_t m_uiFlags = 0;
  const StringEnumeration* m_pAvailableFlags = nullptr;
};

template <>
const TYPE_INFO* TypeInfoTraits<Bitfield>::GetTypeInfo();

// Index of the lowest set bit of the 32-bit value; 32 when no bit is set.
constexpr int CountTrailingZeros(int value) noexcept {
  return value == 0 ? 32 : __builtin_ctz(static_cast<uint32_t>(value));
}

}  // namespace Arvenne::Core
