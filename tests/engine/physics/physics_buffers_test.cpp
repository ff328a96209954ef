#include "engine/physics/physics_buffers.h"

#include <gtest/gtest.h>

using namespace Arvenne::Physics;

TEST(QSIBuffer, ExpectedCountsAndReadFlags) {
  QSIBuffer buffer;
  buffer.SetExpectedActorCount(0);
  EXPECT_TRUE(buffer.IsActorCountReached());
  buffer.SetExpectedActorCount(2);
  EXPECT_FALSE(buffer.IsActorCountReached());
  buffer.PushActor().m_iActorId = 7;
  buffer.PushActor().m_iActorId = 9;
  EXPECT_TRUE(buffer.IsActorCountReached());
  EXPECT_EQ(buffer.GetActorData(9), buffer.GetActors()[1]);
  EXPECT_EQ(buffer.GetActorData(8), nullptr);
  buffer.SetExpectedJointCount(1);
  EXPECT_FALSE(buffer.IsJointCountReached());
  buffer.PushJoint().m_iJointId = 3;
  EXPECT_TRUE(buffer.IsJointCountReached());
  EXPECT_NE(buffer.GetJointData(3), nullptr);
  EXPECT_FALSE(buffer.AreJointsRead());
  buffer.SetJointsRead();
  buffer.SetActorsRead();
  EXPECT_TRUE(buffer.AreJointsRead());
  EXPECT_TRUE(buffer.AreActorsRead());
  buffer.Start();
  EXPECT_TRUE(buffer.GetActors().empty());
  EXPECT_FALSE(buffer.AreJointsRead());
  EXPECT_EQ(buffer.GetExpectedActorCount(), 0);
}

TEST(QSIBuffer, NewActorRecordsHaveTheBodyDefaults) {
  QSIBuffer buffer;
  QSIBuffer::ActorData& actor = buffer.PushActor();
  EXPECT_EQ(actor.m_xBody.m_fMass, 0.0f);
  EXPECT_EQ(actor.m_xBody.m_fLinearDamping, -1.0f);
  EXPECT_EQ(actor.m_xBody.m_iSolverPositionIterationCount, -1);
  EXPECT_EQ(actor.m_uiFlags, 0u);
  actor.m_aShapeParameters.Next();
  EXPECT_EQ(actor.m_aShapeParameters[0].m_iCollisionGroup, -1);
}

TEST(Q3DBuffer, GrowthAndNewEntries) {
  Q3DBuffer buffer;
  EXPECT_TRUE(buffer.GetActors().empty());
  buffer.PushActors(2);
  buffer.PushJoints(1);
  buffer.PushActors(0);
  buffer.PushActors(-3);
  ASSERT_EQ(buffer.GetActors().size(), 2);
  const Q3DBuffer::ActorData& actor = buffer.GetActors()[1];
  EXPECT_EQ(actor.m_uiShapeCapacity, 0u);
  EXPECT_EQ(actor.m_uiShapeCount, 0u);
  EXPECT_EQ(actor.m_iActorIndex, -1);
  EXPECT_EQ(actor.m_uiValue, 0u);
  EXPECT_TRUE(actor.m_sNodeName.empty());
  EXPECT_FALSE(actor.m_bRead);
  ASSERT_EQ(buffer.GetJoints().size(), 1);
  EXPECT_EQ(buffer.GetJoints()[0].m_iActor0, -1);
  EXPECT_EQ(buffer.GetJoints()[0].m_iActor1, -1);
  EXPECT_FALSE(buffer.GetJoints()[0].m_bRead);
  buffer.Start();
  EXPECT_TRUE(buffer.GetActors().empty());
  EXPECT_TRUE(buffer.GetJoints().empty());
}

TEST(PhysicsReader, OneInstance) {
  EXPECT_TRUE(PhysicsReader::IsNull());
  EXPECT_EQ(PhysicsReader::DestroyInstance(), 0x10000);
  ASSERT_EQ(PhysicsReader::CreateInstance(), 0);
  EXPECT_EQ(PhysicsReader::CreateInstance(), 0x10000);
  EXPECT_FALSE(PhysicsReader::IsNull());
  EXPECT_EQ(PhysicsReader::DestroyInstance(), 0);
  EXPECT_TRUE(PhysicsReader::IsNull());
}

