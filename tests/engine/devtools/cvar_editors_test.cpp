// The value editors driven through a Dear ImGui context without a renderer:
// each frame sets the mouse, draws the editor in a fixed window and checks
// what happened to the value.
#include "engine/cvar/cvar_editors.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "engine/core/string_enumeration.h"
#include "engine/cvar/cvar.h"
#include "tests/engine/devtools/imgui_context.h"

namespace Arvenne::Core {
namespace {

class Quality : public StaticStringEnum<Quality> {
 public:
  using StaticStringEnum::StaticStringEnum;
  static constexpr const char* c_pClassName = "Quality";
  static const StringEnumerator* GetStart() {
    static const StringEnumerator s_aTable[] = {{0, "low"}, {1, "medium"}, {2, "high"}, {3, c_pStringEnumEndName}};
    return s_aTable;
  }
  static uint32_t GetCount() { return 4; }
};

class CVarEditors : public ::testing::Test {
 protected:
  ImGuiTestContext m_xContext;

  // One frame with the mouse at `mouse` and the given buttons held; returns
  // what the editor returned and remembers its rectangle.
  bool Frame(ImVec2 mouse, bool left, bool right, const std::function<bool()>& editor, bool shift = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = mouse;
    io.MouseDown[0] = left;
    io.MouseDown[1] = right;
    io.KeyShift = shift;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(400.0f, 200.0f));
    ImGui::Begin("Editors");
    const bool result = editor();
    m_xMin = ImGui::GetItemRectMin();
    m_xMax = ImGui::GetItemRectMax();
    ImGui::End();
    ImGui::Render();
    return result;
  }
  ImVec2 Centre() const { return ImVec2((m_xMin.x + m_xMax.x) * 0.5f, (m_xMin.y + m_xMax.y) * 0.5f); }

  ImVec2 m_xMin, m_xMax;
  ImVec2 m_xFirst{0.0f, 0.0f};
  const ImVec2 m_xAway{790.0f, 590.0f};
};

TEST_F(CVarEditors, RightClickResetsANumberWithinItsBounds) {
  struct Case {
    const int* minimum;
    const int* maximum;
    bool shift;
    int expected;
  };
  const int five = 5, zero = 0;
  for (const Case& c : {Case{&five, nullptr, false, 5}, Case{nullptr, &zero, true, 0}, Case{nullptr, nullptr, true, 1}}) {
    int value = 42;
    auto editor = [&] { return OnCVarTypeGui<int>(c.minimum, c.maximum, value); };
    EXPECT_FALSE(Frame(m_xAway, false, false, editor));
    EXPECT_FALSE(Frame(Centre(), false, false, editor, c.shift));
    EXPECT_TRUE(Frame(Centre(), false, true, editor, c.shift));
    EXPECT_EQ(value, c.expected);
  }
}

TEST_F(CVarEditors, BoundedFloatIsASlider) {
  float value = 0.0f;
  const float low = 0.0f, high = 1.0f;
  auto editor = [&] { return OnCVarTypeGui<float>(&low, &high, value); };
  Frame(m_xAway, false, false, editor);
  Frame(Centre(), false, false, editor);
  EXPECT_TRUE(Frame(Centre(), true, false, editor));
  EXPECT_FLOAT_EQ(value, 0.5f);
  // Past the right end the value stays at the maximum.
  Frame(ImVec2(m_xMax.x + 100.0f, Centre().y), true, false, editor);
  EXPECT_FLOAT_EQ(value, 1.0f);
}

TEST_F(CVarEditors, UnboundedIntegerDragsAtATenthPerPixel) {
  int value = 10;
  auto editor = [&] { return OnCVarTypeGui<int>(nullptr, nullptr, value); };
  Frame(m_xAway, false, false, editor);
  const ImVec2 start = Centre();
  Frame(start, false, false, editor);
  Frame(start, true, false, editor);
  for (float dx : {7.0f, 15.0f, 30.0f}) Frame(ImVec2(start.x + dx, start.y), true, false, editor);
  EXPECT_EQ(value, 13);
  Frame(ImVec2(start.x + 30.0f, start.y), false, false, editor);
  Frame(start, false, false, editor);
  EXPECT_EQ(value, 13);  // released: moving no longer edits
}

TEST_F(CVarEditors, ConstantEnumerationShowsItsComboButNeverChanges) {
  for (bool readOnly : {false, true}) {
    Quality current(0), target(0);
    bool result = false;
    auto editor = [&] {
      result = OnCVarEnumTypeGui(&current, readOnly, &target) || result;
      return result;
    };
    Frame(m_xAway, false, false, editor);
    const ImVec2 combo = Centre();
    Frame(combo, false, false, editor);
    Frame(combo, true, false, editor);   // opens the list
    Frame(combo, false, false, editor);
    Frame(combo, false, false, editor);  // the list finds its place once sized
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(list, nullptr);
    const float row = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    const ImVec2 third(list->DC.CursorStartPos.x + 4.0f,
                       list->DC.CursorStartPos.y + 2.0f * row + ImGui::GetFontSize() * 0.5f);
    Frame(third, false, false, editor);
    Frame(third, true, false, editor);
    Frame(third, false, false, editor);
    EXPECT_EQ(result, !readOnly);
    EXPECT_EQ(target.GetIndex(), readOnly ? 0u : 2u) << readOnly;
    EXPECT_EQ(current.GetIndex(), 0u);
  }
}

// Typing goes through the key map: Enter is key 1 here.
void Type(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(*c));
}

