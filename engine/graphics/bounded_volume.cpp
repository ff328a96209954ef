#include "engine/graphics/bounded_volume.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/reflection/clonage.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::BoundedVolume, "Arvenne::Graphics::BoundedVolume", Arvenne::Graphics::GraphNode)

namespace Arvenne::Graphics {

using Math::OrientedBox;
using Math::Sphere;

int g_iCullingMode = 2;

VolumePool* BoundedVolume::s_pOrphanVolumePools[VOLUME_TYPE_COUNT] = {};

namespace {

constexpr uint8_t c_uiAllSplitsVisible = 255;

// What a volume without an entry reads and writes: it belongs to no pool
// because it was built while the orphan pools did not exist.
struct Detached {
  OrientedBox xBox{};
  Sphere xSphere{};
};
Detached& DetachedEntry() {
  static Detached s_xEntry;
  return s_xEntry;
}

}  // namespace

// ---- VolumePool -------------------------------------------------------------------

VolumePool::VolumePool() {
  const enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  m_aVisibleLists.resize(scheduler != nullptr ? static_cast<int>(scheduler->GetNumTaskThreads()) : 1);
}

void VolumePool::Resize(int count) {
  m_aWorldBounds.resize(count);
  m_aLocalBounds.resize(count);
  m_aWorldSpheres.resize(count);
  m_aMaxVisibleDists.resize(count);
  m_aVisibilityMasks.resize(count);
  m_aVolumes.resize(count);
  m_aVisibilityResults.resize(count);
}

int VolumePool::AddVolume(BoundedVolume* volume) {
  const int last = GetCount();
  Resize(last + 1);
  int entry = last;
  if (volume->IsStatic()) {
    if (m_iFirstDynamicIndex >= 0) {
      MoveEntry(m_iFirstDynamicIndex, last);
      entry = m_iFirstDynamicIndex++;
    }
  } else if (m_iFirstDynamicIndex < 0) {
    m_iFirstDynamicIndex = last;
  }
  m_aVolumes[entry] = volume;
  m_aMaxVisibleDists[entry] = 0.0f;
  m_aVisibilityMasks[entry] = 0;
  m_aVisibilityResults[entry] = 0;
  volume->m_pVolumePool = this;
  volume->m_iVolumeIndex = entry;
  return entry;
}

void VolumePool::RemoveVolume(int index) {
  if (index < 0 || index >= GetCount()) return;
  if (BoundedVolume* volume = m_aVolumes[index]) {
    volume->m_iVolumeIndex = -1;
    volume->m_pVolumePool = nullptr;
  }
  const int last = GetCount() - 1;
  const int statics = GetStaticCount();
  if (index < statics && m_iFirstDynamicIndex >= 0) {
    // The hole moves to the end of the static section, which the last
    // (dynamic) entry then fills.
    const int lastStatic = statics - 1;
    if (index != lastStatic) MoveEntry(lastStatic, index);
    MoveEntry(last, lastStatic);
    m_iFirstDynamicIndex = lastStatic;
  } else if (index != last) {
    MoveEntry(last, index);
  }
  Resize(last);
  if (m_iFirstDynamicIndex >= GetCount()) m_iFirstDynamicIndex = -1;
}

void VolumePool::MoveEntry(int from, int to) {
  if (from == to) return;
  m_aWorldBounds[to] = m_aWorldBounds[from];
  m_aLocalBounds[to] = m_aLocalBounds[from];
  m_aWorldSpheres[to] = m_aWorldSpheres[from];
  m_aMaxVisibleDists[to] = m_aMaxVisibleDists[from];
  m_aVisibilityMasks[to] = m_aVisibilityMasks[from];
  m_aVolumes[to] = m_aVolumes[from];
  m_aVisibilityResults[to] = m_aVisibilityResults[from];
  if (m_aVolumes[to] != nullptr) m_aVolumes[to]->m_iVolumeIndex = to;
}

void VolumePool::SwapEntries(int a, int b) {
  if (a == b) return;
  std::swap(m_aWorldBounds[a], m_aWorldBounds[b]);
  std::swap(m_aLocalBounds[a], m_aLocalBounds[b]);
  std::swap(m_aWorldSpheres[a], m_aWorldSpheres[b]);
  std::swap(m_aMaxVisibleDists[a], m_aMaxVisibleDists[b]);
  std::swap(m_aVisibilityMasks[a], m_aVisibilityMasks[b]);
  std::swap(m_aVolumes[a], m_aVolumes[b]);
  std::swap(m_aVisibilityResults[a], m_aVisibilityResults[b]);
  if (m_aVolumes[a] != nullptr) m_aVolumes[a]->m_iVolumeIndex = a;
  if (m_aVolumes[b] != nullptr) m_aVolumes[b]->m_iVolumeIndex = b;
}

void VolumePool::ChangeSection(int index) {
  const int count = GetCount();
  if (index < 0 || index >= count) return;
  const int statics = GetStaticCount();
  const bool isStatic = m_aVolumes[index]->IsStatic();
  if (isStatic == (index < statics)) return;
  if (isStatic) {
    const int first = m_iFirstDynamicIndex;
    SwapEntries(index, first);
    m_iFirstDynamicIndex = first + 1 < count ? first + 1 : -1;
  } else {
    const int lastStatic = statics - 1;
    SwapEntries(index, lastStatic);
    m_iFirstDynamicIndex = lastStatic;
  }
}

void VolumePool::ResetVisibleLists() {
  for (Entries<int32_t>& list : m_aVisibleLists) list.clear();
}

// ---- Orphan pools -------------------------------------------------------------------

int BoundedVolume::CreateOrphanPool() {
  if (s_pOrphanVolumePools[0] != nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::BoundedVolume::CreateOrphanPool",
                 "the orphan volume pools exist already");
    return 0x10000;
  }
  for (VolumePool*& pool : s_pOrphanVolumePools) pool = QV_NEW(Memory::MakeTag(Memory::OT_GraphNode)) VolumePool();
  return 0;
}

