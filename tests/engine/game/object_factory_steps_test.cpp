// The object factory is made, handed its component classes and destroyed
// by its engine steps.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/object_factory.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::GameServices::ObjectFactory;

namespace {

class RegisteringEngine : public GameEngine {
 public:
  void RegisterComponents(ObjectFactory* factory) override {
    ++m_iCalls;
    m_pFactory = factory;
    m_bCategoryEmpty = factory->GetComponentCategoryName().empty();
  }
  int m_iCalls = 0;
  ObjectFactory* m_pFactory = nullptr;
  bool m_bCategoryEmpty = false;
};

int RunStep(GameEngine& engine, const char* name) {
  const EngineStepFunction step = EngineSteps::Find(name);
  EXPECT_NE(step, nullptr) << name;
  return step != nullptr ? step(engine) : -1;
}

TEST(ObjectFactorySteps, CreationFillsTheDescriptionAndRegistersTheComponentsDestructionRunsOnce) {
  RegisteringEngine engine;
  EXPECT_EQ(RunStep(engine, "CreateObjectFactory"), 0);
  ASSERT_FALSE(ObjectFactory::IsNull());
  EXPECT_EQ(engine.m_iCalls, 1);
  EXPECT_EQ(engine.m_pFactory, ObjectFactory::GetInstance());
  EXPECT_TRUE(engine.m_bCategoryEmpty);
  EXPECT_EQ(ObjectFactory::GetInstance()->GetCreationDesc().m_pClock, Core::GetClock());

  // A second creation keeps the factory and registers nothing again.
  ObjectFactory* factory = ObjectFactory::GetInstance();
  EXPECT_EQ(RunStep(engine, "CreateObjectFactory"), 0);
  EXPECT_EQ(ObjectFactory::GetInstance(), factory);
  EXPECT_EQ(engine.m_iCalls, 1);

  EXPECT_EQ(RunStep(engine, "ObjectFactory::DestroyInstance"), 0);
  EXPECT_TRUE(ObjectFactory::IsNull());
  EXPECT_EQ(RunStep(engine, "ObjectFactory::DestroyInstance"), 0);
}

}  // namespace
