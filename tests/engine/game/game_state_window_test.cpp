// The state stack's debug window and its debug-menu switch.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/result.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/game_state_manager.h"

using namespace Arvenne;
using namespace Arvenne::Game;
namespace MD = Arvenne::Core::MenuDebug;

namespace {

class NamedState : public GameState {
 public:
  explicit NamedState(const char* name) { SetName(String(name)); }
  int GetStateID() const override { return 7; }
};

}  // namespace

TEST(GameStateWindowTest, DrawsTheManagersWindowAtItsPlace) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1280.0f, 720.0f);
  io.DeltaTime = 1.0f / 60.0f;
  io.IniFilename = nullptr;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  {
    GameStateManager manager;
    manager.SetName(String("Menus"));
    NamedState a("Title"), b("Options");
    manager.PushState(&a);
    manager.PushState(&b);
    ImGui::NewFrame();
    manager.DebugDraw();
    ImGui::Render();
    const ImGuiWindow* window = ImGui::FindWindowByName("GameStateManager Menus");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x, 96.0f);
    EXPECT_EQ(window->Pos.y, 200.0f);
    EXPECT_EQ(window->Size.x, 450.0f);
    EXPECT_EQ(window->Size.y, 600.0f);
  }
  ImGui::DestroyContext();
}

TEST(GameStateWindowTest, TheShowDebugSwitchLivesWithTheManager) {
  ASSERT_EQ(MD::Create(), c_iResultOk);
  auto find = [] {
    MD::Value* node = MD::GetRootValue();
    for (const char* name : {"Game", "StateManager", "Show Debug"}) {
      MD::Value* child = node != nullptr ? node->m_pFirstChild : nullptr;
      while (child != nullptr && child->m_sName != name) child = child->m_pNext;
      node = child;
    }
    return node;
  };
  {
    GameStateManager manager;
    MD::Value* entry = find();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_pData, &GameStateManager::s_bShowDebug);
  }
  EXPECT_EQ(find(), nullptr);
  MD::Destroy();
}
