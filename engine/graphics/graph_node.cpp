#include "engine/graphics/graph_node.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/assertion.h"
#include "engine/core/log.h"
#include "engine/graphics/graph_node_rsc_data.h"
#include "engine/graphics/scene_graph.h"
#include "engine/graphics/scene_manager.h"
#include "engine/memory/budget.h"
#include "engine/reflection/class_registry.h"
#include "engine/reflection/clonage.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::GraphNode, "Arvenne::Graphics::GraphNode", Arvenne::Core::Namable)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::NodeComponent, "Arvenne::Graphics::NodeComponent", Arvenne::Core::Reference)

namespace Arvenne::Graphics {

using Math::Matrix34;
using Math::Vector3;

bool GraphNode::s_bAllowUpdate = false;
uint16_t GraphNode::s_iGraphNodeGroupId = 0xFFFF;

namespace {

constexpr Matrix34 c_mIdentity(0.0f, 0.0f, 0.0f);

SceneGraph* AsSceneGraph(GraphNode* node) {
  if (node == nullptr) return nullptr;
  static const TYPE_INFO* const s_pSceneGraphType = Core::TypeInfoTraits<SceneGraph>::GetTypeInfo();
  return node->GetTypeInfo()->IsKindOf(s_pSceneGraphType) ? static_cast<SceneGraph*>(node) : nullptr;
}

// The inverse of an affine transform, shear included. A transform whose axes
// have (nearly) collapsed onto a plane, judged against the axes' own lengths
// so that small but sound scales still invert, has none. The general inverse
// refuses small determinants outright, so it is handed the transform scaled
// to unit volume and its result scaled back.
bool InvertTransform(const Matrix34& m, Matrix34& out) {
  for (float f : m.m) {
    if (!std::isfinite(f)) return false;
  }
  const float fVolume = m.GetColumn(0).Length() * m.GetColumn(1).Length() * m.GetColumn(2).Length();
  if (!(fVolume > 0.0f) || !std::isfinite(fVolume)) return false;
  if (!(std::fabs(m.Determinant()) >= Math::c_fMathEpsilon * fVolume)) return false;
  const float fScale = std::cbrt(fVolume);
  const Matrix34 scaled = m * (1.0f / fScale);
  Matrix34 inverse;
  if (inverse.InverseOf(nullptr, scaled) == nullptr) return false;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) inverse.m[row * 4 + column] /= fScale;
  }
  out = inverse;
  return true;
}

void ReportFlagChange(GraphNodeData* data, uint16_t newFlags) {
  const uint16_t old = data->m_uiFlags;
  data->m_uiFlags = newFlags;
  GraphNodeChunkPool::s_oInstance.SetFlagDirty(data, old);
}

}  // namespace

// ---- NodeComponent --------------------------------------------------------

const TYPE_INFO* NodeComponent::GetTypeInfo() const { return Core::TypeInfoTraits<NodeComponent>::GetTypeInfo(); }

// ---- Construction and lifetime ---------------------------------------------

GraphNode::GraphNode(bool keepStaticState) { Init(false, keepStaticState); }

GraphNode::GraphNode(bool ownChunk, bool keepStaticState) { Init(ownChunk, keepStaticState); }

void GraphNode::Init(bool ownChunk, bool keepStaticState) {
  GraphNodeData* data = Pool().AllocateGraphNodeData(this, ownChunk);
  if (data == nullptr) {
    // A node without a slot has no transform to read or write: nothing that
    // follows could work.
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNode::Init",
                 "no slot can be had for a new graph node (node pool %s)",
                 Pool().IsCreated() ? "full" : "not created");
    QvError(true, "data != nullptr", __FILE__, __LINE__, __func__, "graph node without a slot");
    std::abort();
  }
  m_iDataIndex = data->m_iIndex;
  SetFlags(E_GRAPHNODE_FLAG_BOUND_DIRTY);
  if (keepStaticState) EnableFlag(E_GRAPHNODE_FLAG_OWN_STATIC_STATE);
  Pool().GetLocalMatrix(m_iDataIndex) = c_mIdentity;
  EnableFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY | E_GRAPHNODE_FLAG_BOUND_DIRTY);
  Pool().GetWorldMatrix(m_iDataIndex) = c_mIdentity;
  PropagateHierarchicalFlag();
  EnableFlag(E_GRAPHNODE_FLAG_WORLD_FORCED | E_GRAPHNODE_FLAG_BOUND_DIRTY);
  m_uiBudgetFlag = 0;
}

