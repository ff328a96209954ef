#include "racing/vehicle/breakable_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/gameservices/physics/car_deformer.h"
#include "engine/core/random.h"
#include "engine/filesystem/path.h"
#include "engine/graphics/graph_node.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "engine/math/transform.h"
#include "racing/vehicle/vehicle_breakables.h"

namespace Arvenne::Racing {

namespace {

constexpr int c_iResultFail = 0x10000;
constexpr int c_iResultRange = 0x10001;
constexpr int c_iResultMissing = 0x10002;

// A (low, high) pair: a table whose first two array entries exist.
bool ReadPair(const Game::FactoryElement& table, const char* key, BreakableAnglePair& out) {
  const LuaPlus::LuaObject value = table.Get(key);
  if (!value.IsTable()) return false;
  const LuaPlus::LuaObject low = value.RawGetByIndex(1);
  const LuaPlus::LuaObject high = value.RawGetByIndex(2);
  if (!low.IsNumber() || !high.IsNumber()) return false;
  out.m_fLow = low.GetFloat();
  out.m_fHigh = high.GetFloat();
  return true;
}

// The spread of one impact's damage, uniform in [0.5, 1), from the shared
// generator.
float DamageSpread() {
  const uint32_t bits = static_cast<uint32_t>(Core::Random::s_oInstance.Next());
  return 0.5f + 0.5f * static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
}

bool IsValidJointType(int type) { return type == 0 || type == 1 || type == 2 || type == 6; }

}  // namespace

// ---- BreakableElement ----------------------------------------------------------------

void BreakableElement::Init() {
  m_eType = E_BREAKABLE_UNDEF;
  m_sElementName.clear();
  m_sBreakElementName.clear();
  m_fMaxLife = 100.0f;
  m_fLife = 100.0f;
  m_fBreakInterpolationFactor = 1.0f;
  m_aAnchorNames.clear();
  m_iJointType = 0;
  m_fMass = 1.0f;
  m_oSwing1 = m_oSwing2 = m_oTwist = BreakableAnglePair{};
  m_bSwing1 = m_bSwing2 = m_bTwist = false;
  m_oLimitPair = BreakableAnglePair{-30.0f, 30.0f};
  m_oMaxLimitPair = m_oLimitPair;
  m_fJointBreakForce = 100.0f;
  m_fDeformationBreak = 0.15f;
  m_fJointBreakTime = -1.0f;
  m_fCountdown = -1.0f;
  m_bJointBreakLife = false;
}

bool BreakableElement::LoadFromLua(BreakableElement& element, BreakableData& part, const Game::FactoryElement& table) {
  using Need = Game::FactoryElement::Need;
  if (!table.ReadEnum("Type", element.m_eType, Need::E_REQUIRED)) return false;
  if (!table.ReadString("ElementName", element.m_sElementName, Need::E_REQUIRED)) return false;
  table.ReadString("BreakElementName", element.m_sBreakElementName);
  table.ReadFloat("MaxLife", element.m_fMaxLife);
  table.ReadFloat("BreakInterpolationFactor", element.m_fBreakInterpolationFactor);
  element.m_fLife = element.m_fMaxLife;
  element.m_aAnchorNames = part.m_aAnchorNames;
  if (element.m_eType.GetIntValue() == E_BREAKABLE_PHYSIC) {
    table.ReadInt("JointType", element.m_iJointType);
    table.ReadFloat("JointBreakForce", element.m_fJointBreakForce);
    if (!table.ReadFloat("Mass", element.m_fMass, Need::E_REQUIRED)) return false;
    // Only these joint kinds can be built; any other would hang a piece on
    // nothing, so such a state is refused here rather than at run time.
    if (!IsValidJointType(element.m_iJointType)) {
      table.Note("JointType", Sprintf("%d is no joint type (0, 1, 2 or 6)", element.m_iJointType));
      return false;
    }
    if (element.m_iJointType == 1 || element.m_iJointType == 2) {
      if (!ReadPair(table, "LimitPair", element.m_oLimitPair)) {
        table.Note("LimitPair", "missing or not a pair");
        return false;
      }
      if (!ReadPair(table, "MaxLimitPair", element.m_oMaxLimitPair)) element.m_oMaxLimitPair = element.m_oLimitPair;
    } else if (element.m_iJointType == 6) {
      element.m_bSwing1 = ReadPair(table, "Swing1", element.m_oSwing1);
      element.m_bSwing2 = ReadPair(table, "Swing2", element.m_oSwing2);
      element.m_bTwist = ReadPair(table, "Twist", element.m_oTwist);
      if (!element.m_bSwing1 || !element.m_bSwing2 || !element.m_bTwist) {
        table.Note("Swing1", "a six-axis joint needs Swing1, Swing2 and Twist pairs");
        return false;
      }
    }
    if (table.ReadFloat("JointBreakTime", element.m_fJointBreakTime)) element.m_fCountdown = element.m_fJointBreakTime;
    table.ReadBool("JointBreakLife", element.m_bJointBreakLife);
    // One joint slot per anchor, four at most.
    if (element.m_iJointType != 0 && element.m_aAnchorNames.size() > c_iMaxJoints) {
      table.Note("VehicleAnchors", Sprintf("%d anchors; a hanging piece takes at most %d", element.m_aAnchorNames.size(),
                                           c_iMaxJoints));
      return false;
    }
  }
  table.ReadFloat("DeformationBreak", element.m_fDeformationBreak);
  return true;
}

int BreakableElement::Bind(Graphics::GraphNode* vehicleRoot, const Game::ZVFactory<BreakableData>* parts) {
  if (vehicleRoot == nullptr) return c_iResultFail;
  m_pElementNode = vehicleRoot->Find(StringId(m_sElementName.c_str()));
  if (m_pElementNode == nullptr) return c_iResultFail;
  m_pBreakNode = nullptr;
  if (!m_sBreakElementName.empty()) {
    m_pBreakNode = vehicleRoot->Find(StringId(m_sBreakElementName.c_str()));
    if (m_pBreakNode == nullptr) return c_iResultFail;
  }
  // A part nested inside this one keeps its own visibility.
  m_aExcludedNodes.clear();
  if (parts != nullptr) {
    for (Graphics::GraphNode* node = m_pElementNode; node != nullptr;
         node = Graphics::GraphNode::GetNextInSubtree(node, m_pElementNode)) {
      for (const auto& entry : *parts) {
        if (entry.second == m_pPart || entry.first.c_str() == nullptr) continue;
        if (node->GetStringId() == entry.first) m_aExcludedNodes.push_back(node);
      }
    }
  }
  m_aAnchorNodes.clear();
  for (const String& name : m_aAnchorNames) {
    Graphics::GraphNode* anchor = name.empty() ? nullptr : vehicleRoot->Find(StringId(name.c_str()));
    if (anchor == nullptr) return c_iResultFail;
    m_aAnchorNodes.push_back(anchor);
  }
  m_mInitialLocal = m_pElementNode->GetLocalMatrix();
  if (m_pBreakNode != nullptr) m_mBreakLocal = m_pBreakNode->GetLocalMatrix();
  if (m_eType.GetIntValue() == E_BREAKABLE_PHYSIC) {
    m_mPhysicsRest = (m_pBreakNode != nullptr ? m_pBreakNode : m_pElementNode)->GetLocalMatrix();
    ComputeSize(0.75f);
  }
  m_bBound = true;
  SetActive(false, false);
  return 0;
}

void BreakableElement::ComputeSize(float factor) {
  if (m_vSize.x != 0.0f || m_vSize.y != 0.0f || m_vSize.z != 0.0f) return;
  // Nothing here carries a mesh bound yet: a piece without one is a small
  // cube, never a zero-sized body.
  m_vSize = Math::Vector3(c_fDefaultSize, c_fDefaultSize, c_fDefaultSize);
  (void)factor;
}

void BreakableElement::SetActive(bool active, bool fromSavedState) {
  Tz5VehicleBreakables* owner = m_pPart != nullptr ? m_pPart->GetOwner() : nullptr;
  m_pDeformationReferenceNode = active && owner != nullptr ? m_pPart->m_pVehicleRoot : nullptr;
  const bool wasActive = m_bActive;
  m_bActive = active;
  m_fLife = active ? m_fMaxLife : 0.0f;
  m_bChanged = m_bChanged || active;
  if (m_eType.GetIntValue() == E_BREAKABLE_PHYSIC) {
    if (active) {
      if (owner == nullptr) return;
      if (fromSavedState && m_iJointType == 0) {
        m_bDetached = true;
        return;
      }
      m_iCollisionGroup = 3;
      m_fBodyMass = c_fAttachedMass;
      CreateJoints();
      if (m_iJointType == 0) Detach(true);
    } else if (wasActive || m_bDetached) {
      m_bDetached = false;
      // Only the shown state gives the part's current state up: refreshing an
      // inactive one leaves the current state alone.
      if (wasActive && m_pPart != nullptr && m_pPart->GetCurrentState() == this) m_pPart->m_iCurrentState = -1;
      if (m_pElementNode != nullptr && m_pPart != nullptr && m_pPart->m_pVehicleRoot != nullptr) {
        m_pElementNode->SetLocalMatrix(m_mPhysicsRest);
      }
      m_fBodyMass = c_fAttachedMass;
      m_iCollisionGroup = 3;
      for (BreakableJoint& joint : m_aJoints) joint = BreakableJoint{};
    }
    return;
  }
  if (!active && m_pBreakNode != nullptr && m_pElementNode != nullptr) m_pElementNode->SetLocalMatrix(m_mInitialLocal);
}

int BreakableElement::CreateJoints(bool replaying) {
  ReleaseJoints();
  if (replaying) return 0;
  const int count = m_aAnchorNames.size();
  if (count == 0) return 0;
  for (int i = 0; i < count && i < c_iMaxJoints; ++i) {
    m_afJointLives[i] = m_fMaxLife / static_cast<float>(count);
    if (m_iJointType == 0) continue;
    BreakableJoint& joint = m_aJoints[i];
    joint = BreakableJoint{};
    joint.m_bExists = true;
    joint.m_fBreakForce = m_fJointBreakForce > 0.0f ? m_fJointBreakForce : FLT_MAX;
    joint.m_fBreakTorque = FLT_MAX;
  }
  return 0;
}

void BreakableElement::ReleaseJoints() {
  for (BreakableJoint& joint : m_aJoints) {
    if (joint.m_bExists) joint.Break();
    joint = BreakableJoint{};
  }
}

void BreakableElement::Detach(bool randomImpulse) {
  if (m_eType.GetIntValue() != E_BREAKABLE_PHYSIC || !m_bActive || m_bDetached) return;
  m_bDetached = true;
  m_fCountdown = 1.0f;
  for (BreakableJoint& joint : m_aJoints) {
    if (joint.m_bExists) joint.Break();
    joint = BreakableJoint{};
  }
  m_iCollisionGroup = 5;
  ++m_iDetachCount;
  (void)randomImpulse;
}

float BreakableElement::ApplyDamage(float delta, int anchor) {
  if (!m_bActive || m_bDetached) return 0.0f;
  if (m_eType.GetIntValue() == E_BREAKABLE_PHYSIC && m_bJointBreakLife) {
    auto hit = [this](int j, float amount) -> float {
      float life = m_afJointLives[j] + amount;
      const float excess = life < 0.0f ? life : 0.0f;
      life = std::max(life, 0.0f);
      m_afJointLives[j] = life;
      if (life <= 0.0f) {
        m_aJoints[j].Break();
        m_afJointLives[j] = -1.0f;
      }
      return excess;
    };
    if (anchor >= 0 && anchor < c_iMaxJoints && m_aJoints[anchor].m_bExists) {
      const float excess = hit(anchor, delta);
      if (excess < 0.0f && m_aAnchorNames.size() == 2) {
        const int other = 1 - anchor;
        if (other >= 0 && other < 2 && m_aJoints[other].m_bExists) hit(other, excess);
      }
    }
    float sum = 0.0f;
    for (int j = 0; j < c_iMaxJoints; ++j)
      if (m_aJoints[j].m_bExists) sum += std::max(m_afJointLives[j], 0.0f);
    m_fLife = sum;
    m_bChanged = true;
    if (sum <= 0.0f) Detach(true);
    return m_fLife;
  }
  m_fLife = std::max(m_fLife, 0.0f) + delta;
  m_bChanged = true;
  return m_fLife;
}

bool BreakableElement::IsAttached(bool replaying) const {
  if (m_eType.GetIntValue() != E_BREAKABLE_PHYSIC) return true;
  if (replaying) {
    const int n = std::min(m_aAnchorNodes.size(), c_iMaxJoints);
    for (int j = 0; j < n; ++j)
      if (m_afJointLives[j] > 0.0f) return true;
    return false;
  }
  int joints = 0, broken = 0;
  for (const BreakableJoint& joint : m_aJoints) {
    if (!joint.m_bExists) continue;
    ++joints;
    if (joint.IsBroken()) ++broken;
  }
  return joints > 0 && broken < joints;
}

int BreakableElement::Update(float frameTime, float vehicleSpeedKmh, bool replaying) {
  if (!m_bActive) return 0;
  // The body's deformation wears the state down: each anchor's share of the
  // life shrinks as the lattice moves away from it. A state without anchors
  // has nothing to measure and takes no such damage.
  const int anchors = std::min(m_aAnchorNodes.size(), m_aDeformerPoints.size());
  if (!replaying && !m_bDetached && m_fDeformationBreak > 0.0f && m_pDeformer != nullptr && anchors > 0 &&
      m_pDeformationReferenceNode != nullptr) {
    Math::Matrix34 toReference;
    float determinant = 0.0f;
    toReference.InverseOf(&determinant, m_pDeformationReferenceNode->GetWorldMatrix());
    const float share = m_fMaxLife / static_cast<float>(anchors);
    float sum = 0.0f;
    bool broken = false;
    for (int j = 0; j < anchors; ++j) {
      const Math::Vector3 p = toReference * m_aAnchorNodes[j]->GetWorldPosition();
      const Math::Vector3 q = m_pDeformer->GetAditionalPointPosition(m_aDeformerPoints[j]);
      const float e = (p - q).Length();
      if (e > m_fDeformationBreak) broken = true;
      sum += (1.0f - std::min(e, m_fDeformationBreak) / m_fDeformationBreak) * share;
    }
    if (sum < m_fLife) {
      m_fLife = std::clamp(sum, 0.0f, std::max(m_fMaxLife, 0.0f));
      m_bChanged = true;
    }
    if (broken) {
      if (m_eType.GetIntValue() == E_BREAKABLE_PHYSIC) {
        Detach(true);
      } else if (m_eType.GetIntValue() == E_BREAKABLE_CLEAN && m_pPart != nullptr) {
        m_pPart->Advance();
        return 0;
      }
    }
  }
  if (m_eType.GetIntValue() != E_BREAKABLE_PHYSIC) {
    if (m_bChanged && m_pBreakNode != nullptr && m_pElementNode != nullptr && m_fMaxLife > 0.0f) {
      const float t = std::min((1.0f - m_fLife / m_fMaxLife) * m_fBreakInterpolationFactor, 1.0f);
      m_pElementNode->SetLocalMatrix(Math::MatrixLerp(m_mInitialLocal, m_mBreakLocal, t));
      m_bChanged = false;
    }
    return 0;
  }
  if (m_bDetached) {
    if (m_fCountdown > 0.0f) {
      m_fCountdown -= frameTime;
      if (m_fCountdown <= 0.0f) {
        m_iCollisionGroup = 5;
        m_fBodyMass = m_fMass;
      }
    }
  } else if (m_fLife >= 0.0f && m_fLife < 0.3f * m_fMaxLife && m_fCountdown > 0.0f && vehicleSpeedKmh > 20.0f) {
    m_fCountdown -= frameTime;
    if (m_fCountdown <= 0.0f) Detach(true);
  }
  if (m_bChanged) {
    const float limitation = m_fMaxLife > 0.0f ? 1.0f - m_fLife / m_fMaxLife : 1.0f;
    for (BreakableJoint& joint : m_aJoints)
      if (joint.m_bExists) joint.m_fLimitation = limitation;
    m_bChanged = false;
  }
  (void)replaying;
  return 0;
}

void BreakableElement::SetLife(float value) {
  m_fLife = std::clamp(value, 0.0f, std::max(m_fMaxLife, 0.0f));
  m_bChanged = true;
}

float BreakableElement::SetLifeRatio(float ratio) {
  SetLife(ratio * m_fMaxLife);
  return m_fLife;
}

// ---- BreakableData -----------------------------------------------------------------------

void BreakableData::Reset() {
  m_Name = StringId();
  m_sVehicleRootName.clear();
  m_aAnchorNames.clear();
  m_iRightAnchorIndex = -1;
  m_eLocation = E_LOCATION_NONE;
  m_iRepairPriorityIndex = -1;
  m_aStates.clear();
  m_bChassisImpacted = false;
  m_pOwner = nullptr;
  m_pVehicleRoot = nullptr;
  m_aAnchorNodes.clear();
  m_iCurrentState = -1;
  m_bEnabled = true;
  m_bImpactTaken = false;
  m_uiViewIndex = 0;
  m_bHiddenApplied = false;
  m_bHiddenWanted = false;
}

bool BreakableData::LoadFromLua(BreakableData& part, const Game::FactoryElement& table, StringId name) {
  using Need = Game::FactoryElement::Need;
  part.m_Name = name;
  if (!table.ReadString("VehicleRoot", part.m_sVehicleRootName, Need::E_REQUIRED)) return false;
  const LuaPlus::LuaObject anchors = table.Get("VehicleAnchors");
  if (anchors.IsTable()) {
    const int count = static_cast<int>(anchors.GetCount());
    for (int i = 1; i <= count; ++i) {
      const LuaPlus::LuaObject value = anchors.RawGetByIndex(i);
      if (!value.IsString()) {
        table.Note("VehicleAnchors", Sprintf("entry %d is no name", i));
        return false;
      }
      part.m_aAnchorNames.push_back(String(value.GetString()));
    }
    if (part.m_aAnchorNames.size() == 2) {
      for (int i = 0; i < 2; ++i) {
        if (std::strstr(part.m_aAnchorNames[i].c_str(), "Right") != nullptr) {
          part.m_iRightAnchorIndex = i;
          break;
        }
      }
    }
  }
  if (!table.ReadEnum("CollisionLocation", part.m_eLocation, Need::E_REQUIRED)) return false;
  table.ReadInt("RepairPriorityIndex", part.m_iRepairPriorityIndex);
  const LuaPlus::LuaObject states = table.Get("States");
  if (states.IsTable()) {
    const int count = static_cast<int>(states.GetCount());
    for (int i = 1; i <= count; ++i) {
      const LuaPlus::LuaObject value = states.RawGetByIndex(i);
      // A saved damage state records three states: a fourth would never be
      // saved or restored, so only the first three are kept.
      if (part.m_aStates.size() >= c_iMaxStates) {
        QV_LOG_WARNING(Core::LOG_GAME, "BreakableData::LoadFromLua", "Part %s has more than %d states; the rest is ignored",
                       name.c_str() ? name.c_str() : "", c_iMaxStates);
        break;
      }
      BreakableElement element;
      element.Init();
      if (!value.IsTable() ||
          !BreakableElement::LoadFromLua(element, part, table.Wrap(value, Sprintf("States[%d]", i).c_str())))
        return false;
      part.m_aStates.push_back(element);
    }
  }
  table.ReadBool("ChassisImpacted", part.m_bChassisImpacted);
  for (BreakableElement& state : part.m_aStates) state.m_pPart = &part;
  return true;
}

int BreakableData::Bind(Graphics::GraphNode* root, const Game::ZVFactory<BreakableData>* parts) {
  if (root == nullptr) return 0;
  m_pVehicleRoot = root->Find(StringId(m_sVehicleRootName.c_str()));
  if (m_pVehicleRoot == nullptr) return c_iResultFail;
  m_aAnchorNodes.clear();
  for (const String& name : m_aAnchorNames) {
    Graphics::GraphNode* anchor = name.empty() ? nullptr : m_pVehicleRoot->Find(StringId(name.c_str()));
    if (anchor == nullptr) return c_iResultFail;
    m_aAnchorNodes.push_back(anchor);
  }
  for (BreakableElement& state : m_aStates) {
    state.m_pPart = this;
    if (int result = state.Bind(m_pVehicleRoot, parts)) return result;
  }
  return 0;
}

void BreakableData::BindDeformer(GameServices::CarDeformer* deformer, Graphics::GraphNode* carNode) {
  if (deformer == nullptr) return;
  Math::Matrix34 toCar(0.0f, 0.0f, 0.0f);
  float determinant = 0.0f;
  if (carNode != nullptr) toCar.InverseOf(&determinant, carNode->GetWorldMatrix());
  for (BreakableElement& state : m_aStates) {
    if (!(state.m_fDeformationBreak > 0.0f)) continue;
    state.m_pDeformer = deformer;
    state.m_aDeformerPoints.clear();
    for (Graphics::GraphNode* anchor : state.m_aAnchorNodes)
      state.m_aDeformerPoints.push_back(deformer->AddAdditionalPoint(toCar * anchor->GetWorldPosition()));
  }
}

bool BreakableData::ResetToFirstState() {
  for (BreakableElement& state : m_aStates) {
    if (state.m_eType.GetIntValue() == E_BREAKABLE_CLEAN && state.m_pBreakNode != nullptr && state.m_pElementNode != nullptr)
      state.m_pElementNode->SetLocalMatrix(state.m_mInitialLocal);
  }
  if (BreakableElement* current = GetCurrentState()) current->SetActive(false, false);
  m_iCurrentState = -1;
  return Advance();
}

bool BreakableData::Advance() {
  if (!m_bEnabled) return false;
  BreakableElement* current = GetCurrentState();
  if (current == nullptr) {
    if (m_aStates.empty()) return true;
    m_iCurrentState = 0;
    m_aStates[0].SetActive(true, false);
    return true;
  }
  if (current->m_eType.GetIntValue() == E_BREAKABLE_PHYSIC) return false;
  for (int i = 0; i < m_aStates.size(); ++i) {
    if (m_aStates[i].m_eType.GetIntValue() != current->m_eType.GetIntValue()) continue;
    if (i + 1 >= m_aStates.size()) return false;
    SwitchTo(&m_aStates[i + 1], false);
    return true;
  }
  return false;
}

void BreakableData::SwitchTo(BreakableElement* state, bool fromSavedState) {
  if (state == nullptr) return;
  if (BreakableElement* current = GetCurrentState()) current->SetActive(false, fromSavedState);
  m_iCurrentState = static_cast<int32_t>(state - m_aStates.data());
  state->SetActive(true, fromSavedState);
}

void BreakableData::SetEnabled(bool enabled) {
  m_bEnabled = enabled;
  if (m_pOwner != nullptr) ResetToFirstState();
}

int BreakableData::Update(float frameTime, float vehicleSpeedKmh, bool replaying) {
  m_bImpactTaken = false;
  for (BreakableElement& state : m_aStates)
    if (int result = state.Update(frameTime, vehicleSpeedKmh, replaying)) return result;
  return 0;
}

bool BreakableData::ApplyImpact(int location, const Math::Vector3& localPosition, float force) {
  if (m_bImpactTaken) return false;
  m_bImpactTaken = true;
  if (!CanBreakFurther()) return false;
  int anchor = 0;
  if (location == E_LOCATION_FRONT_RIGHT || location == E_LOCATION_REAR_RIGHT)
    anchor = m_iRightAnchorIndex >= 0 ? m_iRightAnchorIndex : 0;
  const Math::Vector3 worldPoint = m_pOwner != nullptr ? m_pOwner->GetVehicleWorldMatrix() * localPosition : localPosition;
  // A part without anchors is hit at its own place: distance 0.
  float distance = 0.0f;
  if (!m_aAnchorNodes.empty()) {
    for (Graphics::GraphNode* node : m_aAnchorNodes) distance += (node->GetWorldPosition() - worldPoint).Length();
    distance /= static_cast<float>(m_aAnchorNodes.size());
  }
  float damage = -force / ((distance + 1.0f) * (distance + 1.0f)) * DamageSpread();
  while (damage < 0.0f) {
    BreakableElement* current = GetCurrentState();
    if (current == nullptr) break;
    damage = current->ApplyDamage(damage, anchor);
    if (damage >= 0.0f) break;
    if (!Advance()) {
      current = GetCurrentState();
      if (current != nullptr) {
        current->m_fLife = 0.0f;
        current->m_bChanged = true;
      }
      break;
    }
  }
  return true;
}

void BreakableData::RefreshStates() {
  for (BreakableElement& state : m_aStates) state.SetActive(state.m_bActive, false);
}

void BreakableData::GetLifeTotals(float& remaining, float& maximum) const {
  remaining = 0.0f;
  maximum = 0.0f;
  const BreakableElement* current = GetCurrentState();
  if (current == nullptr) return;
  for (const BreakableElement& state : m_aStates) {
    maximum += state.m_fMaxLife;
    remaining += state.m_eType.GetIntValue() > current->m_eType.GetIntValue() ? state.m_fMaxLife : state.m_fLife;
  }
}

BreakableElement* BreakableData::FindStateByType(int type) {
  for (BreakableElement& state : m_aStates)
    if (state.m_eType.GetIntValue() == type) return &state;
  return nullptr;
}

bool BreakableData::CanBreakFurther() const {
  const BreakableElement* current = GetCurrentState();
  if (current == nullptr || m_aStates.empty()) return false;
  return !(m_iCurrentState == m_aStates.size() - 1 && current->m_fLife <= 0.0f);
}

void BreakableData::SetHiddenInView(bool hidden) {
  m_bHiddenWanted = hidden;
  for (BreakableElement& state : m_aStates) {
    if (!state.m_bActive) continue;
    const bool detached = state.m_eType.GetIntValue() == E_BREAKABLE_PHYSIC && !state.IsAttached();
    m_bHiddenApplied = detached ? false : hidden;
  }
}

void BreakableData::SetAttachedShadowFlag(bool on) {
  for (BreakableElement& state : m_aStates) state.m_bAttachedShadow = on;
}

void BreakableData::SetVisibleDistances(float attached, float detached) {
  for (BreakableElement& state : m_aStates) {
    state.m_fAttachedVisibleDistance = attached;
    state.m_fDetachedVisibleDistance = detached;
  }
}

int BreakableData::ReleasePhysics() {
  for (BreakableElement& state : m_aStates) {
    if (state.m_eType.GetIntValue() != E_BREAKABLE_PHYSIC) continue;
    if (state.m_pElementNode != nullptr) state.m_pElementNode->SetLocalMatrix(state.m_mInitialLocal);
    for (BreakableJoint& joint : state.m_aJoints) joint = BreakableJoint{};
  }
  return 0;
}

// ---- BreakableFXDesc -------------------------------------------------------------------

bool BreakableFXDesc::LoadFromLua(BreakableFXDesc& record, const Game::FactoryElement& table, StringId name) {
  using Need = Game::FactoryElement::Need;
  record.m_Name = name;
  return table.ReadString("Model", record.m_sModel, Need::E_REQUIRED) &&
         table.ReadStringList("ParticleMeshes", record.m_aParticleMeshes, Need::E_REQUIRED) &&
         table.ReadString("FX", record.m_sFX, Need::E_REQUIRED) &&
         table.ReadFloat("MinSizeFactor", record.m_fMinSizeFactor, Need::E_REQUIRED) &&
         table.ReadFloat("MaxSizeFactor", record.m_fMaxSizeFactor, Need::E_REQUIRED) &&
         table.ReadFloat("MinWeightFactor", record.m_fMinWeightFactor, Need::E_REQUIRED) &&
         table.ReadFloat("MaxWeightFactor", record.m_fMaxWeightFactor, Need::E_REQUIRED) &&
         table.ReadFloat("MinForce", record.m_fMinForce, Need::E_REQUIRED) &&
         table.ReadFloat("MaxForce", record.m_fMaxForce, Need::E_REQUIRED);
}

// ---- BreakablesSetup -----------------------------------------------------------------------

int BreakablesSetup::Load(const String& path) {
  // The setup is configuration: it runs in a script host of its own, with
  // the configuration environment, whose globals (the temporary table among
  // them) go with it on every path.
  Core::LuaScript script(Core::LuaScript::E_ENV_SETTINGS);
  if (int result = script.Create()) return result;
  if (int result = script.DoFile(Core::VirtualPath(path.c_str()), "TempBreakablesSetup")) {
    script.Destroy();
    return result;
  }
  const LuaPlus::LuaObject temp = script.GetGlobal("TempBreakablesSetup");
  const LuaPlus::LuaObject setup = temp.IsTable() ? temp.RawGetByName("BreakablesSetup") : LuaPlus::LuaObject();
  int result = 0;
  if (setup.IsTable()) {
    struct Key {
      const char* name;
      float BreakablesSetup::*field;
    };
    static constexpr Key c_aKeys[] = {
        {"MinForceDetection", &BreakablesSetup::m_fMinForceDetection},
        {"MaxForce", &BreakablesSetup::m_fMaxForce},
        {"MaxSpeedHit", &BreakablesSetup::m_fMaxSpeedHit},
        {"MinTimeBetweenCollision", &BreakablesSetup::m_fMinTimeBetweenCollision},
        {"MinDistBetweenCollision", &BreakablesSetup::m_fMinDistBetweenCollision},
        {"DynamicFactor", &BreakablesSetup::m_fDynamicFactor},
        {"RearFactor", &BreakablesSetup::m_fRearFactor},
        {"MassiveDynamicWeight", &BreakablesSetup::m_fMassiveDynamicWeight},
        {"RadiusMin", &BreakablesSetup::m_fRadiusMin},
        {"RadiusMax", &BreakablesSetup::m_fRadiusMax},
    };
    for (const Key& key : c_aKeys) {
      const LuaPlus::LuaObject value = setup.RawGetByName(key.name);
      if (!value.IsNumber()) {
        result = c_iResultMissing;
        break;
      }
      const float number = value.GetFloat();
      this->*key.field = number;
      if (!(number > 0.0f)) {
        result = c_iResultRange;
        break;
      }
    }
    if (result == 0) {
      const LuaPlus::LuaObject factors = setup.RawGetByName("DamagesFactors");
      if (!factors.IsTable()) {
        result = c_iResultFail;
      } else {
        m_aDamagesFactors.clear();
        const int count = static_cast<int>(factors.GetCount());
        for (int i = 1; i <= count; ++i) {
          const LuaPlus::LuaObject value = factors.RawGetByIndex(i);
          if (value.IsNumber()) m_aDamagesFactors.push_back(value.GetFloat());
        }
        if (m_aDamagesFactors.empty()) result = c_iResultRange;
      }
    }
  }
  script.Destroy();
  if (result != 0)
    QV_LOG_ERROR(Core::LOG_GAME, "BreakablesSetup::Load", "Breakables setup %s is invalid (0x%x)", path.c_str(), result);
  return result;
}

}  // namespace Arvenne::Racing
