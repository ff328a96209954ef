// The physics introspector's window: the developer's list of a scene's
// actors, drawn with Dear ImGui over the rows the scene debug code computes.
#include <imgui.h>

#include "engine/graphics/render_utils.h"
#include "engine/physics/bullet/bt_scene_debug.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_shape.h"

namespace Arvenne::Physics::SceneDebug {

using Math::Vector3;

bool DrawIntrospector(const Scene::ActorArray& actors, Vector3* focus, const Vector3& cameraPosition,
                      float maxDistance) {
  IntrospectorSettings& settings = GetIntrospectorSettings();
  ImGui::Checkbox("Collapse Shape Per Actor", &settings.bCollapse);
  ImGui::Checkbox("Focus on Select", &settings.bFocusOnSelect);
  ImGui::RadioButton("Order per Shape count", &settings.iOrder, IntrospectorSettings::ORDER_SHAPES);
  ImGui::SameLine();
  ImGui::RadioButton("Order per Triangle count", &settings.iOrder, IntrospectorSettings::ORDER_TRIANGLES);
  const bool clear = ImGui::Button("Clear Selection");
  ImGui::Separator();
  ImGui::Columns(3, "##PhysicsIntrospectorGeometry", false);
  const uint32_t kinds[] = {Shape::E_SPHERE, Shape::E_PLANE, Shape::E_CAPSULE, Shape::E_BOX,
                            Shape::E_CONVEX, Shape::E_TRIANGLE_MESH, Shape::E_HEIGHT_FIELD};
  for (uint32_t kind : kinds) {
    ImGui::Checkbox(GetGeometryLabel(kind), &settings.abGeometry[kind]);
    ImGui::NextColumn();
  }
  ImGui::Columns(1);
  ImGui::Checkbox("Static", &settings.bListStatic);
  ImGui::SameLine();
  ImGui::Checkbox("Dynamic", &settings.bListDynamic);

  Array<IntrospectorRow> rows;
  IntrospectorTotals totals;
  CollectIntrospectorRows(actors, settings, rows, totals, Graphics::GetRenderUtils(), cameraPosition, maxDistance);
  ImGui::Text("Total: Actors %d Shapes %d", totals.iActors, totals.iShapes);
  ImGui::Text("Selected: Actors %d Shapes %d Triangles %d", totals.iSelectedActors, totals.iSelectedShapes,
              totals.iSelectedTriangles);

  bool focused = false;
  ImGui::BeginChild("PhysX Introspector");
  ImGui::Columns(5, "##PhysicsIntrospectorRows");
  for (const char* title : {"NAME", "STATIC", "TYPE", "SHAPES", "TRIANGLES"}) {
    ImGui::TextUnformatted(title);
    ImGui::NextColumn();
  }
  ImGui::Separator();
  for (int i = 0; i < rows.size(); ++i) {
    const IntrospectorRow& row = rows[i];
    ImGui::PushID(i);
    if (ImGui::Selectable(row.pActor->GetName(), row.pActor->IsSelected(), ImGuiSelectableFlags_SpanAllColumns)) {
      const bool select = !row.pActor->IsSelected();
      row.pActor->SetActorFlag(Actor::E_ACTOR_FLAG_SELECTED, select);
      if (select && settings.bFocusOnSelect && focus != nullptr) {
        *focus = row.pActor->GetWorldPositionDirectly();
        focused = true;
      }
    }
    ImGui::NextColumn();
    ImGui::TextUnformatted(row.bStatic ? "STATIC" : "DYNAMIC");
    ImGui::NextColumn();
    ImGui::TextUnformatted(row.sType.c_str());
    ImGui::NextColumn();
    ImGui::Text("%d", row.iShapes);
    ImGui::NextColumn();
    ImGui::Text("%d", row.iTriangles);
    ImGui::NextColumn();
    ImGui::PopID();
  }
  ImGui::Columns(1);
  ImGui::EndChild();
  if (clear) {
    for (const IntrospectorRow& row : rows) row.pActor->SetActorFlag(Actor::E_ACTOR_FLAG_SELECTED, false);
  }
  return focused;
}

}  // namespace Arvenne::Physics::SceneDebug
