// The device's shared tables: the fixed and custom vertex declarations and
// the sampler-state table with its filtering-quality entries.
#include "engine/core/log.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/graphics/video_device.h"
#include "engine/reflection/class_registry.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::SamplerStates, "Arvenne::Graphics::SamplerStates", Arvenne::Core::Reference)

namespace Arvenne::Graphics {

namespace {

template <class T>
T* NewRegistered() {
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  if (registry == nullptr) return nullptr;
  return static_cast<T*>(registry->New(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeId()));
}

// The order the fixed declarations are built in.
constexpr int32_t c_aiDeclarationOrder[E_VERTEX_DECLARATION_FIXED_COUNT] = {
    0, 2, 3, 4, 5, 6, 9, 7, 8, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
    31, 32, 33};

// The order the fixed sampler entries are built in.
constexpr int c_aiSamplerOrder[E_SAMPLER_FIXED_COUNT] = {0, 1, 2, 3, 4, 5, 10, 6, 7, 8, 9};

SamplerAddressFilter FixedSamplerDesc(int index) {
  switch (index) {
    case 0: return SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_CLAMP, E_TEXTURE_FILTER_POINT);
    case 1: return SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_WRAP, E_TEXTURE_FILTER_POINT);
    case 2: return SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_MIRROR, E_TEXTURE_FILTER_POINT);
    case 3: return SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_CLAMP, E_TEXTURE_FILTER_LINEAR);
    case 4: return SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_WRAP, E_TEXTURE_FILTER_LINEAR);
    case 5: {
      SamplerAddressFilter desc = SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_CLAMP, E_TEXTURE_FILTER_LINEAR);
      desc.m_eMipFilter = E_TEXTURE_FILTER_POINT;
      return desc;
    }
    case 6:
    case 7:
      return SamplerAddressFilter::Make(index == 6 ? E_TEXTURE_ADDRESS_CLAMP : E_TEXTURE_ADDRESS_WRAP,
                                        VideoDevice::GetHighQualityFilter(), VideoDevice::GetMaxAnisoHigh(),
                                        VideoDevice::GetMipLodBiasHigh());
    case 8:
    case 9:
      return SamplerAddressFilter::Make(index == 8 ? E_TEXTURE_ADDRESS_CLAMP : E_TEXTURE_ADDRESS_WRAP,
                                        VideoDevice::GetMediumQualityFilter(), VideoDevice::GetMaxAnisoMedium(),
                                        VideoDevice::GetMipLodBiasMedium());
    default:
      return SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_WRAP, E_TEXTURE_FILTER_LINEAR, 1, 0.0f, true);
  }
}

}  // namespace

// ---- vertex declarations ---------------------------------------------------------------

int VideoDevice::CreateVertexDeclarations() {
  QV_LOG_INFO(Core::LOG_GRAPHICS, "Arvenne::Graphics::VideoDevice::CreateVertexDeclarations",
              "Creating VertexDeclarations");
  for (int32_t type : c_aiDeclarationOrder) {
    Core::StrongPtr<VertexDeclaration> declaration(NewRegistered<VertexDeclaration>());
    if (!declaration) return 0x10000;
    const int result = declaration->Create(VertexDeclaration::GetFixedElements(type), type,
                                           VertexDeclaration::GetFixedUvCount(type));
    if (result != 0) return result;
    m_axFixedDeclarations[type] = declaration;
  }
  return 0;
}

VertexDeclaration* VideoDevice::GetVertexDeclaration(int32_t type) const {
  if (type >= 0 && type < E_VERTEX_DECLARATION_FIXED_COUNT) return m_axFixedDeclarations[type].Get();
  if (type >= E_VERTEX_DECLARATION_FIXED_COUNT && type - E_VERTEX_DECLARATION_FIXED_COUNT < m_aCustomDeclarations.size())
    return m_aCustomDeclarations[type - E_VERTEX_DECLARATION_FIXED_COUNT].Get();
  return nullptr;
}

