// A scripted run of the game over levels, for headless jobs and tests: each
// step loads a level (and waits until it is ready) or visits one of the
// current level's internal chunks (loads it, lets 60 frames pass, unloads
// it); after the last step 60 more frames pass and the frame loop ends.
// At the end it logs how many physics steps ran and how fast, and a hash of
// the final poses of the current level's rigid bodies: a headless run steps
// at a fixed frame time, so the hash is the same run after run.
//
// It lives on the engine's object stack and advances in its manage pass, so
// it sees the frame exactly as the engine's managers do.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/game/base_object.h"

namespace Hyl {

class LevelTour : public Arvenne::Game::BaseObject {
 public:
  static constexpr int c_iVisitFrames = 60;

  struct Step {
    enum Kind { E_LEVEL, E_CHUNK } eKind;
    Arvenne::String sPath;
  };

  explicit LevelTour(const Arvenne::Array<Step>& steps) : m_aSteps(steps) {}
  uint32_t SizeOf() const override { return sizeof(LevelTour); }

  int OnManage(Arvenne::Game::GameContext* context) override;
  bool IsDone() const { return m_bDone; }

  // FNV-1a of the UID and world matrix bits of every actor with a rigid body
  // in the current level's main chunk, by UID; `bodies` counts them.
  static uint64_t HashRigidBodyPoses(int& bodies);

 private:
  enum Phase { E_START, E_WAIT_LEVEL, E_WAIT_CHUNK, E_VISIT, E_WAIT_UNLOAD, E_LAST_FRAMES };

  Arvenne::Array<Step> m_aSteps;
  int m_iStep = 0;
  Phase m_ePhase = E_START;
  int m_iFrames = 0;
  bool m_bDone = false;
  // Where the run started: the clock and the physics step count.
  uint64_t m_uiStartNanoseconds = 0;
  uint64_t m_uiStartSteps = 0;
  bool m_bStarted = false;
};

}  // namespace Hyl
