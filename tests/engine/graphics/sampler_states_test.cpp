// The sampler-state table: the fixed entries and their order, look-ups and
// additions (also from several threads), the full table, the quality entries
// following their console variables, and effect files' sampler bytes.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/cvar/cvar_manager.h"
#include "tests/engine/graphics/device_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

class SamplerStatesTest : public DeviceFixture {
 protected:
  void TearDown() override {
    VideoDevice::UpdateTextureFiltering(3, 2, 4, 1);
    DeviceFixture::TearDown();
  }
};

bool Same(const SamplerAddressFilter& a, const SamplerAddressFilter& b) {
  SamplerStates states;
  states.SetIsOnStack();
  states.Create(a);
  return states.IsEqual(b);
}

TEST_F(SamplerStatesTest, TheFixedEntriesAreBuiltInTheirOrderFromTheirDescriptions) {
  ASSERT_EQ(MakeDevice(), 0);
  EXPECT_EQ(Device()->GetSamplerStatesCount(), 11);
  using D = SamplerAddressFilter;
  constexpr int C = E_TEXTURE_ADDRESS_CLAMP, W = E_TEXTURE_ADDRESS_WRAP, M = E_TEXTURE_ADDRESS_MIRROR;
  constexpr int P = E_TEXTURE_FILTER_POINT, L = E_TEXTURE_FILTER_LINEAR, A = E_TEXTURE_FILTER_ANISOTROPIC;
  D clampLinearMipPoint = D::Make(C, L);
  clampLinearMipPoint.m_eMipFilter = P;
  const D expected[11] = {D::Make(C, P),       D::Make(W, P),       D::Make(M, P),       D::Make(C, L),
                          D::Make(W, L),       clampLinearMipPoint, D::Make(C, A, 4),    D::Make(W, A, 4),
                          D::Make(C, L, 1),    D::Make(W, L, 1),    D::Make(W, L, 1, 0.0f, true)};
  for (int i = 0; i < 11; ++i) {
    ASSERT_NE(Device()->GetSamplerStates(i), nullptr) << i;
    EXPECT_TRUE(Same(Device()->GetSamplerStates(i)->GetStates(), expected[i])) << i;
  }
  const int order[11] = {0, 1, 2, 3, 4, 5, 10, 6, 7, 8, 9};
  ASSERT_EQ(CountingSamplerStates::s_aCreated.size(), 11u);
  for (int i = 0; i < 11; ++i)
    EXPECT_TRUE(Same(CountingSamplerStates::s_aCreated[i], expected[order[i]])) << "creation " << i;
}

TEST_F(SamplerStatesTest, AFailingFixedEntryFailsTheDeviceWithItsCode) {
  CountingSamplerStates::s_bFail = true;
  EXPECT_EQ(MakeDevice(), 0x10042);
  EXPECT_EQ(Device()->GetSamplerStatesCount(), 0);
}

TEST_F(SamplerStatesTest, DescriptionsAreFoundOrAddedOnce) {
  ASSERT_EQ(MakeDevice(), 0);
  const int made = CountingSamplerStates::s_iCreated;
  SamplerAddressFilter desc = SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_BORDER, E_TEXTURE_FILTER_LINEAR);
  EXPECT_EQ(Device()->GetOrCreateSamplerStatesIndex(desc), 11);
  EXPECT_EQ(Device()->GetOrCreateSamplerStatesIndex(desc), 11);
  EXPECT_EQ(CountingSamplerStates::s_iCreated, made + 1);
  desc.m_fMipLodBias = 0.5f;
  EXPECT_EQ(Device()->GetOrCreateSamplerStatesIndex(desc), 12);
  EXPECT_EQ(Device()->GetOrCreateSamplerStatesIndex(SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_WRAP,
                                                                               E_TEXTURE_FILTER_POINT)),
            1);
}

