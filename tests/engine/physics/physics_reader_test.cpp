#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "engine/filesystem/memory_file.h"
#include "engine/graphics/graph_node.h"
#include "engine/physics/actor_group.h"
#include "engine/physics/memory_stream.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_ragdoll.h"
#include "tests/engine/physics/physics_test_world.h"
#include "tests/support/log_capture.h"

using namespace PhysicsTest;
using Graphics::GraphNode;

namespace {

// Chunk bodies as the files hold them (little-endian).
struct Writer {
  std::vector<uint8_t> bytes;
  void Raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  Writer& I32(int32_t v) { Raw(&v, 4); return *this; }
  Writer& F32(float v) { Raw(&v, 4); return *this; }
  Writer& Begin(uint16_t version = 1) { Raw(&version, 2); return *this; }
  Writer& End() { const uint16_t marker = 0xABCD; Raw(&marker, 2); return *this; }
  Writer& Identity() {
    for (int i = 0; i < 16; ++i) F32(i % 5 == 0 ? 1.0f : 0.0f);
    return *this;
  }
};

Core::StrongPtr<Core::VirtualFile> FileOf(Writer& writer) {
  Core::StrongPtr<Core::MemoryFile> memory(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.pData = writer.bytes.data();
  desc.uiSize = static_cast<uint32_t>(writer.bytes.size());
  desc.bInPlace = true;
  desc.oPath = Core::VirtualPath("DATA:/TEST.Q3D");
  EXPECT_EQ(memory->Create(&desc), 0);
  return Core::StrongPtr<Core::VirtualFile>(memory.Get());
}

class PhysicsReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(PhysicsReader::CreateInstance(), 0);
    m_pWorld = new World();
    PhysicsReader::GetInstance()->SetDefaultScene(&m_pWorld->GetScene());
    m_xRoot = new GraphNode(false);
    m_xRoot->SetName(StringId("root"));
    const char* names[2] = {"body", "arm"};
    for (int i = 0; i < 2; ++i) {
      m_axNodes[i] = new GraphNode(false);
      m_axNodes[i]->SetName(StringId(names[i]));
      m_axNodes[i]->LinkToNode(m_xRoot.Get());
      m_axNodes[i]->SetWorldMatrix(Matrix34(0.0f, 0.0f, 2.0f + 3.0f * i));
    }
  }
  void TearDown() override {
    m_xGroup.DestroyActors();
    delete m_pWorld;
    PhysicsReader::DestroyInstance();
    m_axNodes[0] = m_axNodes[1] = nullptr;
    m_xRoot = nullptr;
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }
  PhysicsReader& Reader() { return *PhysicsReader::GetInstance(); }

  // A mesh "PhAc" body: the actor index and its shapes.
  static void BoxShape(Writer& w, float size) {
    w.I32(1).Identity().F32(-1.0f).Begin().F32(size).F32(size).F32(size).End();
  }

  World* m_pWorld = nullptr;
  ActorGroup m_xGroup;
  Core::StrongPtr<GraphNode> m_xRoot;
  Core::StrongPtr<GraphNode> m_axNodes[2];
};

}  // namespace

