#include "game/utils/hyl_config_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lua/lua_state.h"
#include "game/enums/surface_enums.h"
#include "tests/support/log_capture.h"

using LuaPlus::LuaObject;

namespace {

const Arvenne::String c_sFile = "TUNING:/NOTIFICATIONS.CFG";
const Arvenne::String c_sSection = "Rec";

// A state holding one record table, `cfg`, that the tests read.
class ConfigReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pState = LuaPlus::LuaState::Create(true);
    ASSERT_NE(m_pState, nullptr);
    ASSERT_EQ(m_pState->DoString(
                  "cfg = { flag = true, num = 12.7, neg = -3.9, text = 'hello', numtext = '12', five = 5,"
                  " loca = 4242, white = {255, 128, 0}, rgba = {1, 2, 3, 4, 5}, short = {10, 20},"
                  " big = {511, -1, 256}, floats = {1.5, 2}, ints = {1, 'x', 3}, goodints = {4, 5.9, 6},"
                  " strings = {'a', 'b'}, badstrings = {'a', 2}, notlist = 7,"
                  " surface = 'Noon', badsurface = 'Midnight', surfaces = {'Dawn', 'Moon', 'Night'},"
                  " goodsurfaces = {'Dawn', 'night'}, mixed = {'Dawn', 3}, empty = {} }"),
              0);
    m_xCfg = m_pState->GetGlobals()["cfg"];
  }
  void TearDown() override {
    m_xCfg.Reset();
    LuaPlus::LuaState::Destroy(m_pState);
  }

  std::string Prefix() const { return "Invalid cfg " + std::string(c_sFile.c_str()) + ", Rec : "; }

  LuaPlus::LuaState* m_pState = nullptr;
  LuaObject m_xCfg;
};

// Checks that exactly one error was logged, under the given text.
void ExpectOneError(const LogCapture& log, const std::string& message) {
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u) << message;
  EXPECT_EQ(errors[0], message);
}

TEST_F(ConfigReaders, SingleValuesCheckTheLuaTypeStrictly) {
  struct Case {
    const char* key;
    const char* reader;  // bool, float, int, loca, string
    bool ok;
    const char* message;  // the tail of the error, when not ok
  };
  const Case cases[] = {
      {"flag", "bool", true, nullptr},
      {"five", "bool", false, "\"five\" must be a boolean."},
      {"missing", "bool", false, "cannot find \"missing\""},
      {"num", "float", true, nullptr},
      {"numtext", "float", false, "\"numtext\" must be a number."},
      {"num", "int", true, nullptr},
      {"neg", "int", true, nullptr},
      {"numtext", "int", false, "\"numtext\" must be a number."},
      {"missing", "int", false, "cannot find \"missing\""},
      {"loca", "loca", true, nullptr},
      {"text", "loca", false, "\"text\" must be a valid Loca Id."},
      {"text", "string", true, nullptr},
      {"five", "string", false, "\"five\" must be a string."},
      {"missing", "string", false, "cannot find \"missing\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reader) + " " + c.key);
    LogCapture log;
    bool b = false;
    float f = -1.0f;
    int i = -1;
    Arvenne::String s = "default";
    bool ok = false;
    const std::string reader = c.reader;
    if (reader == "bool") ok = HylUtils::GetBoolByName(b, m_xCfg, c.key, c_sSection, c_sFile);
    if (reader == "float") ok = HylUtils::GetFloatByName(f, m_xCfg, c.key, c_sSection, c_sFile);
    if (reader == "int") ok = HylUtils::GetIntByName(i, m_xCfg, c.key, c_sSection, c_sFile);
    if (reader == "loca") ok = HylUtils::GetLocaIdByName(i, m_xCfg, c.key, c_sSection, c_sFile);
    if (reader == "string") ok = HylUtils::GetStringByName(s, m_xCfg, c.key, c_sSection, c_sFile);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_TRUE(log.Errors().empty());
      continue;
    }
    ExpectOneError(log, Prefix() + c.message);
    // A failed read leaves the caller's default in place.
    EXPECT_FALSE(b);
    EXPECT_EQ(f, -1.0f);
    EXPECT_EQ(i, -1);
    EXPECT_STREQ(s.c_str(), "default");
  }
}

