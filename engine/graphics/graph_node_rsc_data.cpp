#include "engine/graphics/graph_node_rsc_data.h"

#include "engine/core/log.h"
#include "engine/reflection/clonage.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::NodeComponentRscData, "Arvenne::Graphics::NodeComponentRscData",
                    Arvenne::Core::Reference)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::GraphNodeRscData, "Arvenne::Graphics::GraphNodeRscData",
                    Arvenne::Core::Reference)

namespace Arvenne::Graphics {

const TYPE_INFO* NodeComponentRscData::GetTypeInfo() const {
  return Core::TypeInfoTraits<NodeComponentRscData>::GetTypeInfo();
}

GraphNodeRscData::~GraphNodeRscData() { delete m_pChildren; }

const TYPE_INFO* GraphNodeRscData::GetTypeInfo() const {
  return Core::TypeInfoTraits<GraphNodeRscData>::GetTypeInfo();
}

void GraphNodeRscData::AddChild(const Core::StrongPtr<GraphNodeRscData>& child) {
  if (!child) return;
  if (m_pChildren == nullptr) m_pChildren = QV_NEW(Memory::MakeTag(Memory::OT_GraphNode)) Children();
  m_pChildren->push_back(child);
}

void GraphNodeRscData::AddComponentDesc(const Core::StrongPtr<NodeComponentRscData>& description) {
  if (description) m_aComponentDescs.push_back(description);
}

GraphNodeRscData* GraphNodeRscData::FindByName(StringId name) {
  if (m_sName == name) return this;
  if (m_pChildren == nullptr) return nullptr;
  for (const Core::StrongPtr<GraphNodeRscData>& child : *m_pChildren) {
    if (GraphNodeRscData* found = child->FindByName(name)) return found;
  }
  return nullptr;
}

void GraphNodeRscData::InitGraphNode(GraphNode* node) {
  node->SetResourceData(this);
  node->SetLocalMatrix(Math::Matrix34(m_mTransform));
  node->SetName(m_sName);
}

int GraphNodeRscData::NewGraphNodeInstance(Core::StrongPtr<GraphNode>& node) {
  if (!node) {
    node = QV_NEW(Memory::MakeTag(Memory::OT_GraphNode)) GraphNode(false);
    InitGraphNode(node.Get());
    for (const Core::StrongPtr<NodeComponentRscData>& description : m_aComponentDescs) {
      Core::StrongPtr<NodeComponent> component = description->NewNodeComponentInstance();
      if (component) node->AddComponent(component);
    }
    return 0;
  }
  // Merging: the existing node keeps its own components; the descriptions
  // are still asked, as the skinned mesh's table check compares them.
  for (const Core::StrongPtr<NodeComponentRscData>& description : m_aComponentDescs) {
    Core::StrongPtr<NodeComponent> discarded = description->NewNodeComponentInstance();
  }
  if (m_sName != node->GetStringId()) {
    QV_LOG_ERROR(Core::LOG_ASSETS, "Arvenne::Graphics::GraphNodeRscData::NewGraphNodeInstance",
                 "Trying to merge a SkinMesh with a different Hierarchy");
    return 0x10000;
  }
  return 0;
}

int GraphNodeRscData::InstantiateHierarchy(Core::StrongPtr<GraphNode>& node) {
  if (NewGraphNodeInstance(node) != 0) return 0x10000;
  if (m_pChildren == nullptr) return 0;
  for (const Core::StrongPtr<GraphNodeRscData>& child : *m_pChildren) {
    GraphNode* existing = nullptr;
    if (node) {
      for (GraphNode* walk = node->GetChildNode(); walk != nullptr && existing == nullptr;
           walk = walk->GetNextSiblingNode())
        if (walk->GetStringId() == child->GetName()) existing = walk;
    }
    if (existing != nullptr) {
      Core::StrongPtr<GraphNode> merged(existing);
      if (child->InstantiateHierarchy(merged) != 0) return 0x10000;
    } else {
      Core::StrongPtr<GraphNode> made;
      if (child->InstantiateHierarchy(made) != 0) return 0x10000;
      if (made && node) made->LinkToNode(node.Get());
    }
  }
  return 0;
}

int GraphNodeRscData::PostBuildHierarchy(GraphNode* root) {
  for (GraphNode* node = root; node != nullptr; node = GraphNode::GetNextInSubtree(node, root)) {
    GraphNodeRscData* data = node->GetResourceData();
    if (data == nullptr) continue;
    const int result = data->PostBuildGraphNodeEntity(node, root);
    if (result != 0) return result;
  }
  return 0;
}

int GraphNodeRscData::CopyFrom(GraphNodeRscData& source, Core::Clonage* clonage) {
  const int result = Reference::Copy(&source, clonage);
  if (result != 0) return result;
  m_sName = source.m_sName;
  delete m_pChildren;
  m_pChildren = nullptr;
  if (source.m_pChildren != nullptr) {
    m_pChildren = QV_NEW(Memory::MakeTag(Memory::OT_GraphNode)) Children(source.m_pChildren->size());
    static const TYPE_INFO* const s_pType = Core::TypeInfoTraits<GraphNodeRscData>::GetTypeInfo();
    for (int i = 0; i < source.m_pChildren->size(); ++i) {
      GraphNodeRscData* child = (*source.m_pChildren)[i].Get();
      if (clonage == nullptr) {
        (*m_pChildren)[i] = child;
        continue;
      }
      Core::Reference* clone = clonage->Clone(child);
      if (clone != nullptr && clone->GetTypeInfo()->IsKindOf(s_pType))
        (*m_pChildren)[i] = static_cast<GraphNodeRscData*>(clone);
    }
  }
  m_aComponentDescs = source.m_aComponentDescs;
  m_mTransform = source.m_mTransform;
  return 0;
}

int GraphNodeRscData::Copy(Core::Reference* source, Core::Clonage* clonage) {
  if (source == nullptr || clonage == nullptr) return 0x10003;
  if (!source->GetTypeInfo()->IsKindOf(Core::TypeInfoTraits<GraphNodeRscData>::GetTypeInfo())) return 0x10000;
  return CopyFrom(static_cast<GraphNodeRscData&>(*source), clonage);
}

int GraphNodeRscData::CopyShallow(GraphNodeRscData* source) {
  if (source == nullptr) return 0x10003;
  return CopyFrom(*source, nullptr);
}

}  // namespace Arvenne::Graphics
