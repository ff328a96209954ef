// A frame's input update and the state queries allocate nothing once the
// manager is set up.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_manager.h"
#include "tests/engine/input/input_manager_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
namespace {
bool g_bCountAllocations = false;
int g_iAllocations = 0;
}  // namespace
// The sanitizer runtime calls this for every allocation of the process.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t) {
  if (g_bCountAllocations) ++g_iAllocations;
}
#endif

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

TEST_F(InputManagerTest, UpdatesAndQueriesAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
  for (int a = 0; a < 40; ++a) Add(("ACTION_" + std::to_string(a)).c_str(), static_cast<ActionTypeValue>(a % 7));
  for (uint8_t player = 0; player < 2; ++player) {
    m_oManager.AddNewLayer(player);
    m_oManager.AddNewLayer(player);
  }
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindDevice(0, c_uiMouse);
  m_oManager.BindDevice(1, c_uiWheel);
  for (int a = 0; a < 40; ++a) {
    m_oManager.BindActionTo(a, Bind(c_uiPad, static_cast<uint32_t>(a)), E_PLAYER_INDEX_1, 0);
    m_oManager.BindActionTo(a, Bind(c_uiMouse, static_cast<uint32_t>(a % 20)), E_PLAYER_INDEX_1, 1);
    m_oManager.BindActionTo(a, Bind(c_uiWheel, static_cast<uint32_t>(a + 16)), E_PLAYER_INDEX_2, 0);
  }
  const StringId name("ACTION_7");
  m_oDriver.m_xOnUpdate = [](TestDriver& d) {
    const float value = (d.GetLastUpdateFrame() % 3) * 0.5f;
    for (uint32_t input = 0; input < 60; ++input) {
      d.GetController(c_uiPad)->m_pCurrentState[input] = value;
      d.GetController(c_uiWheel)->m_pCurrentState[input] = -value;
    }
  };
  ASSERT_EQ(m_oManager.UpdateDriver(), c_iResultOk);
  g_bCountAllocations = true;
  float sum = 0.0f;
  for (int frame = 0; frame < 100; ++frame) {
    EXPECT_EQ(m_oManager.UpdateDriver(), c_iResultOk);
    sum += m_oManager.GetActionState(name, E_PLAYER_INDEX_ALL);
    sum += m_oManager.IsActionTriggered(name, uint8_t{1}) ? 1.0f : 0.0f;
  }
  g_bCountAllocations = false;
  EXPECT_EQ(g_iAllocations, 0);
  EXPECT_NE(sum, 0.0f);
  // The counter does count: a new action allocates.
  g_bCountAllocations = true;
  Add("ACTION_LATE", E_ACTIONTYPE_REAL);
  g_bCountAllocations = false;
  EXPECT_GT(g_iAllocations, 0);
#else
  GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#endif
}
