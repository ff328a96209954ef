#include "racing/track/track_control_points.h"

#include "engine/gameservices/actor.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TrackBorders, "Tz5TrackBorders", Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TrackOuterBorders, "Tz5TrackOuterBorders",
                          Arvenne::Racing::Tz5TrackBorders)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TrackAINodeMarker, "Tz5TrackAINodeMarker",
                          Arvenne::Racing::Tz5TrackBorders)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5TrackBorders)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5TrackOuterBorders)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5TrackAINodeMarker)

namespace Arvenne::Racing {

namespace {

// A property stored in a record that the component holds by value: the
// record's field is read and written in place.
template <class C, class S, class T>
class NestedMemberTraits final : public Core::TypedMemberTraits<T> {
 public:
  NestedMemberTraits(StringId name, S C::*record, T S::*field)
      : Core::TypedMemberTraits<T>(name, 0), m_pRecord(record), m_pField(field) {}

  void* GetValuePtr(Core::MemberRegistry* object) const override {
    return object != nullptr ? &(static_cast<C*>(object)->*m_pRecord.*m_pField) : nullptr;
  }

 protected:
  T Load(const Core::MemberRegistry* object) const override {
    return static_cast<const C*>(object)->*m_pRecord.*m_pField;
  }
  void Store(Core::MemberRegistry* object, const T& value) override {
    static_cast<C*>(object)->*m_pRecord.*m_pField = value;
  }

 private:
  S C::*m_pRecord;
  T S::*m_pField;
};

template <class C, class S, class T>
Core::MemberTraitsInterface* MakeNestedMember(const char* name, S C::*record, T S::*field) {
  return QV_NEW(Core::c_uiMemberTraitsTag) NestedMemberTraits<C, S, T>(StringId(name), record, field);
}

// Widths are never negative: a value that is not above 0 is 0.
float PositiveWidth(float width) { return width > 0.0f ? width : 0.0f; }

}  // namespace

// ---- records ------------------------------------------------------------------------

void Tz5BorderOffset::Lerp(Tz5BorderOffset& out, const Tz5BorderOffset& a, const Tz5BorderOffset& b, float t) {
  if (a.m_bEnabled) {
    out.m_fLeft = a.m_fLeft + (b.m_fLeft - a.m_fLeft) * t;
    out.m_fRight = a.m_fRight + (b.m_fRight - a.m_fRight) * t;
  } else {
    out.m_fLeft = a.m_fLeft;
    out.m_fRight = a.m_fRight;
  }
}

void Tz5TrackAINodeData::Lerp(Tz5TrackAINodeData& out, const Tz5TrackAINodeData& a, const Tz5TrackAINodeData& b,
                              float t) {
  Tz5BorderOffset::Lerp(out.m_oAIBorders, a.m_oAIBorders, b.m_oAIBorders, t);
  out.m_bAICanOvertake = a.m_bAICanOvertake;
  out.m_bAIUseWallAvoidance = a.m_bAIUseWallAvoidance;
  out.m_fRatioCurveSensitivity = a.m_fRatioCurveSensitivity;
  out.m_fRatioTargetDistance = a.m_fRatioTargetDistance;
  out.m_fMaxRatioOffset = a.m_fMaxRatioOffset;
  out.m_fProbabilityToUseOffsetRatio = a.m_fProbabilityToUseOffsetRatio;
  out.m_fMaxSpeed = a.m_fMaxSpeed;
  out.m_fMaxTargetDistance = a.m_fMaxTargetDistance;
  out.m_fMaxDistanceJumps = a.m_fMaxDistanceJumps;
  out.m_fAngle = a.m_oAIBorders.m_bEnabled ? a.m_fAngle + (b.m_fAngle - a.m_fAngle) * t : a.m_fAngle;
}

// ---- Tz5TrackBorders ------------------------------------------------------------------

void Tz5TrackBorders::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Symmetrical Borders", &Tz5TrackBorders::m_bSymmetricalBorders));
  map.Add(MakeNestedMember("Interpolated Borders", &Tz5TrackBorders::m_oBorders, &Tz5BorderOffset::m_bEnabled));
  map.Add(Core::MakePropertyMember("Left Border Width", &Tz5TrackBorders::GetLeftBorderWidth,
                                   &Tz5TrackBorders::SetLeftBorderWidth));
  map.Add(Core::MakePropertyMember("Right Border Width", &Tz5TrackBorders::GetRightBorderWidth,
                                   &Tz5TrackBorders::SetRightBorderWidth));
}