TEST_F(SamplerStatesTest, AFullTableGivesIndexZeroForNewDescriptionsOnly) {
  ASSERT_EQ(MakeDevice(), 0);
  for (int i = 11; i < 64; ++i) {
    SamplerAddressFilter desc = SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_BORDER, E_TEXTURE_FILTER_POINT, i);
    ASSERT_EQ(Device()->GetOrCreateSamplerStatesIndex(desc), i);
  }
  LogCapture log;
  EXPECT_EQ(Device()->GetOrCreateSamplerStatesIndex(
                SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_BORDER, E_TEXTURE_FILTER_POINT, 100)),
            0);
  EXPECT_NE(log.Take().find("Max sampler states count reached 64, need to increase static array size !"),
            std::string::npos);
  EXPECT_EQ(Device()->GetOrCreateSamplerStatesIndex(
                SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_BORDER, E_TEXTURE_FILTER_POINT, 40)),
            40);
}

TEST_F(SamplerStatesTest, AFailedAdditionGivesIndexZeroAndIsLogged) {
  ASSERT_EQ(MakeDevice(), 0);
  CountingSamplerStates::s_bFail = true;
  LogCapture log;
  EXPECT_EQ(Device()->GetOrCreateSamplerStatesIndex(SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_BORDER, 2)), 0);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(Device()->GetSamplerStatesCount(), 11);
  EXPECT_EQ(CountingSamplerStates::s_iLive, 11);
}

TEST_F(SamplerStatesTest, ThreadsAskingForTheSameNewDescriptionsMakeEachOnce) {
  ASSERT_EQ(MakeDevice(), 0);
  const int made = CountingSamplerStates::s_iCreated;
  std::vector<std::vector<int>> indices(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const int n = (i + t * 5) % 40;
        const int index = Device()->GetOrCreateSamplerStatesIndex(
            SamplerAddressFilter::Make(E_TEXTURE_ADDRESS_BORDER, E_TEXTURE_FILTER_LINEAR, 1, float(n)));
        indices[t].push_back(index * 100 + n);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Device()->GetSamplerStatesCount(), 51);
  EXPECT_EQ(CountingSamplerStates::s_iCreated, made + 40);
  // Every thread got the same index for the same description.
  std::vector<int> byDescription(40, -1);
  for (const std::vector<int>& list : indices) {
    for (int code : list) {
      const int n = code % 100, index = code / 100;
      EXPECT_GE(index, 11);
      if (byDescription[n] < 0) byDescription[n] = index;
      EXPECT_EQ(byDescription[n], index) << n;
    }
  }
}

TEST_F(SamplerStatesTest, QualityVariablesRebuildTheirEntriesInPlace) {
  ASSERT_EQ(MakeDevice(), 0);
  SamplerStates* clamp = Device()->GetSamplerStates(8);
  auto* medium = dynamic_cast<Core::CVarEnum<TextureFilterSetting>*>(
      Core::CVarManager::FindCVar(String("Engine.Renderer.TextureFiltering.TextureFilteringQualityMedium")));
  auto* mediumAniso = dynamic_cast<Core::CVar<int>*>(
      Core::CVarManager::FindCVar(String("Engine.Renderer.TextureFiltering.MaxAnisoQualityMedium")));
  ASSERT_NE(medium, nullptr);
  ASSERT_NE(mediumAniso, nullptr);
  mediumAniso->SetSetting(3);
  ASSERT_TRUE(medium->SetStringValue("Point"));
  EXPECT_EQ(Device()->GetSamplerStates(8), clamp);
  using D = SamplerAddressFilter;
  EXPECT_TRUE(Same(Device()->GetSamplerStates(8)->GetStates(),
                   D::Make(E_TEXTURE_ADDRESS_CLAMP, E_TEXTURE_FILTER_POINT, 3)));
  EXPECT_TRUE(Same(Device()->GetSamplerStates(9)->GetStates(),
                   D::Make(E_TEXTURE_ADDRESS_WRAP, E_TEXTURE_FILTER_POINT, 3)));
  EXPECT_TRUE(Same(Device()->GetSamplerStates(6)->GetStates(),
                   D::Make(E_TEXTURE_ADDRESS_CLAMP, E_TEXTURE_FILTER_ANISOTROPIC, 4)));
  // A name outside the enumeration is refused and changes nothing.
  LogCapture log;
  EXPECT_FALSE(medium->SetStringValue("Bicubic"));
  EXPECT_NE(log.Take().find("Invalid CVar value 'Bicubic'"), std::string::npos);
  EXPECT_EQ(Device()->GetSamplerStates(8)->GetStates().m_eMinFilter, E_TEXTURE_FILTER_POINT);

  // The static setter goes through the variables too.
  VideoDevice::UpdateTextureFiltering(2, 3, 2, 8);
  EXPECT_TRUE(Same(Device()->GetSamplerStates(7)->GetStates(),
                   D::Make(E_TEXTURE_ADDRESS_WRAP, E_TEXTURE_FILTER_LINEAR, 2)));
  EXPECT_TRUE(Same(Device()->GetSamplerStates(8)->GetStates(),
                   D::Make(E_TEXTURE_ADDRESS_CLAMP, E_TEXTURE_FILTER_ANISOTROPIC, 8)));

  Device()->SetSamplerHighQuality(E_TEXTURE_FILTER_POINT, 1, 0.25f);
  EXPECT_TRUE(Same(Device()->GetSamplerStates(6)->GetStates(),
                   D::Make(E_TEXTURE_ADDRESS_CLAMP, E_TEXTURE_FILTER_POINT, 1, 0.25f)));
  EXPECT_EQ(CountingSamplerStates::s_iLive, 11);
}

