#include "engine/graphics/camera.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::Camera, "Arvenne::Graphics::Camera", Arvenne::Graphics::GraphNode)

namespace Arvenne::Graphics {

bool g_bLockCullingQuery = false;

const TYPE_INFO* Camera::GetTypeInfo() const { return Core::TypeInfoTraits<Camera>::GetTypeInfo(); }

}  // namespace Arvenne::Graphics
