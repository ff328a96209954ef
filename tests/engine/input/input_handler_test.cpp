// The handler list and the generic menu handler.
#include "engine/input/input_handler.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "tests/engine/input/input_manager_fixture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

namespace {

class Handler : public InputHandler {
 public:
  explicit Handler(int priority, const char* name = "") : m_iPriority(priority) { SetHandlerName(String(name)); }
  int GetPriority() const override { return m_iPriority; }
  int m_iPriority;
};

std::vector<InputHandler*> ListOrder() {
  std::vector<InputHandler*> order;
  const Core::LinkList<InputHandler>& list = InputHandler::GetHandlers();
  for (const Core::LinkNode<InputHandler>* node = list.Begin(); node != list.End(); node = node->GetNext())
    order.push_back(node->GetOwner());
  return order;
}

class HandlerList : public testing::Test {
 protected:
  void TearDown() override { InputHandler::ClearAll(); }
};

// Counts the moves and actions of a menu.
class Menu : public GenericInputHandler {
 public:
  void MoveUp() override { m_sLog += 'U'; }
  void MoveDown() override { m_sLog += 'D'; }
  void MoveLeft() override { m_sLog += 'L'; }
  void MoveRight() override { m_sLog += 'R'; }
  bool Validate() override {
    m_sLog += 'V';
    return true;
  }
  void Cancel() override { m_sLog += 'C'; }
  void Secondary() override { m_sLog += '2'; }
  void Tertiary() override { m_sLog += '3'; }
  std::string m_sLog;
};

// The menu actions, each bound to one pad button of player 0.
class MenuTest : public InputManagerTest {
 protected:
  void SetUp() override {
    InputManagerTest::SetUp();
    const char* names[] = {"ACTION_MENU_UP",        "ACTION_MENU_DOWN",   "ACTION_MENU_LEFT",
                           "ACTION_MENU_RIGHT",     "ACTION_MENU_VALIDATE", "ACTION_MENU_CANCEL",
                           "ACTION_MENU_SECONDARY", "ACTION_MENU_TERTIARY", "ACTION_DEBUG_ALT",
                           "ACTION_CUSTOM"};
    for (const char* name : names) Add(name, E_ACTIONTYPE_REALPOSITIF);
    m_oManager.AddNewLayer(0);
    m_oManager.BindDevice(0, c_uiPad);
    uint32_t button = 16;
    for (const char* name : names) {
      m_oManager.BindActionTo(StringId(name), Bind(c_uiPad, button), E_PLAYER_INDEX_1, 0);
      m_aButtons[name] = button++;
    }
    m_oMenu.Activate();
  }
  void TearDown() override { InputHandler::ClearAll(); }

  void Press(const char* action, bool down) { m_oDriver.Hold(c_uiPad, m_aButtons[action], down ? 1.0f : 0.0f); }
  void Frame(float dt = 1.0f / 60.0f) {
    Step(dt);
    m_oMenu.UpdateInputs(&m_oManager, dt);
  }

  std::map<std::string, uint32_t> m_aButtons;
  Menu m_oMenu;
};

}  // namespace

TEST_F(HandlerList, PriorityOrderAndActivation) {
  Handler container(1, "MessageBoxContainer"), menuA(2, "MenuA"), menuB(2, "MenuB");
  InputHandler::PushCurrentHandler(&container);
  InputHandler::ActivateCurrentHandler();
  InputHandler::PushCurrentHandler(&menuA);
  EXPECT_EQ(InputHandler::GetCurrentHandler(), &container);  // the container stays first
  EXPECT_TRUE(container.IsActive());
  EXPECT_FALSE(menuA.IsActive());
  EXPECT_EQ(InputHandler::GetCurrentPriority(), 1);
  InputHandler::PopCurrentHandler(&container);
  EXPECT_FALSE(container.IsActive());
  EXPECT_FALSE(container.IsInHandlerList());
  InputHandler::ActivateCurrentHandler();
  EXPECT_TRUE(menuA.IsActive());
  // Of two menus the one pushed last leads; the other is deactivated.
  InputHandler::PushCurrentHandler(&menuB);
  EXPECT_EQ(InputHandler::GetCurrentHandler(), &menuB);
  EXPECT_FALSE(menuA.IsActive());
  EXPECT_EQ(InputHandler::GetCurrentPriority(), 0);  // menuB is not active yet
  EXPECT_EQ(ListOrder(), (std::vector<InputHandler*>{&menuB, &menuA}));
  // Pushed again: moved, never listed twice.
  InputHandler::PushCurrentHandler(&menuA);
  EXPECT_EQ(ListOrder(), (std::vector<InputHandler*>{&menuA, &menuB}));
  InputHandler::PushCurrentHandler(nullptr);
  InputHandler::PopCurrentHandler(nullptr);
  EXPECT_EQ(InputHandler::DescribeHandler(menuA).c_str(),
            std::string("Input Handler MenuA: Priority 2, Active: 0, UserID: 0"));
}

