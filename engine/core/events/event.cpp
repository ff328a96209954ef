#include "engine/core/events/event.h"

#include <cstring>

#include "engine/core/array.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/mutex.h"

namespace Arvenne::Core {

namespace {

// Definitions register from static constructors in no fixed order, and later
// ones may be made on any thread: the registry is built on first use and
// guarded by its own lock.
struct DefinitionRegistry {
  DefinitionRegistry() { m_xLock.Create(); }
  CriticalSection m_xLock;
  Array<const EventDef*> m_xDefinitions;
};

DefinitionRegistry& Registry() {
  static DefinitionRegistry s_xRegistry;
  return s_xRegistry;
}

}  // namespace

// ---- EventDef -----------------------------------------------------------------

Variant::Type EventDef::TypeOfLetter(char letter) noexcept {
  switch (letter) {
    case 'i': return Variant::VT_Integer;
    case 'f': return Variant::VT_Float;
    case 'y': return Variant::VT_Float2;
    case 'z': return Variant::VT_Float3;
    case 's': return Variant::VT_String;
    case 'w': return Variant::VT_WideString;
    case 'v': return Variant::VT_Vector;
    case 'p': return Variant::VT_VoidPointer;
    case 'b': return Variant::VT_Bool;
    default: return Variant::VT_Null;
  }
}

EventDef::EventDef(const char* name, const char* signature, const char* extra)
    : m_pName(name), m_pSignature(signature), m_pExtra(extra), m_uiUid(FNVHash(name, 0)) {
  if (signature) {
    for (const char* letter = signature; *letter; ++letter) {
      if (m_iArgumentCount == c_iMaxArguments) {
        QV_LOG_ERROR(LOG_COMMON, "EventDef::EventDef",
                     "Event %s: signature \"%s\" has more than %d arguments, the rest are ignored",
                     name ? name : "", signature, c_iMaxArguments);
        break;
      }
      m_aeArgumentTypes[m_iArgumentCount++] = TypeOfLetter(*letter);
    }
  }
  DefinitionRegistry& registry = Registry();
  Lock lock(registry.m_xLock);
  registry.m_xDefinitions.push_back(this);
}

EventDef::~EventDef() {
  // Definitions live for the whole run; one that does end must not be found.
  DefinitionRegistry& registry = Registry();
  Lock lock(registry.m_xLock);
  Array<const EventDef*>& list = registry.m_xDefinitions;
  for (int i = 0; i < list.size(); ++i) {
    if (list[i] == this) {
      list.RemoveAt(i);
      break;
    }
  }
}

const EventDef* EventDef::GetByUid(uint32_t uid) {
  DefinitionRegistry& registry = Registry();
  Lock lock(registry.m_xLock);
  for (const EventDef* definition : registry.m_xDefinitions)
    if (definition->m_uiUid == uid) return definition;
  return nullptr;
}

bool EventDef::CheckTypes(const Variant* const* values, int count) const noexcept {
  if (count != m_iArgumentCount) return false;
  for (int i = 0; i < count; ++i)
    if (values[i]->GetType() != m_aeArgumentTypes[i]) return false;
  return true;
}

bool EventDef::CheckParam(const Variant& a) const noexcept {
  const Variant* values[] = {&a};
  return CheckTypes(values, 1);
}

bool EventDef::CheckParam(const Variant& a, const Variant& b) const noexcept {
  const Variant* values[] = {&a, &b};
  return CheckTypes(values, 2);
}

bool EventDef::CheckParam(const Variant& a, const Variant& b, const Variant& c) const noexcept {
  const Variant* values[] = {&a, &b, &c};
  return CheckTypes(values, 3);
}

bool EventDef::CheckParam(const Variant& a, const Variant& b, const Variant& c,
                          const Variant& d) const noexcept {
  const Variant* values[] = {&a, &b, &c, &d};
  return CheckTypes(values, 4);
}

bool EventDef::CheckParam(const Variant& a, const Variant& b, const Variant& c, const Variant& d,
                          const Variant& e) const noexcept {
  const Variant* values[] = {&a, &b, &c, &d, &e};
  return CheckTypes(values, 5);
}

// ---- Event ----------------------------------------------------------------------

Event::Event(const EventDef* definition) noexcept : m_iOriginLine(0), m_pDefinition(definition) {
  m_acOriginFile[0] = 0;
  m_acOriginFunction[0] = 0;
}

uint32_t Event::GetID() const noexcept { return m_pDefinition ? m_pDefinition->GetID() : 0; }

void Event::SetParam(int index, const Variant& value) {
  if (index < 0 || index >= c_iMaxParams) {
    QV_LOG_ERROR(LOG_COMMON, "Event::SetParam", "Event %s: argument index %d out of range",
                 m_pDefinition && m_pDefinition->GetName() ? m_pDefinition->GetName() : "", index);
    return;
  }
  m_axParams[index] = m_pDefinition ? value.GetXor(m_pDefinition->GetID()) : value;
}

Variant Event::GetParam(int index) const {
  if (index < 0 || index >= c_iMaxParams) {
    QV_LOG_ERROR(LOG_COMMON, "Event::GetParam", "Event %s: argument index %d out of range",
                 m_pDefinition && m_pDefinition->GetName() ? m_pDefinition->GetName() : "", index);
    return Variant();
  }
  Variant value = m_pDefinition ? m_axParams[index].GetXor(m_pDefinition->GetID()) : m_axParams[index];
  // Only the covered part of a text travels: whatever was stored, hand back a
  // text that ends inside it.
  if (value.GetType() == Variant::VT_String)
    value.SetString(value.GetString());
  else if (value.GetType() == Variant::VT_WideString)
    value.SetString16(value.GetString16());
  return value;
}

String Event::GetLogString() const {
  if (!m_pDefinition) return String();
  String text(m_pDefinition->GetName());
  for (int i = 0; i < m_pDefinition->GetArgumentCount(); ++i) {
    text += i == 0 ? " : " : "; ";
    text += GetParam(i).ToString();
  }
  return text;
}

void Event::SetOrigin(const char* file, const char* function, int line) noexcept {
  auto copy = [](char* out, const char* text) {
    const size_t n = text ? strnlen(text, c_iOriginTextSize - 1) : 0;
    std::memcpy(out, text ? text : "", n);
    out[n] = 0;
  };
  copy(m_acOriginFile, file);
  copy(m_acOriginFunction, function);
  m_iOriginLine = line;
}

}  // namespace Arvenne::Core
