#include "racing/ai/path_recorder.h"

#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/memory/memory.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5PathRecorder, "Tz5PathRecorder", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5PathRecorder)

namespace Arvenne::Racing {

Tz5RecordedPathMgr* Tz5RecordedPathMgr::s_pInstance = nullptr;

void Tz5PathRecorder::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Record on", &Tz5PathRecorder::m_bRecordOn));
  map.Add(Core::MakeOffsetMember("Sampling (sec)", &Tz5PathRecorder::m_fSamplingPeriod));
}

Tz5PathRecorder::Tz5PathRecorder(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {
  m_aPoints.reserve(c_iReservedPoints);
}

Tz5PathRecorder::~Tz5PathRecorder() = default;

int Tz5PathRecorder::PostObjectInit(GameServices::CreationDesc&) {
  RegisterCallback(E_CALLBACK_MANAGE);
  return c_iResultOk;
}

int Tz5PathRecorder::Manage(Game::GameContext& context) {
  if (!context.IsEditor()) Sample(context.GetLastDeltaTime());
  return c_iResultOk;
}

void Tz5PathRecorder::Sample(float delta) {
  if (!m_bRecordOn || delta == 0.0f) return;
  m_fAccumulated += delta;
  if (m_fAccumulated > m_fSamplingPeriod) {
    m_fAccumulated -= m_fSamplingPeriod;
    m_aPoints.push_back(GetOwner()->GetWorldMatrix().GetTranslation());
  }
}

int Tz5RecordedPathMgr::CreateInstance() {
  if (s_pInstance != nullptr) return c_iResultFail;
  s_pInstance = QV_NEW(Memory::MakeTag(Memory::OT_GameProject)) Tz5RecordedPathMgr();
  return c_iResultOk;
}

int Tz5RecordedPathMgr::DestroyInstance() {
  if (s_pInstance == nullptr) return c_iResultFail;
  delete s_pInstance;
  s_pInstance = nullptr;
  return c_iResultOk;
}

}  // namespace Arvenne::Racing
