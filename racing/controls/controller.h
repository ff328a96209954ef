// Controllers: who drives a racing car. Every car actor carries one racing
// vehicle and beside it up to three controllers: the human controller (a
// local player; it hands the car to the computer when the race ends), the
// virtual controller (the computer: the driving AI, scripted sequences, the
// race code holding a car; its values are written from outside) and the
// network controller (a remote player). Which of them is in charge follows
// the vehicle's control type; the driving aids read the chosen one once per
// physics step through the vehicle.
#pragma once

#include <cstdint>

#include "engine/gameservices/component.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing {

class TZ5VehicleSDK;
class Tz5VirtualController;

// Radial dead zone of a pad stick: the deflection's length m = min(1, |(x, y)|)
// below `deadZone` gives (0, 0); above it the direction is kept and the
// length rescaled so that the dead zone's edge reads 0 and full deflection 1.
void Tz5PadInput(float x, float y, float deadZone, float& outX, float& outY);

// The driving AI seen by a virtual controller: while a virtual controller
// holds one, the driving aids read it instead of the controller's own values.
class Tz5InputSource {
 public:
  virtual ~Tz5InputSource() = default;
  // In the controller's convention (the aids negate it).
  virtual float GetSteer() const = 0;
  // Positive accelerates, negative brakes.
  virtual float GetThrottleBrake() const = 0;
  virtual float GetHandbrake() const = 0;
  virtual float GetClutch() const = 0;
  // The player whose input filter may smooth the steering, and whether the
  // source asks for that smoothing.
  uint8_t GetPlayerIndex() const { return m_uiPlayerIndex; }
  bool WantsSteerSmoothing() const { return m_bSmoothSteer; }
  void SetPlayerIndex(uint8_t player) { m_uiPlayerIndex = player; }
  void SetSteerSmoothing(bool smooth) { m_bSmoothSteer = smooth; }

 private:
  uint8_t m_uiPlayerIndex = 0;
  bool m_bSmoothSteer = false;
};

class Tz5Controller : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5Controller);

 public:
  Tz5Controller(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5Controller() override;

  // Finds the racing vehicle of the actor: 0x10000 without one.
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Manage(Game::GameContext& context) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;

  virtual void Reset() {}
  virtual void SetVehicle(Tz5Vehicle* vehicle) { m_pVehicle = vehicle; }
  // Steering in the controller's convention and the throttle-brake axis
  // (positive accelerates, negative brakes).
  virtual float GetSteer() { return 0.0f; }
  virtual float GetThrottleBrake() { return 0.0f; }
  virtual void SetEnabled(bool enabled) { m_bEnabled = enabled; }

  Tz5Vehicle* GetVehicle() const { return m_pVehicle; }
  bool IsEnabled() const { return m_bEnabled; }
  // What the code receiving remote vehicle states writes; the network
  // controller applies them.
  void SetNetworkValue(float value) { m_fNetworkValue = value; }
  void SetNetworkSteer(float steer) { m_fNetworkSteer = steer; }
  float GetNetworkValue() const { return m_fNetworkValue; }
  float GetNetworkSteer() const { return m_fNetworkSteer; }

 protected:
  // True inside the editor, where the controllers stay inert.
  static bool IsEditorContext(const Game::GameContext& context);

  Tz5Vehicle* m_pVehicle = nullptr;
  bool m_bEnabled = true;
  float m_fNetworkValue = 0.0f;
  float m_fNetworkSteer = 0.0f;
};

class Tz5HumanController : public Tz5Controller, private Tz5VehicleListener {
  QV_MEMBER_REGISTRY(Tz5HumanController);

 public:
  // The pad's dead zone for steering and pedals.
  static constexpr float c_fPadDeadZone = 0.25f;

  Tz5HumanController(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5HumanController() override;

  int Manage(Game::GameContext& context) override;
  // Finds the partners, enables the virtual controller for an "AI" car and
  // listens to the vehicle's race start and finish.
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;

  void Reset() override;
  void SetVehicle(Tz5Vehicle* vehicle) override;
  float GetSteer() override { return -ComputePadSteer(); }
  float GetThrottleBrake() override { return ComputePadThrottleBrake(); }

  // The race actions of the car's player mapped on a pad with a radial
  // dead zone, the pedals combined according to the car's drift style.
  virtual float ComputePadThrottleBrake();
  virtual float ComputePadSteer();
  // Hands the car to the virtual controller (on) or back to the player.
  virtual void SetVirtualControl(bool on);

  bool IsActive() const { return m_bActive; }
  Tz5VirtualController* GetVirtualController() const { return m_pVirtualController; }
  TZ5VehicleSDK* GetVehicleSDK() const { return m_pVehicleSdk; }

  // The vehicle's notifications: the end of the race (kind 4) hands a car of
  // type "Human" to the virtual controller.
  virtual void OnVehicleNotification(int kind);

 private:
  void OnVehicleEvent(const Tz5VehicleEventRecord* record, Tz5Vehicle* vehicle) override;
  // Right minus left steering action of the car's player.
  float ReadPadSteerAxis() const;

  bool m_bActive = true;
  Tz5VirtualController* m_pVirtualController = nullptr;
  TZ5VehicleSDK* m_pVehicleSdk = nullptr;
  bool m_bListening = false;
};

class Tz5VirtualController : public Tz5Controller {
  QV_MEMBER_REGISTRY(Tz5VirtualController);

 public:
  Tz5VirtualController(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5VirtualController() override;

  void Reset() override;
  float GetSteer() override { return m_fSteer; }
  float GetThrottleBrake() override { return m_fThrottleBrake; }
  // Also sets the vehicle's virtual-control flag.
  void SetEnabled(bool enabled) override;

  virtual void SetInputs(float steer, float throttleBrake, bool extraFlag, float extraValue);
  virtual float GetPreviousSteer() const { return m_fPreviousSteer; }
  virtual float GetHandbrake() const { return m_fHandbrake; }
  virtual float GetClutch() const { return m_fClutch; }
  virtual bool GetExtraFlag() const { return m_bExtraFlag; }
  virtual float GetExtraValue() const { return m_fExtraValue; }

  // Written directly by the code that drives the controller (the race holds
  // a car with handbrake 1).
  void SetHandbrake(float handbrake) { m_fHandbrake = handbrake; }
  void SetClutch(float clutch) { m_fClutch = clutch; }
  // Not owned; null unless the driving AI drives through it.
  void SetInputSource(Tz5InputSource* source) { m_pInputSource = source; }
  Tz5InputSource* GetInputSource() const { return m_pInputSource; }

 private:
  float m_fThrottleBrake = 0.0f;
  float m_fSteer = 0.0f;
  float m_fPreviousSteer = 0.0f;
  float m_fHandbrake = 0.0f;
  float m_fClutch = 0.0f;
  float m_fExtraValue = 0.0f;
  bool m_bExtraFlag = false;
  Tz5InputSource* m_pInputSource = nullptr;
};

class Tz5NetworkController : public Tz5Controller {
  QV_MEMBER_REGISTRY(Tz5NetworkController);

 public:
  Tz5NetworkController(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5NetworkController() override;

  // Applies the received values to a "Network" car while enabled.
  int Manage(Game::GameContext& context) override;
};

}  // namespace Arvenne::Racing