GraphNode::~GraphNode() {
  ClearComponents();
  if (!Pool().IsCreated()) {
    // The pool went first (nodes held until the very end of the process):
    // only the links are undone.
    if (m_pParent != nullptr) DetachFromParent();
    while (m_xFirstChild) {
      const Core::StrongPtr<GraphNode> child = m_xFirstChild;
      child->DetachFromParent();
    }
    m_iDataIndex = -1;
    return;
  }
  // A node dies unlinked, unless it lived on the stack or inside another
  // object while still linked: never leave the parent pointing at it.
  if (m_pParent != nullptr) {
    Pool().Unlink(m_iDataIndex);
    DetachFromParent();
  }
  while (m_xFirstChild) m_xFirstChild->UnlinkInternal();
  if (m_uiBudgetFlag != 0 && s_iGraphNodeGroupId != 0xFFFF) Core::Budget::Decrease(s_iGraphNodeGroupId, -1, 1);
  m_uiBudgetFlag = 0;
  // A pool made anew since the node was built holds nothing of it.
  if (m_iDataIndex >= 0 && m_iDataIndex < Pool().GetChunkCount() * GraphNodeChunkPool::c_iChunkSize &&
      Pool().GetGraphNodeData(m_iDataIndex)->m_pOwner == this) {
    Pool().FreeGraphNodeData(m_iDataIndex);
  }
  m_iDataIndex = -1;
}

const TYPE_INFO* GraphNode::GetTypeInfo() const { return Core::TypeInfoTraits<GraphNode>::GetTypeInfo(); }

int GraphNode::RegisterSubTypes(bool registering) {
  const int results[] = {Core::RegisterCreatableClass<GraphNode>(registering),
                         Core::RegisterCreatableClass<SceneGraph>(registering),
                         Core::RegisterCreatableClass<GraphNodeRscData>(registering)};
  for (int result : results) {
    if (result != 0) return result;
  }
  return 0;
}

// ---- Hierarchy ---------------------------------------------------------------

void GraphNode::LinkToNode(GraphNode* parent) {
  if (parent == m_pParent) return;
  if (parent != nullptr && parent->IsInHierarchyOf(this)) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNode::LinkToNode",
                 "cannot link node \"%s\" below itself or one of its descendants (\"%s\")", GetStringId().c_str(),
                 parent->GetStringId().c_str());
    return;
  }
  // Unlinking and linking may each move the whole subtree to fresh chunks;
  // refuse before changing anything when the pool could not hold it.
  const int iMoves = (m_pParent != nullptr ? 1 : 0) + (parent != nullptr ? 1 : 0);
  if (!Pool().HasRoomForChunks(iMoves * GetHierarchyCount())) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNode::LinkToNode",
                 "the node pool is full: node \"%s\" stays where it is", GetStringId().c_str());
    return;
  }
  const Core::StrongPtr<GraphNode> self(this);
  UnlinkInternal();
  if (parent != nullptr) {
    m_xNextSibling = parent->m_xFirstChild;
    if (m_xNextSibling) m_xNextSibling->m_pPreviousSibling = this;
    m_pPreviousSibling = nullptr;
    parent->m_xFirstChild = this;
    m_pParent = parent;
    if (SceneGraph* scene = AsSceneGraph(parent->GetRootNode())) scene->AddNodeEvent(this);
  }
  EnableFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY);
  ComputeDepth();
  if (parent != nullptr) {
    Pool().Link(this, parent);
    GraphNodeData* data = GetGraphNodeData();
    Pool().SetFlagDirty(data, data->m_uiFlags);
    if (!GetFlag(E_GRAPHNODE_FLAG_OWN_STATIC_STATE)) SetStatic(parent->IsStatic(), true);
  }
  UpdateBudget();
}

void GraphNode::Unlink() {
  if (m_pParent == nullptr) return;
  if (!Pool().HasRoomForChunks(GetHierarchyCount())) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNode::Unlink",
                 "the node pool is full: node \"%s\" stays linked", GetStringId().c_str());
    return;
  }
  UnlinkInternal();
}