int BoundedVolume::DestroyOrphanPool() {
  int stranded = 0;
  for (VolumePool*& pool : s_pOrphanVolumePools) {
    if (pool == nullptr) continue;
    // Volumes still alive keep working without an entry instead of pointing
    // into a freed pool.
    for (int i = 0; i < pool->GetCount(); ++i) {
      if (BoundedVolume* volume = pool->GetVolume(i)) {
        volume->m_pVolumePool = nullptr;
        volume->m_iVolumeIndex = -1;
        ++stranded;
      }
    }
    delete pool;
    pool = nullptr;
  }
  if (stranded != 0)
    QV_LOG_WARNING(Core::LOG_GRAPHICS, "Arvenne::Graphics::BoundedVolume::DestroyOrphanPool",
                   "%d bounded volumes outlive the orphan pools", stranded);
  return 0;
}

VolumePool* BoundedVolume::GetOrphanVolumePool(VolumeType type) {
  return type >= 0 && type < VOLUME_TYPE_COUNT ? s_pOrphanVolumePools[type] : nullptr;
}

// ---- BoundedVolume ----------------------------------------------------------------------

BoundedVolume::BoundedVolume(VolumeType type) : GraphNode(false), m_eVolumeType(type) {
  VolumePool* pool = GetOrphanVolumePool(type);
  if (pool == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::BoundedVolume::BoundedVolume",
                 "bounded volume of type %d built without its orphan pool: it will never be culled or drawn",
                 static_cast<int>(type));
    return;
  }
  pool->AddVolume(this);
  m_pVolumePool->GetMaxVisibleDist(m_iVolumeIndex) = -1.0f;
  m_pVolumePool->GetVisibilityMask(m_iVolumeIndex) = c_uiAllSplitsVisible;
}

BoundedVolume::~BoundedVolume() {
  if (HasEntry()) m_pVolumePool->RemoveVolume(m_iVolumeIndex);
}

const TYPE_INFO* BoundedVolume::GetTypeInfo() const {
  return Core::TypeInfoTraits<BoundedVolume>::GetTypeInfo();
}

int BoundedVolume::Copy(Core::Reference* source, Core::Clonage* clonage) {
  if (source == nullptr || clonage == nullptr) return 0x10003;
  if (source->GetTypeInfo()->IsKindOf(Core::TypeInfoTraits<BoundedVolume>::GetTypeInfo())) {
    const BoundedVolume& volume = static_cast<const BoundedVolume&>(*source);
    SetLocalBound(volume.GetLocalBound());
    SetMaxVisibleDist(volume.GetMaxVisibleDist());
    if (HasEntry() && volume.HasEntry()) {
      uint8_t& mask = m_pVolumePool->GetVisibilityMask(m_iVolumeIndex);
      const uint8_t other = volume.m_pVolumePool->GetVisibilityMask(volume.m_iVolumeIndex);
      mask = static_cast<uint8_t>((mask & ~0x3u) | (other & 0x3u));
    }
  }
  return GraphNode::Copy(source, clonage);
}

void BoundedVolume::OnStaticStateChanged() {
  GraphNode::OnStaticStateChanged();
  if (HasEntry()) m_pVolumePool->ChangeSection(m_iVolumeIndex);
}

bool BoundedVolume::UpdateBound() {
  if (!HasEntry()) {
    ClearBoundDirtyFlag();
    return false;
  }
  OrientedBox& world = m_pVolumePool->GetWorldBound(m_iVolumeIndex);
  Math::OrientedBoxTransform(&world, GetWorldMatrixPtr(), &m_pVolumePool->GetLocalBound(m_iVolumeIndex));
  ClearBoundDirtyFlag();
  world.GetSphere(m_pVolumePool->GetWorldSphere(m_iVolumeIndex));
  return true;
}

