#include "engine/physics/physics_shape.h"

#include <atomic>

#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Physics {

namespace {

std::atomic<uint64_t> g_uiNextShapeSerial{1};

}  // namespace

Shape::Shape() : m_uiSerial(g_uiNextShapeSerial.fetch_add(1, std::memory_order_relaxed)) {}

Shape::Shape(const Shape& other)
    : Core::Intrusive(other),
      m_uiFlags(other.m_uiFlags),
      m_pData(other.m_pData),
      m_uiSerial(g_uiNextShapeSerial.fetch_add(1, std::memory_order_relaxed)) {}

Shape::~Shape() { Shape::Destroy(); }

int Shape::Create(const ShapeDesc* desc) {
  if (desc == nullptr) return 0x10000;
  m_pData = desc->m_pUserData;
  m_uiFlags = desc->m_uiFlags;
  m_xFilterData.word0 = static_cast<uint32_t>(desc->m_iCollisionGroup);
  m_xFilterData.word3 = 1;
  return 0;
}

int Shape::Destroy() {
  Actor* actor = m_pActor;
  if (actor == nullptr) return 0;
  // The actor's list holds a reference; keep this shape alive until done.
  Core::StrongPtr<Shape> keepAlive(GetNbStrongRefs() > 0 ? this : nullptr);
  if (Scene* scene = actor->GetScene()) scene->OnShapeDestroyed(*this);
  m_pActor = nullptr;
  actor->_RemoveShape(*this);
  return 0;
}

void Shape::SetFlag(Flag flag, bool value) { ChangeFlag(flag, value); }

Math::AxisBox Shape::GetWorldBounds() const {
  Math::AxisBox box;
  box.min = box.max = {0.0f, 0.0f, 0.0f};
  return box;
}

int Shape::SetMaterials(Material* const* materials, int count) {
  m_aMaterials.clear();
  uint32_t mask = 0;
  for (int i = 0; i < count; ++i) {
    m_aMaterials.push_back(Core::StrongPtr<Material>(materials[i]));
    if (materials[i] != nullptr) mask |= materials[i]->GetMask();
  }
  m_xFilterData.word1 = mask;
  return 0;
}

Material* Shape::GetMaterial() const { return m_aMaterials.empty() ? nullptr : m_aMaterials[0].Get(); }

}  // namespace Arvenne::Physics