TEST_F(PhysicsReaderTest, GroupModeBuildsJoinsAndFillsTheRagdoll) {
  // Mesh chunks: two actors, a box and a cooked hull, and one joint.
  Q3DBuffer geometry;
  Writer header;
  header.Begin().I32(2).End();
  ASSERT_EQ(Reader().ReadPhyHeader(FileOf(header).Get(), geometry), 0);
  Writer body;
  body.Begin(2).I32(0).I32(1);
  BoxShape(body, 1.0f);
  body.End();
  ASSERT_EQ(Reader().ReadPhyActorNode(FileOf(body).Get(), geometry, "body"), 0);
  std::vector<Vector3> cube;
  for (int i = 0; i < 8; ++i)
    cube.push_back({(i & 1) ? 0.25f : -0.25f, (i & 2) ? 0.25f : -0.25f, (i & 4) ? 0.25f : -0.25f});
  MemoryOutputStream cooked;
  ASSERT_EQ(PhysicsFactory::CookConvexMesh(cube.data(), 8, cooked), 0);
  Writer arm;
  arm.Begin(2).I32(1).I32(1);
  arm.I32(4).Identity().F32(-1.0f).Begin().I32(0).I32(1).I32(static_cast<int32_t>(cooked.getSize()));
  arm.Raw(cooked.getData(), cooked.getSize());
  arm.End().End();
  ASSERT_EQ(Reader().ReadPhyActorNode(FileOf(arm).Get(), geometry, "arm"), 0);
  Writer joints;
  joints.Begin().I32(1).I32(7).I32(0).I32(1);
  const float frames[18] = {0, 0, 1.5f, 0, 0, -1.5f, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0};
  for (float f : frames) joints.F32(f);
  joints.End();
  ASSERT_EQ(Reader().ReadPhyJoints(FileOf(joints).Get(), geometry), 0);
  ASSERT_EQ(geometry.GetJoints().size(), 1);
  EXPECT_EQ(geometry.GetJoints()[0].m_iActor1, 1);

  // Scene-instance chunks: bodies, shape parameters and a D6 ragdoll joint.
  QSIBuffer parameters;
  Writer count;
  count.Begin().I32(2).End();
  ASSERT_EQ(Reader().ReadPhyActorNodeCount(FileOf(count).Get(), parameters), 0);
  for (int id = 0; id < 2; ++id) {
    Writer params;
    params.Begin().I32(id).I32(1).Begin().F32(2.0f).F32(0.0f).F32(0.05f).F32(0.1f).F32(0.1f).End();
    params.I32(1).Begin().I32(0).I32(0).I32(3).End().End();
    ASSERT_EQ(Reader().ReadPhyActorNodeParams(FileOf(params).Get(), parameters), 0);
  }
  Writer jointCount;
  jointCount.Begin().I32(1).End();
  ASSERT_EQ(Reader().ReadPhyJointCount(FileOf(jointCount).Get(), parameters), 0);
  Writer d6;
  d6.Begin().I32(7).I32(5);
  d6.Begin().I32(0).I32((2 << 6) | (1 << 8));  // twist free, first swing limited
  for (int limit = 0; limit < 5; ++limit) {
    d6.Begin();
    for (int v = 0; v < (limit == 1 || limit == 2 ? 5 : 4); ++v) d6.F32(0.0f);
    d6.End();
  }
  for (int drive = 0; drive < 6; ++drive) d6.Begin().I32(0).F32(0.0f).F32(0.0f).F32(0.0f).End();
  for (int v = 0; v < 13; ++v) d6.F32(v == 6 ? 1.0f : 0.0f);
  d6.F32(-1.0f).F32(0.2f).F32(1.0f).End();
  d6.I32(JointDesc::E_RAGDOLL).End();
  ASSERT_EQ(Reader().ReadPhyJointParams(FileOf(d6).Get(), parameters), 0);
  const QSIBuffer::JointData* jointData = parameters.GetJointData(7);
  ASSERT_NE(jointData, nullptr);
  const auto* desc6 = dynamic_cast<const D6JointDesc*>(jointData->m_xDesc.Get());
  ASSERT_NE(desc6, nullptr);
  EXPECT_EQ(desc6->GetMotion(D6JointDesc::E_TWIST), 2u);
  EXPECT_EQ(desc6->GetMotion(D6JointDesc::E_SWING1), 1u);
  EXPECT_FALSE(desc6->m_xProjectionLinearTolerance.IsValid());
  EXPECT_TRUE(desc6->m_xProjectionAngularTolerance.IsValid());

  Core::StrongPtr<RagDoll> ragdoll(QV_NEW(Memory::OT_PhysicsLib) RagDoll());
  FactoryBufferCreateDesc desc;
  desc.m_pRootNode = m_xRoot.Get();
  desc.m_pActorGroup = &m_xGroup;
  desc.m_xRagDoll = ragdoll;
  desc.m_pScene = &m_pWorld->GetScene();
  desc.m_fScale = 2.0f;
  desc.m_iCollisionGroupOverride = 9;
  ActorDesc caller;
  BodyDesc callerBody;
  callerBody.m_fMass = 1.0f;
  caller.m_pBodyDesc = &callerBody;
  ASSERT_EQ(PhysicsFactory::CreateFromBuffers(geometry, parameters, desc, &caller, nullptr), 0);
  ASSERT_EQ(m_xGroup.GetActorCount(), 2);
  Actor* bodyActor = m_xGroup[0];
  Actor* armActor = m_xGroup[1];
  EXPECT_EQ(bodyActor->GetOwner(), m_axNodes[0].Get());
  EXPECT_EQ(armActor->GetOwner(), m_axNodes[1].Get());
  EXPECT_NEAR(bodyActor->GetWorldPositionDirectly().z, 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(bodyActor->GetMass(), 2.0f);
  ASSERT_EQ(bodyActor->ShapeCount(), 1);
  EXPECT_EQ(bodyActor->GetShape(0)->GetDimensions(), Vector3(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(bodyActor->GetShape(0)->GetFilterData().word0, 9u);
  EXPECT_EQ(armActor->GetShape(0)->GetKind(), static_cast<uint32_t>(Shape::E_CONVEX));
  // Joined, and the ragdoll holds the joint and each actor once.
  EXPECT_EQ(m_pWorld->GetScene().JointCount(), 1);
  ASSERT_EQ(ragdoll->GetJointVector().size(), 1);
  ASSERT_EQ(ragdoll->GetActors().size(), 2);
  for (Actor* actor : {bodyActor, armActor}) {
    uint32_t position = 0, velocity = 0;
    actor->GetSolverIterationCount(position, velocity);
    EXPECT_EQ(position, 8u);
    EXPECT_EQ(velocity, 4u);
    EXPECT_FALSE(actor->IsEnabled());
    EXPECT_TRUE(ragdoll->Contains(*actor));
  }
}

TEST_F(PhysicsReaderTest, SingleModeAddsTheShapesToTheCallersDescription) {
  Q3DBuffer geometry;
  Writer header;
  header.Begin().I32(1).End();
  ASSERT_EQ(Reader().ReadPhyHeader(FileOf(header).Get(), geometry), 0);
  Writer arm;
  arm.Begin(2).I32(0).I32(2);
  BoxShape(arm, 1.0f);
  arm.I32(3).Identity().F32(0.5f).Begin().F32(0.25f).End();
  arm.End();
  ASSERT_EQ(Reader().ReadPhyActorNode(FileOf(arm).Get(), geometry, "arm"), 0);
  QSIBuffer parameters;
  FactoryBufferCreateDesc desc;
  desc.m_pRootNode = m_xRoot.Get();
  desc.m_pScene = &m_pWorld->GetScene();
  desc.m_uiFlags = FactoryBufferCreateDesc::E_MARK_SHAPES;
  ActorDesc caller;
  ASSERT_EQ(PhysicsFactory::CreateFromBuffers(geometry, parameters, desc, &caller, m_axNodes[0].Get()), 0);
  ASSERT_EQ(caller.m_aShapeDescs.size(), 2);
  // The arm node stands 3 above the reference node.
  EXPECT_TRUE(caller.m_aShapeDescs[0]->m_mLocalTransform.GetTranslation().Equals({0.0f, 0.0f, 3.0f}, 1e-5f));
  EXPECT_EQ(caller.m_aShapeDescs[0]->m_uiFlags & Shape::E_FLAG_FROM_DATA, static_cast<uint32_t>(Shape::E_FLAG_FROM_DATA));
  EXPECT_FLOAT_EQ(caller.m_aShapeDescs[1]->m_fShapeParameter, 0.5f);
  EXPECT_FLOAT_EQ(caller.m_aShapeDescs[1]->m_fSphereRadius, 0.25f);
  PhysicsFactory::EraseShapeDesc();
}

TEST_F(PhysicsReaderTest, BadChunksAreRefused) {
  LogCapture log;
  Q3DBuffer geometry;
  Writer header;
  header.Begin().I32(2).End();
  ASSERT_EQ(Reader().ReadPhyHeader(FileOf(header).Get(), geometry), 0);
  struct Case {
    const char* name;
    Writer chunk;
    int result;
  };
  std::vector<Case> cases;
  {
    Writer w;  // version 1
    w.Begin(1).I32(0).I32(1);
    BoxShape(w, 1.0f);
    w.End();
    cases.push_back({"version 1", w, 0x10000});
  }
  {
    Writer w;  // actor index past the buffer
    w.Begin(2).I32(2).I32(0).End();
    cases.push_back({"index", w, 0x10000});
  }
  {
    Writer w;  // shape count past the bytes
    w.Begin(2).I32(0).I32(100000).End();
    cases.push_back({"shape count", w, 0x10000});
  }
  {
    Writer w;  // unknown shape type
    w.Begin(2).I32(0).I32(1).I32(2).Identity().F32(-1.0f).Begin().F32(0.0f).End().End();
    cases.push_back({"shape type", w, 0x10000});
  }
  {
    Writer w;  // a mesh whose triangle names a point that does not exist
    w.Begin(2).I32(0).I32(1).I32(5).Identity().F32(-1.0f).Begin().I32(0).I32(0).I32(3);
    for (int i = 0; i < 9; ++i) w.F32(static_cast<float>(i));
    w.I32(1).I32(0).I32(1).I32(3).End().End();
    cases.push_back({"triangle index", w, 0x10000});
  }
  {
    Writer w;  // cooked size past the bytes
    w.Begin(2).I32(0).I32(1).I32(4).Identity().F32(-1.0f).Begin().I32(0).I32(1).I32(1 << 30).End().End();
    cases.push_back({"cooked size", w, 0x10000});
  }
  {
    Writer w;  // damaged cooked bytes
    w.Begin(2).I32(0).I32(1).I32(4).Identity().F32(-1.0f).Begin().I32(0).I32(1).I32(8).I32(0).I32(0).End().End();
    cases.push_back({"cooked bytes", w, 0x10000});
  }
  for (Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Reader().ReadPhyActorNode(FileOf(test.chunk).Get(), geometry, "body"), test.result);
  }
  EXPECT_FALSE(geometry.GetActors()[0].m_bRead);
  EXPECT_NE(log.Take().find("Physic Shape type not supported : 2"), std::string::npos);

  // A joint count that cannot be read.
  Writer joints;
  joints.Begin().I32(0).bytes.resize(4);
  EXPECT_EQ(Reader().ReadPhyJoints(FileOf(joints).Get(), geometry), 0x1000A);
  Writer many;
  many.Begin().I32(1000).End();
  EXPECT_EQ(Reader().ReadPhyJoints(FileOf(many).Get(), geometry), 0x10000);

  // Only the first actor count counts; joints of unknown or spherical type fail.
  QSIBuffer parameters;
  Writer first, second;
  first.Begin().I32(1).End();
  second.Begin().I32(5).End();
  ASSERT_EQ(Reader().ReadPhyActorNodeCount(FileOf(first).Get(), parameters), 0);
  ASSERT_EQ(Reader().ReadPhyActorNodeCount(FileOf(second).Get(), parameters), 0);
  EXPECT_EQ(parameters.GetExpectedActorCount(), 1);
  for (int type : {2, 9}) {
    Writer joint;
    joint.Begin().I32(1).I32(type).Begin().End().I32(0).End();
    EXPECT_EQ(Reader().ReadPhyJointParams(FileOf(joint).Get(), parameters), 0x10000);
  }
  EXPECT_NE(log.Take().find("Physic Joint type not supported : 9"), std::string::npos);

  // Without a default scene nothing but the counts is read.
  Reader().SetDefaultScene(nullptr);
  EXPECT_EQ(Reader().ReadPhyHeader(FileOf(header).Get(), geometry), 0x10000);
  EXPECT_NE(log.Take().find("Physics : No default scene was set before loading scene data"), std::string::npos);
  EXPECT_EQ(Reader().ReadPhyJointCount(FileOf(first).Get(), parameters), 0);
}

TEST_F(PhysicsReaderTest, TwoModelsInOneBufferKeepSeparateActorRanges) {
  Q3DBuffer geometry;
  Writer one, two;
  one.Begin().I32(2).End();
  two.Begin().I32(3).End();
  ASSERT_EQ(Reader().ReadPhyHeader(FileOf(one).Get(), geometry), 0);
  ASSERT_EQ(Reader().ReadPhyHeader(FileOf(two).Get(), geometry), 0);
  EXPECT_EQ(geometry.GetActorBaseIndex(), 2);
  EXPECT_EQ(geometry.GetActors().size(), 5);
  Writer actor;
  actor.Begin(2).I32(0).I32(0).End();
  ASSERT_EQ(Reader().ReadPhyActorNode(FileOf(actor).Get(), geometry, "body"), 0);
  EXPECT_TRUE(geometry.GetActors()[2].m_bRead);
  EXPECT_EQ(geometry.GetActors()[2].m_iActorIndex, 2);
}

TEST(RagDoll, StartStopAndDriveParameters) {
  RagDoll ragdoll;
  static int s_iCalls = 0;
  s_iCalls = 0;
  ragdoll.Start(100.0f, [](RagDoll::RagDollState, RagDoll::RagDollState) { ++s_iCalls; });
  EXPECT_TRUE(ragdoll.IsSimulationStarted());
  EXPECT_FLOAT_EQ(ragdoll.GetDriveSpring(), 100.0f);
  ragdoll.Start(5.0f, nullptr);  // already started: nothing changes
  EXPECT_FLOAT_EQ(ragdoll.GetDriveSpring(), 100.0f);
  ragdoll.Stop();
  EXPECT_FALSE(ragdoll.IsSimulationStarted());
  EXPECT_EQ(s_iCalls, 2);
  ragdoll.SetDriveParameters(100.0f, 0.1f, false);
  EXPECT_FLOAT_EQ(ragdoll.GetDriveDamping(), 0.1f);
  ragdoll.SetDriveParameters(7.0f, 0.5f, false);
  EXPECT_FLOAT_EQ(ragdoll.GetDriveSpring(), 7.0f);
  EXPECT_FLOAT_EQ(ragdoll.GetDriveDamping(), 0.5f);
}

TEST(PhysicsReaderBlocks, LimitMotorAndSpringBlocksReadInTheFilesOrder) {
  Writer limit, pair, motor, spring;
  limit.Begin().F32(0.25f).F32(1.5f).End();
  pair.Begin().F32(0.1f).F32(-0.5f).F32(0.2f).F32(0.75f).End();
  motor.Begin().I32(7).F32(300.0f).F32(12.0f).End();
  spring.Begin().F32(3.0f).F32(800.0f).F32(0.4f).End();
  Joint::LimitDesc l;
  ASSERT_EQ(PhysicsReader::ReadJointLimitDesc(FileOf(limit).Get(), l), 0);
  EXPECT_EQ(l.m_fValue, 1.5f);
  EXPECT_EQ(l.m_fRestitution, 0.25f);
  Joint::LimitPairDesc p;
  ASSERT_EQ(PhysicsReader::ReadJointLimitPairDesc(FileOf(pair).Get(), p), 0);
  EXPECT_EQ(p.m_xLow.m_fValue, -0.5f);
  EXPECT_EQ(p.m_xLow.m_fRestitution, 0.1f);
  EXPECT_EQ(p.m_xHigh.m_fValue, 0.75f);
  EXPECT_EQ(p.m_xHigh.m_fRestitution, 0.2f);
  Joint::MotorDesc m;
  ASSERT_EQ(PhysicsReader::ReadJointMotorDesc(FileOf(motor).Get(), m), 0);
  EXPECT_TRUE(m.m_bFreeSpin);
  EXPECT_EQ(m.m_fMaxForce, 300.0f);
  EXPECT_EQ(m.m_fVelocityTarget, 12.0f);
  Joint::SpringDesc s;
  ASSERT_EQ(PhysicsReader::ReadJointSpringDesc(FileOf(spring).Get(), s), 0);
  EXPECT_EQ(s.m_fDamper, 3.0f);
  EXPECT_EQ(s.m_fSpring, 800.0f);
  EXPECT_EQ(s.m_fTargetValue, 0.4f);

  // Cut short or not finite: refused, the record untouched.
  LogCapture log;
  Writer cut, infinite;
  cut.Begin().F32(1.0f);
  infinite.Begin().F32(1.0f).F32(std::numeric_limits<float>::infinity()).F32(0.0f).End();
  Joint::LimitDesc untouched;
  EXPECT_EQ(PhysicsReader::ReadJointLimitDesc(FileOf(cut).Get(), untouched), 0x10000);
  EXPECT_EQ(untouched.m_fValue, 0.0f);
  Joint::SpringDesc bad;
  EXPECT_EQ(PhysicsReader::ReadJointSpringDesc(FileOf(infinite).Get(), bad), 0x10000);
  EXPECT_EQ(bad.m_fSpring, 0.0f);
  EXPECT_EQ(PhysicsReader::ReadJointMotorDesc(nullptr, m), 0x10000);
}
