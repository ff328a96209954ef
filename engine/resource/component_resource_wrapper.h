// How a component holds a resource as a property: the holder the resource
// manager handed out (shared by every user of the path, so a reload or a
// default substitution reaches them all) and the path it was asked for. Level
// files store the path; the component's LoadResources (or its setter) turns
// the path into a holder through the kind's loader.
//
// ComponentResourceWrapperRef is the same pair seen through a pointer to a
// holder kept elsewhere.
#pragma once

#include "engine/core/intrusive.h"
#include "engine/filesystem/path.h"
#include "engine/reflection/member_registry.h"
#include "engine/reflection/type_info_traits.h"
#include "engine/resource/generic_resource_manager.h"

namespace Arvenne::Core {

template <class Pointer>
class ComponentResourceWrapper {
 public:
  ComponentResourceWrapper() = default;
  ComponentResourceWrapper(const Pointer& resource, const VirtualPath& path) : m_xResource(resource), m_oPath(path) {}
  ComponentResourceWrapper(const ComponentResourceWrapper&) = default;
  ComponentResourceWrapper& operator=(const ComponentResourceWrapper&) = default;

  const Pointer& GetResource() const { return m_xResource; }
  Pointer& GetResource() { return m_xResource; }
  void SetResource(const Pointer& resource) { m_xResource = resource; }
  const VirtualPath& GetPath() const { return m_oPath; }
  void SetPath(const VirtualPath& path) { m_oPath = path; }
  bool HasPath() const { return !m_oPath.AsString().empty(); }

  // Same path and same holder.
  bool operator==(const ComponentResourceWrapper& other) const {
    return m_xResource.Get() == other.m_xResource.Get() && m_oPath.AsString() == other.m_oPath.AsString();
  }

  // The text form is the path as it stands; reading sets the path only.
  static bool Serialize(const ComponentResourceWrapper& value, String& out) {
    out = value.m_oPath.AsString();
    return true;
  }
  static bool Deserialize(ComponentResourceWrapper& value, const String& text) {
    value.m_oPath = VirtualPath(text);
    return true;
  }

 private:
  Pointer m_xResource;
  VirtualPath m_oPath;
};

template <class Pointer>
class ComponentResourceWrapperRef {
 public:
  ComponentResourceWrapperRef() = default;
  explicit ComponentResourceWrapperRef(Pointer* resource, const VirtualPath& path = VirtualPath())
      : m_pResource(resource), m_oPath(path) {}

  Pointer* GetResource() const { return m_pResource; }
  const VirtualPath& GetPath() const { return m_oPath; }
  void SetPath(const VirtualPath& path) { m_oPath = path; }

 private:
  Pointer* m_pResource = nullptr;
  VirtualPath m_oPath;
};

namespace TypeInfoDetail {
struct ComponentResourceWrapperName {
  static constexpr const char* c_pName = "Arvenne::Core::ComponentResourceWrapper";
};
struct ComponentResourceWrapperRefName {
  static constexpr const char* c_pName = "Arvenne::Core::ComponentResourceWrapperRef";
};
struct ResourcePtrHolderName {
  static constexpr const char* c_pName = "Arvenne::Core::ResourcePtrHolder";
};
struct GenericMemberName {
  static constexpr const char* c_pName = "Arvenne::Core::GenericMember";
};
}  // namespace TypeInfoDetail

template <class Pointer>
struct TypeInfoTraits<ComponentResourceWrapper<Pointer>>
    : TemplateTypeInfoTraits<TypeInfoDetail::ComponentResourceWrapperName, Pointer> {};
template <class Pointer>
struct TypeInfoTraits<ComponentResourceWrapperRef<Pointer>>
    : TemplateTypeInfoTraits<TypeInfoDetail::ComponentResourceWrapperRefName, Pointer> {};
template <class T>
struct TypeInfoTraits<ResourcePtrHolder<T>> : TemplateTypeInfoTraits<TypeInfoDetail::ResourcePtrHolderName, T> {};
// The member handle of a wrapper, as the reflection describes generic members.
template <class Pointer>
struct TypeInfoTraits<GenericMember<ComponentResourceWrapper<Pointer>>>
    : TemplateTypeInfoTraits<TypeInfoDetail::GenericMemberName, ComponentResourceWrapper<Pointer>> {};

}  // namespace Arvenne::Core
