// The node of the scene graph: a named, reference-counted object with a
// parent, an ordered list of children, a local and a world transform, sixteen
// state flags, optional components and an optional link to the description it
// was built from. Everything drawable or cullable is a graph node or hangs
// below one; every scene's root is one.
//
// A node stores neither its transforms nor its flags: it owns one slot of the
// graph node chunk pool and keeps the slot's index. Every read and write goes
// through the pool, and every flag change is reported to it, so that the pool
// can bring world matrices up to date once per frame chunk by chunk (see
// graph_node_chunk_pool.h). The node's own update operations do the same work
// at once for callers that cannot wait for the frame.
//
// Children are owned: a parent holds its first child, each child its next
// sibling. Nodes are created, linked and moved on the main thread only.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/namable.h"
#include "engine/core/reference.h"
#include "engine/core/string_id.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/reflection/type_info_traits.h"
#include "engine/resource/four_cc.h"

namespace Arvenne::Core {
class Clonage;
}

namespace Arvenne::Graphics {

class GraphNodeRscData;

enum GraphNodeFlag : uint16_t {
  // The local transform changed: the world matrix must be recomputed.
  E_GRAPHNODE_FLAG_LOCAL_DIRTY = 0x0001,
  // The world changed since physics last looked.
  E_GRAPHNODE_FLAG_DIRTY_PHYSICS = 0x0002,
  // The world matrix changed in the latest update.
  E_GRAPHNODE_FLAG_MOVED = 0x0004,
  // The world bound must be recomputed.
  E_GRAPHNODE_FLAG_BOUND_DIRTY = 0x0008,
  // The node does not move; static nodes sit apart from dynamic ones.
  E_GRAPHNODE_FLAG_STATIC = 0x0010,
  // The world matrix was written directly and is already valid.
  E_GRAPHNODE_FLAG_WORLD_FORCED = 0x0040,
  // The world origin moved under this node.
  E_GRAPHNODE_FLAG_SHIFTED = 0x0080,
  // The static state is the node's own, not inherited from a new parent.
  E_GRAPHNODE_FLAG_OWN_STATIC_STATE = 0x0200,
  // The slot is free (never set on a live node).
  E_GRAPHNODE_FLAG_FREE = 0x0400,
};

// What a parent hands down to its direct children when its transform changes:
// everything but its static state, its own-static mark and the free mark.
constexpr uint16_t c_uiGraphNodeInheritedFlags = 0xF9EF;

// The base of node components: behaviour attached to a node and cloned with
// it.
class NodeComponent : public Core::Reference {
 public:
  ~NodeComponent() override = default;
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(NodeComponent); }
  // The component's kind; the base has the zero code.
  virtual Core::FourCC GetType() const { return Core::FourCC(0u); }
  // A new copy, or null.
  virtual Core::StrongPtr<NodeComponent> Clone() const = 0;

 protected:
  NodeComponent() = default;
};

using NodeComponentContainer = Array<Core::StrongPtr<NodeComponent>, 0, Memory::OT_GraphNode>;

class GraphNode : public Core::Namable {
 public:
  explicit GraphNode(bool keepStaticState = false);
  ~GraphNode() override;
  GraphNode(const GraphNode&) = delete;
  GraphNode& operator=(const GraphNode&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(GraphNode); }
  // Copies `source` (a graph node) with its components and, through the
  // clone context, its children. 0x10003 when either argument is null,
  // 0x10000 when the source is no graph node.
  int Copy(Core::Reference* source, Core::Clonage* clonage) override;
  virtual int CopyBaseAndChildren(GraphNode& source, Core::Clonage& clonage);
  // Tells the scene the node belongs to that it became static or dynamic.
  virtual void OnStaticStateChanged();

  // Registers (or removes) the creatable graph classes of this area with the
  // class registry: GraphNode, SceneGraph and GraphNodeRscData.
  static int RegisterSubTypes(bool registering);

  // ---- Hierarchy
  // Makes the node the first child of `parent` (null: unlinks it). Linking to
  // the current parent changes nothing; linking below the node itself or one
  // of its descendants is refused with a logged error.
  void LinkToNode(GraphNode* parent);
  // Detaches the node from its parent; its world matrix keeps its value.
  void Unlink();
  // Destroys every child's subtree, depth first, and unlinks the children.
  void DestroyChildrenHierarchy();

  GraphNode* GetRootNode();
  const GraphNode* GetRootNode() const;
  GraphNode* GetParentNode() const { return m_pParent; }
  GraphNode* GetChildNode() const { return m_xFirstChild.Get(); }
  GraphNode* GetNextSiblingNode() const { return m_xNextSibling.Get(); }
  GraphNode* GetPreviousSiblingNode() const { return m_pPreviousSibling; }
  uint8_t GetDepth() const { return m_uiDepth; }
  int GetChildrenCount() const;
  // The node and all its descendants.
  int GetHierarchyCount() const;
  // Pre-order search of the subtree, this node first; null if none.
  GraphNode* Find(StringId name);
  // Walking the sibling chain from this node: the node whose next sibling is
  // `node`, or null.
  GraphNode* GetNodeWithSiblingEqual(GraphNode* node);
  void ComputeDepth();
  // The node after `node` in a pre-order walk of the subtree of `start`, or
  // null at its end; the one walk every subtree operation uses.
  static GraphNode* GetNextInSubtree(GraphNode* node, const GraphNode* start);
  // This node or one of its ancestors is `node`.
  bool IsInHierarchyOf(const GraphNode* node) const;

