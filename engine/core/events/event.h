// Core events: definitions and occurrences.
//
// An EventDef names a kind of event and fixes its argument types with a
// signature of one letter per argument (at most five):
//   i Integer  f Float  y float2  z Float3  s String  w WideString
//   v Vector   p VoidPointer  b Bool
// Definitions are static objects registered before main; the registry keeps
// them in construction order so that peers can find one by its uid, the
// 32-bit FNV-1 hash (seed 0) of its name.
//
// An Event is one occurrence: a flat value (about 5 KB) that is copied whole
// when queued, holding the sender's source location and up to five Variant
// arguments. Arguments are stored scrambled with the definition's uid, word by
// word over the part of the value their type uses, so only that part travels;
// text arguments are therefore limited to 123 units plus the terminator.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/string.h"
#include "engine/core/variant.h"

namespace Arvenne::Core {

class EventDef {
 public:
  static constexpr int c_iMaxArguments = 5;

  // The texts are kept, not copied: they must outlive the definition. A null
  // signature means no arguments. `extra` is carried along for tools and read
  // by nothing here.
  explicit EventDef(const char* name, const char* signature = nullptr, const char* extra = nullptr);
  ~EventDef();
  EventDef(const EventDef&) = delete;
  EventDef& operator=(const EventDef&) = default;
  EventDef& operator=(EventDef&&) = default;

  uint32_t GetID() const noexcept { return m_uiUid; }
  const char* GetName() const noexcept { return m_pName; }
  const char* GetSignature() const noexcept { return m_pSignature; }
  const char* GetExtra() const noexcept { return m_pExtra; }
  int GetArgumentCount() const noexcept { return m_iArgumentCount; }
  Variant::Type GetArgumentType(int index) const noexcept { return m_aeArgumentTypes[index]; }

  // The first registered definition with the uid, or null.
  static const EventDef* GetByUid(uint32_t uid);

  // True when the values match the signature exactly: same count, same types
  // in order.
  bool CheckParam(const Variant& a) const noexcept;
  bool CheckParam(const Variant& a, const Variant& b) const noexcept;
  bool CheckParam(const Variant& a, const Variant& b, const Variant& c) const noexcept;
  bool CheckParam(const Variant& a, const Variant& b, const Variant& c, const Variant& d) const noexcept;
  bool CheckParam(const Variant& a, const Variant& b, const Variant& c, const Variant& d,
                  const Variant& e) const noexcept;

  // The argument type a signature letter stands for; Null for any other letter.
  static Variant::Type TypeOfLetter(char letter) noexcept;

 private:
  bool CheckTypes(const Variant* const* values, int count) const noexcept;

  const char* m_pName;
  const char* m_pSignature;
  const char* m_pExtra;
  int32_t m_iArgumentCount = 0;
  Variant::Type m_aeArgumentTypes[c_iMaxArguments] = {};
  uint32_t m_uiUid;
};

class Event {
 public:
  static constexpr int c_iMaxParams = EventDef::c_iMaxArguments;
  static constexpr int c_iOriginTextSize = 2048;

  // Every argument starts as Null; the origin is empty until the sender sets it.
  Event() noexcept : Event(nullptr) {}
  explicit Event(const EventDef* definition) noexcept;

  const EventDef* GetDefinition() const noexcept { return m_pDefinition; }
  // The definition's uid; 0 for an event without definition.
  uint32_t GetID() const noexcept;

  // Index 0 to 4; anything else is logged and ignored. Text arguments longer
  // than the capacity are cut, keeping their terminator.
  void SetParam(int index, const Variant& value);
  // The argument as it was set; a Null value for an index out of range.
  Variant GetParam(int index) const;

  // "Name : arg0; arg1; ..." with each argument's Variant text; "" without
  // definition.
  String GetLogString() const;

  // Where the event was raised; texts longer than the fields are cut.
  void SetOrigin(const char* file, const char* function, int line) noexcept;
  const char* GetOriginFile() const noexcept { return m_acOriginFile; }
  const char* GetOriginFunction() const noexcept { return m_acOriginFunction; }
  int GetOriginLine() const noexcept { return m_iOriginLine; }

 private:
  char m_acOriginFile[c_iOriginTextSize];
  char m_acOriginFunction[c_iOriginTextSize];
  int32_t m_iOriginLine;
  const EventDef* m_pDefinition;
  Variant m_axParams[c_iMaxParams];
};

static_assert(std::is_trivially_copyable_v<Event>, "events are queued and sent as flat copies");

}  // namespace Arvenne::Core
