// A list of zone references that components hold as one property. The list
// knows its owner actor, and every holder it reads from text gets that
// owner. Text form: each holder's identifier in braces, "{a},{b}".
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/gameservices/entity_holder.h"

namespace Arvenne::GameServices {

class ZoneHolderArray : public Array<ZoneHolder> {
 public:
  explicit ZoneHolderArray(Actor* owner = nullptr) : m_pOwner(owner) {}
  ZoneHolderArray(const ZoneHolderArray&) = default;
  ZoneHolderArray& operator=(const ZoneHolderArray&) = default;
  virtual ~ZoneHolderArray() = default;

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(ZoneHolderArray); }

  Actor* GetOwner() const { return m_pOwner; }
  void SetOwner(Actor* owner) { m_pOwner = owner; }

  // Stops with false at the first holder that cannot be written.
  static bool Serialize(const ZoneHolderArray& list, String& out);
  // Resizes to the item count and reads each item into its holder, which
  // gets the list's owner; false at the first item that does not read (the
  // holders before it are read).
  static bool Deserialize(ZoneHolderArray& list, const String& text);
  // The property reader works on the member's current value, so the list
  // keeps its owner, and stores nothing when a read fails.
  template <typename Member>
  static bool SerializeProperty(const Member& member, String& out) {
    ZoneHolderArray value;
    member.Read(value);
    return Serialize(value, out);
  }
  template <typename Member>
  static bool DeserializeProperty(Member& member, const String& text) {
    ZoneHolderArray value;
    member.Read(value);
    if (!Deserialize(value, text)) return false;
    member.Write(value);
    return true;
  }

 private:
  Actor* m_pOwner;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::ZoneHolderArray)
