// An element fixed on a spline track part: an actor that knows its distance
// along the part's track spline and, while the race runs, registers that
// point with the track manager as a marker so that distances to it can be
// measured. Triggers (track_trigger.h), the game's pace notes and
// checkpoints, and the race's scenaric cameras derive from it.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/resource/resource_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/gameservices/previewable_camera.h"

namespace Arvenne::Racing {

class Tz5SplineTrackPart;
class Tz5TrackManager;

class Tz5TrackFixedElement : public GameServices::PreviewableCamera {
  QV_MEMBER_REGISTRY(Tz5TrackFixedElement);

 public:
  static constexpr const char* c_pDefaultGizmoIcon = "DATA:/ENGINE/EDITOR/TRACK_ELEMENT.QTX";

  Tz5TrackFixedElement(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5TrackFixedElement() override;

  // References the owner actor of the component (null: none) in "Spline
  // Track Part".
  void SetSplineTrackPart(GameServices::Component* component);
  // The referenced actor's spline part, resolved again; null when none.
  Tz5SplineTrackPart* GetSplineTrackPart() const;
  // Along the part's track spline, where the actor stands nearest to it.
  float GetDistance() const { return m_fDistance; }
  // The track manager's marker of this element; -1 while unregistered.
  int32_t GetMarkerId() const { return m_iMarkerId; }
  const String& GetGizmoIconPath() const { return m_sGizmoIcon; }

  // Draws the element in the debug display once the render utilities exist.
  int Manage(Game::GameContext& context) override;
  // Draws the icon in the editor once the gizmo manager exists.
  int DrawGizmo(const Graphics::ViewContext& view) override;
  // "Position": the distance follows the actor.
  void OnActorPropertyModified(const StringId& property, bool flag) override;

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  // Measures the distance and, outside the editor, registers the marker.
  int Start(Game::GameContext& context) override;
  // Removes the marker.
  int Stop(Game::GameContext& context) override;

  // The distance of the owner's nearest point on the part's track spline,
  // when the part has one.
  void UpdateDistance();
  // Whether the game runs inside the editor.
  static bool IsEditor(const Game::GameContext& context);

  int32_t m_iMarkerId = -1;
  // The manager that holds the marker: a level's element may stop after
  // the next level's manager has started, and must not remove its marker.
  Tz5TrackManager* m_pMarkerManager = nullptr;
  GameServices::EntityProperty m_oSplineTrackPart;
  float m_fDistance = 0.0f;
  // The icon's texture, loaded by the editor's resource loaders; the path
  // is the "Gizmo Icon" property.
  Core::StrongPtr<Core::IResourcePtrHolder> m_xGizmoIcon;
  String m_sGizmoIcon;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5TrackFixedElement)
