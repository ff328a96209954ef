// Multi-path networks: several fast paths joined into a directed graph of
// sections that may branch and close into a loop. The network is an actor
// carrying Tz5MultiPath; each section is one of its child actors carrying
// Tz5MultiPathSection, whose own children are the section's control points.
// Each section names the sections that follow it ("SectionsAfter"), the
// network its first section. At start the network walks the graph from the
// first section, builds one fast path per reachable section and lists the
// sections in visiting order (at most c_iMaxSections). In the editor the
// network and its sections draw their paths, names, arrows and the AI's
// lateral limits, and sections follow their control points as they move.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color.h"
#include "engine/core/intrusive.h"
#include "engine/core/name_table.h"
#include "engine/core/string_enumeration.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/entity_holder.h"

namespace Arvenne::Racing {

class Tz5FastPath;
class Tz5MultiPath;

// Whether the AI may take a section: NEVER, ALWAYS, AVAILABLE_BY_PLAYER.
QV_NAME_TABLE_ENUM(Tz5MultiPathAvailability);

class Tz5MultiPathSection : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5MultiPathSection);

 public:
  enum Availability : int { E_AVAILABILITY_NEVER = 0, E_AVAILABILITY_ALWAYS = 1, E_AVAILABILITY_BY_PLAYER = 2 };

  // Width on either side of the path where no AI node marker limits it.
  static constexpr float c_fDefaultBorderWidth = 15.0f;
  // Distance between two border samples.
  static constexpr float c_fBorderStep = 0.2f;

  Tz5MultiPathSection(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  // Leaves the network that lists it (its entry becomes null, the count
  // stays) and the successor lists of the sections listed with it, then
  // destroys its path.
  ~Tz5MultiPathSection() override;

  // In the editor: the path follows its control points; borders and path
  // drawn as switched on.
  int Manage(Game::GameContext& context) override;

  // Appends the resolved "SectionsAfter" to the successors (without emptying
  // them first), then builds a new path from the section's actor: a
  // Tz5FastValuePath with `valuePath`, a Tz5FastPath otherwise.
  void Rebuild(bool valuePath);
  // With a path: destroys it and empties the successors.
  void Clear();
  // The path's spline in "Debug Color", the actor's name half-way along it
  // and an arrow head 10 m further (or at the end) pointing the way. Without
  // a path, rebuilds the section instead and draws nothing this time.
  void DrawPath(bool drawFlag);
  // The AI's lateral limits along the path as a zigzag line strip, sampled
  // every c_fBorderStep: 15 m each side until a control point carries a
  // Tz5AINodeTrackMarker, whose limits hold from there on (blended towards
  // the next marker's when it asks for interpolation).
  void DrawTrackBorders();

  // ---- editor buttons
  // In a network: Clear, then Rebuild with the network's "ValuePath".
  void RebuildSection();
  // Flips the display flag and hands it to every racing control point below
  // the section.
  void ToggleRacingCPDisplay();

  Tz5FastPath* GetPath() const { return m_pPath; }
  const Array<Tz5MultiPathSection*>& GetSuccessors() const { return m_aSuccessors; }
  Array<Tz5MultiPathSection*>& GetModifiableSuccessors() { return m_aSuccessors; }
  // The sections named by "SectionsAfter" (appended; null clears nothing).
  void AddSectionAfter(const Tz5MultiPathSection* section);
  GameServices::EntityPropertyVector& GetSectionsAfter() { return m_oSectionsAfter; }
  // The network listing the section, or null.
  Tz5MultiPath* GetNetwork() const { return m_xNetwork.Get(); }
  void SetNetwork(Tz5MultiPath* network) { m_xNetwork = network; }

  bool GetDebugDraw() const { return m_bDebugDraw; }
  void SetDebugDraw(bool draw) { m_bDebugDraw = draw; }
  bool GetShowTrackBorder() const { return m_bShowTrackBorder; }
  void SetShowTrackBorder(bool show) { m_bShowTrackBorder = show; }
  const Graphics::Color& GetDebugColor() const { return m_oDebugColor; }
  const Graphics::Color& GetDebugColorBorder() const { return m_oDebugColorBorder; }
  int GetAvailabilityModeAI() const { return m_oAvailabilityModeAI.GetIntValue(); }
  bool GetRacingCPDisplay() const { return m_bRacingCPDisplay; }
  void SetRacingCPDisplay(bool display) { m_bRacingCPDisplay = display; }

 protected:
  // Manage callback.
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  // Resolves the road source of a Tz5FastPathComp on the same actor.
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override { return 0; }

 private:
  void DestroyPath();

  Array<Tz5MultiPathSection*> m_aSuccessors;
  Tz5FastPath* m_pPath = nullptr;
  bool m_bDebugDraw = false;
  bool m_bShowTrackBorder = false;
  Graphics::Color m_oDebugColor{0.0f, 0.0f, 1.0f, 0.75f};
  Graphics::Color m_oDebugColorBorder{0.0f, 1.0f, 1.0f, 0.5f};
  GameServices::EntityPropertyVector m_oSectionsAfter;
  Core::GenericStringEnum m_oAvailabilityModeAI;
  bool m_bRacingCPDisplay = false;
  GameServices::EntityProperty m_oAnticipatedStartDummy;
  Core::WeakPtr<Tz5MultiPath> m_xNetwork;
};