VertexDeclaration* VideoDevice::CreateCustomVertexDeclaration(const VertexElement* elements, uint32_t uvCount) {
  if (elements == nullptr) return nullptr;
  uint32_t count = 0;
  while (elements[count].m_uiStream != 255 && elements[count].m_eType != E_VET_UNUSED) ++count;
  for (const Core::StrongPtr<VertexDeclaration>& declaration : m_aCustomDeclarations) {
    if (declaration->GetNbUvs() != uvCount || declaration->GetElementCount() != count) continue;
    bool same = true;
    for (uint32_t i = 0; i < count && same; ++i) same = *declaration->GetElement(i) == elements[i];
    if (same) return declaration.Get();
  }
  Core::StrongPtr<VertexDeclaration> declaration(NewRegistered<VertexDeclaration>());
  if (!declaration) return nullptr;
  if (declaration->Create(elements, E_VERTEX_DECLARATION_FIXED_COUNT + m_aCustomDeclarations.size(), uvCount) != 0)
    return nullptr;
  m_aCustomDeclarations.push_back(declaration);
  return declaration.Get();
}

// ---- sampler states ---------------------------------------------------------------------

bool SamplerStates::IsEqual(const SamplerAddressFilter& desc) const {
  const SamplerAddressFilter& s = m_oStates;
  return s.m_eAddressU == desc.m_eAddressU && s.m_eAddressV == desc.m_eAddressV && s.m_eAddressW == desc.m_eAddressW &&
         s.m_iMaxAnisotropy == desc.m_iMaxAnisotropy && s.m_eMinFilter == desc.m_eMinFilter &&
         s.m_eMagFilter == desc.m_eMagFilter && s.m_eMipFilter == desc.m_eMipFilter &&
         s.m_bComparison == desc.m_bComparison && s.m_fMipLodBias == desc.m_fMipLodBias;
}

const TYPE_INFO* SamplerStates::GetTypeInfo() const { return Core::TypeInfoTraits<SamplerStates>::GetTypeInfo(); }

SamplerStates* VideoDevice::GetSamplerStates(int index) const {
  if (index < 0 || index >= c_iMaxSamplerStates) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VideoDevice::GetSamplerStates",
                 "Sampler states %d asked of a table of %d", index, c_iMaxSamplerStates);
    return nullptr;
  }
  return m_apSamplerStates[index];
}

bool VideoDevice::SetSamplerStates(int index, SamplerStates* states) {
  if (index < 0 || index >= c_iMaxSamplerStates) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VideoDevice::SetSamplerStates",
                 "Sampler states %d set in a table of %d", index, c_iMaxSamplerStates);
    return false;
  }
  m_apSamplerStates[index] = states;
  return true;
}

SamplerStates* VideoDevice::NewSamplerStates(const SamplerAddressFilter& desc, int* result) {
  SamplerStates* states = NewRegistered<SamplerStates>();
  if (states == nullptr) {
    if (result != nullptr) *result = 0x10000;
    return nullptr;
  }
  const int created = states->Create(desc);
  if (result != nullptr) *result = created;
  if (created != 0) {
    delete states;
    return nullptr;
  }
  return states;
}

int VideoDevice::CreateSamplerStates() {
  for (SamplerStates*& states : m_apSamplerStates) states = nullptr;
  for (int index : c_aiSamplerOrder) {
    int result = 0;
    m_apSamplerStates[index] = NewSamplerStates(FixedSamplerDesc(index), &result);
    if (result != 0) return result;
  }
  m_iSamplerStatesCount = E_SAMPLER_FIXED_COUNT;
  return 0;
}

int VideoDevice::GetOrCreateSamplerStatesIndex(const SamplerAddressFilter& desc) {
  Core::Lock lock(m_oSamplerStatesLock);
  for (int i = 0; i < m_iSamplerStatesCount; ++i) {
    if (m_apSamplerStates[i] != nullptr && m_apSamplerStates[i]->IsEqual(desc)) return i;
  }
  if (m_iSamplerStatesCount >= c_iMaxSamplerStates) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Graphics::VideoDevice::GetOrCreateSamplerStatesIndex",
                 "Max sampler states count reached %d, need to increase static array size !", c_iMaxSamplerStates);
    return 0;
  }
  int result = 0;
  SamplerStates* states = NewSamplerStates(desc, &result);
  if (states == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VideoDevice::GetOrCreateSamplerStatesIndex",
                 "Sampler states could not be created (0x%x): index 0 is used instead", unsigned(result));
    return 0;
  }
  m_apSamplerStates[m_iSamplerStatesCount] = states;
  return m_iSamplerStatesCount++;
}

