// The loader that resource properties of physical materials go through: the
// rigid body's "Physics Material", and every component member of that kind
// that LoadResources offers to the physical-material loader.
#pragma once

#include "engine/core/intrusive.h"
#include "engine/filesystem/path.h"
#include "engine/resource/component_resource_wrapper.h"
#include "engine/resource/generic_resource_manager.h"

namespace Arvenne::Physics {
class Material;
}

namespace Arvenne::Graphics {

using PhysicalMaterialHolder = Core::StrongPtr<Core::ResourcePtrHolder<Physics::Material>>;
using PhysicalMaterialWrapper = Core::ComponentResourceWrapper<PhysicalMaterialHolder>;

// An empty path clears the holder. Otherwise the material manager loads the
// path into it; when that fails the holder gets the manager's default
// material and "Failed to load material : \"%s\". Using the default
// material." is logged. Without a material manager the holder is cleared
// (logged). Always true.
bool DeserializePhysicalMaterial(PhysicalMaterialHolder& holder, const Core::VirtualPath& path);

// Installs the physical-material loader of component members (wrapper,
// reference form and arrays of wrappers) and the wrapper's text form in the
// object factory's serialization context. Called once the factory exists.
void RegisterPhysicalMaterialProperties();

}  // namespace Arvenne::Graphics
