// Shape colliders: components that contribute collision shapes to the
// physics actor of the nearest RigidBody at or above their actor.
//
// Colliders never make physics actors. While the body builds its actor it
// asks each collider to add its shape descriptions (AddShapeDesc); the
// collider remembers where its first shape landed (its shape index in the
// body's last physics actor) and from then on edits that shape when a
// property changes or its actor moves. The primitive kinds (box, capsule,
// convex, height field, plane, sphere) each own one shape description filled
// from their properties; the mesh collider turns the physics buffers of its
// actor's scene instance into shapes through the physics factory.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/gameservices/component.h"
#include "engine/math/matrix.h"
#include "engine/physics/physics_shape.h"

namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Physics {
class ConvexMesh;
class Q3DBuffer;
class QSIBuffer;
struct ActorDesc;
struct FactoryBufferCreateDesc;
}  // namespace Arvenne::Physics

namespace Arvenne::GameServices {

class RigidBody;

class ShapeCollider : public Component {
  QV_MEMBER_REGISTRY(ShapeCollider);

 public:
  ShapeCollider(Actor& owner, CreationDesc& desc);
  ~ShapeCollider() override;

  static int RegisterSubTypes(bool) { return 0; }

  // Adds this collider's shape descriptions to the body's actor description.
  virtual int AddShapeDesc(Physics::FactoryBufferCreateDesc& factoryDesc, Physics::ActorDesc& actorDesc);
  // Once the body's actor exists.
  virtual void CleanAfterActorCreation() {}

  int PostUpdate(Game::GameContext& context) override;

  RigidBody* GetBody() const { return m_pBody; }
  void SetBody(RigidBody* body) { m_pBody = body; }
  int GetShapeIndex() const { return m_iShapeIndex; }
  Physics::ShapeDesc* GetOwnDesc() const { return m_pOwnDesc; }
  // This collider's (first) shape in the body's last actor; null when the
  // body or its actor does not exist or the index is not valid.
  Physics::Shape* GetShape() const;

  bool GetShowTriangleIndex() const;
  void SetShowTriangleIndex(const bool& show);

  // inverse(body actor's world) × collider actor's world, the collider's
  // node brought up to date first; the identity on the body's own actor or
  // without a body.
  Math::Matrix34 GetLocalPoseRelativeToBody() const;
  // The rigid body of the actor, else of the nearest ancestor; null if none.
  static RigidBody* FindBody(const Actor* actor);

 protected:
  int PostObjectInit(CreationDesc& desc) override;
  int Stop(Game::GameContext& context) override;

  // The shape's pose in the body's actor (the plane turns its normal).
  virtual Math::Matrix34 GetShapeLocalPose() const { return GetLocalPoseRelativeToBody(); }
  // Steps 2 to 5 of a primitive kind's AddShapeDesc for `desc`.
  void AddOwnDesc(Physics::ShapeDesc& desc, Physics::ActorDesc& actorDesc);
  // Lets the body rebuild when the collider changes in the editor.
  void RebuildBodyInEditor();

  RigidBody* m_pBody = nullptr;
  Physics::ShapeDesc* m_pOwnDesc = nullptr;
  int m_iShapeIndex = -1;
};

class BoxCollider : public ShapeCollider {
  QV_MEMBER_REGISTRY(BoxCollider);

 public:
  BoxCollider(Actor& owner, CreationDesc& desc);
  const Math::Vector3& GetSize() const { return m_oDesc.m_vBoxSize; }
  void SetSize(const Math::Vector3& size);

 private:
  Physics::ShapeDesc m_oDesc;
};

// The capsule's axis is its actor's local Y axis.
class CapsuleCollider : public ShapeCollider {
  QV_MEMBER_REGISTRY(CapsuleCollider);

 public:
  CapsuleCollider(Actor& owner, CreationDesc& desc);
  float GetHeight() const { return m_oDesc.m_fCapsuleHeight; }
  void SetHeight(const float& height);
  float GetRadius() const { return m_oDesc.m_fCapsuleRadius; }
  void SetRadius(const float& radius);

 private:
  Physics::ShapeDesc m_oDesc;
};

class SphereCollider : public ShapeCollider {
  QV_MEMBER_REGISTRY(SphereCollider);

 public:
  SphereCollider(Actor& owner, CreationDesc& desc);
  float GetRadius() const { return m_oDesc.m_fSphereRadius; }
  void SetRadius(const float& radius);

 private:
  Physics::ShapeDesc m_oDesc;
};

// A hull, the unit cube from (0,0,0) to (1,1,1) until the game gives points.
class ConvexCollider : public ShapeCollider {
  QV_MEMBER_REGISTRY(ConvexCollider);

