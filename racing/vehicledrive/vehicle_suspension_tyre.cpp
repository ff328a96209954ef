// The per-wheel pass of every sub-step: ground contact, suspension force
// (spring, progressive rate, damping, preload, landing, anti-roll, bump stop,
// or the tyre-spring model), tyre load and friction, slips and tyre forces,
// sticky-tyre targets and the constraint rows; plus the default tyre force
// function and the rows the constraint hands to the solver.
#include <cfloat>
#include <cmath>

#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_drive_internal.h"
#include "racing/vehicledrive/vehicle_friction.h"

namespace Arvenne::Racing {

using VehicleDriveDetail::MinF;

namespace {

constexpr float c_fBumpStopStiffness = 500000.0f;  // N/m beyond max compression
constexpr float c_fBumpStopDamping = 50000.0f;     // N per m/s while a bump stop is latched
constexpr float c_fLandingSpeed = -10.0f;          // m/s along up below which landing force acts
constexpr float c_fStickyMinTarget = 0.002f;

}  // namespace

// ---- Default tyre model ------------------------------------------------------------

void PxVehicleComputeTireForceDefault(const void* shaderData, float friction, float longSlip, float latSlip,
                                      float camber, float wheelOmega, float wheelRadius, float recipWheelRadius,
                                      float restTireLoad, float normalisedTireLoad, float tireLoad, float gravity,
                                      float recipGravity, float& wheelTorque, float& tireLongForceMag,
                                      float& tireLatForceMag, float& tireAlignMoment) {
  wheelTorque = tireLongForceMag = tireLatForceMag = tireAlignMoment = 0.0f;
  if (longSlip == 0.0f && latSlip == 0.0f && camber == 0.0f) return;
  const PxVehicleTireData& tire = *static_cast<const PxVehicleTireData*>(shaderData);

  const float x = normalisedTireLoad * 3.0f / tire.m_fLatStiffX;
  const float latStiffness = MinF(1.0f, x - x * x / 3.0f + x * x * x / 27.0f) * restTireLoad * tire.m_fLatStiffY;
  const float longStiffness = gravity * tire.m_fLongitudinalStiffnessPerUnitGravity;
  // Without load or lateral stiffness the tyre carries no force (and the
  // formulas below would divide by zero).
  const float grip = friction * tireLoad;
  if (!(grip > 0.0f) || !(latStiffness > 0.0f)) return;

  const float t = std::tan(latSlip - gravity * tire.m_fCamberStiffnessPerUnitGravity * camber / latStiffness);
  const float s = std::sqrt((t * latStiffness) * (t * latStiffness) + (longStiffness * longSlip) * (longStiffness * longSlip)) / grip;
  const float F = MinF(1.0f, s - s * s / 3.0f + s * s * s / 27.0f);
  float r = 1.0f;
  if (s <= 6.28318530718f) {
    const float a = recipGravity * tire.m_fRecipLongitudinalStiffnessPerUnitGravity * latStiffness;
    r = 0.5f * (1.0f + a - std::cos(s * 0.5f) * (1.0f - a));
  }
  const float rt = r * t;
  const float denominator = std::sqrt(rt * rt + longSlip * longSlip);
  if (!(denominator > 0.0f)) return;
  const float m = grip / denominator;
  tireLongForceMag = F * longSlip * m;
  wheelTorque = -tireLongForceMag * wheelRadius;
  tireLatForceMag = -rt * F * m;
  tireAlignMoment = rt * (s - s * s + s * s * s / 3.0f - s * s * s * s / 27.0f) * m;
}

// ---- Constraint rows -----------------------------------------------------------------

uint32_t PxVehicleConstraintShader::buildRows(const PxVehicleTransform& pose,
                                              PxVehicleConstraintRow (&rows)[c_uiMaxRows]) const {
  const PxVehicleConstraintData& d = m_data;
  uint32_t count = 0;
  for (uint32_t j = 0; j < 4; ++j) {
    if (!d.m_abSuspLimitActive[j]) continue;
    PxVehicleConstraintRow& row = rows[count++];
    row = PxVehicleConstraintRow();
    row.m_linear = pose.rotate(d.m_aSuspTravelDirections[j]);
    row.m_angular = pose.rotate(d.m_aSuspForceAppOffsets[j]).Cross(row.m_linear);
    row.m_fGeometricError = d.m_afSuspLimitError[j];
    row.m_fVelocityTarget = 0.0f;
    row.m_fMinImpulse = -FLT_MAX;
    row.m_fMaxImpulse = 0.0f;
    if (d.m_uiSuspLimitSpring) {
      row.m_fMaxImpulse = FLT_MAX;
      row.m_fStiffness = d.m_fSuspLimitStiffness;
      row.m_fDamping = d.m_fSuspLimitDamping;
      row.m_uiFlags = PxVehicleConstraintRow::eSPRING | PxVehicleConstraintRow::eACCELERATION_SPRING;
    }
  }
  auto sticky = [&](const uint8_t* active, const Math::Vector3* dirs, const Math::Vector3* levers,
                    const float* targets) {
    for (uint32_t j = 0; j < 4; ++j) {
      if (!active[j]) continue;
      PxVehicleConstraintRow& row = rows[count++];
      row = PxVehicleConstraintRow();
      row.m_linear = dirs[j];
      row.m_angular = levers[j].Cross(dirs[j]);
      row.m_fVelocityTarget = targets[j];
      row.m_fMinImpulse = -FLT_MAX;
      row.m_fMaxImpulse = FLT_MAX;
      row.m_fDamping = c_fSpringDamping;
      row.m_uiFlags = PxVehicleConstraintRow::eSPRING | PxVehicleConstraintRow::eACCELERATION_SPRING;
    }
  };
  sticky(d.m_abStickyForwardActive, d.m_aStickyForwardDirs, d.m_aStickyForwardLevers, d.m_afStickyForwardTargets);
  sticky(d.m_abStickySideActive, d.m_aStickySideDirs, d.m_aStickySideLevers, d.m_afStickySideTargets);
  return count;
}

}  // namespace Arvenne::Racing