void GraphNode::UnlinkInternal() {
  if (m_pParent == nullptr) return;
  // The parent's child list may hold the only reference to this node: keep it
  // alive until it is fully detached.
  const Core::StrongPtr<GraphNode> self(this);
  GraphNode* oldRoot = GetRootNode();
  Pool().Unlink(m_iDataIndex);
  if (SceneGraph* scene = AsSceneGraph(oldRoot)) scene->RemoveNodeEvent(this);
  DetachFromParent();
  ComputeDepth();
  UpdateBudget();
}

void GraphNode::DetachFromParent() {
  GraphNode* parent = std::exchange(m_pParent, nullptr);
  GraphNode* previous = std::exchange(m_pPreviousSibling, nullptr);
  Core::StrongPtr<GraphNode> next = std::move(m_xNextSibling);
  if (next) next->m_pPreviousSibling = previous;
  // Either assignment drops the reference the list held on this node.
  if (previous != nullptr)
    previous->m_xNextSibling = std::move(next);
  else
    parent->m_xFirstChild = std::move(next);
}

void GraphNode::DestroyChildrenHierarchy() {
  Core::StrongPtr<GraphNode> child = m_xFirstChild;
  while (child) {
    Core::StrongPtr<GraphNode> next = child->m_xNextSibling;
    child->DestroyChildrenHierarchy();
    child->Unlink();
    child = std::move(next);
  }
}

GraphNode* GraphNode::GetRootNode() {
  GraphNode* node = this;
  while (node->m_pParent != nullptr) node = node->m_pParent;
  return node;
}

const GraphNode* GraphNode::GetRootNode() const { return const_cast<GraphNode*>(this)->GetRootNode(); }

int GraphNode::GetChildrenCount() const {
  int count = 0;
  for (const GraphNode* child = m_xFirstChild.Get(); child != nullptr; child = child->m_xNextSibling.Get()) ++count;
  return count;
}

int GraphNode::GetHierarchyCount() const {
  int count = 0;
  GraphNode* start = const_cast<GraphNode*>(this);
  for (GraphNode* node = start; node != nullptr; node = GetNextInSubtree(node, start)) ++count;
  return count;
}

GraphNode* GraphNode::Find(StringId name) {
  for (GraphNode* node = this; node != nullptr; node = GetNextInSubtree(node, this)) {
    if (node->GetStringId() == name) return node;
  }
  return nullptr;
}

GraphNode* GraphNode::GetNodeWithSiblingEqual(GraphNode* node) {
  for (GraphNode* sibling = this; sibling != nullptr; sibling = sibling->m_xNextSibling.Get()) {
    if (sibling->m_xNextSibling.Get() == node) return sibling;
  }
  return nullptr;
}

void GraphNode::ComputeDepth() {
  for (GraphNode* node = this; node != nullptr; node = GetNextInSubtree(node, this))
    node->m_uiDepth = node->m_pParent != nullptr ? static_cast<uint8_t>(node->m_pParent->m_uiDepth + 1) : 0;
}

GraphNode* GraphNode::GetNextInSubtree(GraphNode* node, const GraphNode* start) {
  if (GraphNode* child = node->GetChildNode()) return child;
  while (node != start) {
    if (GraphNode* next = node->GetNextSiblingNode()) return next;
    node = node->GetParentNode();
  }
  return nullptr;
}

bool GraphNode::IsInHierarchyOf(const GraphNode* node) const {
  for (const GraphNode* walk = this; walk != nullptr; walk = walk->m_pParent) {
    if (walk == node) return true;
  }
  return false;
}

// ---- Transforms --------------------------------------------------------------

void GraphNode::SetLocalMatrix(const Matrix34& m) {
  Pool().GetLocalMatrix(m_iDataIndex) = m;
  EnableFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY | E_GRAPHNODE_FLAG_BOUND_DIRTY);
}

void GraphNode::SetLocalPosition(const Vector3& v) {
  Pool().GetLocalMatrix(m_iDataIndex).SetTranslation(v);
  EnableFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY | E_GRAPHNODE_FLAG_BOUND_DIRTY);
}

void GraphNode::ForceWorldMatrix(const Matrix34& m) {
  Pool().GetWorldMatrix(m_iDataIndex) = m;
  PropagateHierarchicalFlag();
  EnableFlag(E_GRAPHNODE_FLAG_WORLD_FORCED | E_GRAPHNODE_FLAG_BOUND_DIRTY);
}