TEST_F(ConfigReaders, SingleValuesConvert) {
  bool b = false;
  float f = 0;
  int i = 0;
  int loca = 0;
  int negative = 0;
  Arvenne::String s;
  EXPECT_TRUE(HylUtils::GetBoolByName(b, m_xCfg, "flag", c_sSection, c_sFile));
  EXPECT_TRUE(HylUtils::GetFloatByName(f, m_xCfg, "num", c_sSection, c_sFile));
  EXPECT_TRUE(HylUtils::GetIntByName(i, m_xCfg, "num", c_sSection, c_sFile));
  EXPECT_TRUE(HylUtils::GetIntByName(negative, m_xCfg, "neg", c_sSection, c_sFile));
  EXPECT_TRUE(HylUtils::GetLocaIdByName(loca, m_xCfg, "loca", c_sSection, c_sFile));
  EXPECT_TRUE(HylUtils::GetStringByName(s, m_xCfg, "text", c_sSection, c_sFile));
  EXPECT_TRUE(b);
  EXPECT_FLOAT_EQ(f, 12.7f);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(negative, -3);
  EXPECT_EQ(loca, 4242);
  EXPECT_STREQ(s.c_str(), "hello");
}

TEST_F(ConfigReaders, StringsKeepTheirFullLength) {
  ASSERT_EQ(m_pState->DoString("cfg.zero = 'a\\0b'"), 0);
  Arvenne::String s;
  ASSERT_TRUE(HylUtils::GetStringByName(s, m_xCfg, "zero", c_sSection, c_sFile));
  EXPECT_EQ(s.size(), 3u);
}

TEST_F(ConfigReaders, ColoursTakeThreeOrFourChannels) {
  struct Case {
    const char* key;
    bool ok;
    Arvenne::Core::Color32 expected;  // from an output that started as (9, 9, 9, 77)
  };
  const Case cases[] = {
      {"white", true, {255, 128, 0, 77}},
      {"rgba", true, {1, 2, 3, 4}},
      {"big", true, {255, 255, 0, 77}},
      {"short", false, {10, 20, 9, 77}},
      {"five", false, {9, 9, 9, 77}},
      {"missing", false, {9, 9, 9, 77}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    LogCapture log;
    Arvenne::Core::Color32 colour(9, 9, 9, 77);
    EXPECT_EQ(HylUtils::GetColor32ByName(colour, m_xCfg, c.key, c_sSection, c_sFile), c.ok);
    EXPECT_EQ(colour, c.expected);
    if (c.ok) {
      EXPECT_TRUE(log.Errors().empty());
    } else if (std::string(c.key) == "missing") {
      ExpectOneError(log, Prefix() + "cannot find \"missing\"");
    } else {
      ExpectOneError(log, Prefix() + "\"" + c.key +
                              "\" must be a valid RGBA color, example : \"{255, 255, 255, 255}\"");
    }
  }
}

TEST_F(ConfigReaders, NumberListsStopAtAWrongValueAndCheckTheirCount) {
  {
    LogCapture log;
    Arvenne::Array<float> out{7.0f};
    EXPECT_TRUE(HylUtils::FillFloatArray(out, m_xCfg, "floats", c_sSection, c_sFile, 3));
    EXPECT_TRUE(out.empty());
    ExpectOneError(log, Prefix() +
                            "\"floats\" must be a list with exactly 3 elements, but it currently has 2 elements.");
  }
  {
    LogCapture log;
    Arvenne::Array<float> out;
    EXPECT_TRUE(HylUtils::FillFloatArray(out, m_xCfg, "floats", c_sSection, c_sFile, 0));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_TRUE(log.Errors().empty());
  }
  {
    LogCapture log;
    Arvenne::Array<float> out{7.0f};
    EXPECT_FALSE(HylUtils::FillFloatArray(out, m_xCfg, "notlist", c_sSection, c_sFile, 0));
    EXPECT_TRUE(out.empty());
    ExpectOneError(log, Prefix() + "\"notlist\" must be a list : {x,y,z,....}");
  }
  {
    LogCapture log;
    Arvenne::Array<float> out;
    EXPECT_FALSE(HylUtils::FillFloatArray(out, m_xCfg, "ints", c_sSection, c_sFile, 0));
    ExpectOneError(log, Prefix() + "\"ints\" must be a list of numbers.");
  }
  {
    LogCapture log;
    Arvenne::Array<int> out{7};
    EXPECT_FALSE(HylUtils::FillIntArray(out, m_xCfg, "ints", c_sSection, c_sFile, 0));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0], 1);
    ExpectOneError(log, Prefix() + "\"ints\" must be a list of integer numbers.");
  }
  {
    LogCapture log;
    Arvenne::Array<int> out;
    EXPECT_TRUE(HylUtils::FillIntArray(out, m_xCfg, "goodints", c_sSection, c_sFile, 3));
    EXPECT_EQ(out, (Arvenne::Array<int>{4, 5, 6}));
    EXPECT_TRUE(log.Errors().empty());
  }
  {
    // An empty key: the table given is the list itself.
    LogCapture log;
    Arvenne::Array<int> out;
    EXPECT_TRUE(HylUtils::FillIntArray(out, m_xCfg["goodints"], "", c_sSection, c_sFile, 0));
    EXPECT_EQ(out, (Arvenne::Array<int>{4, 5, 6}));
  }
}