bool BoundedVolume::IsVisible(const Math::Frustum& frustum) const {
  if (!HasEntry()) return false;
  switch (g_iCullingMode) {
    case 0:
      return true;
    case 1: {
      const Sphere& sphere = GetWorldSphere();
      for (int i = 0; i < 6; ++i) {
        if (frustum.GetPlane(i).Distance(sphere.center) < -sphere.radius) return false;
      }
      return true;
    }
    case 2:
      return Math::Frustum::IsCulled(GetWorldBound(), frustum.GetSIMDPlanes()) == 0;
    default:
      return false;
  }
}

void BoundedVolume::SetLocalBound(const OrientedBox& box) {
  GetLocalBoundModify() = box;
  EnableFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY);
}

const OrientedBox& BoundedVolume::GetLocalBound() const {
  return HasEntry() ? m_pVolumePool->GetLocalBound(m_iVolumeIndex) : DetachedEntry().xBox;
}
OrientedBox& BoundedVolume::GetLocalBoundModify() {
  return HasEntry() ? m_pVolumePool->GetLocalBound(m_iVolumeIndex) : DetachedEntry().xBox;
}
const OrientedBox& BoundedVolume::GetWorldBound() const {
  return HasEntry() ? m_pVolumePool->GetWorldBound(m_iVolumeIndex) : DetachedEntry().xBox;
}
OrientedBox& BoundedVolume::GetWorldBoundModify() {
  return HasEntry() ? m_pVolumePool->GetWorldBound(m_iVolumeIndex) : DetachedEntry().xBox;
}
const Sphere& BoundedVolume::GetWorldSphere() const {
  return HasEntry() ? m_pVolumePool->GetWorldSphere(m_iVolumeIndex) : DetachedEntry().xSphere;
}
Sphere& BoundedVolume::GetWorldSphereModify() {
  return HasEntry() ? m_pVolumePool->GetWorldSphere(m_iVolumeIndex) : DetachedEntry().xSphere;
}

void BoundedVolume::SetMaxVisibleDist(float distance) {
  if (HasEntry()) m_pVolumePool->GetMaxVisibleDist(m_iVolumeIndex) = distance;
}
float BoundedVolume::GetMaxVisibleDist() const {
  return HasEntry() ? m_pVolumePool->GetMaxVisibleDist(m_iVolumeIndex) : -1.0f;
}
uint32_t BoundedVolume::GetVisibilityResult() const {
  return HasEntry() ? m_pVolumePool->GetVisibilityResult(m_iVolumeIndex) : 0;
}

void BoundedVolume::SetVisibility(bool visible) {
  if (HasEntry()) m_pVolumePool->GetVisibilityMask(m_iVolumeIndex) = visible ? c_uiAllSplitsVisible : 0;
}

void BoundedVolume::SetVisibility(bool visible, uint16_t split) {
  if (!HasEntry() || split > 1) return;
  uint8_t& mask = m_pVolumePool->GetVisibilityMask(m_iVolumeIndex);
  const uint8_t bit = static_cast<uint8_t>(1u << split);
  mask = static_cast<uint8_t>(visible ? (mask | bit) : (mask & ~bit));
}

bool BoundedVolume::IsHidden() const {
  return !HasEntry() || m_pVolumePool->GetVisibilityMask(m_iVolumeIndex) == 0;
}

bool BoundedVolume::IsHidden(uint16_t split) const {
  if (split > 1) return false;
  return !HasEntry() || (m_pVolumePool->GetVisibilityMask(m_iVolumeIndex) & (1u << split)) == 0;
}

void BoundedVolume::ChangeVolumePool(VolumePool* pool) {
  if (pool == nullptr) pool = GetOrphanVolumePool(m_eVolumeType);
  OrientedBox world{};
  OrientedBox local{};
  Sphere sphere{};
  float distance = -1.0f;
  uint8_t mask = c_uiAllSplitsVisible;
  if (HasEntry()) {
    world = m_pVolumePool->GetWorldBound(m_iVolumeIndex);
    local = m_pVolumePool->GetLocalBound(m_iVolumeIndex);
    sphere = m_pVolumePool->GetWorldSphere(m_iVolumeIndex);
    distance = m_pVolumePool->GetMaxVisibleDist(m_iVolumeIndex);
    mask = m_pVolumePool->GetVisibilityMask(m_iVolumeIndex);
    m_pVolumePool->RemoveVolume(m_iVolumeIndex);
  }
  if (pool == nullptr) return;
  const int entry = pool->AddVolume(this);
  pool->GetWorldBound(entry) = world;
  pool->GetLocalBound(entry) = local;
  pool->GetWorldSphere(entry) = sphere;
  pool->GetMaxVisibleDist(entry) = distance;
  pool->GetVisibilityMask(entry) = mask;
}

}  // namespace Arvenne::Graphics