namespace {

using MaterialHolder = Arvenne::Core::StrongPtr<Arvenne::Core::ResourcePtrHolder<Material>>;

// One actor of one triangle-mesh shape: a triangle at height `z`.
void AddMeshActor(Q3DBuffer& buffer, const char* name, float z) {
  buffer.PushActors(1);
  Q3DBuffer::ActorData& actor = buffer.GetActors()[buffer.GetActors().size() - 1];
  actor.m_sNodeName = name;
  actor.m_bRead = true;
  actor.m_iActorIndex = buffer.GetActors().size() - 1;
  Q3DBuffer::ShapeData& shape = actor.m_aShapes.Next();
  shape.m_iType = Q3DBuffer::ShapeData::E_MESH;
  auto* mesh = new MeshShapeData();
  mesh->m_aPoints.push_back({0.0f, 0.0f, z});
  mesh->m_aPoints.push_back({1.0f, 0.0f, z});
  mesh->m_aPoints.push_back({0.0f, 1.0f, z});
  mesh->m_aTriangles.push_back({0, 1, 2});
  shape.m_xData = mesh;
}

void AddRecord(QSIBuffer& buffer, int32_t id, const MaterialHolder& material) {
  QSIBuffer::ActorData& record = buffer.PushActor();
  record.m_iActorId = id;
  record.SetMaterial(1, material);
}

const MeshShapeData& MeshOf(const Q3DBuffer& buffer, int actor, int shape = 0) {
  return static_cast<const MeshShapeData&>(*buffer.GetActors()[actor].m_aShapes[shape].m_xData);
}

}  // namespace

TEST(QSIBuffer, SetMaterialGrowsTheListAndFillsTheNewEntries) {
  MaterialHolder ice(Arvenne::Core::ResourcePtrHolder<Material>::New("ICE.QMC"));
  QSIBuffer::ActorData record;
  record.m_aShapeParameters.Next().m_iCollisionGroup = 4;
  record.SetMaterial(2, ice);
  ASSERT_EQ(record.m_aShapeParameters.size(), 3);
  EXPECT_EQ(record.m_aShapeParameters[0].m_xMaterial.Get(), nullptr);
  EXPECT_EQ(record.m_aShapeParameters[0].m_iCollisionGroup, 4);
  for (int i : {1, 2}) {
    EXPECT_EQ(record.m_aShapeParameters[i].m_xMaterial.Get(), ice.Get());
    EXPECT_EQ(record.m_aShapeParameters[i].m_iCollisionGroup, -1);
  }
  record.SetMaterial(0, ice);
  EXPECT_EQ(record.m_aShapeParameters.size(), 3);
}

TEST(QSIBuffer, CopiesAndMergingConstructorOwnTheirRecords) {
  MaterialHolder ice(Arvenne::Core::ResourcePtrHolder<Material>::New("ICE.QMC"));
  QSIBuffer first, second;
  AddRecord(first, 0, ice);
  first.PushJoint().m_iJointId = 1;
  first.GetJoints()[0]->m_xDesc = new RevoluteJointDesc();
  AddRecord(second, 0, MaterialHolder());
  AddRecord(second, 1, ice);
  second.PushJoint().m_iJointId = 1;
  QSIBuffer copy(first);
  ASSERT_EQ(copy.GetActors().size(), 1);
  EXPECT_NE(copy.GetActors()[0], first.GetActors()[0]);
  ASSERT_NE(copy.GetJointData(1), nullptr);
  EXPECT_NE(copy.GetJointData(1)->m_xDesc.Get(), first.GetJointData(1)->m_xDesc.Get());
  EXPECT_EQ(copy.GetJointData(1)->m_xDesc->m_iType, JointDesc::E_REVOLUTE);
  QSIBuffer both(first, second, 10, 20);
  ASSERT_EQ(both.GetActors().size(), 3);
  EXPECT_EQ(both.GetActorData(0)->m_aShapeParameters[0].m_xMaterial.Get(), ice.Get());
  EXPECT_NE(both.GetActorData(10), nullptr);
  EXPECT_EQ(both.GetActorData(11)->m_aShapeParameters[0].m_xMaterial.Get(), ice.Get());
  EXPECT_NE(both.GetJointData(21), nullptr);
  EXPECT_EQ(both.GetJointData(21)->m_xDesc.Get(), nullptr);
  EXPECT_EQ(both.GetExpectedActorCount(), 3);
}

TEST(Q3DBuffer, CloneAndMergingConstructorCopyDeeply) {
  Q3DBuffer first, second;
  AddMeshActor(first, "a", 0.0f);
  AddMeshActor(second, "b", 1.0f);
  AddMeshActor(second, "c", 2.0f);
  second.PushJoints(1);
  second.GetJoints()[0].m_iActor0 = -1;
  second.GetJoints()[0].m_iActor1 = 1;
  first.SetFirstValue(5);
  Q3DBuffer* clone = first.Clone();
  ASSERT_EQ(clone->GetActors().size(), 1);
  EXPECT_EQ(clone->GetFirstValue(), 5u);
  EXPECT_NE(clone->GetActors()[0].m_aShapes[0].m_xData.Get(), first.GetActors()[0].m_aShapes[0].m_xData.Get());
  EXPECT_EQ(MeshOf(*clone, 0).m_aPoints.size(), 3);
  delete clone;
  Q3DBuffer both(first, second);
  ASSERT_EQ(both.GetActors().size(), 3);
  EXPECT_EQ(both.GetActorBaseIndex(), 1);
  EXPECT_EQ(both.GetActors()[2].m_sNodeName, "c");
  EXPECT_EQ(both.GetActors()[2].m_iActorIndex, 2);
  EXPECT_EQ(both.GetJoints()[0].m_iActor0, -1);
  EXPECT_EQ(both.GetJoints()[0].m_iActor1, 2);
  both.Clear();
  EXPECT_TRUE(both.GetActors().empty());
  EXPECT_EQ(both.GetActorBaseIndex(), 0);
}

