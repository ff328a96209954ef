#include "engine/core/events/event.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/color32.h"
#include "tests/support/log_capture.h"

using Arvenne::String;
using Arvenne::WString;
using Arvenne::Core::Event;
using Arvenne::Core::EventDef;
using Arvenne::Core::Variant;
using Arvenne::Math::Vector2;
using Arvenne::Math::Vector3;
using Arvenne::Math::Vector4;

namespace {

// Definitions are static objects, as in the game.
const EventDef g_evFocusGain("FocusGain");
const EventDef g_evDrift("Drift", "f");
const EventDef g_evAll("AllKinds", "iyzsw");
const EventDef g_evMore("MoreKinds", "vpbf");
const EventDef g_evRace("RaceStart", "iif");
const EventDef g_evText("Text", "sw");
// A second definition of a name: look-ups find the first one registered.
const EventDef g_evFocusGainAgain("FocusGain", "i");

int g_iTarget = 0;

uint32_t ReferenceFnv1(const char* text) {
  uint32_t hash = 0;
  for (; *text; ++text) hash = hash * 16777619u ^ static_cast<unsigned char>(*text);
  return hash;
}

}  // namespace

TEST(EventDef, UidIsFnv1OfTheNameFromSeedZero) {
  EXPECT_EQ(EventDef("").GetID(), 0u);
  EXPECT_EQ(EventDef("a").GetID(), 0x61u);
  EXPECT_EQ(EventDef("ab").GetID(), (0x61u * 16777619u) ^ 0x62u);
  EXPECT_EQ(g_evFocusGain.GetID(), ReferenceFnv1("FocusGain"));
  // Bytes above 0x7F are folded in unsigned.
  EXPECT_EQ(EventDef("\xC3\xA9").GetID(), ReferenceFnv1("\xC3\xA9"));
}

TEST(EventDef, SignatureLettersGiveArgumentTypes) {
  struct Case {
    const char* signature;
    int count;
    Variant::Type types[5];
  };
  using V = Variant;
  const Case cases[] = {
      {nullptr, 0, {}},
      {"", 0, {}},
      {"iif", 3, {V::VT_Integer, V::VT_Integer, V::VT_Float}},
      {"yzswv", 5, {V::VT_Float2, V::VT_Float3, V::VT_String, V::VT_WideString, V::VT_Vector}},
      {"pb", 2, {V::VT_VoidPointer, V::VT_Bool}},
      {"ixc", 3, {V::VT_Integer, V::VT_Null, V::VT_Null}},  // unknown letters count, typed Null
  };
  for (const Case& c : cases) {
    const EventDef def("SignatureCase", c.signature);
    ASSERT_EQ(def.GetArgumentCount(), c.count) << (c.signature ? c.signature : "(null)");
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(def.GetArgumentType(i), c.types[i]) << c.signature << i;
  }
}

TEST(EventDef, OverlongSignatureIsRefusedPastFiveArguments) {
  LogCapture log;
  const EventDef def("TooMany", "iiiiiif");
  EXPECT_EQ(def.GetArgumentCount(), 5);
  EXPECT_NE(log.Take().find("TooMany"), std::string::npos);
}

TEST(EventDef, GetByUidFindsTheFirstRegistered) {
  EXPECT_EQ(EventDef::GetByUid(g_evFocusGain.GetID()), &g_evFocusGain);
  EXPECT_STREQ(EventDef::GetByUid(ReferenceFnv1("FocusGain"))->GetName(), "FocusGain");
  EXPECT_EQ(EventDef::GetByUid(g_evRace.GetID()), &g_evRace);
  EXPECT_EQ(EventDef::GetByUid(ReferenceFnv1("NoSuchEvent")), nullptr);
  {
    const EventDef local("ShortLived");
    EXPECT_EQ(EventDef::GetByUid(local.GetID()), &local);
  }
  EXPECT_EQ(EventDef::GetByUid(ReferenceFnv1("ShortLived")), nullptr);  // gone with its object
}

TEST(EventDef, CheckParamWantsExactCountAndTypes) {
  const Variant i(1), f(1.0f), s("x");
  EXPECT_TRUE(g_evRace.CheckParam(i, i, f));
  EXPECT_FALSE(g_evRace.CheckParam(i, i));
  EXPECT_FALSE(g_evRace.CheckParam(i, f, f));
  EXPECT_FALSE(g_evRace.CheckParam(i, i, f, f));
  EXPECT_TRUE(g_evDrift.CheckParam(f));
  EXPECT_FALSE(g_evDrift.CheckParam(i));
  EXPECT_FALSE(g_evAll.CheckParam(Variant(Vector2(0, 0)), Variant(Vector3(0, 0, 0)), s, Variant(u"w")));
  EXPECT_TRUE(g_evAll.CheckParam(i, Variant(Vector2(0, 0)), Variant(Vector3(0, 0, 0)), s, Variant(u"w")));
}

