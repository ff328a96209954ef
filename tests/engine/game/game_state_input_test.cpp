// Game states as input handlers: the state on top is the one that reads
// menu input.
#include <gtest/gtest.h>

#include "engine/core/result.h"
#include "engine/game/game_state_manager.h"
#include "engine/input/input_handler.h"
#include "engine/input/input_manager.h"
#include "tests/engine/input/input_test_driver.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::Input::InputHandler;

namespace {

class PlainState : public GameState {
 public:
  explicit PlainState(int id) : m_iId(id) {}
  int GetStateID() const override { return m_iId; }

 private:
  int m_iId;
};

class StateInputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_oDriver.CreateDefault(), c_iResultOk);
    ASSERT_EQ(m_oInput.Create(&m_oDriver, false, -1.0f), c_iResultOk);
  }
  void TearDown() override { InputHandler::ClearAll(); }

  Input::Testing::TestDriver m_oDriver;
  Input::InputManager m_oInput;
  GameStateManager m_oStates;
};

}  // namespace

TEST_F(StateInputTest, TheTopStateHandlesInput) {
  PlainState a(1), b(2);
  a.SetName(String("A"));
  EXPECT_EQ(a.GetHandlerName(), String("A"));
  m_oStates.PushState(&a);
  m_oStates.PushState(&b);
  EXPECT_EQ(InputHandler::GetCurrentHandler(), &b);
  EXPECT_FALSE(b.InputHandler::IsActive());  // from the next input update
  ASSERT_EQ(m_oInput.UpdateDriver(), c_iResultOk);
  EXPECT_TRUE(b.InputHandler::IsActive());
  EXPECT_FALSE(a.InputHandler::IsActive());

  m_oStates.PopState(false);
  EXPECT_FALSE(InputHandler::IsHandlerExistInList(&b));
  EXPECT_FALSE(b.InputHandler::IsActive());
  EXPECT_EQ(InputHandler::GetCurrentHandler(), &a);
  ASSERT_EQ(m_oInput.UpdateDriver(), c_iResultOk);
  EXPECT_TRUE(a.InputHandler::IsActive());
  m_oStates.PopAllState();
  EXPECT_EQ(InputHandler::GetCurrentHandler(), nullptr);
}

TEST_F(StateInputTest, AStateWithoutInputIsNeverListedAndAPushWithoutTransitionActivates) {
  PlainState quiet(1), menu(2);
  quiet.SetHandleInput(false);
  m_oStates.PushState(&quiet);
  EXPECT_FALSE(InputHandler::IsHandlerExistInList(&quiet));
  m_oStates.PushNoTransition(&menu);
  EXPECT_EQ(InputHandler::GetCurrentHandler(), &menu);
  EXPECT_TRUE(menu.InputHandler::IsActive());
  m_oStates.PopAllState();
  EXPECT_FALSE(InputHandler::IsHandlerExistInList(&quiet));
  EXPECT_EQ(InputHandler::GetCurrentHandler(), nullptr);
}
