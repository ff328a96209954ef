#include "engine/core/string_enumeration.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/result.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

class Quality : public StaticStringEnum<Quality> {
 public:
  using StaticStringEnum::StaticStringEnum;
  static constexpr const char* c_pClassName = "Quality";
  static const StringEnumerator* GetStart() {
    static const StringEnumerator s_aTable[] = {
        {0, "Low"}, {1, "Medium", "Medium quality", 0x40}, {2, "High"}, {3, c_pStringEnumEndName}};
    return s_aTable;
  }
  static uint32_t GetCount() { return 4; }
};

// A table whose values are not positions.
const StringEnumerator* Offsets() {
  static const StringEnumerator s_aTable[] = {{-1, "None"}, {10, "Ten"}, {20, "Twenty"}, {10, "TenAgain"},
                                              {4, c_pStringEnumEndName}};
  return s_aTable;
}

// The reflection system's accessor of one member, reduced to what the text
// forms use.
template <typename T>
struct MemberOf {
  using value_type = T;
  T* pMember;
  int* pWrites;
  void Read(T& out) const { out = *pMember; }
  void Write(const T& value) {
    *pMember = value;
    ++*pWrites;
  }
};

class RecordingHost final : public EnumScriptHost {
 public:
  bool CreateTable(const char* name) override {
    calls.push_back("create " + std::string(name));
    return bAccept;
  }
  void SetNumber(const char* key, double value) override {
    calls.push_back(std::string(key) + "=" + std::to_string(int(value)));
  }
  bool CloseTable() override {
    calls.push_back("close");
    return true;
  }
  int DoString(const char* script) override {
    scripts.emplace_back(script);
    return 0;
  }
  bool bAccept = true;
  std::vector<std::string> calls;
  std::vector<std::string> scripts;
};

}  // namespace

TEST(StringEnumeration, ResolvesNamesValuesAndIndicesBothWays) {
  const Quality q;
  EXPECT_EQ(q.GetElementCount(), 4u);

  struct NameCase { const char* name; int index; };
  const NameCase names[] = {{"medium", 1}, {"MEDIUM", 1}, {"Low", 0}, {"the end", 3}, {"Huge", -1},
                            {"", -1},      {"Mediu", -1}, {"Mediums", -1}};
  for (const NameCase& c : names) {
    const StringEnumerator* entry = q.FindElement(c.name);
    EXPECT_EQ(entry ? int(q.GetIndex(entry)) : -1, c.index) << c.name;
    EXPECT_EQ(Quality::FindName(c.name), entry) << c.name;
  }
  EXPECT_EQ(q.FindElement(nullptr), nullptr);

  struct ValueCase { int value; uint32_t index; };
  const ValueCase values[] = {{2, 2}, {0, 0}, {3, 3}, {7, StringEnumeration::c_uiInvalidIndex}};
  for (const ValueCase& c : values) EXPECT_EQ(q.GetIndex(c.value), c.index) << c.value;

  const GenericStringEnum offsets(Offsets(), 5);
  EXPECT_EQ(offsets.GetIndex(10), 1u);  // the first entry with the value
  EXPECT_EQ(offsets.GetIndex(-1), 0u);
  EXPECT_EQ(offsets.GetIndex(Offsets() + 5), StringEnumeration::c_uiInvalidIndex);
  EXPECT_EQ(offsets.GetIndex(Quality::GetStart()), StringEnumeration::c_uiInvalidIndex);
}

