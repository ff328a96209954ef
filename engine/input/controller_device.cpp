#include "engine/input/controller_device.h"

namespace Arvenne::Input {

namespace {
// Positions of the forces in the device's store, in ControllerForces' order.
enum ForceIndex { E_CONSTANT, E_SPRING, E_DAMPER, E_LOW, E_HIGH, E_PEDAL0, E_PEDAL1, E_SPRING_CENTRE };
}  // namespace

void ControllerDeviceGeneric::StoreForces(const ControllerForces& forces) {
  const float values[8] = {forces.m_fConstantForce, forces.m_fSpringCoefficient, forces.m_fDamperCoefficient,
                           forces.m_fLowVibration,  forces.m_fHighVibration,     forces.m_fPedalMotor0,
                           forces.m_fPedalMotor1,   forces.m_fSpringCentre};
  for (int i = 0; i < 8; ++i) m_afForces[i].store(SanitiseForce(values[i]), std::memory_order_relaxed);
}

void ControllerDeviceGeneric::SetForces(const ControllerForces& forces) {
  StoreForces(forces);
  MarkPending();
}

ControllerForces ControllerDeviceGeneric::GetForces() const {
  ControllerForces forces;
  forces.m_fConstantForce = m_afForces[E_CONSTANT].load(std::memory_order_relaxed);
  forces.m_fSpringCoefficient = m_afForces[E_SPRING].load(std::memory_order_relaxed);
  forces.m_fDamperCoefficient = m_afForces[E_DAMPER].load(std::memory_order_relaxed);
  forces.m_fLowVibration = m_afForces[E_LOW].load(std::memory_order_relaxed);
  forces.m_fHighVibration = m_afForces[E_HIGH].load(std::memory_order_relaxed);
  forces.m_fPedalMotor0 = m_afForces[E_PEDAL0].load(std::memory_order_relaxed);
  forces.m_fPedalMotor1 = m_afForces[E_PEDAL1].load(std::memory_order_relaxed);
  forces.m_fSpringCentre = m_afForces[E_SPRING_CENTRE].load(std::memory_order_relaxed);
  return forces;
}

}  // namespace Arvenne::Input
