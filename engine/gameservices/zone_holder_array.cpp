#include "engine/gameservices/zone_holder_array.h"

#include "engine/gameservices/actor.h"
#include "engine/gameservices/property_text.h"

QV_DEFINE_TYPE_INFO(Arvenne::GameServices::ZoneHolderArray, "Arvenne::GameServices::ZoneHolderArray", void)

namespace Arvenne::GameServices {

const TYPE_INFO* ZoneHolderArray::GetTypeInfo() const { return Core::TypeInfoTraits<ZoneHolderArray>::GetTypeInfo(); }

bool ZoneHolderArray::Serialize(const ZoneHolderArray& list, String& out) {
  Array<String> items;
  items.reserve(list.size());
  for (const ZoneHolder& holder : list) {
    String item;
    if (!ZoneHolder::Serialize(holder, item)) return false;
    items.push_back(item);
  }
  return PropertyText::SerializeStringArray(items, out);
}

bool ZoneHolderArray::Deserialize(ZoneHolderArray& list, const String& text) {
  Array<String> items;
  if (!PropertyText::DeserializeStringArray(items, text)) return false;
  list.resize(items.size());
  for (int i = 0; i < items.size(); ++i) {
    list[i].SetOwner(list.m_pOwner);
    if (!ZoneHolder::Deserialize(list[i], items[i])) return false;
  }
  return true;
}

}  // namespace Arvenne::GameServices
