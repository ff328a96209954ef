#include "engine/graphics/scene_manager.h"

#include "engine/core/tasks/task_scheduler.h"
#include "engine/graphics/scene_graph.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::SceneManager, "Arvenne::Graphics::SceneManager", Arvenne::Core::Namable)

namespace Arvenne::Graphics {

namespace {

const TYPE_INFO* BoundedVolumeType() {
  static const TYPE_INFO* const s_pType = Core::TypeInfoTraits<BoundedVolume>::GetTypeInfo();
  return s_pType;
}

BoundedVolume* AsBoundedVolume(GraphNode* node) {
  return node->GetTypeInfo()->IsKindOf(BoundedVolumeType()) ? static_cast<BoundedVolume*>(node) : nullptr;
}

// The bound update of a range of one pool's entries.
class BoundJob : public enki::IJobSet {
 public:
  enum Mode {
    E_BASE_WHEN_DIRTY,     // the base class's bound, on volumes whose bound is dirty
    E_VIRTUAL_ALWAYS,      // the volume's own bound update, unconditionally
    E_VIRTUAL_WHEN_DIRTY,  // the volume's own bound update on dirty bounds
  };

  void Set(VolumePool* pool, int first, int count, Mode mode) {
    m_pPool = pool;
    m_iFirst = first;
    m_uiSetSize = static_cast<uint32_t>(count);
    m_eMode = mode;
  }

  void ExecuteRange(enki::JobSetPartition range, uint32_t) override {
    for (uint32_t i = range.start; i < range.end; ++i) {
      BoundedVolume* volume = m_pPool->GetVolume(m_iFirst + static_cast<int>(i));
      switch (m_eMode) {
        case E_BASE_WHEN_DIRTY:
          if (volume->GetFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY)) volume->BoundedVolume::UpdateBound();
          break;
        case E_VIRTUAL_ALWAYS:
          volume->UpdateBound();
          break;
        case E_VIRTUAL_WHEN_DIRTY:
          if (volume->GetFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY)) volume->UpdateBound();
          break;
      }
    }
  }

 private:
  VolumePool* m_pPool = nullptr;
  int m_iFirst = 0;
  Mode m_eMode = E_VIRTUAL_WHEN_DIRTY;
};

// Moves the cached world bounds of a range of static entries by -v.
class ShiftJob : public enki::IJobSet {
 public:
  void Set(VolumePool* pool, int count, const Math::Vector3& v) {
    m_pPool = pool;
    m_uiSetSize = static_cast<uint32_t>(count);
    m_vShift = v;
  }
  void ExecuteRange(enki::JobSetPartition range, uint32_t) override {
    for (uint32_t i = range.start; i < range.end; ++i) {
      const int entry = static_cast<int>(i);
      m_pPool->GetWorldBound(entry).center -= m_vShift;
      m_pPool->GetWorldSphere(entry).center -= m_vShift;
    }
  }

 private:
  VolumePool* m_pPool = nullptr;
  Math::Vector3 m_vShift{0.0f, 0.0f, 0.0f};
};

// Starts job sets on the task scheduler, or runs them at once without one.
void Start(enki::IJobSet& job) {
  if (enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance())
    scheduler->AddTaskSetToPipe(&job, enki::JobPriority_High);
  else
    job.ExecuteRange({0, job.m_uiSetSize}, 0);
}

void Wait(enki::IJobSet& job) {
  if (enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance()) scheduler->WaitforTaskSet(&job);
}

}  // namespace

SceneManager::SceneManager() {
  for (VolumePool*& pool : m_apVolumePools) pool = QV_NEW(Memory::MakeTag(Memory::OT_GraphNode)) VolumePool();
}

SceneManager::~SceneManager() {
  SceneManager::Destroy();
  for (VolumePool*& pool : m_apVolumePools) {
    delete pool;
    pool = nullptr;
  }
}

const TYPE_INFO* SceneManager::GetTypeInfo() const { return Core::TypeInfoTraits<SceneManager>::GetTypeInfo(); }

int SceneManager::Create(SceneGraph* graph) {
  const int result = Destroy();
  if (result != 0) return result;
  m_xSceneGraph = graph;
  return 0;
}

int SceneManager::Destroy() {
  for (VolumePool* pool : m_apVolumePools) {
    while (pool->GetCount() > 0) pool->GetVolume(0)->ChangeVolumePool(nullptr);
  }
  m_xSceneGraph = nullptr;
  return 0;
}

