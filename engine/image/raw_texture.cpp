#include "engine/image/raw_texture.h"

#include "engine/image/raw_texture_impl.h"

namespace Arvenne::Graphics {

template class RawTexture<unsigned char>;
template class RawTexture<float>;
template class RawTexture<Core::Color32>;

}  // namespace Arvenne::Graphics