bool GraphNode::GetParentWorldInverse(Matrix34& out, const char* caller) const {
  if (InvertTransform(m_pParent->GetWorldMatrix(), out)) return true;
  QV_LOG_ERROR(Core::LOG_GRAPHICS, caller,
               "the world transform of the parent of node \"%s\" cannot be inverted; the node keeps its transform",
               GetStringId().c_str());
  return false;
}

void GraphNode::SetWorldMatrix(const Matrix34& m) {
  if (m_pParent != nullptr) {
    // The inverse must be that of the parent's current world matrix.
    m_pParent->UpdateParent();
    Matrix34 inverse;
    if (!GetParentWorldInverse(inverse, "Arvenne::Graphics::GraphNode::SetWorldMatrix")) return;
    Pool().GetLocalMatrix(m_iDataIndex) = inverse * m;
    EnableFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY | E_GRAPHNODE_FLAG_BOUND_DIRTY);
  } else {
    SetLocalMatrix(m);
  }
  ForceWorldMatrix(m);
}

void GraphNode::SetWorldPosition(const Vector3& p) {
  if (m_pParent != nullptr) m_pParent->UpdateParent();
  UpdateObjectTM();
  Matrix34& local = Pool().GetLocalMatrix(m_iDataIndex);
  if (m_pParent != nullptr) {
    Matrix34 inverse;
    if (!GetParentWorldInverse(inverse, "Arvenne::Graphics::GraphNode::SetWorldPosition")) return;
    local.SetTranslation(inverse * p);
  } else {
    local.SetTranslation(p);
  }
  EnableFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY);
  EnableFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY);
}

void GraphNode::ShiftOrigin(const Vector3& v) {
  Pool().GetLocalMatrix(m_iDataIndex).Translate(-v);
  Pool().GetWorldMatrix(m_iDataIndex).Translate(-v);
  EnableFlag(E_GRAPHNODE_FLAG_SHIFTED);
}

// ---- Immediate update ----------------------------------------------------------

void GraphNode::UpdateObjectTM() {
  const uint16_t flags = GetFlags();
  if ((flags & E_GRAPHNODE_FLAG_LOCAL_DIRTY) != 0) {
    Matrix34& world = Pool().GetWorldMatrix(m_iDataIndex);
    const Matrix34& local = Pool().GetLocalMatrix(m_iDataIndex);
    if (m_pParent != nullptr)
      world.SetMultiply(m_pParent->GetWorldMatrix(), local);
    else
      world = local;
    EnableFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY);
    DisableFlag(E_GRAPHNODE_FLAG_WORLD_FORCED);
    PropagateHierarchicalFlag();
    EnableFlag(E_GRAPHNODE_FLAG_DIRTY_PHYSICS | E_GRAPHNODE_FLAG_MOVED);
  } else if ((flags & E_GRAPHNODE_FLAG_WORLD_FORCED) != 0) {
    DisableFlag(E_GRAPHNODE_FLAG_WORLD_FORCED);
    EnableFlag(E_GRAPHNODE_FLAG_DIRTY_PHYSICS | E_GRAPHNODE_FLAG_MOVED);
  } else {
    DisableFlag(E_GRAPHNODE_FLAG_MOVED);
  }
}

void GraphNode::PropagateHierarchicalFlag() {
  const uint16_t previous = GetFlags();
  DisableFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY);
  const uint16_t handed = static_cast<uint16_t>((previous & c_uiGraphNodeInheritedFlags) | E_GRAPHNODE_FLAG_LOCAL_DIRTY);
  for (GraphNode* child = m_xFirstChild.Get(); child != nullptr; child = child->m_xNextSibling.Get())
    child->EnableFlag(handed);
}

void GraphNode::UpdateHierarchy(GraphNode* node) {
  for (GraphNode* walk = node; walk != nullptr; walk = GetNextInSubtree(walk, node)) walk->UpdateObjectTM();
}

void GraphNode::UpdateParent() {
  if (m_pParent != nullptr) m_pParent->UpdateParent();
  UpdateObjectTM();
}

// ---- Flags ----------------------------------------------------------------------

void GraphNode::SetFlags(uint16_t flags) { ReportFlagChange(GetGraphNodeData(), flags); }

