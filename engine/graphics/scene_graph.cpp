#include "engine/graphics/scene_graph.h"

#include "engine/graphics/scene_manager.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::SceneGraph, "Arvenne::Graphics::SceneGraph", Arvenne::Graphics::GraphNode)

namespace Arvenne::Graphics {

SceneGraph::SceneGraph() : GraphNode(true, true) {}

SceneGraph::~SceneGraph() { Destroy(); }

const TYPE_INFO* SceneGraph::GetTypeInfo() const { return Core::TypeInfoTraits<SceneGraph>::GetTypeInfo(); }

int SceneGraph::Create() {
  m_xSceneManager = QV_NEW(Memory::MakeTag(Memory::OT_GraphNode)) SceneManager();
  const int result = m_xSceneManager->Create(this);
  if (result == 0) SetName(StringId("SceneGraphRoot", StringId::ST_Static));
  return result;
}

int SceneGraph::Destroy() {
  m_xSceneManager = nullptr;
  return 0;
}

void SceneGraph::AddNodeEvent(GraphNode* node) {
  if (m_xSceneManager) m_xSceneManager->OnNodeEvent(node, NODE_EVENT_LINKED);
}

void SceneGraph::RemoveNodeEvent(GraphNode* node) {
  if (m_xSceneManager) m_xSceneManager->OnNodeEvent(node, NODE_EVENT_UNLINKED);
}

void SceneGraph::UpdateHierarchy() { GraphNodeChunkPool::s_oInstance.Update(this); }

void SceneGraph::UpdateManager() {
  if (m_xSceneManager) m_xSceneManager->Update();
}

}  // namespace Arvenne::Graphics
