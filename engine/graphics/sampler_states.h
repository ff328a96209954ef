// Shared sampler states. Materials, effects and passes name a sampler by its
// index in the device's table (Part of the video device): eleven fixed
// entries, four of which follow the two user-selectable filtering qualities,
// then entries added on demand for the descriptions effect files ask for.
#pragma once

#include <cstdint>

#include "engine/core/reference.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Graphics {

enum TextureAddress : int32_t {
  E_TEXTURE_ADDRESS_WRAP = 0,
  E_TEXTURE_ADDRESS_MIRROR = 1,
  E_TEXTURE_ADDRESS_CLAMP = 2,
  E_TEXTURE_ADDRESS_BORDER = 3,
};

enum TextureFilter : int32_t {
  E_TEXTURE_FILTER_NONE = 0,
  E_TEXTURE_FILTER_POINT = 1,
  E_TEXTURE_FILTER_LINEAR = 2,
  E_TEXTURE_FILTER_ANISOTROPIC = 3,
};

// A sampler description, compared field by field.
struct SamplerAddressFilter {
  int32_t m_eAddressU = E_TEXTURE_ADDRESS_CLAMP;
  int32_t m_eAddressV = E_TEXTURE_ADDRESS_CLAMP;
  int32_t m_eAddressW = E_TEXTURE_ADDRESS_CLAMP;
  int32_t m_iMaxAnisotropy = 1;
  int32_t m_eMinFilter = E_TEXTURE_FILTER_POINT;
  int32_t m_eMagFilter = E_TEXTURE_FILTER_POINT;
  int32_t m_eMipFilter = E_TEXTURE_FILTER_POINT;
  float m_fMipLodBias = 0.0f;
  bool m_bComparison = false;

  // The same address on U, V and W and the same filter three times.
  static SamplerAddressFilter Make(int32_t address, int32_t filter, int32_t anisotropy = 1, float bias = 0.0f,
                                   bool comparison = false) {
    SamplerAddressFilter desc;
    desc.m_eAddressU = desc.m_eAddressV = desc.m_eAddressW = address;
    desc.m_eMinFilter = desc.m_eMagFilter = desc.m_eMipFilter = filter;
    desc.m_iMaxAnisotropy = anisotropy;
    desc.m_fMipLodBias = bias;
    desc.m_bComparison = comparison;
    return desc;
  }
  bool IsAnisotropic() const {
    return m_eMinFilter == E_TEXTURE_FILTER_ANISOTROPIC || m_eMagFilter == E_TEXTURE_FILTER_ANISOTROPIC ||
           m_eMipFilter == E_TEXTURE_FILTER_ANISOTROPIC;
  }
};

class SamplerStates : public Core::Reference {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(SamplerStates); }

  // Copies the description; drivers override it, call it first and make
  // their GPU sampler.
  virtual int Create(const SamplerAddressFilter& desc) {
    m_oStates = desc;
    return 0;
  }
  virtual int Destroy() { return 0; }
  virtual bool IsEqual(const SamplerAddressFilter& desc) const;

  const SamplerAddressFilter& GetStates() const { return m_oStates; }

 protected:
  SamplerAddressFilter m_oStates;
};

// The fixed entries' indices.
enum DefaultSampler : int32_t {
  E_SAMPLER_CLAMP_POINT = 0,
  E_SAMPLER_WRAP_POINT = 1,
  E_SAMPLER_MIRROR_POINT = 2,
  E_SAMPLER_CLAMP_LINEAR = 3,
  E_SAMPLER_WRAP_LINEAR = 4,
  E_SAMPLER_CLAMP_LINEAR_MIP_POINT = 5,
  E_SAMPLER_CLAMP_HIGH = 6,
  E_SAMPLER_WRAP_HIGH = 7,
  E_SAMPLER_CLAMP_MEDIUM = 8,
  E_SAMPLER_WRAP_MEDIUM = 9,
  E_SAMPLER_SHADOW_COMPARISON = 10,
  E_SAMPLER_FIXED_COUNT = 11,
};

// Effect files store each sampler as three address bytes, three filter bytes
// and a quality byte. These turn them into the table's terms; a value outside
// the known ones logs a warning naming the file and takes the default.
int32_t ReadTexAddr(uint8_t value, const char* file);            // 0 wrap, 1 mirror, 2-3 clamp, 4 border
int32_t ReadTexFilter(uint8_t value, const char* file);          // 0 point, 1 linear, 2 none
int32_t ReadTexFilteringQuality(uint8_t value, const char* file);  // 0 as stored, 1 medium, 2 high

// The table index of an effect file's sampler, made on demand.
int32_t GetEffectSamplerStatesIndex(const uint8_t address[3], const uint8_t filter[3], uint8_t quality,
                                    const char* file);

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::SamplerStates)