 public:
  ConvexCollider(Actor& owner, CreationDesc& desc);
  ~ConvexCollider() override;
  // Rebuilds the built shape's hull from the points: its result, or 0 when
  // there is no shape yet.
  int UpdateConvex(const Array<Math::Vector3>& points);
  Physics::ConvexMesh* GetConvexMesh() const { return m_xMesh.Get(); }

 protected:
  int PostObjectInit(CreationDesc& desc) override;

 private:
  Physics::ShapeDesc m_oDesc;
  Core::StrongPtr<Physics::ConvexMesh> m_xMesh;
};

// A 10 × 10 field of seeded random heights (1 to 15), 25 m between samples,
// until the terrain gives its own.
class HeightFieldCollider : public ShapeCollider {
  QV_MEMBER_REGISTRY(HeightFieldCollider);

 public:
  static constexpr uint32_t c_uiSize = 10;

  HeightFieldCollider(Actor& owner, CreationDesc& desc);
  ~HeightFieldCollider() override;
  float GetThickness() const { return m_oDesc.m_fThickness; }
  void SetThickness(const float& thickness) { m_oDesc.m_fThickness = thickness; }
  const Physics::HeightFieldShapeDesc& GetHeightFieldDesc() const { return m_oDesc; }

 private:
  Physics::HeightFieldShapeDesc m_oDesc;
  Physics::HeightFieldSample* m_pSamples = nullptr;
};

// The plane through its actor, facing along the actor's Z axis.
class PlaneCollider : public ShapeCollider {
  QV_MEMBER_REGISTRY(PlaneCollider);

 public:
  PlaneCollider(Actor& owner, CreationDesc& desc);
  int AddShapeDesc(Physics::FactoryBufferCreateDesc& factoryDesc, Physics::ActorDesc& actorDesc) override;
  int PostUpdate(Game::GameContext& context) override;
  // In the world: n·p + d = 0.
  const Math::Vector3& GetNormal() const { return m_vNormal; }
  float GetDistance() const { return m_fDistance; }

 protected:
  Math::Matrix34 GetShapeLocalPose() const override;

 private:
  void ReadPlane();

  Physics::ShapeDesc m_oDesc;
  Math::Vector3 m_vNormal{0.0f, 0.0f, 1.0f};
  float m_fDistance = 0.0f;
};

// The shapes of the scene instance its actor's render entity shows.
class MeshCollider : public ShapeCollider {
  QV_MEMBER_REGISTRY(MeshCollider);

 public:
  // The render entity of an actor: its root node (null when the actor has
  // none) and its static-mesh path.
  using RenderEntityLookup = Graphics::GraphNode* (*)(const Actor& actor, String& staticMeshPath);
  // The physics buffers of a loaded scene instance, by normalised resource
  // identifier; false when it is not loaded.
  using SceneInstanceLookup = bool (*)(const String& resourceId, const Physics::Q3DBuffer*& geometry,
                                       const Physics::QSIBuffer*& parameters);

  MeshCollider(Actor& owner, CreationDesc& desc);
  int AddShapeDesc(Physics::FactoryBufferCreateDesc& factoryDesc, Physics::ActorDesc& actorDesc) override;

  Graphics::GraphNode* GetSceneGraph() const;
  String GetStaticMeshResourcePath() const;
  int GetShapeCount() const { return m_iShapeCount; }
  bool GetUseQsiCollisionGroup() const { return m_bUseQsiCollisionGroup; }
  void SetUseQsiCollisionGroup(bool use) { m_bUseQsiCollisionGroup = use; }

  // Installed by the graphics resources (null removes them).
  static void SetRenderEntityLookup(RenderEntityLookup lookup);
  static void SetSceneInstanceLookup(SceneInstanceLookup lookup);
  // The installed look-ups, asked by the other components that build bodies
  // from a mesh (breakables): null root, or false, when none is installed.
  static Graphics::GraphNode* FindRenderEntity(const Actor& actor, String& staticMeshPath);
  static bool FindSceneInstance(const String& resourceId, const Physics::Q3DBuffer*& geometry,
                                const Physics::QSIBuffer*& parameters);

 private:
  int m_iShapeCount = 0;
  bool m_bUseQsiCollisionGroup = false;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::ShapeCollider)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::BoxCollider)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::CapsuleCollider)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::SphereCollider)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::ConvexCollider)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::HeightFieldCollider)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::PlaneCollider)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::MeshCollider)
