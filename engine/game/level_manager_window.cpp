// The level manager's debug window: a button per internal chunk of the
// current level to load it, or to unload it once loaded.
#include <imgui.h>

#include <cstdio>

#include "engine/game/level_manager.h"

namespace Arvenne::GameServices {

void LevelManager::OnGuiMenuDebug() {
  Level* level = m_xCurrentLevel.Get();
  if (level == nullptr || level->IsLoading()) {
    ImGui::TextUnformatted("No level loaded !");
    return;
  }
  using LoadCommand = Game::LevelLoader::LoadCommand;
  for (const Core::StrongPtr<Game::LevelChunk>& chunk : level->GetInternals()) {
    char title[512];
    if (chunk->GetLastQueueState() == Game::LevelChunk::E_STATE_UNLOADED) {
      std::snprintf(title, sizeof(title), "Load : %s", chunk->GetPath().c_str());
      if (ImGui::Button(title))
        level->GetLevelLoader()->PushLoadCommand(
            LoadCommand(LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, chunk.Get()));
    } else if (chunk->GetLastQueueState() == Game::LevelChunk::E_STATE_READY && !chunk->IsKeepLoaded()) {
      std::snprintf(title, sizeof(title), "Unload : %s", chunk->GetPath().c_str());
      if (ImGui::Button(title))
        level->GetLevelLoader()->PushLoadCommand(
            LoadCommand(LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, chunk.Get()));
    }
  }
}

}  // namespace Arvenne::GameServices