int VideoDevice::RebuildQualityEntries(int first, int32_t filter, int32_t anisotropy, float bias) {
  for (int index = first; index < first + 2; ++index) {
    SamplerStates* states = m_apSamplerStates[index];
    if (states == nullptr) continue;
    SamplerAddressFilter desc = states->GetStates();
    desc.m_eMinFilter = desc.m_eMagFilter = desc.m_eMipFilter = filter;
    desc.m_iMaxAnisotropy = anisotropy;
    desc.m_fMipLodBias = bias;
    int result = states->Destroy();
    if (result == 0) result = states->Create(desc);
    if (result != 0) return result;
  }
  return 0;
}

int VideoDevice::CVarCallbackUpdateTextureFiltering(const Core::CVarInfo&) {
  VideoDevice* device = GetVideoDevice();
  if (device == nullptr) return 0;
  const int result =
      device->RebuildQualityEntries(E_SAMPLER_CLAMP_HIGH, GetHighQualityFilter(), GetMaxAnisoHigh(), GetMipLodBiasHigh());
  if (result != 0) return result;
  return device->RebuildQualityEntries(E_SAMPLER_CLAMP_MEDIUM, GetMediumQualityFilter(), GetMaxAnisoMedium(),
                                       GetMipLodBiasMedium());
}

void VideoDevice::SetSamplerHighQuality(int32_t filter, int32_t anisotropy, float bias) {
  for (int index : {int(E_SAMPLER_CLAMP_HIGH), int(E_SAMPLER_WRAP_HIGH)}) {
    SamplerStates* old = m_apSamplerStates[index];
    // The old object may sit in other entries too; none keeps it.
    for (SamplerStates*& entry : m_apSamplerStates)
      if (entry == old) entry = nullptr;
    delete old;
    const int32_t address = index == E_SAMPLER_CLAMP_HIGH ? E_TEXTURE_ADDRESS_CLAMP : E_TEXTURE_ADDRESS_WRAP;
    m_apSamplerStates[index] = NewSamplerStates(SamplerAddressFilter::Make(address, filter, anisotropy, bias));
  }
}

void VideoDevice::SetSamplerMediumQuality(int32_t filter, int32_t anisotropy, float bias) {
  for (int index : {int(E_SAMPLER_CLAMP_MEDIUM), int(E_SAMPLER_WRAP_MEDIUM)}) {
    SamplerStates* old = m_apSamplerStates[index];
    for (SamplerStates*& entry : m_apSamplerStates)
      if (entry == old) entry = nullptr;
    delete old;
    const int32_t address = index == E_SAMPLER_CLAMP_MEDIUM ? E_TEXTURE_ADDRESS_CLAMP : E_TEXTURE_ADDRESS_WRAP;
    m_apSamplerStates[index] = NewSamplerStates(SamplerAddressFilter::Make(address, filter, anisotropy, bias));
  }
}

void VideoDevice::UpdateTextureFiltering(int32_t highFilter, int32_t mediumFilter, int32_t highAnisotropy,
                                         int32_t mediumAnisotropy) {
  using FilterVariable = Core::CVarEnum<TextureFilterSetting>;
  auto* high = dynamic_cast<FilterVariable*>(
      Core::CVarManager::FindCVar(String("Engine.Renderer.TextureFiltering.TextureFilteringQualityHigh")));
  auto* medium = dynamic_cast<FilterVariable*>(
      Core::CVarManager::FindCVar(String("Engine.Renderer.TextureFiltering.TextureFilteringQualityMedium")));
  auto* highAniso = dynamic_cast<Core::CVar<int>*>(
      Core::CVarManager::FindCVar(String("Engine.Renderer.TextureFiltering.MaxAnisoQualityHigh")));
  auto* mediumAniso = dynamic_cast<Core::CVar<int>*>(
      Core::CVarManager::FindCVar(String("Engine.Renderer.TextureFiltering.MaxAnisoQualityMedium")));
  if (high != nullptr) high->SetSetting(TextureFilterSetting(highFilter));
  if (medium != nullptr) medium->SetSetting(TextureFilterSetting(mediumFilter));
  if (highAniso != nullptr) highAniso->SetSetting(highAnisotropy);
  if (mediumAniso != nullptr) mediumAniso->SetSetting(mediumAnisotropy);
}