void SceneManager::OnNodeEvent(GraphNode* node, NodeEvent event) {
  for (GraphNode* walk = node; walk != nullptr; walk = GraphNode::GetNextInSubtree(walk, node)) {
    if (walk->IsStatic()) m_bStaticTreeDirty = true;
    if (BoundedVolume* volume = AsBoundedVolume(walk))
      volume->ChangeVolumePool(event == NODE_EVENT_LINKED ? GetVolumePool(volume->GetVolumeType()) : nullptr);
  }
}

void SceneManager::OnNodeStaticStateChanged(GraphNode* node, bool isStatic) {
  if (AsBoundedVolume(node) == nullptr) return;
  GraphNode::UpdateHierarchy(node);
  for (GraphNode* walk = node; walk != nullptr; walk = GraphNode::GetNextInSubtree(walk, node)) {
    BoundedVolume* volume = AsBoundedVolume(walk);
    if (volume != nullptr && volume->GetFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY)) volume->UpdateBound();
  }
  m_bStaticTreeDirty = true;
}

void SceneManager::Update() {
  struct Range {
    VolumeType eType;
    bool bStaticToo;
    BoundJob::Mode eMode;
  };
  const Range ranges[] = {
      {VOLUME_TYPE_RENDER_ENTITY, m_bStaticTreeDirty, BoundJob::E_BASE_WHEN_DIRTY},
      {VOLUME_TYPE_SKIN_MESH, m_bStaticTreeDirty, BoundJob::E_VIRTUAL_ALWAYS},
      {VOLUME_TYPE_LIGHT, false, BoundJob::E_VIRTUAL_WHEN_DIRTY},
      {VOLUME_TYPE_OCCLUDER, false, BoundJob::E_VIRTUAL_WHEN_DIRTY},
      {VOLUME_TYPE_OCEAN, false, BoundJob::E_VIRTUAL_WHEN_DIRTY},
  };
  BoundJob jobs[5];
  int started = 0;
  for (const Range& range : ranges) {
    VolumePool* pool = GetVolumePool(range.eType);
    const int first = range.bStaticToo ? 0 : pool->GetStaticCount();
    const int count = pool->GetCount() - first;
    if (count <= 0) continue;
    jobs[started].Set(pool, first, count, range.eMode);
    Start(jobs[started++]);
  }
  for (int i = 0; i < started; ++i) Wait(jobs[i]);
  m_bStaticTreeDirty = false;
}

void SceneManager::UpdatePopCornBound() {
  VolumePool* pool = GetVolumePool(VOLUME_TYPE_PARTICLE);
  if (pool->GetDynamicCount() <= 0) return;
  BoundJob job;
  job.Set(pool, pool->GetStaticCount(), pool->GetDynamicCount(), BoundJob::E_VIRTUAL_WHEN_DIRTY);
  Start(job);
  Wait(job);
}

void SceneManager::ShiftOrigin(const Math::Vector3& v) {
  if (SceneGraph* root = m_xSceneGraph.Get()) {
    for (GraphNode* child = root->GetChildNode(); child != nullptr; child = child->GetNextSiblingNode())
      child->ShiftOrigin(v);
    root->EnableFlag(E_GRAPHNODE_FLAG_SHIFTED);
  }
  enki::WaitGroup waitGroup("StaticEntityShift");
  ShiftJob jobs[2];
  int started = 0;
  for (VolumeType type : {VOLUME_TYPE_RENDER_ENTITY, VOLUME_TYPE_OCEAN}) {
    VolumePool* pool = GetVolumePool(type);
    if (pool->GetStaticCount() <= 0) continue;
    jobs[started].Set(pool, pool->GetStaticCount(), v);
    waitGroup.Attach(jobs[started]);
    Start(jobs[started++]);
  }
  if (enki::TaskScheduler::GetInstance() != nullptr) waitGroup.Wait();
}

VolumePool* SceneManager::GetVolumePool(VolumeType type) const {
  return type >= 0 && type < VOLUME_TYPE_COUNT ? m_apVolumePools[type] : nullptr;
}

SceneGraph* SceneManager::GetSceneGraph() const { return m_xSceneGraph.Get(); }

}  // namespace Arvenne::Graphics