Tz5TrackBorders::Tz5TrackBorders(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {}

Tz5TrackBorders::~Tz5TrackBorders() = default;

void Tz5TrackBorders::SetLeftBorderWidth(float width) { m_oBorders.m_fLeft = PositiveWidth(width); }

void Tz5TrackBorders::SetRightBorderWidth(float width) { m_oBorders.m_fRight = PositiveWidth(width); }

void Tz5TrackBorders::OnPropertyModified(const StringId&, bool) {
  const GameServices::Actor* owner = GetOwner();
  if (m_bSymmetricalBorders && owner != nullptr && owner->IsInitialized()) m_oBorders.m_fRight = m_oBorders.m_fLeft;
}

int Tz5TrackBorders::PostObjectInit(GameServices::CreationDesc&) { return 0; }

// ---- Tz5TrackOuterBorders ---------------------------------------------------------------

void Tz5TrackOuterBorders::DeclareMyMembers(Core::MemberMap&) {}

Tz5TrackOuterBorders::Tz5TrackOuterBorders(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Tz5TrackBorders(owner, desc) {}

Tz5TrackOuterBorders::~Tz5TrackOuterBorders() = default;

int Tz5TrackOuterBorders::PostObjectInit(GameServices::CreationDesc&) { return 0; }

// ---- Tz5TrackAINodeMarker ---------------------------------------------------------------

void Tz5TrackAINodeMarker::DeclareMyMembers(Core::MemberMap& map) {
  using M = Tz5TrackAINodeMarker;
  using D = Tz5TrackAINodeData;
  map.Add(MakeNestedMember("AI Can Overtake", &M::m_oData, &D::m_bAICanOvertake));
  map.Add(MakeNestedMember("AI Use Wall Avoidance", &M::m_oData, &D::m_bAIUseWallAvoidance));
  map.Add(MakeNestedMember("Ratio Curve Sensitivity", &M::m_oData, &D::m_fRatioCurveSensitivity));
  map.Add(MakeNestedMember("Ratio Target Distance", &M::m_oData, &D::m_fRatioTargetDistance));
  map.Add(MakeNestedMember("Max Ratio Offset", &M::m_oData, &D::m_fMaxRatioOffset));
  map.Add(MakeNestedMember("Probability To Use OffsetRatio", &M::m_oData, &D::m_fProbabilityToUseOffsetRatio));
  map.Add(MakeNestedMember("Max Distance Jumps", &M::m_oData, &D::m_fMaxDistanceJumps));
  map.Add(MakeNestedMember("Max Speed", &M::m_oData, &D::m_fMaxSpeed));
  map.Add(MakeNestedMember("Max Target Distance", &M::m_oData, &D::m_fMaxTargetDistance));
  map.Add(MakeNestedMember("Angle", &M::m_oData, &D::m_fAngle));
}

Tz5TrackAINodeMarker::Tz5TrackAINodeMarker(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Tz5TrackBorders(owner, desc) {
  m_oBorders.m_fLeft = c_fDefaultMarkerWidth;
  m_oBorders.m_fRight = c_fDefaultMarkerWidth;
}

Tz5TrackAINodeMarker::~Tz5TrackAINodeMarker() = default;

int Tz5TrackAINodeMarker::PostObjectInit(GameServices::CreationDesc&) { return 0; }

}  // namespace Arvenne::Racing