TEST(BufferMerge, PiecesOfOneMaterialShareARecordAndAShapeUnlessKeptSeparate) {
  MaterialHolder asphalt(Arvenne::Core::ResourcePtrHolder<Material>::New("ASPHALT.QMC"));
  MaterialHolder grass(Arvenne::Core::ResourcePtrHolder<Material>::New("GRASS.QMC"));
  for (bool separate : {false, true}) {
    SCOPED_TRACE(separate);
    QSIBuffer parameters;
    Q3DBuffer geometry;
    BufferMergeCallback callback;
    // Piece 1: an asphalt and a grass actor; piece 2: one actor of its own
    // material, merged as asphalt.
    QSIBuffer piece1, piece2;
    AddRecord(piece1, 0, asphalt);
    AddRecord(piece1, 1, grass);
    AddRecord(piece2, 0, grass);
    Q3DBuffer mesh1, mesh2;
    AddMeshActor(mesh1, "road", 0.0f);
    AddMeshActor(mesh1, "verge", 1.0f);
    AddMeshActor(mesh2, "road2", 2.0f);
    ASSERT_EQ(parameters.Merge(piece1, callback, MaterialHolder(), separate), 0);
    ASSERT_EQ(geometry.Merge(mesh1, callback, separate), 0);
    ASSERT_EQ(parameters.Merge(piece2, callback, asphalt, separate), 0);
    ASSERT_EQ(callback.m_aTargets.size(), 1);
    EXPECT_EQ(callback.m_aTargets[0].m_iActor, 0);
    ASSERT_EQ(geometry.Merge(mesh2, callback, separate), 0);
    ASSERT_EQ(parameters.GetActors().size(), 2);
    ASSERT_EQ(geometry.GetActors().size(), 2);
    EXPECT_EQ(geometry.GetActors()[0].m_sNodeName, "road");
    EXPECT_EQ(geometry.GetActors()[1].m_iActorIndex, 1);
    EXPECT_EQ(parameters.GetActorData(1)->m_aShapeParameters[0].m_xMaterial.Get(), grass.Get());
    const auto& road = geometry.GetActors()[0];
    if (separate) {
      EXPECT_EQ(parameters.GetActorData(0)->m_aShapeParameters.size(), 2);
      ASSERT_EQ(road.m_aShapes.size(), 2);
      EXPECT_EQ(MeshOf(geometry, 0, 1).m_aPoints[0].z, 2.0f);
    } else {
      EXPECT_EQ(parameters.GetActorData(0)->m_aShapeParameters.size(), 1);
      ASSERT_EQ(road.m_aShapes.size(), 1);
      const MeshShapeData& merged = MeshOf(geometry, 0);
      ASSERT_EQ(merged.m_aPoints.size(), 6);
      ASSERT_EQ(merged.m_aTriangles.size(), 2);
      EXPECT_EQ(merged.m_aTriangles[1].a, 3u);
      EXPECT_EQ(merged.m_aPoints[5].z, 2.0f);
    }
  }
}

TEST(BufferMerge, TheCallbackReceivesEachMeshAndAPieceOfTwoShapesEndsTheMerge) {
  struct Context {
    int calls = 0;
  } context;
  BufferMergeCallback callback;
  callback.m_pContext = &context;
  callback.m_pFunction = [](void* data, const MeshShapeData& source, MeshShapeData& destination) {
    ++static_cast<Context*>(data)->calls;
    for (const auto& point : source.m_aPoints) destination.m_aPoints.push_back(point + Arvenne::Math::Vector3(0, 0, 10));
  };
  Q3DBuffer geometry, piece;
  AddMeshActor(piece, "road", 0.0f);
  ASSERT_EQ(geometry.Merge(piece, callback, false), 0);
  EXPECT_EQ(context.calls, 1);
  EXPECT_EQ(MeshOf(geometry, 0).m_aPoints[0].z, 10.0f);

  QSIBuffer parameters, two;
  QSIBuffer::ActorData& record = two.PushActor();
  record.SetMaterial(2, MaterialHolder());
  EXPECT_EQ(parameters.Merge(two, callback, MaterialHolder(), false), 0x10000);
  EXPECT_TRUE(parameters.GetActors().empty());
  Q3DBuffer twoShapes;
  AddMeshActor(twoShapes, "x", 0.0f);
  twoShapes.GetActors()[0].m_aShapes.Next();
  callback.m_aTargets.clear();
  EXPECT_EQ(geometry.Merge(twoShapes, callback, false), 0x10000);
  EXPECT_EQ(geometry.GetActors().size(), 1);
}