void GraphNode::EnableFlag(uint16_t mask) {
  GraphNodeData* data = GetGraphNodeData();
  ReportFlagChange(data, static_cast<uint16_t>(data->m_uiFlags | mask));
}

void GraphNode::DisableFlag(uint16_t mask) {
  GraphNodeData* data = GetGraphNodeData();
  ReportFlagChange(data, static_cast<uint16_t>(data->m_uiFlags & ~mask));
}

void GraphNode::SetFlag(uint16_t mask, bool on) {
  if (on)
    EnableFlag(mask);
  else
    DisableFlag(mask);
}

void GraphNode::SetAndPropagateFlag(uint16_t mask, bool on) {
  for (GraphNode* node = this; node != nullptr; node = GetNextInSubtree(node, this)) node->SetFlag(mask, on);
}

void GraphNode::EnableAndPropagateFlag(uint16_t mask) {
  for (GraphNode* node = this; node != nullptr; node = GetNextInSubtree(node, this)) node->EnableFlag(mask);
}

bool GraphNode::GetAndResetDirtyPhysicsFlag() {
  GraphNodeData* data = GetGraphNodeData();
  const bool dirty = (data->m_uiFlags & E_GRAPHNODE_FLAG_DIRTY_PHYSICS) != 0;
  data->m_uiFlags &= static_cast<uint16_t>(~E_GRAPHNODE_FLAG_DIRTY_PHYSICS);
  return dirty;
}

void GraphNode::SetStatic(bool isStatic, bool recursive) {
  if (IsStatic() != isStatic) {
    if (isStatic) {
      EnableFlag(E_GRAPHNODE_FLAG_STATIC);
    } else {
      // While static the node was skipped by the frame update and may have
      // missed its parent's moves: it takes up its parent's transform again.
      GraphNodeData* data = GetGraphNodeData();
      ReportFlagChange(data, static_cast<uint16_t>((data->m_uiFlags & ~E_GRAPHNODE_FLAG_STATIC) |
                                                   E_GRAPHNODE_FLAG_LOCAL_DIRTY));
    }
    OnStaticStateChanged();
  }
  if (recursive) {
    for (GraphNode* child = m_xFirstChild.Get(); child != nullptr; child = child->m_xNextSibling.Get()) {
      if (!child->GetFlag(E_GRAPHNODE_FLAG_OWN_STATIC_STATE)) child->SetStatic(isStatic, true);
    }
  }
  UpdateBudget();
}

void GraphNode::OnStaticStateChanged() {
  SceneGraph* scene = AsSceneGraph(GetRootNode());
  if (scene == nullptr) return;
  if (SceneManager* manager = scene->GetSceneManager()) manager->OnNodeStaticStateChanged(this, IsStatic());
}

void GraphNode::UpdateBudget() {
  const uint8_t flag = (m_pParent != nullptr && !IsStatic()) ? 1 : 0;
  if (flag == m_uiBudgetFlag) return;
  m_uiBudgetFlag = flag;
  if (s_iGraphNodeGroupId == 0xFFFF) return;
  if (flag != 0)
    Core::Budget::Increase(s_iGraphNodeGroupId, -1, 1);
  else
    Core::Budget::Decrease(s_iGraphNodeGroupId, -1, 1);
}

// ---- Slot ---------------------------------------------------------------------

void GraphNode::RemapGraphNodeData(GraphNodeData* data, bool relinkChildren) {
  m_iDataIndex = data->m_iIndex;
  if (!relinkChildren) return;
  for (GraphNode* child = m_xFirstChild.Get(); child != nullptr; child = child->m_xNextSibling.Get())
    Pool().Link(child, this);
}

void GraphNode::RemapGraphNodeDataOptim(GraphNodeData* data) {
  m_iDataIndex = data->m_iIndex;
  for (GraphNode* child = m_xFirstChild.Get(); child != nullptr; child = child->m_xNextSibling.Get())
    child->GetGraphNodeData()->m_iParentIndex = m_iDataIndex;
}

// ---- Components -----------------------------------------------------------------

void GraphNode::AllocComponent() {
  if (m_pComponents == nullptr) m_pComponents = QV_NEW(Memory::MakeTag(Memory::OT_GraphNode)) NodeComponentContainer();
}