// ---- effect files' samplers -----------------------------------------------------------------

int32_t ReadTexAddr(uint8_t value, const char* file) {
  switch (value) {
    case 0: return E_TEXTURE_ADDRESS_WRAP;
    case 1: return E_TEXTURE_ADDRESS_MIRROR;
    case 2:
    case 3: return E_TEXTURE_ADDRESS_CLAMP;
    case 4: return E_TEXTURE_ADDRESS_BORDER;
    default:
      QV_LOG_WARNING(Core::LOG_GRAPHICS, "Arvenne::Graphics::ReadTexAddr",
                     "Unsupported texture addressing in file %s, defaulting to clamp.", file != nullptr ? file : "");
      return E_TEXTURE_ADDRESS_CLAMP;
  }
}

int32_t ReadTexFilter(uint8_t value, const char* file) {
  switch (value) {
    case 0: return E_TEXTURE_FILTER_POINT;
    case 1: return E_TEXTURE_FILTER_LINEAR;
    case 2: return E_TEXTURE_FILTER_NONE;
    default:
      QV_LOG_WARNING(Core::LOG_GRAPHICS, "Arvenne::Graphics::ReadTexFilter",
                     "Unsupported texture filtering in file %s, defaulting to linear.", file != nullptr ? file : "");
      return E_TEXTURE_FILTER_LINEAR;
  }
}

int32_t ReadTexFilteringQuality(uint8_t value, const char* file) {
  if (value <= 2) return value;
  QV_LOG_WARNING(Core::LOG_GRAPHICS, "Arvenne::Graphics::ReadTexFilteringQuality",
                 "Unsupported texture filtering quality in file %s, defaulting to medium.", file != nullptr ? file : "");
  return 1;
}

int32_t GetEffectSamplerStatesIndex(const uint8_t address[3], const uint8_t filter[3], uint8_t quality,
                                    const char* file) {
  VideoDevice* device = GetVideoDevice();
  if (device == nullptr) return 0;
  SamplerAddressFilter desc;
  desc.m_eAddressU = ReadTexAddr(address[0], file);
  desc.m_eAddressV = ReadTexAddr(address[1], file);
  desc.m_eAddressW = ReadTexAddr(address[2], file);
  desc.m_eMinFilter = ReadTexFilter(filter[0], file);
  desc.m_eMagFilter = ReadTexFilter(filter[1], file);
  desc.m_eMipFilter = ReadTexFilter(filter[2], file);
  const int32_t level = ReadTexFilteringQuality(quality, file);
  if (level == 0) return device->GetOrCreateSamplerStatesIndex(desc);
  const bool high = level == 2;
  const auto all = [&](int32_t mode) {
    return desc.m_eAddressU == mode && desc.m_eAddressV == mode && desc.m_eAddressW == mode;
  };
  if (all(E_TEXTURE_ADDRESS_WRAP)) return high ? E_SAMPLER_WRAP_HIGH : E_SAMPLER_WRAP_MEDIUM;
  if (all(E_TEXTURE_ADDRESS_CLAMP)) return high ? E_SAMPLER_CLAMP_HIGH : E_SAMPLER_CLAMP_MEDIUM;
  const SamplerStates* model = device->GetSamplerStates(high ? E_SAMPLER_WRAP_HIGH : E_SAMPLER_WRAP_MEDIUM);
  if (model != nullptr) {
    const SamplerAddressFilter& states = model->GetStates();
    desc.m_eMinFilter = states.m_eMinFilter;
    desc.m_eMagFilter = states.m_eMagFilter;
    desc.m_eMipFilter = states.m_eMipFilter;
    desc.m_iMaxAnisotropy = states.m_iMaxAnisotropy;
  }
  return device->GetOrCreateSamplerStatesIndex(desc);
}

}  // namespace Arvenne::Graphics
