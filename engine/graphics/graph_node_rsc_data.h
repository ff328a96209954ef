// Descriptions of graph nodes as a loaded resource holds them: a tree of
// named transforms with component descriptions, built once by a loader,
// shared by reference counting, and instantiated into live graph nodes as
// often as needed (or merged into an existing node tree). Every node made
// from a description keeps a reference to it. Meshes, cameras and lights
// derive their own descriptions from this base.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/reference.h"
#include "engine/core/string_id.h"
#include "engine/graphics/graph_node.h"
#include "engine/math/matrix.h"

namespace Arvenne::Graphics {

// The description of one node component; each can make one component.
class NodeComponentRscData : public Core::Reference {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(NodeComponentRscData); }
  // A new component made from this description, or null.
  virtual Core::StrongPtr<NodeComponent> NewNodeComponentInstance() { return {}; }
};

class GraphNodeRscData : public Core::Reference {
 public:
  using Children = Array<Core::StrongPtr<GraphNodeRscData>, 0, Memory::OT_GraphNode>;
  using ComponentDescs = Array<Core::StrongPtr<NodeComponentRscData>, 0, Memory::OT_GraphNode>;

  GraphNodeRscData() = default;
  ~GraphNodeRscData() override;
  GraphNodeRscData(const GraphNodeRscData&) = delete;
  GraphNodeRscData& operator=(const GraphNodeRscData&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(GraphNodeRscData); }
  // Name, children (each cloned through the context), shared component
  // descriptions and transform. 0x10003 when an argument is null.
  int Copy(Core::Reference* source, Core::Clonage* clonage) override;
  // The same, but the children are shared with the source.
  virtual int CopyShallow(GraphNodeRscData* source);
  virtual void AddChild(const Core::StrongPtr<GraphNodeRscData>& child);
  virtual bool IsMesh() const { return false; }
  // With an empty pointer, a new plain graph node made from this description
  // (with its components); with a node, merges into it: 0x10000 (logged)
  // when the node is named otherwise.
  virtual int NewGraphNodeInstance(Core::StrongPtr<GraphNode>& node);
  // Work left for after the whole tree exists (skinned meshes bind their
  // limbs to it). 0 in the base.
  virtual int PostBuildGraphNodeEntity(GraphNode* node, GraphNode* root) { return 0; }

  void AddComponentDesc(const Core::StrongPtr<NodeComponentRscData>& description);
  // Pre-order search of the description tree, this description first.
  GraphNodeRscData* FindByName(StringId name);
  // Gives the node this description: resource data, local transform (the
  // first three rows of the description's), name.
  void InitGraphNode(GraphNode* node);
  // Instantiates (or merges) this description and its whole tree into
  // `node`; 0x10000 on any failure.
  int InstantiateHierarchy(Core::StrongPtr<GraphNode>& node);
  // PostBuildGraphNodeEntity over the tree under `root`, in pre-order; the
  // first failure stops the walk and is returned.
  int PostBuildHierarchy(GraphNode* root);

  StringId GetName() const { return m_sName; }
  void SetName(StringId name) { m_sName = name; }
  const Math::Matrix44& GetTransform() const { return m_mTransform; }
  void SetTransform(const Math::Matrix44& transform) { m_mTransform = transform; }
  // Null while the description has no child.
  const Children* GetChildren() const { return m_pChildren; }
  int GetChildCount() const { return m_pChildren != nullptr ? m_pChildren->size() : 0; }
  const ComponentDescs& GetComponentDescs() const { return m_aComponentDescs; }

 private:
  int CopyFrom(GraphNodeRscData& source, Core::Clonage* clonage);

  StringId m_sName;
  Children* m_pChildren = nullptr;
  ComponentDescs m_aComponentDescs;
  Math::Matrix44 m_mTransform{0.0f, 0.0f, 0.0f};
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::NodeComponentRscData)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::GraphNodeRscData)