TEST_F(CVarEditors, TextTakesEffectOnlyWhenEditingEnds) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = 1;
  String value("abc");
  auto editor = [&] { return OnCVarTypeGui<String>(nullptr, nullptr, value); };
  Frame(m_xAway, false, false, editor);
  const ImVec2 field = Centre();
  Frame(field, true, false, editor);
  Frame(field, false, false, editor);
  Type("d");
  EXPECT_FALSE(Frame(field, false, false, editor));
  EXPECT_STREQ(value.c_str(), "abc");  // still being edited
  io.KeysDown[1] = true;
  EXPECT_TRUE(Frame(field, false, false, editor));
  io.KeysDown[1] = false;
  EXPECT_STREQ(value.c_str(), "abcd");
  EXPECT_FALSE(Frame(field, false, false, editor));
}

TEST_F(CVarEditors, TabEndsTheEditingAndKeepsTheText) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Tab] = 2;
  String value("abc"), other("other");
  bool changed = false;
  auto editors = [&] {
    changed = OnCVarTypeGui<String>(nullptr, nullptr, value) || changed;
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImGui::PushID("next");
    OnCVarTypeGui<String>(nullptr, nullptr, other);
    ImGui::PopID();
    m_xFirst = ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    return changed;
  };
  Frame(m_xAway, false, false, editors);
  Frame(m_xFirst, true, false, editors);
  Frame(m_xFirst, false, false, editors);
  Type("d");
  Frame(m_xFirst, false, false, editors);
  EXPECT_STREQ(value.c_str(), "abc");
  io.KeysDown[2] = true;
  Frame(m_xFirst, false, false, editors);
  io.KeysDown[2] = false;
  Frame(m_xFirst, false, false, editors);
  EXPECT_TRUE(changed);
  EXPECT_STREQ(value.c_str(), "abcd");
  EXPECT_STREQ(other.c_str(), "other");
}

// A drag stops at the one bound it has; the other side has no limit.
TEST_F(CVarEditors, DraggingStopsAtASingleBound) {
  const int low = 8, high = 12;
  struct Case {
    const int* minimum;
    const int* maximum;
    float dx;
    int expected;
  };
  for (const Case& c : {Case{nullptr, &high, 60.0f, 12}, Case{&low, nullptr, -60.0f, 8},
                        Case{nullptr, &high, -60.0f, 4}, Case{&low, nullptr, 60.0f, 16}}) {
    int value = 10;
    auto editor = [&] { return OnCVarTypeGui<int>(c.minimum, c.maximum, value); };
    // Long enough apart that the next press is no double-click.
    for (int idle = 0; idle < 40; ++idle) Frame(m_xAway, false, false, editor);
    const ImVec2 start = Centre();
    Frame(start, false, false, editor);
    Frame(start, true, false, editor);
    for (float step = 1.0f; step <= 3.0f; ++step)
      Frame(ImVec2(start.x + c.dx * step / 3.0f, start.y), true, false, editor);
    Frame(start, false, false, editor);
    EXPECT_EQ(value, c.expected) << c.dx;
  }
}

TEST_F(CVarEditors, CtrlClickTypesANumberClampedToTheBounds) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = 1;
  int value = 3;
  const int low = 0, high = 10;
  auto editor = [&] { return OnCVarTypeGui<int>(&low, &high, value); };
  Frame(m_xAway, false, false, editor);
  const ImVec2 field = Centre();
  io.KeyCtrl = true;
  Frame(field, true, false, editor);
  io.KeyCtrl = false;
  Frame(field, false, false, editor);
  EXPECT_EQ(value, 3);  // a Ctrl+click opens the text, it does not slide
  Type("42");
  Frame(field, false, false, editor);
  io.KeysDown[1] = true;
  EXPECT_TRUE(Frame(field, false, false, editor));
  io.KeysDown[1] = false;
  EXPECT_EQ(value, 10);
}