TEST(StringEnumeration, CurrentEntryAndIndicesPastTheTable) {
  struct Case { uint32_t index; const char* name; const char* text; const char* description; uint64_t data; };
  const Case cases[] = {
      {1, "Medium", "Medium", "Medium quality", 0x40},
      {2, "High", "High", "High", 0},
      {3, "The end", "The end", "The end", 0},
      {4, nullptr, "", nullptr, 0},
      {StringEnumeration::c_uiInvalidIndex, nullptr, "", nullptr, 0},
  };
  for (const Case& c : cases) {
    const Quality q(static_cast<int>(c.index));
    EXPECT_EQ(q.GetEnumerator() != nullptr, c.name != nullptr) << c.index;
    EXPECT_EQ(q.IsSet(), c.name != nullptr) << c.index;
    if (c.name) {
      EXPECT_STREQ(q.GetName(), c.name);
      EXPECT_STREQ(q.GetDescription(), c.description);
    } else {
      EXPECT_EQ(q.GetName(), nullptr);
      EXPECT_EQ(q.GetDescription(), nullptr);
    }
    EXPECT_STREQ(q.c_str(), c.text) << c.index;
    EXPECT_EQ(q.GetData(), c.data) << c.index;
    EXPECT_EQ(q.GetIntValue(), static_cast<int>(c.index));
  }

  // A table-less enumeration and an empty run-time table read as no entry.
  const GenericStringEnum none;
  StringEnumeratorArray emptyMap;
  const DynamicStringEnum emptyDynamic(&emptyMap);
  for (const StringEnumeration* e : {static_cast<const StringEnumeration*>(&none),
                                     static_cast<const StringEnumeration*>(&emptyDynamic)}) {
    EXPECT_EQ(e->GetEnumerator(), nullptr);
    EXPECT_STREQ(e->c_str(), "");
    EXPECT_EQ(e->FindElement("Low"), nullptr);
    EXPECT_EQ(e->GetIndex(0), StringEnumeration::c_uiInvalidIndex);
  }
  // A missing name still reads as the empty text.
  StringEnumeratorArray nameless;
  nameless.push_back(StringEnumerator(0, 0, StringId(), StringId()));
  EXPECT_STREQ(DynamicStringEnum(&nameless).c_str(), "");
}

TEST(StringEnumeration, GenericAndDynamicKindsFollowTheirTables) {
  const Quality high(2);
  GenericStringEnum generic(high);
  EXPECT_EQ(generic.GetFirstElement(), Quality::GetStart());
  EXPECT_EQ(generic.GetElementCount(), 4u);
  EXPECT_STREQ(generic.GetName(), "High");
  generic = GenericStringEnum(Offsets(), 5, 2);
  EXPECT_STREQ(generic.GetName(), "Twenty");
  generic.SetEnum(Quality(1));
  EXPECT_STREQ(generic.GetName(), "Medium");

  StringEnumeratorArray map;
  DynamicStringEnum dynamic(&map, 1);
  EXPECT_EQ(dynamic.GetName(), nullptr);
  map.push_back(StringEnumerator(5, "Five"));
  map.push_back(StringEnumerator(6, "Six"));
  EXPECT_EQ(dynamic.GetMap(), &map);
  EXPECT_STREQ(dynamic.GetName(), "Six");
  dynamic = 5;  // a value, not a position
  EXPECT_STREQ(dynamic.GetName(), "Five");
  EXPECT_EQ(dynamic.GetIndex(6), 1u);
  dynamic = 0;
  EXPECT_EQ(dynamic.GetIndex(), StringEnumeration::c_uiInvalidIndex);
  EXPECT_FALSE(dynamic.IsSet());

  generic = GenericStringEnum(Offsets(), 5, 0);
  generic = 20;
  EXPECT_STREQ(generic.GetName(), "Twenty");
  generic = 10;  // the first entry of the value
  EXPECT_STREQ(generic.GetName(), "Ten");
}

TEST(StringEnumeration, TextFormsOfValuesAndMembers) {
  Quality q(1);
  String text;
  EXPECT_TRUE(GenericStringEnum::Serialize(q, text));
  EXPECT_EQ(text, "Medium");
  EXPECT_TRUE(GenericStringEnum::Deserialize(q, "HIGH"));
  EXPECT_EQ(q.GetIndex(), 2u);
  EXPECT_FALSE(GenericStringEnum::Deserialize(q, "Huge"));
  EXPECT_EQ(q.GetIndex(), 2u);
  EXPECT_TRUE(DynamicStringEnum::Serialize(Quality(9), text));
  EXPECT_EQ(text, "");

  Quality member(0);
  int writes = 0;
  MemberOf<Quality> accessor{&member, &writes};
  EXPECT_TRUE(DeserializeEnumProperty(accessor, "high"));
  EXPECT_EQ(member.GetIndex(), 2u);
  EXPECT_FALSE(DeserializeEnumProperty(accessor, "Ultra"));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(member.GetIndex(), 2u);
  EXPECT_TRUE(SerializeEnumProperty(accessor, text));
  EXPECT_EQ(text, "High");
}