void GraphNode::AddComponent(const Core::StrongPtr<NodeComponent>& component) {
  if (!component) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNode::AddComponent", "null component for node \"%s\"",
                 GetStringId().c_str());
    return;
  }
  AllocComponent();
  m_pComponents->push_back(component);
}

void GraphNode::ClearComponents() {
  delete m_pComponents;
  m_pComponents = nullptr;
}

NodeComponent* GraphNode::GetComponent(const Core::FourCC& type) const {
  if (m_pComponents == nullptr) return nullptr;
  for (const Core::StrongPtr<NodeComponent>& component : *m_pComponents) {
    if (component->GetType() == type) return component.Get();
  }
  return nullptr;
}

Core::StrongPtr<NodeComponent> GraphNode::RemoveComponent(const Core::FourCC& type) {
  Core::StrongPtr<NodeComponent> first(GetComponent(type));
  if (!first) return first;
  int kept = 0;
  for (int i = 0; i < m_pComponents->size(); ++i) {
    if ((*m_pComponents)[i]->GetType() == type) continue;
    if (kept != i) (*m_pComponents)[kept] = std::move((*m_pComponents)[i]);
    ++kept;
  }
  m_pComponents->resize(kept);
  return first;
}

int GraphNode::CopyComponents(GraphNode& source) {
  if (source.m_pComponents == nullptr) return 0;
  // Counted first: copying a node onto itself appends to the same list.
  const int count = source.m_pComponents->size();
  for (int i = 0; i < count; ++i) {
    Core::StrongPtr<NodeComponent> clone = (*source.m_pComponents)[i]->Clone();
    if (clone) AddComponent(clone);
  }
  return 0;
}

// ---- Copying --------------------------------------------------------------------

int GraphNode::Copy(Core::Reference* source, Core::Clonage* clonage) {
  if (source == nullptr || clonage == nullptr) return 0x10003;
  if (!source->GetTypeInfo()->IsKindOf(Core::TypeInfoTraits<GraphNode>::GetTypeInfo())) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::GraphNode::Copy", "cannot copy a %s into a graph node",
                 source->GetTypeInfo()->GetTypeName().c_str());
    return 0x10000;
  }
  GraphNode& node = static_cast<GraphNode&>(*source);
  const int result = CopyComponents(node);
  return result != 0 ? result : CopyBaseAndChildren(node, *clonage);
}

int GraphNode::CopyBaseAndChildren(GraphNode& source, Core::Clonage& clonage) {
  const int result = Namable::Copy(&source, &clonage);
  if (result != 0) return result;
  if (m_xFirstChild) m_xFirstChild->Unlink();
  static const TYPE_INFO* const s_pGraphNodeType = Core::TypeInfoTraits<GraphNode>::GetTypeInfo();
  for (GraphNode* child = source.m_xFirstChild.Get(); child != nullptr; child = child->m_xNextSibling.Get()) {
    Core::Reference* clone = clonage.Clone(child);
    if (clone != nullptr && clone->GetTypeInfo()->IsKindOf(s_pGraphNodeType))
      static_cast<GraphNode*>(clone)->LinkToNode(this);
  }
  Pool().GetLocalMatrix(m_iDataIndex) = source.GetLocalMatrix();
  Pool().GetWorldMatrix(m_iDataIndex) = source.GetWorldMatrix();
  for (uint16_t bit : {E_GRAPHNODE_FLAG_LOCAL_DIRTY, E_GRAPHNODE_FLAG_DIRTY_PHYSICS, E_GRAPHNODE_FLAG_MOVED,
                       E_GRAPHNODE_FLAG_BOUND_DIRTY})
    SetFlag(bit, source.GetFlag(bit));
  if (IsStatic() != source.IsStatic()) {
    SetFlag(E_GRAPHNODE_FLAG_STATIC, source.IsStatic());
    OnStaticStateChanged();
  }
  for (uint16_t bit : {E_GRAPHNODE_FLAG_WORLD_FORCED, E_GRAPHNODE_FLAG_SHIFTED, E_GRAPHNODE_FLAG_FREE})
    SetFlag(bit, source.GetFlag(bit));
  return 0;
}

// ---- Resource data ------------------------------------------------------------------

void GraphNode::SetResourceData(GraphNodeRscData* data) { m_xResourceData = data; }

}  // namespace Arvenne::Graphics