TEST_F(HandlerList, ClearAllUnlinksEveryHandlerAndDestructionPops) {
  Handler a(2), b(2);
  InputHandler::PushCurrentHandler(&a);
  InputHandler::PushCurrentHandler(&b);
  InputHandler::ActivateCurrentHandler();
  InputHandler::ClearAll();
  EXPECT_FALSE(b.IsActive());
  EXPECT_FALSE(a.IsInHandlerList());
  EXPECT_FALSE(b.IsInHandlerList());
  EXPECT_EQ(InputHandler::GetCurrentHandler(), nullptr);
  {
    Handler temporary(0);
    InputHandler::PushCurrentHandler(&a);
    InputHandler::PushCurrentHandler(&temporary);
    InputHandler::ActivateCurrentHandler();
    EXPECT_TRUE(InputHandler::IsHandlerExistInList(&temporary));
  }
  EXPECT_EQ(InputHandler::GetCurrentHandler(), &a);
  EXPECT_EQ(ListOrder().size(), 1u);
}

TEST_F(MenuTest, AHeldDirectionMovesAtOnceThenRepeats) {
  Press("ACTION_MENU_DOWN", true);
  std::vector<int> moves;
  for (int frame = 0; frame < 33; ++frame) {  // 0.55 s at 60 updates per second
    const size_t before = m_oMenu.m_sLog.size();
    Frame();
    if (m_oMenu.m_sLog.size() != before) moves.push_back(frame);
  }
  EXPECT_EQ(m_oMenu.m_sLog, "DDDD");
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[0], 0);
  // About 0.3, 0.4 and 0.5 s: the countdowns run on summed frame times, so
  // a period can end one update late.
  EXPECT_NEAR(moves[1], 18, 2);
  EXPECT_NEAR(moves[2], 24, 2);
  EXPECT_NEAR(moves[3], 30, 2);
}

TEST_F(MenuTest, UpWinsOverDownAndValidateFiresEveryOtherHeldUpdate) {
  Press("ACTION_MENU_UP", true);
  Press("ACTION_MENU_DOWN", true);
  Frame();
  EXPECT_EQ(m_oMenu.m_sLog, "U");
  Press("ACTION_MENU_UP", false);
  Press("ACTION_MENU_DOWN", false);
  Frame();
  m_oMenu.m_sLog.clear();
  Press("ACTION_MENU_VALIDATE", true);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(m_oMenu.m_sLog, "VV");
}

TEST_F(MenuTest, ValidateWithTheDebugModifierFallsThroughToTheOthers) {
  Press("ACTION_DEBUG_ALT", true);
  Press("ACTION_MENU_VALIDATE", true);
  Press("ACTION_MENU_SECONDARY", true);
  Frame();
  EXPECT_EQ(m_oMenu.m_sLog, "2");
  Press("ACTION_MENU_VALIDATE", false);
  Press("ACTION_MENU_SECONDARY", false);
  Press("ACTION_DEBUG_ALT", false);
  Press("ACTION_MENU_CANCEL", true);
  Press("ACTION_MENU_TERTIARY", true);
  Frame();
  EXPECT_EQ(m_oMenu.m_sLog, "2C");
}

TEST_F(MenuTest, BoundActionsAndTheInputHelp) {
  int custom = 0;
  auto callback = Core::StrongPtr<CallbackBase>(new FunctionCallback(
      [](void* user) {
        ++*static_cast<int*>(user);
        return 0;
      },
      &custom));
  GenericInputHandler handler;
  handler.BindInput(StringId("ACTION_UNBOUND"), nullptr, u"");
  EXPECT_FALSE(handler.IsInputBound(StringId("ACTION_UNBOUND")));
  handler.BindMoveUp(callback, u"Up");
  handler.BindInput(StringId("ACTION_CUSTOM"), callback, u"Custom");
  handler.BindValidate(callback, u"Select");
  handler.BindCancel(callback, u"");  // no label: not listed
  const Array<InputHelpDesc> descs = handler.GetDescs();
  ASSERT_EQ(descs.size(), 3);
  EXPECT_STREQ(descs[0].m_Action.c_str(), "ACTION_MENU_VALIDATE");
  EXPECT_STREQ(descs[1].m_Action.c_str(), "ACTION_MENU_UP");
  EXPECT_STREQ(descs[2].m_Action.c_str(), "ACTION_CUSTOM");
  EXPECT_TRUE(descs[2].m_sLabel == WString(u"Custom"));

  // A map entry fires when nothing of the eight does.
  handler.Activate();
  Press("ACTION_CUSTOM", true);
  Step();
  handler.UpdateInputs(&m_oManager, 1.0f / 60.0f);
  EXPECT_EQ(custom, 1);
  handler.Deactivate();
  handler.UpdateInputs(&m_oManager, 1.0f / 60.0f);  // inactive: nothing
  EXPECT_EQ(custom, 1);
  handler.BindInput(StringId("ACTION_CUSTOM"), nullptr, u"");
  EXPECT_FALSE(handler.IsInputBound(StringId("ACTION_CUSTOM")));
  handler.ClearBindings();
  EXPECT_TRUE(handler.GetDescs().empty());

  // Assigning a bound input takes its callback and its label.
  BoundCallback source;
  source.m_xCallback = callback;
  source.m_sLabel = u"Label";
  BoundCallback target;
  target = static_cast<BoundCallback&&>(source);
  EXPECT_TRUE(target.IsSet());
  EXPECT_TRUE(source.IsSet());
  EXPECT_TRUE(source.m_sLabel.empty());
  EXPECT_TRUE(target.m_sLabel == WString(u"Label"));
}