class Tz5MultiPath : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5MultiPath);

 public:
  static constexpr int c_iMaxSections = 64;

  Tz5MultiPath(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5MultiPath() override;

  // In the editor: borders and paths of the listed sections, as switched on.
  int Manage(Game::GameContext& context) override;
  // Moves the spline of every listed section with the world origin.
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;

  // The graph walk from `section`: lists and builds it unless listed, closes
  // the loop at a section without successors or leading back to the first
  // listed one, then visits its successors in order. 0, or 0x10000 when
  // `strict` is set and a section closing the loop branches, or when the
  // network is full (logged).
  int AddSection(Tz5MultiPathSection* section, bool strict);
  // Every section of the network's children loses its path and successors;
  // the list is emptied.
  void ClearSections();
  int GetSectionCount() const { return m_iSectionCount; }
  // The listed section (null when destroyed since, or for an index that is
  // not listed).
  Tz5MultiPathSection* GetSection(int index) const;
  // A listed section going away: its first entry becomes null.
  void ForgetSection(const Tz5MultiPathSection* section);
  // The resolved "FirstSection", or null.
  Tz5MultiPathSection* GetFirstSection();
  void SetFirstSection(const Tz5MultiPathSection* section);

  // ---- editor buttons
  // ClearSections, then the walk from the first section, branching loops
  // accepted.
  void RebuildSections();
  // Flips the display flag, hands it to every racing control point below the
  // network and copies it into every section below it.
  void ToggleRacingCPDisplay();

  bool GetValuePath() const { return m_bValuePath; }
  void SetValuePath(bool valuePath) { m_bValuePath = valuePath; }
  bool GetLoop() const { return m_bLoop; }
  void SetLoop(bool loop) { m_bLoop = loop; }
  bool GetDebugDraw() const { return m_bDebugDraw; }
  void SetDebugDraw(bool draw) { m_bDebugDraw = draw; }
  bool GetShowTrackBorder() const { return m_bShowTrackBorder; }
  void SetShowTrackBorder(bool show) { m_bShowTrackBorder = show; }
  bool GetRacingCPDisplay() const { return m_bRacingCPDisplay; }

 protected:
  // Shift and manage callbacks.
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  // The walk from the first section (strict); 0 without one or when it has
  // no control points.
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;

 private:
  GameServices::EntityProperty m_oFirstSection;
  Tz5MultiPathSection* m_apSections[c_iMaxSections] = {};
  int32_t m_iSectionCount = 0;
  bool m_bValuePath = true;
  bool m_bDebugDraw = false;
  bool m_bShowTrackBorder = false;
  bool m_bLoop = true;
  bool m_bRacingCPDisplay = false;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5MultiPathSection)
QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5MultiPath)
