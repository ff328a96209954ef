// Display modes, the adapters that offer them, and the description a video
// device is created from. An adapter's mode list is sorted from the largest
// mode to the smallest without duplicates, and the best mode for a request
// is chosen by a fixed rule (exact mode, else the largest that fits).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/namable.h"
#include "engine/core/reference.h"
#include "engine/core/string.h"
#include "engine/reflection/type_info_traits.h"
#include "engine/renderer/graphics_enums.h"

namespace Arvenne::Graphics {

class VideoMode : public Core::Reference {
 public:
  VideoMode() = default;
  VideoMode(int32_t width, int32_t height, int32_t refreshRate, int32_t numerator = 60, int32_t denominator = 1)
      : m_iWidth(width),
        m_iHeight(height),
        m_iRefreshRate(refreshRate),
        m_iRefreshNumerator(numerator),
        m_iRefreshDenominator(denominator) {}
  VideoMode(const VideoMode& other) = default;
  VideoMode& operator=(const VideoMode& other) = default;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VideoMode); }

  // Width, height and refresh rate only: the rational refresh is not compared.
  bool operator==(const VideoMode& other) const {
    return m_iWidth == other.m_iWidth && m_iHeight == other.m_iHeight && m_iRefreshRate == other.m_iRefreshRate;
  }
  bool operator!=(const VideoMode& other) const { return !(*this == other); }
  bool operator==(const VideoMode* other) const { return other != nullptr && *this == *other; }
  bool operator!=(const VideoMode* other) const { return !(*this == other); }

  // A new mode (through the class registry when it knows the class) with the
  // five fields copied; null when none can be made.
  VideoMode* Clone() const;
  // "-- VideoMode --" with the label and the five fields (information).
  void log(const char* label) const;

  int32_t m_iWidth = 640;
  int32_t m_iHeight = 480;
  int32_t m_iRefreshRate = 60;
  int32_t m_iRefreshNumerator = 60;
  int32_t m_iRefreshDenominator = 1;
};

class VideoAdapter : public Core::Namable {
 public:
  using Modes = Array<Core::StrongPtr<VideoMode>, 0, Memory::OT_GraphicsLib>;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VideoAdapter); }

  // A new mode appended to the list for the driver to fill; null when none
  // can be made.
  VideoMode* CreateVideoMode();
  int GetVideoModeCount() const { return m_aModes.size(); }
  // Null (logged) for an index outside the list.
  VideoMode* GetVideoMode(int index) const;
  // Largest first (width, then height, then refresh rate), duplicates removed
  // (the first of equal modes stays).
  void SortVideoMode();
  // On a sorted list: the exact mode when listed, else the largest mode that
  // fits (among its refresh rates the last listed), else the largest mode.
  // Null without modes.
  VideoMode* GetBestVideoMode(int32_t width, int32_t height, int32_t refreshRate) const;
  // The last mode (the smallest once sorted); null without modes.
  VideoMode* GetVideoModeMin() const;

 protected:
  // Negative when a sorts before b, 0 for equal modes.
  static int CompareVideoMode(const VideoMode* a, const VideoMode* b);

  Modes m_aModes;
};

class GraphicsDesc {
 public:
  GraphicsDesc() = default;
  GraphicsDesc(const GraphicsDesc& other) = default;
  GraphicsDesc& operator=(const GraphicsDesc& other) = default;
  virtual ~GraphicsDesc() = default;

  int32_t m_iWidth = 1280;
  int32_t m_iHeight = 720;
  int32_t m_iColorDepth = 32;
  int32_t m_iRefreshRate = 60;
  int32_t m_iSplitMode = 0;  // 0 none, 1 vertical, 2 horizontal
  bool m_bFirstFlag = false;
  bool m_bSecondFlag = true;
  String m_sShaderOutputPath = "ShaderOutput/";
  int32_t m_iVSyncInterval = 1;
};

// The description the desktop drivers are created from: the screen mode, the
// window to present to (null renders off-screen) and the Direct3D version
// that picks the driver.
class GraphicsDescWIN : public GraphicsDesc {
 public:
  ScreenMode m_eScreenMode = ScreenMode(0);
  void* m_pWindowHandle = nullptr;
  int32_t m_iDirectXVersion = 11;
};

// "VERTICAL" 1, "HORIZONTAL" 2, anything else 0.
int32_t ParseSplitMode(const char* text);

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VideoMode)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VideoAdapter)
