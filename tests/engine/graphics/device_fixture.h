// Shared set-up of the device-layer tests: a class registry with the graphics
// classes, the texture-filtering console variables the start-up registers in
// a full program, and a small device class standing in for a driver (one
// adapter whose modes the test chooses). Classes that count or record what
// the device makes help check creation order and deletion.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/graphics/graphics_registration.h"
#include "engine/graphics/sampler_states.h"
#include "engine/graphics/vertex_declaration.h"
#include "engine/graphics/video_device.h"
#include "engine/reflection/class_registry.h"

namespace Arvenne::Graphics::Test {

// Makes the filtering variables exist (once per program).
void EnsureDeviceCVars();

class TestVideoDevice : public VideoDevice {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  int Create(const GraphicsDesc& desc) override;
  int EnumerateVideoAdapters() override;
  int EnableVideoAdapter() override { return 0; }
  int DisableVideoAdapter() override { return 0; }
  void UnsetResources() override { ++m_iUnsetCount; }

  // What the fixture's driver builds besides the base.
  static inline bool s_bMakeDeclarations = true;
  static inline bool s_bMakeSamplers = true;
  int m_iUnsetCount = 0;

  using VideoDevice::CreateSamplerStates;
  using VideoDevice::CreateVertexDeclarations;
  using VideoDevice::m_eScreenMode;
};

// Counts its objects and their deletions; records the order of creation.
class CountingSamplerStates : public SamplerStates {
 public:
  CountingSamplerStates() { ++s_iLive; }
  ~CountingSamplerStates() override {
    --s_iLive;
    ++s_iDeleted;
  }
  const TYPE_INFO* GetTypeInfo() const override;
  int Create(const SamplerAddressFilter& desc) override;

  static inline std::atomic<int> s_iLive{0};
  static inline std::atomic<int> s_iDeleted{0};
  static inline std::atomic<int> s_iCreated{0};
  // Create fails while this is set.
  static inline bool s_bFail = false;
  static inline std::mutex s_xLock;
  static inline std::vector<SamplerAddressFilter> s_aCreated;
};

// Records the type of every declaration created; fails on one type.
class RecordingVertexDeclaration : public VertexDeclaration {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  int Create(const VertexElement* elements, int32_t type, uint32_t uvCount) override;

  static inline std::vector<int32_t> s_aOrder;
  static inline int32_t s_iFailType = -1;
};

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The device of the fixture's class, made and created (0 or the result).
  int MakeDevice(const GraphicsDesc& desc = GraphicsDesc());
  TestVideoDevice* Device() const { return static_cast<TestVideoDevice*>(GetVideoDevice()); }

  bool m_bOwnsRegistry = false;
};

}  // namespace Arvenne::Graphics::Test

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::Test::TestVideoDevice)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::Test::CountingSamplerStates)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::Test::RecordingVertexDeclaration)