// Each variable's OnGui edits its current value through the editor of its
// type; a change becomes its debug value, which then applies.
TEST_F(CVarEditors, VariablesEditTheirDebugValueThroughTheirEditors) {
  CVar<int> count("Count", "OnGui.Test", E_CVAR_FLAG_SETTING, 3, 5, 9);
  auto editor = [&] { return count.OnGui(); };
  Frame(m_xAway, false, false, editor);
  EXPECT_FALSE(Frame(Centre(), false, false, editor));
  EXPECT_TRUE(Frame(Centre(), false, true, editor));  // a right click: 0, raised to the minimum
  EXPECT_TRUE(count.IsDebugEnable());
  EXPECT_EQ(count.GetDebugValue(), 5);
  EXPECT_EQ(count.Get(), 5);
  EXPECT_EQ(count.GetSetting(), 3);

  CVar<bool> locked("Locked", "OnGui.Test", E_CVAR_FLAG_SETTING | E_CVAR_FLAG_CONST, false);
  auto lockedEditor = [&] { return locked.OnGui(); };
  for (int idle = 0; idle < 40; ++idle) Frame(m_xAway, false, false, lockedEditor);
  Frame(Centre(), false, false, lockedEditor);
  Frame(Centre(), true, false, lockedEditor);
  Frame(Centre(), false, false, lockedEditor);
  EXPECT_FALSE(locked.IsDebugEnable());
  EXPECT_FALSE(locked.Get());

  CVarFolderRef folder("OnGui.Test");
  EXPECT_FALSE(Frame(m_xAway, false, false, [&] { return static_cast<ICVar*>(folder)->OnGui(); }));
}

TEST_F(CVarEditors, EnumerationVariablesChooseThroughTheirCombo) {
  for (const int flags : {int(E_CVAR_FLAG_SETTING), int(E_CVAR_FLAG_SETTING | E_CVAR_FLAG_CONST)}) {
    CVarEnum<Quality> quality("Quality", "OnGui.Enum", flags, Quality(0));
    bool changed = false;
    auto editor = [&] {
      changed = quality.OnGui() || changed;
      return changed;
    };
    for (int idle = 0; idle < 40; ++idle) Frame(m_xAway, false, false, editor);
    const ImVec2 combo = Centre();
    Frame(combo, false, false, editor);
    Frame(combo, true, false, editor);  // opens the list
    Frame(combo, false, false, editor);
    Frame(combo, false, false, editor);
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(list, nullptr);
    const float row = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    const ImVec2 third(list->DC.CursorStartPos.x + 4.0f,
                       list->DC.CursorStartPos.y + 2.0f * row + ImGui::GetFontSize() * 0.5f);
    Frame(third, false, false, editor);
    Frame(third, true, false, editor);
    Frame(third, false, false, editor);
    const bool constant = (flags & E_CVAR_FLAG_CONST) != 0;
    EXPECT_EQ(changed, !constant);
    EXPECT_EQ(quality.Get().GetIndex(), constant ? 0u : 2u);
    EXPECT_EQ(quality.IsDebugEnable(), !constant);
  }
}

// A variable type without an editor of its own says so in red.
TEST_F(CVarEditors, TheBaseEditorSaysItHasNone) {
  class Bare final : public ICVar {
   public:
    Bare() : ICVar("Bare", "OnGui.Base", 0) {}
    ECVarType GetType() const override { return E_CVAR_TYPE_VALUE; }
    bool SetStringValue(const String&) override { return false; }
    String GetStringValue() const override { return String(); }
    bool LoadFromState(LuaScript&, bool) override { return true; }
    bool WriteToState(LuaScript&, bool) const override { return true; }
  } bare;
  EXPECT_FALSE(Frame(m_xAway, false, false, [&] { return bare.OnGui(); }));
  EXPECT_GT(m_xMax.x - m_xMin.x, ImGui::CalcTextSize("OnGui not implemented").x);
}

TEST_F(CVarEditors, TrailingZerosGo) {
  const char* cases[][2] = {{"0.500000", "0.5"}, {"2.000", "2"}, {"100", "100"}, {"-0.0", "-0"}};
  for (auto& c : cases) {
    char text[16];
    std::snprintf(text, sizeof(text), "%s", c[0]);
    ImGuiPlus::RemoveTrailingZeros(text);
    EXPECT_STREQ(text, c[1]);
  }
}

}  // namespace
}  // namespace Arvenne::Core