namespace Arvenne::Racing::VehicleDriveDetail {

float ProgressiveFactor(const PxVehicleSuspensionData& s, float compression) {
  // Without a positive max compression there is no travel to measure.
  if (!s.m_uiProgressive || !(s.m_fMaxCompression > 0.0f)) return 1.0f;
  const float remaining = (s.m_fMaxCompression - compression) / s.m_fMaxCompression;
  if (remaining <= s.m_fProgressiveEnd) return s.m_fProgressiveTarget;
  if (remaining < s.m_fProgressiveStart)
    return 1.0f + (s.m_fProgressiveStart - remaining) / (s.m_fProgressiveStart - s.m_fProgressiveEnd) *
                      (s.m_fProgressiveTarget - 1.0f);
  return 1.0f;
}

namespace {

// Damping force at a suspension speed (compression positive), before the limit.
float DampingForce(const PxVehicleSuspensionData& s, float speed) {
  return speed > 0.0f ? speed * (s.m_fStrongCompressionDamping * speed + s.m_fCompressionDamping)
                      : speed * s.m_fExtensionDamping;
}

}  // namespace

float SoftTyreSuspensionForce(const PxVehicleSuspensionData& s, float wheelMass, float compression, float speed,
                              float preload, float dampingLimit, float h, float& tyreCompression,
                              float& tyreCompressionSpeed) {
  const float tenth = s.m_fTyreMaxCompression / 10.0f;
  int steps = tenth > 0.0f ? static_cast<int>((std::fabs(speed * h) + tenth) / tenth) : 1;
  if (steps < 1) steps = 1;
  if (steps > 1000) steps = 1000;
  const float hm = h / static_cast<float>(steps);
  float c = tyreCompression, u = tyreCompressionSpeed;
  const float progressive = ProgressiveFactor(s, compression - c);
  const float springScale = s.m_uiProgressiveSpring ? progressive : 1.0f;
  float w = compression - speed * h;
  float force = 0.0f;
  for (int i = 0; i < steps; ++i) {
    w += speed * hm;
    force = (w - c + preload) * s.m_fSpringStrength * springScale +
            MinF(dampingLimit, DampingForce(s, u + speed));
    // A massless wheel has no tyre spring of its own to move.
    if (wheelMass > 0.0f) {
      u += (s.m_fTyreSpringStrength * c - force + s.m_fTyreDamping * (speed - u)) / wheelMass * hm;
      c -= u * hm;
      if (c > s.m_fTyreMaxCompression) {
        u = 0.0f;
        c = s.m_fTyreMaxCompression;
      }
    }
  }
  tyreCompression = c;
  tyreCompressionSpeed = u;
  return force;
}

namespace {

Math::Vector3 SafeNormalize(const Math::Vector3& v, const Math::Vector3& fallback) {
  const float length = v.Length();
  return length > 1e-6f ? v / length : fallback;
}

// Establishes a wheel's contact from its ray result, or from the cached contact.
void EstablishContact(const BlockPassInput& in, const PxVehicleWheels4SimData& sim, const PxVehicleWheels4DynData& dyn,
                      uint32_t j, PxVehicleWheelContact& contact) {
  const uint32_t tireType = sim.m_tires[j].m_uiType;
  if (dyn.m_pRaycastResults != nullptr) {
    const PxVehicleRaycastResult& r = dyn.m_pRaycastResults[j];
    contact = PxVehicleWheelContact();
    if (r.m_bHasBlock) {
      const Math::Vector3& n = r.m_block.m_normal;
      contact.m_afPlane[0] = n.x;
      contact.m_afPlane[1] = n.y;
      contact.m_afPlane[2] = n.z;
      contact.m_afPlane[3] = -n.Dot(r.m_block.m_position);
      contact.m_fDistance = r.m_block.m_fDistance;
      contact.m_uiHitCount = 1;
      contact.m_pActor = r.m_block.m_pActor;
      contact.m_pShape = r.m_block.m_pShape;

      PxVehicleWheelRaySource* source = in.m_pRaySource;
      auto surfaceOf = [&](const void* material) {
        contact.m_pMaterial = material;
        contact.m_uiSurfaceType = in.m_pMaterialLookup->getSurfaceType(material);
        contact.m_fFriction = in.m_pFrictionTable->getFriction(contact.m_uiSurfaceType, tireType);
      };
      const void* touchMaterial = nullptr;
      if (source && r.m_uiNbTouches > 0 && r.m_pTouches != nullptr)
        touchMaterial = source->getMaterial(r.m_pTouches[0].m_pShape, PxVehicleWheelRaySource::c_uiFirstMaterial);
      if (touchMaterial != nullptr) {
        surfaceOf(touchMaterial);
        // A negative friction asks for the material of the face itself.
        if (contact.m_fFriction < 0.0f && r.m_block.m_fDistance != 0.0f) {
          if (const void* face = source->getMaterial(r.m_block.m_pShape, r.m_block.m_uiFaceIndex)) surfaceOf(face);
        }
      } else if (source && r.m_block.m_fDistance != 0.0f &&
                 source->getMaterial(r.m_block.m_pShape, r.m_block.m_uiFaceIndex) != nullptr) {
        surfaceOf(source->getMaterial(r.m_block.m_pShape, r.m_block.m_uiFaceIndex));
      } else {
        contact.m_uiSurfaceType = 0;
        contact.m_fFriction = 1.0f;
      }
      contact.m_fFriction = std::fabs(contact.m_fFriction);
    }
  } else {
    contact = PxVehicleWheelContact();
    for (int k = 0; k < 4; ++k) contact.m_afPlane[k] = dyn.m_aafCachedHitPlanes[j][k];
    contact.m_fFriction = dyn.m_afCachedFrictionMultipliers[j];
    contact.m_fDistance = dyn.m_afCachedHitDistances[j];
    contact.m_uiHitCount = dyn.m_auiCachedHitCounts[j];
  }
  contact.m_bPresent = 1;
}

}  // namespace

void ProcessSuspensionTyreBlock(const BlockPassInput& in, PxVehicleWheels4SimData& sim, PxVehicleWheels4DynData& dyn,
                                PxVehicleConstraintData& rows, PxVehicleWheelQueryResult* results,
                                const SuspensionMemory& mem, BlockPassOutput& out) {
  const PxVehicleModelGlobals& g = getVehicleModelGlobals();
  const PxVehicleExtendedSettings& ext = *in.m_pExtended;
  const PxVehicleWheels4SimData& settings = *in.m_pFirstBlock;
  const PxVehicleTransform& chassis = in.m_chassis;
  const PxVehicleRotation rotation(chassis.q);
  const float L = g.m_fToleranceLength;
  const Math::Vector3 right = rotation.rotate(g.m_right);
  const Math::Vector3 forwardWorld = rotation.rotate(g.m_forward);
  const float upSpeed = in.m_linearVelocity.Dot(g.m_up);
  const float chassisSpeed = in.m_linearVelocity.Length();
  const float antiRollLimit = in.m_fGravity * in.m_fSprungMassSum;

  rows.m_uiSuspLimitSpring = ext.m_uiSuspensionLimitSpring;
  rows.m_fSuspLimitStiffness = ext.m_fSuspensionLimitStiffness;
  rows.m_fSuspLimitDamping = ext.m_fSuspensionLimitDamping;

  for (uint32_t j = 0; j < 4; ++j) {
    rows.m_abSuspLimitActive[j] = 0;
    rows.m_abStickyForwardActive[j] = 0;
    rows.m_abStickySideActive[j] = 0;
    rows.m_afStickyForwardTargets[j] = 0.0f;
    rows.m_afStickySideTargets[j] = 0.0f;
    mem.m_pConstraintActive[j] = 0;
    if (!in.m_pActive[j]) continue;

    PxVehicleWheelQueryResult& result = results[j];
    result.m_fSteerAngle = in.m_pSteerAngles[j];
    PxVehicleWheelContact& contact = dyn.m_aContacts[j];
    if (!contact.m_bPresent) EstablishContact(in, sim, dyn, j, contact);

    const PxVehicleSuspensionData& susp = sim.m_suspensions[j];
    const PxVehicleWheelData& wheel = sim.m_wheels[j];
    const float radius = wheel.m_fRadius;
    const float maxCompression = susp.m_fMaxCompression;

    // The suspension line runs from above the wheel along its travel.
    const Math::Vector3 d = rotation.rotate(sim.m_suspDownwardTravelDirections[j]);
    const Math::Vector3 start = (rotation.rotate(sim.m_wheelCentreOffsets[j]) + chassis.p) - d * (radius + maxCompression);
    const Math::Vector3 n(contact.m_afPlane[0], contact.m_afPlane[1], contact.m_afPlane[2]);
    const float nd = n.Dot(d);
    bool touching = contact.m_uiHitCount > 0 && nd != 0.0f;
    float t = 0.0f, w = 0.0f;
    if (touching) {
      t = -(n.Dot(start) + contact.m_afPlane[3]) / nd;
      w = 2.0f * radius + maxCompression - t;
      touching = w > -susp.m_fMaxDroop;
    }
    if (!touching) {
      mem.m_pPrevCompression[j] = 0.0f;
      mem.m_pSmoothedSpeed[j] = 0.0f;
      result.m_bIsInAir = 1;
      result.m_fSuspJounce = -susp.m_fMaxDroop;
      continue;
    }
    const Math::Vector3 contactPoint = start + d * t;

    // Bump stop: a constraint row, or a stiff force latched for the step.
    float bumpForce = 0.0f;
    if (w > maxCompression) {
      const float beyond = w - maxCompression;
      if (in.m_pBumpStopHits) {
        ++in.m_pBumpStopHits[j];
        in.m_pTravelBeyondMaxCompression[j] += beyond;
      }
      if (ext.m_uiSuspensionLimitByConstraint) {
        rows.m_abSuspLimitActive[j] = 1;
        rows.m_afSuspLimitError[j] = std::fabs(nd) * beyond;
        mem.m_pConstraintActive[j] = 1;
      } else {
        mem.m_pBumpLatch[j] = 1;
        bumpForce = beyond * c_fBumpStopStiffness;
      }
      w = maxCompression;
    }

    // The contact point's velocity, relative to a moving body underneath.
    Math::Vector3 pointVelocity = in.m_linearVelocity + in.m_angularVelocity.Cross(contactPoint - chassis.p);
    const PxVehicleActorKind ground = in.m_pRaySource && contact.m_pActor
                                          ? in.m_pRaySource->getActorKind(contact.m_pActor)
                                          : PxVehicleActorKind::eSTATIC;
    if (ground != PxVehicleActorKind::eSTATIC)
      pointVelocity -= in.m_pRaySource->getPointVelocity(contact.m_pActor, contactPoint);

    const float smoothedBefore = mem.m_pSmoothedSpeed[j];
    if (mem.m_pReset[j]) {
      mem.m_pPrevCompression[j] = w;
      mem.m_pSmoothedSpeed[j] = 0.0f;
      mem.m_pReset[j] = 0;
    }
    const float rawSpeed = (w - mem.m_pPrevCompression[j]) / in.m_fH;
    mem.m_pPrevCompression[j] = w;
    const float k = in.m_fH / 0.001f * settings.m_fSuspSpeedSmoothing;
    mem.m_pSmoothedSpeed[j] = (1.0f - k) * mem.m_pSmoothedSpeed[j] + k * rawSpeed;
    const float speed = mem.m_pSmoothedSpeed[j];

    float springDamper;
    if (!ext.m_uiSoftTyres) {
      const float progressive = ProgressiveFactor(susp, w);
      const float damping = MinF(DampingForce(susp, speed), settings.m_fSuspDampingLimit);
      const float spring =
          (mem.m_pPreload[j] + w) * susp.m_fSpringStrength * (susp.m_uiProgressiveSpring ? progressive : 1.0f);
      springDamper = (susp.m_uiProgressiveDamping ? progressive * damping : damping) + spring;
    } else {
      springDamper = SoftTyreSuspensionForce(susp, wheel.m_fMass, w, speed, mem.m_pPreload[j],
                                             settings.m_fSuspDampingLimit, in.m_fH, mem.m_pTyreCompression[j],
                                             mem.m_pTyreCompressionSpeed[j]);
    }
    // A hard landing adds force while the suspension is compressing.
    float landing = 0.0f;
    if (upSpeed < c_fLandingSpeed) {
      const float rate = MaxF(0.0f, MinF(1.0f, smoothedBefore / 10.0f));
      landing = rate * (c_fLandingSpeed - upSpeed) * in.m_fRecipSubSteps *
                MaxF(0.0f, w * susp.m_fRecipMaxCompression) * susp.m_fSprungMass / in.m_fH;
    }
    float antiRoll = (mem.m_pPrevCompression[j ^ 1u] - w) * susp.m_fAntiRollStiffness;
    antiRoll = MaxF(-antiRollLimit, MinF(antiRollLimit, antiRoll));
    float force = MaxF(springDamper + landing - antiRoll, bumpForce);
    if (mem.m_pBumpLatch[j] && bumpForce == 0.0f) force += rawSpeed * c_fBumpStopDamping;

    // The suspension pushes the chassis along the contact normal.
    const Math::Vector3 up = -d;
    const float normalShare = force * up.Dot(n);
    const Math::Vector3 suspensionForce = n * normalShare;
    out.m_force += suspensionForce;
    out.m_torque += rotation.rotate(sim.m_suspForceAppPointOffsets[j]).Cross(suspensionForce);

    // Tyre load: the suspension's share plus the wheel's own weight on level ground.
    const float load = normalShare - MinF(0.0f, n.Dot(in.m_gravity)) * wheel.m_fMass;
    const float restLoad = sim.m_afTireRestLoads[j];
    const float filtered = in.m_pLoadFilter->filter(load * in.m_fRecipGravity * sim.m_afRecipTireRestLoads[j]);
    const float tireLoad = filtered * in.m_fGravity * restLoad;
    if (ground == PxVehicleActorKind::eDYNAMIC)
      in.m_pRaySource->addForceAtPosition(contact.m_pActor, n * (-load * in.m_fRecipSubSteps), contactPoint);

    const float camber = w > 0.0f ? susp.m_fCamberAtRest + w * susp.m_fCamberAtMaxCompression * susp.m_fRecipMaxCompression
                                  : susp.m_fCamberAtRest - w * susp.m_fCamberAtMaxDroop * susp.m_fRecipMaxDroop;
    float steer = in.m_pSteerAngles[j];
    if (settings.m_uiTwoWheeled && steer != 0.0f) {
      // A leaning two-wheeler turns more for the same bar angle.
      const float lean = right.Dot(g.m_up);
      const float c = 1.0f - lean * lean;
      if (c > 0.0f) steer = std::atan(std::tan(steer) / std::sqrt(c));
    }
    const Math::Vector3 f0 = SafeNormalize(right.Cross(n), forwardWorld);
    const Math::Vector3 s0 = SafeNormalize(n.Cross(f0), right);
    const float cs = std::cos(steer), sn = std::sin(steer);
    const Math::Vector3 longDir = f0 * cs + s0 * sn;
    const Math::Vector3 latDir = s0 * cs - f0 * sn;
    const float vf = pointVelocity.Dot(longDir);
    const float vl = pointVelocity.Dot(latDir);

    const float latSlip = std::atan(vl / (std::fabs(vf) + g.m_fMinLatSpeedForTireModel));
    const float omega = dyn.m_afWheelSpeeds[j];
    const float rimSpeed = radius * omega;
    const float slipSpeed = rimSpeed - vf;
    float longSlip = 0.0f;
    if (vf != 0.0f || omega != 0.0f) {
      longSlip = in.m_pDriven[j] || in.m_pBraking[j]
                     ? slipSpeed / (MaxF(std::fabs(vf), std::fabs(rimSpeed)) + 0.1f * L)
                     : slipSpeed / MaxF(in.m_fMinLongSlipDenominator, MaxF(std::fabs(vf), std::fabs(rimSpeed)));
    }
    const PxVehicleTireData& tire = sim.m_tires[j];
    const float friction = tire.getFrictionVsSlip(std::fabs(longSlip)) * contact.m_fFriction;

    float& lowForward = dyn.m_afLowForwardSpeedTimers[j];
    float& lowSide = dyn.m_afLowSideSpeedTimers[j];
    const bool intention = in.m_bIntentionToAccelerate;
    lowForward = std::fabs(vf) < L && std::fabs(omega) < L * wheel.m_fRecipRadius && !intention ? lowForward + in.m_fH : 0.0f;
    lowSide = std::fabs(vl) < L && !intention ? lowSide + in.m_fH : 0.0f;
    out.m_abTimersTouched[j] = true;

    // Sticky rows hold a nearly still wheel where the tyre model cannot.
    const Math::Vector3 lever = rotation.rotate(sim.m_tireForceAppPointOffsets[j]);
    float tyreLongSlip = longSlip, tyreLatSlip = latSlip;
    if (settings.m_uiStickyForwardFriction && chassisSpeed < 0.5f) {
      const bool active = (std::fabs(vf) < L && std::fabs(omega) < 0.1f && !intention) || lowForward > 0.1f;
      if (active) {
        float target = vf * 0.001f;
        if (std::fabs(target) < c_fStickyMinTarget) target = 0.0f;
        rows.m_abStickyForwardActive[j] = 1;
        rows.m_aStickyForwardDirs[j] = longDir;
        rows.m_aStickyForwardLevers[j] = lever;
        rows.m_afStickyForwardTargets[j] = target;
        tyreLongSlip = 0.0f;
      }
    }
    if (settings.m_uiStickyForwardFriction || settings.m_uiForcedStickySideFriction) {
      const bool active = settings.m_uiForcedStickySideFriction || (lowForward > 0.0f && lowSide > 0.1f);
      if (active) {
        float target = (j < 2 ? settings.m_fStickySideFactorFront : settings.m_fStickySideFactorRear) * vl;
        if (std::fabs(target) < c_fStickyMinTarget) target = 0.0f;
        rows.m_abStickySideActive[j] = 1;
        rows.m_aStickySideDirs[j] = latDir;
        rows.m_aStickySideLevers[j] = lever;
        rows.m_afStickySideTargets[j] = target;
        tyreLatSlip = 0.0f;
      }
    }

    sim.m_tires[j].m_fGripOnBrake = ext.m_uiBrakeAsGripOnBrake ? in.m_fBrake : 1.0f;
    float wheelTorque, longForce, latForce, alignMoment;
    in.m_pfnTireForce(in.m_ppShaderData[j], friction, tyreLongSlip, tyreLatSlip, camber, omega, radius,
                      wheel.m_fRecipRadius, in.m_fGravity * restLoad, filtered, tireLoad, in.m_fGravity,
                      in.m_fRecipGravity, wheelTorque, longForce, latForce, alignMoment);
    mem.m_pTyreTorques[j] = wheelTorque;
    mem.m_pLateralForces[j] = latForce;

    const Math::Vector3 tyreForce = longDir * longForce + latDir * latForce;
    out.m_force += tyreForce;
    // The tyre torque about each chassis axis is scaled by the torque ratios.
    Math::Vector3 torque = rotation.rotateInv(lever.Cross(tyreForce));
    torque.x *= ext.m_afTyreTorqueRatios[0] * tire.m_afTorqueRatios[0];
    torque.y *= ext.m_afTyreTorqueRatios[1] * tire.m_afTorqueRatios[1];
    torque.z *= ext.m_afTyreTorqueRatios[2] * tire.m_afTorqueRatios[2];
    out.m_torque += rotation.rotate(torque);

    result.m_bIsInAir = 0;
    result.m_pTireContactActor = contact.m_pActor;
    result.m_pTireContactShape = contact.m_pShape;
    result.m_pTireSurfaceMaterial = contact.m_pMaterial;
    result.m_uiTireSurfaceType = contact.m_uiSurfaceType;
    result.m_tireContactPoint = contactPoint;
    result.m_tireContactNormal = n;
    result.m_fTireFriction = friction;
    result.m_fSurfaceFriction = contact.m_fFriction;
    result.m_fSuspJounce = w;
    result.m_fSuspJounceSpeed = speed;
    result.m_fSuspSpringForce = force;
    result.m_tireLongitudinalDir = longDir;
    result.m_tireLateralDir = latDir;
    result.m_fLongitudinalSlip = longSlip;
    result.m_fLateralSlip = latSlip;
    result.m_fLongitudinalSlipSpeed = slipSpeed;
    result.m_fLateralSpeed = vl;
    result.m_fForwardSpeed = vf;
    result.m_fLateralSpeed2 = vl;
  }
}

}  // namespace Arvenne::Racing::VehicleDriveDetail
