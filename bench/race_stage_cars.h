// The race stage's benchmark set-up shared by the race frame and thread-count
// benchmarks: the sample race stage, its race car and a race manager that
// enters the level's car and copies of it.
#pragma once

#include <string>
#include <vector>

#include "engine/game/game_context.h"
#include "engine/game/level_chunk.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/actor_desc.h"
#include "engine/gameservices/object_factory.h"
#include "racing/race/race.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_stats.h"
#include "racing/race/start_positions.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing::Bench {

inline constexpr const char* c_pLevel = "DATA:/LEVELS/RACESTAGE/RACESTAGE.QLM";
inline constexpr const char* c_pCarArchetype = "ARCHETYPES:/VEHICLES/SAMPLERACECAR.QLA";
inline constexpr float c_fLineOffset = 3.0f;

// The copies' start positions: two lines 3 m either side of the centre, 7 m
// between rows, from the start of the start part.
inline Math::Vector3 GridPlace(int car) {
  return {car % 2 == 0 ? -c_fLineOffset : c_fLineOffset, -897.0f + 7.0f * float((car - 1) / 2), 0.1f};
}

// Enters the level's car and `cars` − 1 copies of it made from its archetype
// (each on its own grid position) before the level's actors start.
class BenchRaceManager : public Tz5RaceManager {
 public:
  explicit BenchRaceManager(int cars) : m_iCars(cars) {}
  int OnLoaded(Game::GameContext* context, Game::LevelChunk* chunk) override {
    if (chunk != nullptr) {
      ClearVehicles();
      m_aCars.clear();
      GameServices::Actor* car = nullptr;
      for (GameServices::Actor* actor : chunk->GetActors()) {
        if (actor == nullptr) continue;
        if (car == nullptr && actor->GetComponent<Tz5Vehicle>() != nullptr) car = actor;
        if (Tz5Race* race = actor->GetComponent<Tz5Race>(); race != nullptr && Tz5Race::GetCurrentRace() == nullptr)
          Tz5Race::SetCurrentRace(race);
      }
      const GameServices::ActorDesc* archetype = GameServices::ActorDesc::GetActorArchetype(StringId(c_pCarArchetype));
      GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
      GameServices::Actor* gridActor = factory->GetActorByName(String("Grid"));
      auto* grid = gridActor != nullptr ? gridActor->GetComponent<Tz5RaceStartingGrid>() : nullptr;
      if (car != nullptr) AddCar(car->GetComponent<Tz5Vehicle>());
      for (int i = 1; i < m_iCars && car != nullptr && archetype != nullptr && grid != nullptr; ++i) {
        const std::string name = "RaceCar" + std::to_string(i);
        GameServices::Actor* copy = factory->CreateActorFromPrefab(String(name.c_str()), archetype, car->GetParent());
        if (copy == nullptr) break;
        const Math::Vector3 turned(0.0f, 0.0f, 180.0f);
        copy->SetPlacement(GridPlace(i), turned, Math::Vector3(1.0f, 1.0f, 1.0f));
        chunk->AddActor(copy);
        const std::string place = "BenchPosition_" + std::to_string(i);
        GameServices::Actor* position = factory->CreateActor(String(place.c_str()), gridActor, false,
                                                             GameServices::Actor::E_TYPE_CLASSIC);
        position->SetPlacement(GridPlace(i), turned, Math::Vector3(1.0f, 1.0f, 1.0f));
        factory->CreateComponent(StringId("Tz5RaceStartPosition"), position, true);
        chunk->AddActor(position);
        AddCar(copy->GetComponent<Tz5Vehicle>());
      }
      if (grid != nullptr) grid->RefreshStartPositions();
    }
    return Tz5RaceManager::OnLoaded(context, chunk);
  }
  Tz5Vehicle* GetVehicleById(int id) override {
    for (Tz5Vehicle* vehicle : m_aCars)
      if (vehicle->GetIdentifier() == id) return vehicle;
    return nullptr;
  }
  Tz5Vehicle* GetVehicleByPlayerIndex(int playerIndex) override {
    for (Tz5Vehicle* vehicle : m_aCars)
      if (vehicle->GetLocalPlayerIndex() == playerIndex) return vehicle;
    return nullptr;
  }
  // The race's entrants: the first `count` cars.
  void Enter(int count) {
    ClearVehicles();
    for (int i = 0; i < count && i < int(m_aCars.size()); ++i) AddVehicle(m_aCars[size_t(i)]);
  }
  const std::vector<Tz5Vehicle*>& Cars() const { return m_aCars; }

 private:
  // Its place in the list is its entrant index, identifier and start order.
  void AddCar(Tz5Vehicle* vehicle) {
    if (vehicle == nullptr) return;
    if (Tz5VehicleRaceStats* stats = vehicle->GetOwner()->GetComponent<Tz5VehicleRaceStats>())
      stats->SetStartOrder(int(m_aCars.size()));
    vehicle->SetIdentifier(int(m_aCars.size()));
    vehicle->SetEntrantIndex(int(m_aCars.size()));
    m_aCars.push_back(vehicle);
    AddVehicle(vehicle);
  }
  std::vector<Tz5Vehicle*> m_aCars;
  int m_iCars;
};

}  // namespace Arvenne::Racing::Bench
