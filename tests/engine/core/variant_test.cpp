#include "engine/core/variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/color32.h"
#include "engine/core/string_id.h"
#include "engine/core/string_functions.h"

using Arvenne::String;
using Arvenne::WString;
using Arvenne::Core::Color32;
using Arvenne::Core::Variant;
using Arvenne::Math::Vector2;
using Arvenne::Math::Vector3;
using Arvenne::Math::Vector4;

namespace {

int g_iTarget = 0;

// One value of every type, built through the constructors.
Variant SampleOf(Variant::Type type) {
  switch (type) {
    case Variant::VT_Integer: return Variant(-42);
    case Variant::VT_Float: return Variant(1.5f);
    case Variant::VT_Float2: return Variant(Vector2(1.5f, 2.0f));
    case Variant::VT_Float3: return Variant(Vector3(1.0f, 2.0f, 3.0f));
    case Variant::VT_String: return Variant("caf\xC3\xA9 au lait");
    case Variant::VT_WideString: return Variant(u"\u00E9t\u00E9 \U0001F697");
    case Variant::VT_Vector: return Variant(Vector4(1.0f, -2.0f, 0.25f, 4.0f));
    case Variant::VT_Color: {
      Variant v;
      v.SetColor(Vector4(0.5f, 0.25f, 1.0f, 0.75f));
      return v;
    }
    case Variant::VT_VoidPointer: return Variant(static_cast<void*>(&g_iTarget));
    case Variant::VT_Bool: return Variant(true);
    default: return Variant();
  }
}

bool SameCoveredValue(const Variant& a, const Variant& b) {
  return a.GetType() == b.GetType() &&
         std::memcmp(a.GetValueData(), b.GetValueData(), Variant::GetCoveredBytes(a.GetType())) == 0;
}

std::string Narrow(const WString& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

TEST(Variant, ConstructorsSetTypeAndPayload) {
  EXPECT_EQ(Variant().GetType(), Variant::VT_Null);
  EXPECT_EQ(Variant(-42).GetInt(), -42);
  EXPECT_EQ(Variant(1.5f).GetFloat(), 1.5f);
  EXPECT_TRUE(Variant(true).GetBool());
  EXPECT_EQ(Variant(false).GetType(), Variant::VT_Bool);
  EXPECT_STREQ(Variant(String("abc")).GetString(), "abc");
  EXPECT_EQ(WString(Variant(WString(u"wide")).GetString16()), WString(u"wide"));
  EXPECT_EQ(Variant(Vector2(1, 2)).GetVector2(), Vector2(1, 2));
  EXPECT_EQ(Variant(Vector3(1, 2, 3)).GetVector3(), Vector3(1, 2, 3));
  EXPECT_EQ(Variant(Vector4(1, 2, 3, 4)).GetVector4(), Vector4(1, 2, 3, 4));
  EXPECT_EQ(Variant(Vector4(1, 2, 3, 4)).GetType(), Variant::VT_Vector);
  EXPECT_EQ(Variant(static_cast<void*>(&g_iTarget)).GetPointer(), &g_iTarget);

  for (int t = Variant::VT_Null; t < Variant::VT_Count; ++t)
    EXPECT_EQ(SampleOf(static_cast<Variant::Type>(t)).GetType(), t);

  // Conversion operators read the same payload.
  const Variant i(7);
  const int asInt = i;
  EXPECT_EQ(asInt, 7);
  const Variant p(static_cast<void*>(&g_iTarget));
  void* asPointer = p;
  EXPECT_EQ(asPointer, &g_iTarget);
  const Variant v3(Vector3(4, 5, 6));
  const float* floats = v3;
  EXPECT_EQ(floats[2], 6.0f);
}

TEST(Variant, ColorFromColor32TakesRedGreenBlueAlphaInThatOrder) {
  // Bytes in memory order blue 10, green 20, red 30, alpha 255.
  const Variant a(Color32(30, 20, 10, 255));
  EXPECT_EQ(a.GetType(), Variant::VT_Color);
  EXPECT_EQ(a.GetVector4(), Vector4(30 / 255.0f, 20 / 255.0f, 10 / 255.0f, 1.0f));

  const Color32 red(255, 0, 0, 255);
  unsigned char bytes[4];
  std::memcpy(bytes, &red, 4);
  EXPECT_EQ(bytes[2], 255);  // red is the third byte in memory
  EXPECT_EQ(Variant(red).GetVector4(), Vector4(1, 0, 0, 1));

  Variant raw;
  raw.SetColor(Vector4(2.0f, -1.0f, 0.5f, 0.0f));  // taken as given, not clamped
  EXPECT_EQ(raw.GetVector4(), Vector4(2.0f, -1.0f, 0.5f, 0.0f));
}

TEST(Variant, SettersLeaveTheRestOfTheAreaAsItWas) {
  Variant v(Vector4(1, 2, 3, 4));
  v.SetFloat(9.0f);
  EXPECT_EQ(v.GetType(), Variant::VT_Float);
  EXPECT_EQ(v.GetVector3(), Vector3(9, 2, 3));  // reads through without checking the type
  v.SetBool(true);
  EXPECT_EQ(v.GetVector4().y, 2.0f);
}

TEST(Variant, ToStringByType) {
  struct Case {
    Variant::Type type;
    const char* text;
  };
  const Case cases[] = {
      {Variant::VT_Null, ""},
      {Variant::VT_Integer, "-42"},
      {Variant::VT_Float, "1.500000"},
      {Variant::VT_Float2, "1.500000; 2.000000"},
      {Variant::VT_Float3, "1.000000; 2.000000; 3.000000"},
      {Variant::VT_String, "caf\xC3\xA9 au lait"},
      {Variant::VT_WideString, "\xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\x97"},
      {Variant::VT_Vector, "1.000000; -2.000000; 0.250000; 4.000000"},
      {Variant::VT_Color, "0.500000; 0.250000; 1.000000; 0.750000"},
      {Variant::VT_Bool, "true"},
  };
  for (const Case& c : cases) {
    const Variant v = SampleOf(c.type);
    EXPECT_STREQ(v.ToString().c_str(), c.text) << Variant::TypeToString(c.type);
    // The wide form is the same text in UTF-16.
    EXPECT_EQ(Arvenne::ConvertWideCharToUTF8(v.ToString16()), String(c.text))
        << Variant::TypeToString(c.type);
  }
  EXPECT_EQ(Variant(false).ToString(), String("false"));
  EXPECT_EQ(Narrow(Variant(true).ToString16()), "true");
}

TEST(Variant, PointerTextIsLow32BitsAs32HexDigits) {
  Variant v;
  v.SetPointer(reinterpret_cast<void*>(uintptr_t{0x12345678ABCDEF01ull}));
  EXPECT_EQ(v.ToString(), String("0x000000000000000000000000abcdef01"));
  v.SetPointer(nullptr);
  EXPECT_EQ(v.ToString(), String("0x00000000000000000000000000000000"));
}

TEST(Variant, FromStringReadsBackWhatToStringWrites) {
  for (Variant::Type t : {Variant::VT_Integer, Variant::VT_Float, Variant::VT_Float2, Variant::VT_Float3,
                          Variant::VT_String, Variant::VT_WideString, Variant::VT_Vector,
                          Variant::VT_Color, Variant::VT_Bool}) {
    const Variant source = SampleOf(t);
    Variant read;
    ASSERT_TRUE(read.FromString(t, source.ToString())) << Variant::TypeToString(t);
    EXPECT_TRUE(SameCoveredValue(read, source)) << Variant::TypeToString(t);
  }
}

TEST(Variant, FromStringAcceptsAndRefuses) {
  struct Case {
    Variant::Type type;
    const char* text;
    bool accepted;
    Vector4 floats;  // expected payload when accepted (for the float kinds)
  };
  const Vector4 zero(0, 0, 0, 0);
  const Case cases[] = {
      {Variant::VT_Float2, "", true, zero},
      {Variant::VT_Vector, "", true, zero},
      {Variant::VT_Color, "", true, zero},
      {Variant::VT_Float3, "", false, zero},
      {Variant::VT_Float3, "1;2", false, zero},
      {Variant::VT_Float2, "3;4", true, Vector4(3, 4, 0, 0)},
      {Variant::VT_Vector, "1; 2;3 ; 4", false, zero},  // a blank before ';' stops the scan
      {Variant::VT_Vector, "1; 2; 3; 4", true, Vector4(1, 2, 3, 4)},
      {Variant::VT_Integer, "x", false, zero},
      {Variant::VT_Float, "", false, zero},
      {Variant::VT_Null, "1", false, zero},
      {Variant::VT_VoidPointer, "0x10", false, zero},
      {Variant::VT_Count, "1", false, zero},
  };
  for (const Case& c : cases) {
    Variant v(77);
    EXPECT_EQ(v.FromString(c.type, String(c.text)), c.accepted) << c.type << " '" << c.text << "'";
    if (!c.accepted) {
      EXPECT_EQ(v.GetType(), Variant::VT_Integer);  // untouched
      EXPECT_EQ(v.GetInt(), 77);
    } else {
      EXPECT_EQ(v.GetType(), c.type);
      for (int i = 0; i < (c.type == Variant::VT_Float2 ? 2 : 4); ++i)
        EXPECT_EQ(v.GetVector()[i], (&c.floats.x)[i]) << c.type << " '" << c.text << "' " << i;
    }
  }
}

TEST(Variant, FromStringBool) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {{"true", true}, {"True", true}, {"TRUE", true}, {"1", true},
               {"yes", false}, {"0", false}, {"", false}, {"1 ", false}};
  for (const auto& c : cases) {
    Variant v;
    ASSERT_TRUE(v.FromString(Variant::VT_Bool, String(c.text))) << c.text;
    EXPECT_EQ(v.GetType(), Variant::VT_Bool);
    EXPECT_EQ(v.GetBool(), c.value) << c.text;
  }
}

TEST(Variant, TypeNames) {
  EXPECT_STREQ(Variant::TypeToString(Variant::VT_Float2), "float2");
  EXPECT_STREQ(Variant::TypeToString(Variant::VT_VoidPointer), "VoidPointer");
  EXPECT_STREQ(Variant::TypeToString(static_cast<Variant::Type>(11)), "");
  EXPECT_STREQ(Variant::TypeToString(static_cast<Variant::Type>(-1)), "");
  for (const char* name : {"float2", "Float2", "FLOAT2"})
    EXPECT_EQ(Variant::StringToType(String(name)), Variant::VT_Float2) << name;
  EXPECT_EQ(Variant::StringToType(String("Foo")), Variant::VT_Count);
  EXPECT_EQ(Variant::StringToType(String("")), Variant::VT_Count);
  for (int t = 0; t < Variant::VT_Count; ++t) {
    const auto type = static_cast<Variant::Type>(t);
    EXPECT_EQ(Variant::StringToType(String(Variant::TypeToString(type))), type);
  }
}

TEST(Variant, GetXorTwiceRestoresEveryType) {
  for (int t = Variant::VT_Null; t < Variant::VT_Count; ++t) {
    const Variant v = SampleOf(static_cast<Variant::Type>(t));
    for (uint32_t key : {0u, 0x9E3779B9u, 0xFFFFFFFFu}) {
      const Variant once = v.GetXor(key);
      EXPECT_EQ(once.GetType(), v.GetType());
      EXPECT_TRUE(SameCoveredValue(once.GetXor(key), v)) << t << " key " << key;
      if (key == 0) {
        EXPECT_TRUE(SameCoveredValue(once, v)) << t;
      }
    }
  }
}

TEST(Variant, GetXorCoversWholeWordsOfTheType) {
  const uint32_t key = 0xA5A5A5A5u;
  struct Case {
    Variant::Type type;
    uint32_t words;
  };
  const Case cases[] = {{Variant::VT_Null, 0},   {Variant::VT_Integer, 1}, {Variant::VT_Float, 1},
                        {Variant::VT_Float2, 2}, {Variant::VT_Float3, 3},  {Variant::VT_String, 31},
                        {Variant::VT_WideString, 62}, {Variant::VT_Vector, 4}, {Variant::VT_Color, 4},
                        {Variant::VT_VoidPointer, 2}, {Variant::VT_Bool, 1}};
  for (const Case& c : cases) {
    const Variant v = SampleOf(c.type);
    const Variant x = v.GetXor(key);
    uint32_t in[Variant::c_uiValueWords], out[Variant::c_uiValueWords];
    std::memcpy(in, v.GetValueData(), sizeof in);
    std::memcpy(out, x.GetValueData(), sizeof out);
    for (uint32_t w = 0; w < Variant::c_uiValueWords; ++w) {
      if (w < c.words)
        EXPECT_EQ(out[w], in[w] ^ key) << c.type << " word " << w;
      else
        EXPECT_EQ(out[w], 0u) << c.type << " word " << w;  // not carried into the result
    }
  }
}

TEST(Variant, XorValueWritesOnlyTheWordsAsked) {
  const uint32_t source[3] = {1, 2, 3};
  Variant v(Vector4(0, 0, 0, 0));
  v.XorValue(source, 0x10, 5);  // 5 bytes reach into a second whole word
  uint32_t words[4];
  std::memcpy(words, v.GetValueData(), sizeof words);
  EXPECT_EQ(words[0], 0x11u);
  EXPECT_EQ(words[1], 0x12u);
  EXPECT_EQ(words[2], 0u);
  v.XorValue(source, 0xFF, 0);
  std::memcpy(words, v.GetValueData(), sizeof words);
  EXPECT_EQ(words[0], 0x11u);
}

TEST(Variant, LongTextIsCutToCapacityAndKeepsItsTerminator) {
  const std::string longText(300, 'a');
  const Variant narrow(longText.c_str());
  EXPECT_EQ(std::strlen(narrow.GetString()), Variant::c_uiStringCapacity - 1);
  // The scrambled form carries the whole text with its terminator.
  EXPECT_STREQ(narrow.GetXor(0x5A5A5A5A).GetXor(0x5A5A5A5A).GetString(), narrow.GetString());

  // A two-byte character straddling the cut is dropped whole.
  std::string accented(122, 'b');
  accented += "\xC3\xA9tail";
  const Variant cut(accented.c_str());
  EXPECT_EQ(std::string(cut.GetString()), std::string(122, 'b'));

  const WString wide(300, u'w');
  const Variant w(wide);
  EXPECT_EQ(WString(w.GetString16()).size(), Variant::c_uiString16Capacity - 1);
  // A surrogate pair straddling the cut is dropped whole.
  WString pair(122, u'w');
  pair += u"\U0001F697";
  pair += u"x";
  EXPECT_EQ(WString(Variant(pair).GetString16()), WString(122, u'w'));
}

TEST(Variant, CopiesAreByteCopies) {
  static_assert(std::is_trivially_copyable_v<Variant>);
  const Variant a("copied");
  Variant b(3);
  b = a;
  EXPECT_EQ(b.GetType(), Variant::VT_String);
  EXPECT_EQ(std::memcmp(a.GetValueData(), b.GetValueData(), Variant::c_uiValueSize), 0);
}

TEST(Variant, StringIdTravelsAsItsText) {
  const Arvenne::StringId id("Stage_Finland_02");
  const Variant v(id);
  EXPECT_EQ(v.GetType(), Variant::VT_String);
  EXPECT_STREQ(v.GetString(), "Stage_Finland_02");
  EXPECT_EQ(v.GetStringId(), id);  // interned back to the same identifier
  EXPECT_EQ(v.GetXor(0x1234).GetXor(0x1234).GetStringId(), id);

  Variant empty;
  empty.SetString(Arvenne::StringId());
  EXPECT_EQ(empty.GetType(), Variant::VT_String);
  EXPECT_TRUE(empty.GetStringId().empty());
}

TEST(Variant, UnknownTagReadsAsNoValue) {
  // A value copied in from elsewhere may carry a tag outside the known range.
  for (int32_t tag : {11, 42, -1}) {
    Variant v(Vector4(1, 2, 3, 4));
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + Variant::c_uiValueSize, &tag, sizeof tag);
    EXPECT_EQ(v.ToString(), String()) << tag;
    EXPECT_EQ(v.ToString16(), WString()) << tag;
    const Variant x = v.GetXor(0xFFFFFFFFu);
    EXPECT_EQ(static_cast<int32_t>(x.GetType()), tag);
    EXPECT_EQ(x.GetVector4(), Vector4(0, 0, 0, 0)) << tag;  // nothing covered
  }
}
