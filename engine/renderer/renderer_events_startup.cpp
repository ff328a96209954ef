// The particle manager's event and the renderer's budget groups. The graph
// node group's id is kept in 16 bits, where the scene graph's nodes read it.
#include <cstdint>

#include "engine/core/events/event.h"
#include "engine/core/startup_registration.h"
#include "engine/graphics/graph_node.h"
#include "engine/memory/budget.h"

namespace Arvenne::Graphics {
namespace {

QV_STARTUP_FUNCTION(RegisterRendererEvents) {
  // Listeners subscribe by this exact spelling.
  static const Core::EventDef s_evParticlesUpdated("ParticuleUpdated", "s");
}

QV_STARTUP_FUNCTION(RegisterRendererBudgets) {
  using Core::Budget;
  const int graphNodeGroup = Budget::CreateGroup(StringId("DynamicGraphNode", StringId::ST_Copy), false, 100000000);
  if (graphNodeGroup >= 0) GraphNode::s_iGraphNodeGroupId = static_cast<uint16_t>(graphNodeGroup);
  static const int s_iDrawCallsBudgetGroup = Budget::CreateGroup(StringId("DrawCalls", StringId::ST_Copy), false, -1);
  static const int s_iInstancesBudgetGroup = Budget::CreateGroup(StringId("Instances", StringId::ST_Copy), false, -1);
  static const int s_iPrimitivesBudgetGroup =
      Budget::CreateGroup(StringId("Primitives", StringId::ST_Copy), false, -1);
  (void)s_iDrawCallsBudgetGroup;
  (void)s_iInstancesBudgetGroup;
  (void)s_iPrimitivesBudgetGroup;
}

}  // namespace
}  // namespace Arvenne::Graphics