// Effect files' sampler bytes: address 0 wrap, 1 mirror, 2-3 clamp, 4
// border, others clamp (warned); filter 0 point, 1 linear, 2 none, others
// linear (warned); quality 0 as stored, 1 medium, 2 high, others medium.
TEST_F(SamplerStatesTest, EffectSamplerBytesGiveTheirIndices) {
  ASSERT_EQ(MakeDevice(), 0);
  struct Case {
    uint8_t aAddress[3];
    uint8_t aFilter[3];
    uint8_t uiQuality;
    int iIndex;  // -1: a new entry whose description is checked
    SamplerAddressFilter oDesc;
    size_t uiWarnings;
  };
  using D = SamplerAddressFilter;
  auto mixed = [](int u, int v, int w, int filter, int aniso) {
    D desc = D::Make(u, filter, aniso);
    desc.m_eAddressV = v;
    desc.m_eAddressW = w;
    return desc;
  };
  const Case cases[] = {
      {{2, 2, 2}, {0, 0, 0}, 0, 0, {}, 0},
      {{3, 3, 3}, {1, 1, 1}, 0, 3, {}, 0},
      {{0, 0, 0}, {1, 1, 0}, 0, -1, [] { D d = D::Make(0, 2); d.m_eMipFilter = 1; return d; }(), 0},
      {{1, 1, 1}, {0, 0, 0}, 0, 2, {}, 0},
      {{4, 4, 4}, {2, 2, 2}, 0, -1, D::Make(E_TEXTURE_ADDRESS_BORDER, E_TEXTURE_FILTER_NONE), 0},
      {{9, 9, 9}, {7, 7, 7}, 0, 3, {}, 6},
      {{0, 0, 0}, {0, 0, 0}, 2, 7, {}, 0},
      {{2, 2, 2}, {0, 0, 0}, 2, 6, {}, 0},
      {{0, 0, 0}, {0, 0, 0}, 1, 9, {}, 0},
      {{3, 2, 2}, {0, 0, 0}, 1, 8, {}, 0},
      {{0, 0, 0}, {0, 0, 0}, 3, 9, {}, 1},
      {{0, 0, 2}, {0, 0, 0}, 2, -1, mixed(0, 0, 2, E_TEXTURE_FILTER_ANISOTROPIC, 4), 0},
      {{1, 0, 0}, {0, 0, 0}, 1, -1, mixed(1, 0, 0, E_TEXTURE_FILTER_LINEAR, 1), 0},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const int index = GetEffectSamplerStatesIndex(c.aAddress, c.aFilter, c.uiQuality, "EFFECT.FX");
    size_t warnings = 0;
    for (const LogCapture::Record& record : log.Records()) warnings += record.iLevel == 1 ? 1 : 0;
    const std::string label = std::to_string(c.aAddress[0]) + "/" + std::to_string(c.aFilter[0]) + "/" +
                              std::to_string(c.uiQuality);
    EXPECT_EQ(warnings, c.uiWarnings) << label;
    if (c.iIndex >= 0) {
      EXPECT_EQ(index, c.iIndex) << label;
      continue;
    }
    EXPECT_GE(index, 11) << label;
    EXPECT_TRUE(Same(Device()->GetSamplerStates(index)->GetStates(), c.oDesc)) << label;
  }
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
