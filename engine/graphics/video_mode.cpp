#include "engine/graphics/video_mode.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/memory/memory.h"
#include "engine/reflection/class_registry.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VideoMode, "Arvenne::Graphics::VideoMode", Arvenne::Core::Reference)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VideoAdapter, "Arvenne::Graphics::VideoAdapter", Arvenne::Core::Namable)

namespace Arvenne::Graphics {

namespace {

// A new mode of the registered class, or a plain one when the registry
// does not know the class (tools and tests without a registry).
VideoMode* NewVideoMode() {
  if (Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance()) {
    const uint32_t id = Core::TypeInfoTraits<VideoMode>::GetTypeInfo()->GetTypeId();
    if (registry->FindClass(id) != nullptr) return static_cast<VideoMode*>(registry->New(id));
  }
  return QV_NEW(Memory::MakeTag(Memory::OT_GraphicsLib)) VideoMode();
}

}  // namespace

const TYPE_INFO* VideoMode::GetTypeInfo() const { return Core::TypeInfoTraits<VideoMode>::GetTypeInfo(); }

VideoMode* VideoMode::Clone() const {
  VideoMode* copy = NewVideoMode();
  if (copy == nullptr) return nullptr;
  copy->m_iWidth = m_iWidth;
  copy->m_iHeight = m_iHeight;
  copy->m_iRefreshRate = m_iRefreshRate;
  copy->m_iRefreshNumerator = m_iRefreshNumerator;
  copy->m_iRefreshDenominator = m_iRefreshDenominator;
  return copy;
}

void VideoMode::log(const char* label) const {
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Graphics::VideoMode::log",
              "-- VideoMode --\n %s -> Width: %d, Height: %d, Numerator: %d, Denominator: %d, Refresh: %d",
              label != nullptr ? label : "", m_iWidth, m_iHeight, m_iRefreshNumerator, m_iRefreshDenominator,
              m_iRefreshRate);
}

const TYPE_INFO* VideoAdapter::GetTypeInfo() const { return Core::TypeInfoTraits<VideoAdapter>::GetTypeInfo(); }

VideoMode* VideoAdapter::CreateVideoMode() {
  VideoMode* mode = NewVideoMode();
  if (mode != nullptr) m_aModes.push_back(Core::StrongPtr<VideoMode>(mode));
  return mode;
}

VideoMode* VideoAdapter::GetVideoMode(int index) const {
  if (index < 0 || index >= m_aModes.size()) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VideoAdapter::GetVideoMode",
                 "Video mode %d asked of an adapter listing %d", index, m_aModes.size());
    return nullptr;
  }
  return m_aModes[index].Get();
}

int VideoAdapter::CompareVideoMode(const VideoMode* a, const VideoMode* b) {
  if (a->m_iWidth != b->m_iWidth) return a->m_iWidth > b->m_iWidth ? -1 : 1;
  if (a->m_iHeight != b->m_iHeight) return a->m_iHeight > b->m_iHeight ? -1 : 1;
  if (a->m_iRefreshRate != b->m_iRefreshRate) return a->m_iRefreshRate > b->m_iRefreshRate ? -1 : 1;
  return 0;
}

void VideoAdapter::SortVideoMode() {
  // A stable sort keeps the first of equal modes first, which the rule
  // allows and makes the result repeatable.
  std::stable_sort(m_aModes.begin(), m_aModes.end(),
                   [](const Core::StrongPtr<VideoMode>& a, const Core::StrongPtr<VideoMode>& b) {
                     return CompareVideoMode(a.Get(), b.Get()) < 0;
                   });
  Modes kept;
  for (const Core::StrongPtr<VideoMode>& mode : m_aModes) {
    if (kept.empty() || *kept.back() != *mode) kept.push_back(mode);
  }
  m_aModes = kept;
}

VideoMode* VideoAdapter::GetBestVideoMode(int32_t width, int32_t height, int32_t refreshRate) const {
  if (m_aModes.empty()) return nullptr;
  VideoMode* best = m_aModes[0].Get();
  for (const Core::StrongPtr<VideoMode>& entry : m_aModes) {
    VideoMode* mode = entry.Get();
    if (mode->m_iWidth > width || mode->m_iHeight > height) continue;
    if (mode->m_iWidth == width && mode->m_iHeight == height && mode->m_iRefreshRate == refreshRate) return mode;
    const bool bestFits = best->m_iWidth <= width && best->m_iHeight <= height;
    if ((mode->m_iWidth >= best->m_iWidth && mode->m_iHeight >= best->m_iHeight) || !bestFits) best = mode;
  }
  return best;
}

VideoMode* VideoAdapter::GetVideoModeMin() const { return m_aModes.empty() ? nullptr : m_aModes.back().Get(); }

int32_t ParseSplitMode(const char* text) {
  if (text == nullptr) return 0;
  if (std::strcmp(text, "VERTICAL") == 0) return 1;
  if (std::strcmp(text, "HORIZONTAL") == 0) return 2;
  return 0;
}

}  // namespace Arvenne::Graphics
