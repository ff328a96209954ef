// Tz5PathRecorder - a trace of the path an actor (typically a car) really
// drove: while a game runs, the actor's world position is sampled at a fixed
// period into a point list that stays in memory with the component.
//
// Tz5RecordedPathMgr is the game's single store for recorded paths, created
// and destroyed with the game managers.
#pragma once

#include "engine/core/array.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"

namespace Arvenne::Racing {

class Tz5PathRecorder : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5PathRecorder);

 public:
  static constexpr int c_iReservedPoints = 1024;

  Tz5PathRecorder(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5PathRecorder() override;

  int Manage(Game::GameContext& context) override;

  // One frame of `delta` seconds outside the editor: while recording, at
  // most one point per frame, the time beyond the period carried over.
  void Sample(float delta);

  const Array<Math::Vector3>& GetPoints() const { return m_aPoints; }

  Array<Math::Vector3> m_aPoints;
  float m_fAccumulated = 0.0f;
  bool m_bRecordOn = false;
  float m_fSamplingPeriod = 0.2f;

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;
};

class Tz5RecordedPathMgr {
 public:
  // 0x10000 when it exists already.
  static int CreateInstance();
  // 0x10000 when there is none.
  static int DestroyInstance();
  static Tz5RecordedPathMgr* GetInstance() { return s_pInstance; }

  Array<Math::Vector3> m_aPoints;
  Array<float> m_afTimes;
  Array<float> m_afSpeeds;

 private:
  Tz5RecordedPathMgr() = default;
  ~Tz5RecordedPathMgr() = default;

  static Tz5RecordedPathMgr* s_pInstance;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5PathRecorder)
