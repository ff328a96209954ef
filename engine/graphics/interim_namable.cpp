// INTERIM (never lands).
#include "engine/graphics/interim_namable.h"
#include "engine/reflection/type_info_traits.h"
QV_DEFINE_TYPE_INFO(Arvenne::Core::Namable, "Arvenne::Core::Namable", Arvenne::Core::Reference)
const TYPE_INFO* Arvenne::Core::Namable::GetTypeInfo() const { return TypeInfoTraits<Namable>::GetTypeInfo(); }