  // ---- Transforms (references into the chunk pool)
  const Math::Matrix34& GetLocalMatrix() const { return Pool().GetLocalMatrix(m_iDataIndex); }
  const Math::Matrix34& GetWorldMatrix() const { return Pool().GetWorldMatrix(m_iDataIndex); }
  const Math::Matrix34* GetLocalMatrixPtr() const { return &Pool().GetLocalMatrix(m_iDataIndex); }
  const Math::Matrix34* GetWorldMatrixPtr() const { return &Pool().GetWorldMatrix(m_iDataIndex); }
  void SetLocalMatrix(const Math::Matrix34& m);
  void SetLocalPosition(const Math::Vector3& v);
  // Writes the world matrix as it is; the local one is left alone.
  void ForceWorldMatrix(const Math::Matrix34& m);
  // The world matrix becomes `m` now, and the local one follows from the
  // parent's current world matrix. Under a parent whose transform cannot be
  // inverted nothing changes and an error is logged.
  void SetWorldMatrix(const Math::Matrix34& m);
  void SetWorldPosition(const Math::Vector3& p);
  Math::Vector3 GetWorldPosition() const { return GetWorldMatrix().GetTranslation(); }
  // Moves both transforms by -v and marks the node shifted.
  void ShiftOrigin(const Math::Vector3& v);

  // ---- Immediate update
  void Update() { UpdateObjectTM(); }
  void UpdateObjectTM();
  // Hands the node's flags down to its direct children and clears its local
  // dirty flag.
  void PropagateHierarchicalFlag();
  // Updates the subtree of `node`, parents before children.
  static void UpdateHierarchy(GraphNode* node);
  // Updates the parent chain from the root down, then this node.
  void UpdateParent();

  // ---- Flags (every change is reported to the pool)
  bool GetFlag(uint16_t mask) const { return (GetGraphNodeData()->m_uiFlags & mask) != 0; }
  uint16_t GetFlags() const { return GetGraphNodeData()->m_uiFlags; }
  void SetFlags(uint16_t flags);
  void EnableFlag(uint16_t mask);
  void DisableFlag(uint16_t mask);
  void SetFlag(uint16_t mask, bool on);
  void SetAndPropagateFlag(uint16_t mask, bool on);
  void EnableAndPropagateFlag(uint16_t mask);
  // Whether the world changed since the last call.
  bool GetAndResetDirtyPhysicsFlag();
  void SetStatic(bool isStatic, bool recursive);
  bool IsStatic() const { return GetFlag(E_GRAPHNODE_FLAG_STATIC); }
  void UpdateBudget();
  uint8_t GetBudgetFlag() const { return m_uiBudgetFlag; }

  // ---- Slot
  // The index of the node's slot in the chunk pool.
  int32_t GetGraphNodeDataIndex() const { return m_iDataIndex; }
  GraphNodeData* GetGraphNodeData() const { return Pool().GetGraphNodeData(m_iDataIndex); }
  // Called by the pool when the node's slot moves: adopt the slot and, when
  // asked, place the children's slots below it again.
  void RemapGraphNodeData(GraphNodeData* data, bool relinkChildren);
  // Adopts the slot and rewrites the children's parent slot, moving nothing.
  void RemapGraphNodeDataOptim(GraphNodeData* data);

  // ---- Components
  void AddComponent(const Core::StrongPtr<NodeComponent>& component);
  void AllocComponent();
  void ClearComponents();
  NodeComponent* GetComponent(const Core::FourCC& type) const;
  // Removes every component of that type and returns the first one.
  Core::StrongPtr<NodeComponent> RemoveComponent(const Core::FourCC& type);
  NodeComponentContainer* GetComponents() const { return m_pComponents; }
  NodeComponentContainer* GetComponentContainer() const { return m_pComponents; }
  int CopyComponents(GraphNode& source);

  // ---- Description the node was built from
  void SetResourceData(GraphNodeRscData* data);
  GraphNodeRscData* GetResourceData() const { return m_xResourceData.Get(); }

  // Raised by the frame loop while the world's post-update runs.
  static bool s_bAllowUpdate;
  // Budget group counting dynamic linked nodes ("DynamicGraphNode"); set at
  // start-up, 0xFFFF while there is none.
  static uint16_t s_iGraphNodeGroupId;

 protected:
  // `ownChunk` gives the node a fresh chunk of its own (scene roots).
  GraphNode(bool ownChunk, bool keepStaticState);

  // Clears the bound-dirty flag without reporting it: clearing it changes
  // nothing the pool tracks, and the bound jobs that call it run on workers
  // that must not write chunk records.
  void ClearBoundDirtyFlag() { GetGraphNodeData()->m_uiFlags &= static_cast<uint16_t>(~E_GRAPHNODE_FLAG_BOUND_DIRTY); }

 private:
  static GraphNodeChunkPool& Pool() { return GraphNodeChunkPool::s_oInstance; }
  void Init(bool ownChunk, bool keepStaticState);
  // Takes the node out of its parent's child list (the pool's part done by
  // the caller).
  void DetachFromParent();
  // The hierarchical part of Unlink, with the pool's move forced even when
  // it cannot have a chunk; used where the node must be detached.
  void UnlinkInternal();
  // The inverse of the parent's world matrix; false (logged) when it has
  // none.
  bool GetParentWorldInverse(Math::Matrix34& out, const char* caller) const;

  GraphNode* m_pParent = nullptr;
  Core::StrongPtr<GraphNode> m_xFirstChild;
  Core::StrongPtr<GraphNode> m_xNextSibling;
  GraphNode* m_pPreviousSibling = nullptr;
  NodeComponentContainer* m_pComponents = nullptr;
  Core::StrongPtr<GraphNodeRscData> m_xResourceData;
  int32_t m_iDataIndex = -1;
  uint8_t m_uiDepth = 0;
  uint8_t m_uiBudgetFlag = 0;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::GraphNode)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::NodeComponent)
