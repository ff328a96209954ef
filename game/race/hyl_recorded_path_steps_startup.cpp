// The recorded-path store among the game's managers. Destruction leaves a
// store that never got created alone, so that a creation stopped early does
// not turn the shutdown into a failure.
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_game_steps.h"
#include "racing/ai/path_recorder.h"

QV_HYL_GAME_STEP(CreateRecordedPathStore, "Tz5PathRecorder::CreateInstance") {
  return Arvenne::Racing::Tz5RecordedPathMgr::CreateInstance();
}

QV_HYL_GAME_STEP(DestroyRecordedPathStore, "Tz5PathRecorder::DestroyInstance") {
  if (Arvenne::Racing::Tz5RecordedPathMgr::GetInstance() == nullptr) return Arvenne::c_iResultOk;
  return Arvenne::Racing::Tz5RecordedPathMgr::DestroyInstance();
}