TEST(Event, ParamsComeBackAsSetAndAreStoredMasked) {
  Event ev(&g_evAll);
  const Variant values[] = {Variant(-7), Variant(Vector2(1.5f, -2)), Variant(Vector3(1, 2, 3)),
                            Variant("narrow text"), Variant(u"wide \U0001F697")};
  for (int i = 0; i < 5; ++i) ev.SetParam(i, values[i]);
  EXPECT_EQ(ev.GetID(), g_evAll.GetID());
  EXPECT_EQ(ev.GetDefinition(), &g_evAll);
  for (int i = 0; i < 5; ++i) {
    const Variant back = ev.GetParam(i);
    EXPECT_EQ(back.GetType(), values[i].GetType()) << i;
    EXPECT_EQ(back.ToString(), values[i].ToString()) << i;
  }

  Event more(&g_evMore);
  more.SetParam(0, Variant(Vector4(1, 2, 3, 4)));
  more.SetParam(1, Variant(static_cast<void*>(&g_iTarget)));
  more.SetParam(2, Variant(true));
  more.SetParam(3, Variant(Arvenne::Core::Color32(255, 0, 0, 255)));
  EXPECT_EQ(more.GetParam(0).GetVector4(), Vector4(1, 2, 3, 4));
  EXPECT_EQ(more.GetParam(1).GetPointer(), &g_iTarget);
  EXPECT_TRUE(more.GetParam(2).GetBool());
  EXPECT_EQ(more.GetParam(3).GetType(), Variant::VT_Color);
  EXPECT_EQ(more.GetParam(3).GetVector4(), Vector4(1, 0, 0, 1));
  // An argument never set reads as Null.
  EXPECT_EQ(more.GetParam(4).GetType(), Variant::VT_Null);

  // The event itself holds the masked words: a copy of its bytes shows no
  // plain text argument.
  const auto* bytes = reinterpret_cast<const char*>(&ev);
  EXPECT_EQ(std::string(bytes, sizeof ev).find("narrow text"), std::string::npos);
}

TEST(Event, WithoutDefinitionArgumentsAreKeptPlain) {
  Event ev;
  EXPECT_EQ(ev.GetDefinition(), nullptr);
  EXPECT_EQ(ev.GetID(), 0u);
  ev.SetParam(0, Variant("plain"));
  ev.SetParam(4, Variant(3.25f));
  EXPECT_STREQ(ev.GetParam(0).GetString(), "plain");
  EXPECT_EQ(ev.GetParam(4).GetFloat(), 3.25f);
  EXPECT_EQ(ev.GetLogString(), String(""));
}

TEST(Event, LongTextArgumentsKeepTheirTerminator) {
  const std::string narrow(400, 'n');
  const WString wide(400, u'w');
  Event ev(&g_evText);
  ev.SetParam(0, Variant(narrow.c_str()));
  ev.SetParam(1, Variant(wide));
  const Variant s = ev.GetParam(0);
  const Variant w = ev.GetParam(1);
  EXPECT_EQ(std::string(s.GetString()), std::string(Variant::c_uiStringCapacity - 1, 'n'));
  EXPECT_EQ(WString(w.GetString16()), WString(Variant::c_uiString16Capacity - 1, u'w'));

  // Even a value whose text was written past the capacity by hand comes back
  // terminated within it.
  Variant raw("");
  uint32_t words[Variant::c_uiValueWords];
  std::memset(words, 'r', sizeof words);
  raw.XorValue(words, 0, sizeof words);
  ev.SetParam(0, raw);
  EXPECT_EQ(std::strlen(ev.GetParam(0).GetString()), Variant::c_uiStringCapacity - 1);
}

TEST(Event, IndexOutOfRangeIsRefused) {
  LogCapture log;
  Event ev(&g_evDrift);
  ev.SetParam(0, Variant(1.0f));
  ev.SetParam(5, Variant(2.0f));
  ev.SetParam(-1, Variant(2.0f));
  EXPECT_EQ(ev.GetParam(0).GetFloat(), 1.0f);
  EXPECT_EQ(ev.GetParam(5).GetType(), Variant::VT_Null);
  EXPECT_EQ(CountOccurrences(log.Take(), "out of range"), 3);
}

TEST(Event, LogStringListsTheArguments) {
  Event drift(&g_evDrift);
  drift.SetParam(0, Variant(1.5f));
  EXPECT_EQ(drift.GetLogString(), String("Drift : 1.500000"));

  Event race(&g_evRace);
  race.SetParam(0, Variant(3));
  race.SetParam(1, Variant(-4));
  race.SetParam(2, Variant(0.5f));
  EXPECT_EQ(race.GetLogString(), String("RaceStart : 3; -4; 0.500000"));

  EXPECT_EQ(Event(&g_evFocusGain).GetLogString(), String("FocusGain"));
}

TEST(Event, OriginIsCutToItsField) {
  Event ev(&g_evFocusGain);
  EXPECT_STREQ(ev.GetOriginFile(), "");
  ev.SetOrigin("car.cpp", "Car::OnFocus", 42);
  EXPECT_STREQ(ev.GetOriginFile(), "car.cpp");
  EXPECT_STREQ(ev.GetOriginFunction(), "Car::OnFocus");
  EXPECT_EQ(ev.GetOriginLine(), 42);
  const std::string longName(5000, 'f');
  ev.SetOrigin(longName.c_str(), nullptr, 1);
  EXPECT_EQ(std::strlen(ev.GetOriginFile()), size_t{Event::c_iOriginTextSize - 1});
  EXPECT_STREQ(ev.GetOriginFunction(), "");
}