TEST_F(ConfigReaders, StringListsCopyTheirTexts) {
  struct Case {
    const char* key;
    bool ok;
    int count;
    const char* message;
  };
  const Case cases[] = {
      {"strings", true, 2, nullptr},
      {"missing", false, 0, "cannot find \"missing\""},
      {"badstrings", false, 1, "\"badstrings\" must be a list of strings : {\"x\",\"y\",\"z\",....}"},
      {"notlist", false, 0, "\"notlist\" must be a list : {x,y,z,....}"},
      {"empty", true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    LogCapture log;
    Arvenne::Array<Arvenne::String> out{"old"};
    EXPECT_EQ(HylUtils::FillStringArray(out, m_xCfg, c.key, c_sSection, c_sFile, 0), c.ok);
    ASSERT_EQ(out.size(), c.count);
    if (c.count > 0) {
      EXPECT_STREQ(out[0].c_str(), "a");
    }
    if (c.message) {
      ExpectOneError(log, Prefix() + c.message);
    } else {
      EXPECT_TRUE(log.Errors().empty());
    }
  }
}

TEST_F(ConfigReaders, EnumerationValuesByName) {
  struct Case {
    const char* key;
    bool ok;
    const char* expected;  // the name of the row held afterwards
    const char* message;
  };
  const Case cases[] = {
      {"surface", true, "Noon", nullptr},
      {"badsurface", false, "Night",
       "The value of \"badsurface\" (\"Midnight\") is not a valid \"HylTimeOfDay\"."},
      {"five", false, "Night", "\"five\" must be a string."},
      {"missing", false, "Night", "cannot find \"missing\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    LogCapture log;
    HylTimeOfDay value = HylTimeOfDay::FromName("Night");
    EXPECT_EQ(HylUtils::GetEnumByName(value, m_xCfg, c.key, c_sSection, c_sFile, "HylTimeOfDay"), c.ok);
    EXPECT_STREQ(value.GetName(), c.expected);
    if (c.message) {
      ExpectOneError(log, Prefix() + c.message);
    } else {
      EXPECT_TRUE(log.Errors().empty());
    }
  }
}

TEST_F(ConfigReaders, EnumerationListsAppend) {
  const std::string listMessage = "must be a list of strings: { \"x\",\"y\",\"z\",....} ";
  struct Case {
    const char* key;
    bool ok;
    std::vector<std::string> names;  // after the row already held, "Evening"
    std::string message;
  };
  const Case cases[] = {
      {"goodsurfaces", true, {"Dawn", "Night"}, ""},
      {"surfaces", false, {"Dawn"}, "the item \"Moon\" in \"surfaces\" is not a valid \"HylTimeOfDay\""},
      {"mixed", false, {"Dawn"}, "\"mixed\" " + listMessage},
      {"notlist", false, {}, "\"notlist\" " + listMessage},
      {"missing", false, {}, "cannot find \"missing\""},
      {"empty", true, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    LogCapture log;
    Arvenne::Array<HylTimeOfDay> out{HylTimeOfDay::FromName("Evening")};
    EXPECT_EQ(HylUtils::FillEnumArray(out, m_xCfg[c.key], c.key, c_sSection, c_sFile, "HylTimeOfDay"), c.ok);
    ASSERT_EQ(out.size(), static_cast<int>(c.names.size()) + 1);
    EXPECT_STREQ(out[0].GetName(), "Evening");
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_STREQ(out[static_cast<int>(i) + 1].GetName(), c.names[i].c_str());
    if (c.message.empty()) {
      EXPECT_TRUE(log.Errors().empty());
    } else {
      ExpectOneError(log, Prefix() + c.message);
    }
  }
}

TEST_F(ConfigReaders, MessagesAreCommonErrorsUnderTheReadersName) {
  Arvenne::String captured;
  static std::string s_sFunction;
  static int s_iLevel = -1;
  static int s_iCategory = -1;
  const Arvenne::LogCallback previous = Arvenne::UserLogCallback;
  Arvenne::UserLogCallback = [](uint16_t level, uint16_t category, const char*, const char* function, int,
                                const char*) {
    s_iLevel = level;
    s_iCategory = category;
    s_sFunction = function;
  };
  int i = 0;
  HylUtils::GetIntByName(i, m_xCfg, "text", c_sSection, c_sFile);
  Arvenne::UserLogCallback = previous;
  EXPECT_EQ(s_iLevel, Arvenne::Core::LOG_ERROR);
  EXPECT_EQ(s_iCategory, Arvenne::Core::LOG_COMMON);
  EXPECT_EQ(s_sFunction, "HylUtils::GetIntByName");
}

}  // namespace