TEST(StringEnumeration, ArraysUseTheListForm) {
  struct Case { const char* text; std::vector<uint32_t> indices; };
  // The array starts with one element at index 3; new elements copy the
  // default (index 1).
  const Case cases[] = {
      {"{Low}{High}{Nope}", {0, 2, 1}},
      {"{medium}", {1}},
      {"", {}},
      {"{}{the end}", {3, 3}},
      {"{High}{Low", {2}},  // an unclosed brace ends the list
      {"junk{Low}junk{High}", {0, 2}},
  };
  const Quality defaultElement(1);
  for (const Case& c : cases) {
    Array<Quality> elements;
    elements.push_back(Quality(3));
    EXPECT_TRUE(DeserializeEnumArray(elements, defaultElement, c.text)) << c.text;
    ASSERT_EQ(elements.size(), int(c.indices.size())) << c.text;
    for (int i = 0; i < elements.size(); ++i)
      EXPECT_EQ(elements[i].GetIndex(), c.indices[i]) << c.text << " #" << i;
  }

  Array<Quality> elements;
  for (int index : {0, 2, 7}) elements.push_back(Quality(index));
  String text;
  EXPECT_TRUE(SerializeEnumArray(elements, text));
  EXPECT_EQ(text, "{Low}{High}{}");
}

TEST(StringEnumeration, PublishingGivesScriptsEveryEntryAndAReadOnlyProxy) {
  {
    LogCapture errors;
    EXPECT_EQ(Quality::LuaRegister(), c_iResultFail);  // no script host yet
    EXPECT_EQ(errors.Errors().size(), 1u);
  }
  RecordingHost host;
  SetEnumScriptHost(&host);
  EXPECT_EQ(Quality::LuaRegister(), c_iResultOk);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"create Quality", "Low=0", "Medium=1", "High=2",
                                                  "The end=3", "close"}));
  ASSERT_EQ(host.scripts.size(), 1u);
  const std::string& script = host.scripts[0];
  EXPECT_EQ(script.find("%s"), std::string::npos);
  for (const char* piece : {"Quality_mt =", "if( _Quality[key] ) then", "return _Quality[key];",
                            "printError('Invalid Quality id : ' .. tostring(key));", "return -1;", "_Quality = Quality;",
                            "Quality = {};", "setmetatable(Quality, Quality_mt);"})
    EXPECT_NE(script.find(piece), std::string::npos) << piece;

  RecordingHost refusing;
  refusing.bAccept = false;
  SetEnumScriptHost(&refusing);
  LogCapture errors;
  EXPECT_EQ(Quality::LuaRegister(), c_iResultFail);
  EXPECT_TRUE(refusing.scripts.empty());
  SetEnumScriptHost(nullptr);
}

namespace {

// Five values and the terminator.
class Gear : public StaticStringEnum<Gear> {
 public:
  using StaticStringEnum::StaticStringEnum;
  using StaticStringEnum::operator=;
  static constexpr const char* c_pClassName = "Gear";
  static const StringEnumerator* GetStart() {
    static const StringEnumerator s_aTable[] = {{0, "R"}, {1, "N"}, {2, "First"}, {3, "Second"}, {4, "Third"},
                                                {5, c_pStringEnumEndName}};
    return s_aTable;
  }
  static uint32_t GetCount() { return 6; }
};

// One value and the terminator.
class Single : public StaticStringEnum<Single> {
 public:
  using StaticStringEnum::StaticStringEnum;
  static constexpr const char* c_pClassName = "Single";
  static const StringEnumerator* GetStart() {
    static const StringEnumerator s_aTable[] = {{0, "Only"}, {1, c_pStringEnumEndName}};
    return s_aTable;
  }
  static uint32_t GetCount() { return 2; }
};

// Values that are not positions, built and assigned by value.
class Code : public StaticStringEnum<Code, true> {
 public:
  using StaticStringEnum::StaticStringEnum;
  using StaticStringEnum::operator=;
  static constexpr const char* c_pClassName = "Code";
  static const StringEnumerator* GetStart() {
    static const StringEnumerator s_aTable[] = {{10, "Ten"}, {20, "Twenty"}, {40, "Forty"}, {3, c_pStringEnumEndName}};
    return s_aTable;
  }
  static uint32_t GetCount() { return 4; }
};

}  // namespace

