// The info-tracking link's entries in the debug menu.
#include <imgui.h>

#include <cstdio>

#include "engine/cvar/menu_debug.h"
#include "engine/devtools/info_tracking.h"

namespace Arvenne::Core {

namespace {

void DrawStatusEntry(void*) {
  if (InfoTrackingAPI* api = InfoTrackingAPI::GetInstance()) api->DrawMenuStatus();
}

void DrawServerListEntry(void*) {
  if (InfoTrackingAPI* api = InfoTrackingAPI::GetInstance()) api->DrawMenuServerList();
}

}  // namespace

void InfoTrackingAPI::RegisterMenuDebug() {
  if (!MenuDebug::OpenDirectory("Core")) return;
  if (MenuDebug::OpenDirectory("InfoTracking")) {
    MenuDebug::AddCustomGui("Status", &DrawStatusEntry, nullptr, false);
    MenuDebug::AddCustomGui("Server list", &DrawServerListEntry, nullptr, false);
    MenuDebug::CloseDirectory();
  }
  MenuDebug::CloseDirectory();
}

void InfoTrackingAPI::UnregisterMenuDebug() {
  // Looks the folders up without adding them.
  if (!MenuDebug::DirectoryExists("Core") || !MenuDebug::OpenDirectory("Core")) return;
  if (MenuDebug::DirectoryExists("InfoTracking") && MenuDebug::OpenDirectory("InfoTracking")) {
    MenuDebug::Remove("Status");
    MenuDebug::Remove("Server list");
    MenuDebug::CloseDirectory();
  }
  MenuDebug::CloseDirectory();
}

void InfoTrackingAPI::DrawMenuStatus() {
  if (m_pSender && m_pSender->IsConnected()) {
    ImGui::TextColored(ImVec4(0.0f, 1.0f, 0.0f, 1.0f), "Connected to %s", m_pSender->GetServerAddress().c_str());
  } else {
    ImGui::TextColored(ImVec4(1.0f, 0.0f, 0.0f, 1.0f), "Disconnect");
  }
}

void InfoTrackingAPI::DrawMenuServerList() {
  if (!m_pSender) return;
  if (m_pSender->IsConnected()) {
    if (ImGui::Button("Disconnect")) m_pSender->Disconnect();
    return;
  }
  if (ImGui::Button("Connect") && m_pSender->Connect() == 0) Handshake();
  ImGui::PushItemWidth(-1.0f);
  if (ImGui::BeginCombo("##ServerList", m_pSender->GetServerAddress().c_str())) {
    ImGui::DragInt4("IP", s_aServerOctets, 0.2f, 1, 254, "%d");
    ImGui::SameLine();
    if (ImGui::Button("Set")) {
      char address[32];
      snprintf(address, sizeof(address), "%d.%d.%d.%d", s_aServerOctets[0], s_aServerOctets[1], s_aServerOctets[2],
               s_aServerOctets[3]);
      m_pSender->SetServerAddress(address);
    }
    ImGui::MenuItem("127.0.0.1");
    ImGui::EndCombo();
  }
  ImGui::PopItemWidth();
}

}  // namespace Arvenne::Core
