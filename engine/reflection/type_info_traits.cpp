#include "engine/reflection/type_info_traits.h"

#include "engine/reflection/color_type_info.h"

QV_DEFINE_TYPE_INFO(bool, "bool", void)
QV_DEFINE_TYPE_INFO(int8_t, "Arvenne::int8", void)
QV_DEFINE_TYPE_INFO(uint8_t, "Arvenne::uint8", void)
QV_DEFINE_TYPE_INFO(int32_t, "Arvenne::int32", void)
QV_DEFINE_TYPE_INFO(uint32_t, "Arvenne::uint32", void)
QV_DEFINE_TYPE_INFO(int64_t, "Arvenne::int64", void)
QV_DEFINE_TYPE_INFO(uint64_t, "Arvenne::uint64", void)
QV_DEFINE_TYPE_INFO(float, "Arvenne::float32", void)
QV_DEFINE_TYPE_INFO(double, "Arvenne::float64", void)
QV_DEFINE_TYPE_INFO(Arvenne::String, "Arvenne::String8", void)
QV_DEFINE_TYPE_INFO(Arvenne::WString, "Arvenne::String16", void)
QV_DEFINE_TYPE_INFO(Arvenne::StringId, "Arvenne::StringId", void)
QV_DEFINE_TYPE_INFO(Arvenne::Math::Vector2, "Arvenne::Math::Vector2", void)
QV_DEFINE_TYPE_INFO(Arvenne::Math::Vector3, "Arvenne::Math::Vector3", void)
QV_DEFINE_TYPE_INFO(Arvenne::Math::Vector4, "Arvenne::Math::Vector4", void)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::Color, "Arvenne::Graphics::Color", void)
QV_DEFINE_TYPE_INFO(Arvenne::Core::GenericStringEnum, "Arvenne::Core::GenericStringEnum", void)
QV_DEFINE_TYPE_INFO(Arvenne::Core::DynamicStringEnum, "Arvenne::Core::DynamicStringEnum", void)