TEST(StringEnumeration, LoopingSkipsTheTerminatorAndPlainSteppingReachesIt) {
  struct Case { uint32_t from; uint32_t next; uint32_t previous; };
  const Case cases[] = {{4, 0, 3}, {0, 1, 4}, {2, 3, 1}};
  for (const Case& c : cases) {
    Gear gear(static_cast<int>(c.from));
    EXPECT_EQ(gear.GetNextAndLoop().GetIndex(), c.next) << c.from;
    EXPECT_EQ(gear.GetPreviousAndLoop().GetIndex(), c.previous) << c.from;
    EXPECT_EQ(gear.GetIndex(), c.from);  // the Get forms leave the value alone
    gear.NextAndLoop();
    EXPECT_EQ(gear.GetIndex(), c.next);
    gear.SetIndex(c.from);
    gear.PreviousAndLoop();
    EXPECT_EQ(gear.GetIndex(), c.previous);
  }
  for (uint32_t from : {0u, 1u}) {
    Single single(static_cast<int>(from));
    single.NextAndLoop();
    EXPECT_EQ(single.GetIndex(), 0u);
    single.SetIndex(from);
    single.PreviousAndLoop();
    EXPECT_EQ(single.GetIndex(), 0u);
  }

  // The base's stepping walks the whole table, terminator included, and wraps.
  Gear gear(4);
  StringEnumeration& base = gear;
  ++base;
  EXPECT_EQ(gear.GetIndex(), 5u);
  ++base;
  EXPECT_EQ(gear.GetIndex(), 0u);
  --base;
  EXPECT_EQ(gear.GetIndex(), 5u);
  // A simple enumeration counts without wrapping.
  Gear plain(5);
  ++plain;
  EXPECT_EQ(plain.GetIndex(), 6u);
  --plain;
  --plain;
  EXPECT_EQ(plain.GetIndex(), 4u);
}

TEST(StringEnumeration, ValidityComparisonAndConstructionFromValues) {
  struct Case { uint32_t index; bool set; bool valid; };
  // The terminator is an entry; one past the table is where an iteration
  // ends, valid but no entry.
  const Case cases[] = {{4, true, true}, {5, true, true}, {6, false, true}, {7, false, false},
                        {StringEnumeration::c_uiInvalidIndex, false, false}};
  for (const Case& c : cases) {
    Gear gear;
    gear.SetIndex(c.index);
    EXPECT_EQ(gear.IsSet(), c.set) << c.index;
    EXPECT_EQ(gear.CheckEnumIsValid(), c.valid) << c.index;
  }

  EXPECT_TRUE(Gear(1) <= Gear(2));
  EXPECT_TRUE(Gear(2) <= Gear(2));
  EXPECT_FALSE(Gear(3) <= Gear(2));
  EXPECT_TRUE(Gear(3) >= Gear(2));
  Gear none;
  none.SetIndex(StringEnumeration::c_uiInvalidIndex);
  EXPECT_TRUE(none >= Gear(4));  // no entry sorts after every entry

  // A simple class stores the value as its position; a valued one looks it up.
  Gear gear;
  gear = 3;
  EXPECT_STREQ(gear.GetName(), "Second");
  EXPECT_EQ(Gear(9).GetIndex(), 9u);
  EXPECT_STREQ(Code(40).GetName(), "Forty");
  EXPECT_EQ(Code(40).GetValue(), 40);
  const Code missing(15);
  EXPECT_EQ(missing.GetIndex(), StringEnumeration::c_uiInvalidIndex);
  EXPECT_FALSE(missing.IsSet());
  EXPECT_EQ(missing.GetValue(), -1);
  Code code;
  code = 20;
  EXPECT_EQ(code.GetIndex(), 1u);
  code = 2;
  EXPECT_EQ(code.GetIndex(), StringEnumeration::c_uiInvalidIndex);
  // The base assignment looks values up whatever the kind.
  Gear byValue;
  static_cast<StringEnumeration&>(byValue) = 4;
  EXPECT_STREQ(byValue.GetName(), "Third");
}
