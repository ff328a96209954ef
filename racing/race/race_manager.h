// Tz5RaceManager: the process-wide manager of the running race, the one place
// where every racing piece finds the level's racing vehicles (in entrant
// order), the race of the main level chunk, the number of local players and
// the vehicle budget. It also keeps the initial placement of the level's
// dynamic props so that a restarted race finds them where they started,
// decides which cars the AI drives in the editor's test launches, and tells
// the engine's player-sensitive triggers which actors count as players.
//
// It lives on the engine's object stack; the game derives its own manager,
// which fills the vehicle list in OnLoaded (before actors start) and answers
// the two vehicle look-ups. One instance at a time (GetInstance; null when
// the game made none: every user tests it).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/game/base_object.h"
#include "engine/math/matrix.h"

namespace Arvenne {
namespace GameServices {
class Actor;
}
namespace Physics {
class Shape;
}
}  // namespace Arvenne

namespace Arvenne::Racing {

class Tz5Race;
class Tz5Vehicle;

// A dynamic prop as the level loaded it. The prop may be destroyed while it
// is recorded (a broken or streamed-out object): the link then reads null.
struct Tz5RecordedActor {
  Core::WeakPtr<GameServices::Actor> m_xActor;
  Math::Matrix34 m_mLocalTransform;
};

class Tz5RaceManager : public Game::BaseObject {
 public:
  // The vehicle budget while a level's actors load.
  static constexpr int c_iVehicleBudget = 50;
  // Post-manage passes after a restart; the stopped props come back on the
  // last one, once the restarted race has placed its cars.
  static constexpr int c_iRestartSettlePasses = 3;
  // The collision group of the players' cars ("Player").
  static constexpr int c_iPlayerCollisionGroup = 2;
  // What the environment-settings trigger is told for an actor that is no
  // local player's car.
  static constexpr uint16_t c_uiNoPlayer = 2;

  static Tz5RaceManager* GetInstance() { return s_pInstance; }

  // The newest manager becomes the instance.
  Tz5RaceManager();
  ~Tz5RaceManager() override;

  uint32_t SizeOf() const override { return sizeof(Tz5RaceManager); }

  // ---- object-stack hooks (after the base's; its failure is returned) ----
  // Restart settling: see RestartRace.
  int OnPostManage(Game::GameContext* context) override;
  // The budget becomes c_iVehicleBudget.
  int OnBeginActorLoad(Game::GameContext* context, Game::LevelChunk* chunk) override;
  // Main chunk (or none): the race becomes the current race, then the
  // dynamic props are recorded.
  int OnLoaded(Game::GameContext* context, Game::LevelChunk* chunk) override;
  // Main chunk (or none): the race goes back to its base state; the vehicle
  // list, the race, the current race and the recorded props are cleared.
  int OnBeginUnload(Game::GameContext* context, Game::LevelChunk* chunk) override;
  // Outside the editor: the AI switch of the test launches, the test
  // launches' day time, and the player filters of the engine's triggers.
  int OnReady(Game::GameContext* context, Game::LevelChunk* chunk) override;

  // ---- its own operations ----
  // The vehicle whose identifier (the one race events carry) is `id`.
  virtual Tz5Vehicle* GetVehicleById(int id) = 0;
  virtual Tz5Vehicle* GetVehicleByPlayerIndex(int playerIndex) = 0;
  // One local player and a budget of one car.
  virtual void SetSinglePlayer();
  // Restarts the race: the settling count starts again at 0 (a restart is
  // pending until the next post-manage pass), the GUI's current menu is
  // closed, the race restarts, the game engine is asked for its restart
  // state, and the recorded props are stopped; they are put back and
  // started on the third post-manage pass. 0 without a race.
  virtual int RestartRace();
  virtual String GetSkidMarkTexturePath() const;
  // Records `actor` and its subtree's dynamic props (none under a frozen
  // actor); a car is never a prop, even with a rigid body.
  virtual void RecordDynamicActor(GameServices::Actor* actor);
  // The recorded list made again from the main level chunk's root actor.
  virtual int RecordDynamicActors();
  // Each prop still alive back at its recorded local transform, and started;
  // the first failure is returned (the others are still restored).
  virtual int RestoreDynamicActors();
  // Each prop still alive stopped; the first failure is returned.
  virtual int StopDynamicActors();
  virtual bool IsPlayerCollisionGroup(int group) const { return group == c_iPlayerCollisionGroup; }
  // From a restart until the first post-manage pass after it.
  virtual bool IsRestartPending() const { return m_iRestartSettleFrames == 0; }
  // The first day-time component of the level, when there is one, set to
  // that clock.
  virtual void SetDayTime(int hours, int minutes);

  // ---- state ----
  Tz5Race* GetRace() const { return m_pRace; }
  void SetRace(Tz5Race* race) { m_pRace = race; }
  int GetLocalPlayerCount() const { return m_iLocalPlayerCount; }
  void SetLocalPlayerCount(int count) { m_iLocalPlayerCount = count; }
  int GetMaxVehicleCount() const { return m_iMaxVehicleCount; }
  void SetMaxVehicleCount(int count) { m_iMaxVehicleCount = count; }
  int GetRestartSettleFrames() const { return m_iRestartSettleFrames; }

  // The racing vehicles in entrant order. The game fills and empties the
  // list; the race enters the first c_iVehicleBudget of them.
  Array<Tz5Vehicle*>& GetVehicles() { return m_aVehicles; }
  const Array<Tz5Vehicle*>& GetVehicles() const { return m_aVehicles; }
  int GetVehicleCount() const { return m_aVehicles.size(); }
  // Null for an index outside the list.
  Tz5Vehicle* GetVehicle(int index) const;
  void AddVehicle(Tz5Vehicle* vehicle) { m_aVehicles.push_back(vehicle); }
  void ClearVehicles() { m_aVehicles.clear(); }

  const Array<Tz5RecordedActor>& GetRecordedActors() const { return m_aRecordedActors; }

  // Hands a car to the AI: in the race, AI control, driving enabled, and its
  // virtual controller (when it has one) enabled.
  static void SwitchVehicleToAI(Tz5Vehicle* vehicle);
  // The engine triggers' player tests: an actor counts when it carries a
  // human-controlled car; the environment settings follow that car's local
  // player when the entering shape is a player shape, else c_uiNoPlayer.
  static bool IsHumanVehicleActor(GameServices::Actor* actor);
  static uint16_t GetEnvironmentPlayer(GameServices::Actor* actor, Physics::Shape* shape);

 protected:
  // Whether a level hook's chunk is the main one (a null chunk counts).
  static bool IsMainChunk(const Game::LevelChunk* chunk);
  // Whether the actor, on its own, is a dynamic prop to record.
  virtual bool IsDynamicProp(const GameServices::Actor& actor) const;
  // The editor's test launches: who the AI drives.
  void ApplyTestLaunchControl();

 private:
  static Tz5RaceManager* s_pInstance;

  Tz5Race* m_pRace = nullptr;
  int32_t m_iLocalPlayerCount = 1;
  int32_t m_iMaxVehicleCount = 0;
  Array<Tz5Vehicle*> m_aVehicles;
  Array<Tz5RecordedActor> m_aRecordedActors;
  int32_t m_iRestartSettleFrames = c_iRestartSettlePasses;
};

}  // namespace Arvenne::Racing
