// The state stack's debug window: the stack sizes, the top, previous,
// entering and exiting states, and both stacks with each state's transition.
#include <imgui.h>

#include <cstdio>

#include "engine/game/game_state_manager.h"

namespace Arvenne::Game {

namespace {

const char* NameOrNone(const GameState* state) { return state != nullptr ? state->GetName() : "NONE"; }

void DrawStack(const char* title, const Array<GameState*>& stack) {
  if (!ImGui::CollapsingHeader(title)) return;
  for (const GameState* state : stack) {
    // Black: entering and exiting at once, green: entering, red: exiting.
    ImVec4 colour = ImGui::GetStyleColorVec4(ImGuiCol_Text);
    if (state->IsEntering() && state->IsExiting())
      colour = ImVec4(0.0f, 0.0f, 0.0f, 1.0f);
    else if (state->IsEntering())
      colour = ImVec4(0.0f, 1.0f, 0.0f, 1.0f);
    else if (state->IsExiting())
      colour = ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::SetNextItemOpen(true, ImGuiCond_Always);
    const bool open = ImGui::TreeNode(state, "%s", state->GetName());
    ImGui::PopStyleColor();
    if (!open) continue;
    ImGui::Text("Transition : %f - Time on top : %f - Push on secondary : %s", double(state->GetTransition()),
                double(state->GetTimeOnTop()), state->IsPushOnSecondary() ? "TRUE" : "FALSE");
    ImGui::TreePop();
  }
}

}  // namespace

void GameStateManager::DebugDraw() const {
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImGui::SetNextWindowPos(ImVec2(96.0f, 200.0f), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(450.0f, 600.0f), ImGuiCond_Appearing);
  char title[256];
  std::snprintf(title, sizeof title, "GameStateManager %s", m_sName.c_str());
  if (ImGui::Begin(title)) {
    const GameState* top = GetTop(false);
    ImGui::Text("Stack size : %d", m_aMainStack.size());
    ImGui::Text("Transition speed : %f", double(m_fTransitionSpeed));
    ImGui::Text("Top state : %s", NameOrNone(top));
    ImGui::Text("Previous state : %s", NameOrNone(GetPrevious()));
    ImGui::Text("Entering state : %s", NameOrNone(top != nullptr && top->IsEntering() ? top : nullptr));
    ImGui::Text("Exiting state : %s", NameOrNone(m_pExitingState));
    DrawStack("Main stack", m_aMainStack);
    DrawStack("Secondary stack", m_aSecondaryStack);
  }
  ImGui::End();
}

}  // namespace Arvenne::Game
