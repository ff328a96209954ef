#include "engine/physics/bullet/bt_engine_wrapper.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_factory.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Physics;

namespace {

struct Entry {
  int level;
  std::string message;
};
std::vector<Entry> g_aEntries;

void Record(uint16_t level, uint16_t category, const char*, const char*, int, const char* message) {
  if (category == Core::LOG_PHYSIC) g_aEntries.push_back({level, message});
}

}  // namespace

TEST(BtEngineWrapper, CreationThroughTheFactory) {
  LogCapture log;
  EXPECT_EQ(BtEngineWrapper::GetInstance(), nullptr);
  Core::StrongPtr<Engine> engine;
  ASSERT_EQ(PhysicsFactory::CreateEngine(EngineDesc(), engine), 0);
  EXPECT_NE(log.Take().find("Creating BtEngineWrapper..."), std::string::npos);
  auto* bullet = dynamic_cast<BtEngineWrapper*>(engine.Get());
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(BtEngineWrapper::GetInstance(), bullet);
  EXPECT_EQ(PhysicsFactory::GetGlobals().m_xEngine.Get(), engine.Get());
  EXPECT_EQ(bullet->GetToleranceScale().m_fLength, 1.0f);
  EXPECT_EQ(bullet->GetToleranceScale().m_fMass, 1000.0f);
  EXPECT_EQ(bullet->GetToleranceScale().m_fSpeed, 10.0f);
  EXPECT_EQ(engine->GetParameter(Engine::E_PARAMETER_NONE), 0.0f);
  EXPECT_EQ(engine->GetCollisionGroupFilter().GetValue(), 0xFFFFFFFFu);
  engine = nullptr;
  EXPECT_EQ(BtEngineWrapper::GetInstance(), nullptr);
  EXPECT_EQ(PhysicsFactory::GetGlobals().m_xEngine.Get(), nullptr);
}

TEST(BtArvenneErrorCallback, CodesMapToLevels) {
  struct Case {
    int32_t code;
    int level;  // -1: not logged
  };
  const Case cases[] = {{0, -1},  {1, Core::LOG_INFO},   {2, Core::LOG_WARNING}, {4, Core::LOG_ERROR},
                        {8, Core::LOG_ERROR}, {16, Core::LOG_ERROR}, {32, Core::LOG_ERROR}, {64, Core::LOG_ERROR},
                        {128, Core::LOG_WARNING}, {256, -1}, {3, -1}};
  const LogCallback previous = UserLogCallback;
  UserLogCallback = &Record;
  for (const Case& c : cases) {
    g_aEntries.clear();
    BtArvenneErrorCallback::reportError(c.code, "broken", "solver.cpp", 12);
    if (c.level < 0) {
      EXPECT_TRUE(g_aEntries.empty()) << c.code;
      continue;
    }
    ASSERT_EQ(g_aEntries.size(), 1u) << c.code;
    EXPECT_EQ(g_aEntries[0].level, c.level) << c.code;
    EXPECT_EQ(g_aEntries[0].message, "PhysX : broken solver.cpp 12");
  }
  UserLogCallback = previous;
}
