#include "engine/core/string_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/core/result.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;

namespace {

constexpr uint32_t c_uiMiB = 1024 * 1024;

// A text of `length` bytes that no other call with a different seed returns.
std::string UniqueText(uint32_t seed, size_t length) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "text-%u-", seed);
  std::string text(prefix);
  text.resize(std::max(length, text.size()), 'x');
  return text;
}

}  // namespace

TEST(StringId, SameTextGivesOnePointerAndTheFirstInterningDecidesCopying) {
  static const char s_acLiteral[] = "Engine.Renderer.Shadow";
  StringId kept(s_acLiteral, StringId::ST_Static);
  EXPECT_EQ(kept.c_str(), s_acLiteral);

  char buffer[] = "Engine.Renderer.Shadow";
  StringId copied(buffer, StringId::ST_Copy);
  EXPECT_EQ(copied, kept);
  EXPECT_EQ(copied.c_str(), s_acLiteral);

  // A copied text no longer depends on the caller's buffer.
  char transient[] = "Player.Name";
  StringId first(transient, StringId::ST_Copy);
  EXPECT_NE(first.c_str(), transient);
  std::fill(transient, transient + sizeof transient - 1, '#');
  EXPECT_EQ(first, "Player.Name");
  EXPECT_EQ(StringId(String("Player.Name")), first);
  StringId reset;
  EXPECT_EQ(reset.Reset("Player.Name", StringId::ST_Static), c_iResultOk);
  EXPECT_EQ(reset, first);
  EXPECT_NE(StringId("Player.Nam"), first);
}

// A literal arrives with its length and hash worked out by the compiler; it
// must land on the very entry that interning the same text at run time finds.
TEST(StringId, LiteralsInternToTheSameEntriesAsTextsDo) {
  static constexpr StringId::Literal c_xLiteral("Literal.First.Seen");
  const StringId fromLiteral(c_xLiteral);
  EXPECT_EQ(fromLiteral.c_str(), c_xLiteral.c_str());  // kept like ST_Static
  EXPECT_EQ(c_xLiteral.length(), 18u);
  EXPECT_EQ(c_xLiteral.hash(), Core::FNVHash("Literal.First.Seen", 0));

  char buffer[] = "Literal.First.Seen";
  EXPECT_EQ(StringId(buffer), fromLiteral);

  const StringId fromText("Text.First.Seen");
  const StringId literal = "Text.First.Seen"_sid;
  EXPECT_EQ(literal, fromText);
  EXPECT_EQ(literal.c_str(), fromText.c_str());

  // The text ends at its first zero, as it does for any other text.
  EXPECT_EQ(StringId("Cut\0Here"_sid), StringId("Cut"));
  EXPECT_EQ(StringId(StringId::Literal("")), StringId::s_empty);
  StringId reset("Other");
  EXPECT_EQ(reset.Reset(StringId::Literal("Alpha")), c_iResultOk);
  EXPECT_EQ(reset, "Alpha");
}

// Texts of 4,095 bytes and more share the length field of their entries' keys
// and are compared whole.
TEST(StringId, LongTextsOfNeighbouringLengthsStayDistinct) {
  std::vector<std::string> texts;
  for (size_t length : {4094u, 4095u, 4096u, 9000u, 9001u}) texts.push_back(std::string(length, 'L'));
  std::vector<StringId> ids;
  for (const std::string& text : texts) ids.emplace_back(text.c_str());
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(std::strlen(ids[i].c_str()), texts[i].size());
    EXPECT_EQ(StringId(texts[i].c_str()), ids[i]);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
  }
}

// Texts of every short length, and texts alike but for one byte at any place,
// each intern to one entry of their own, found again on every later interning.
TEST(StringId, TextsAlikeButForOneByteStayDistinct) {
  std::vector<std::string> texts;
  for (size_t length = 1; length <= 70; ++length) {
    std::string base;
    for (size_t i = 0; i < length; ++i) base += char('a' + (i * 7) % 26);
    texts.push_back("Alike." + base);
    for (size_t at = 0; at < base.size(); ++at) {
      std::string variant = "Alike." + base;
      variant[6 + at] = char(variant[6 + at] ^ 0x20);
      texts.push_back(variant);
    }
  }
  std::vector<StringId> ids;
  for (const std::string& text : texts) ids.emplace_back(text.c_str());
  std::set<const char*> distinct;
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_STREQ(ids[i].c_str(), texts[i].c_str());
    ASSERT_EQ(StringId(texts[i].c_str()), ids[i]) << texts[i];
    ASSERT_EQ(StringId(texts[i].c_str(), StringId::ST_Static), ids[i]) << texts[i];
    distinct.insert(ids[i].c_str());
  }
  EXPECT_EQ(distinct.size(), texts.size());
}

TEST(StringId, EmptyIdentifiers) {
  const StringId byDefault;
  const StringId fromText("");
  const StringId fromNull(nullptr);
  for (const StringId& id : {byDefault, fromText, fromNull, StringId::s_empty}) {
    EXPECT_TRUE(id.empty());
    EXPECT_TRUE(id.IsValid());
    EXPECT_EQ(id, StringId::s_empty);
    EXPECT_STREQ(id.c_str(), "");
  }
  StringId named("Alpha");
  EXPECT_FALSE(named.empty());
  named.clear();
  EXPECT_TRUE(named.empty());
}

TEST(StringId, ComparesWithTextsBytewiseAndSortsAlphabeticallyOnRequest) {
  const StringId alpha("Alpha");
  EXPECT_TRUE(alpha == "Alpha");
  EXPECT_TRUE(alpha != "alpha");
  EXPECT_TRUE(alpha != "Alph");
  EXPECT_TRUE(StringId() == nullptr);

  struct Case { const char* a; const char* b; bool less; };
  const Case cases[] = {
      {"Apple", "apple", true}, {"Apple", "banana", true}, {"apple", "Apple", false},
      {"banana", "apple", false}, {"abc", "abcd", true}, {"same", "same", false},
      {"\xC3\xA9", "z", false},  // bytes compare unsigned
  };
  StringIdAlphaLess less;
  for (const Case& c : cases) EXPECT_EQ(less(StringId(c.a), StringId(c.b)), c.less) << c.a << " " << c.b;

  // Pointer order is a strict order consistent with identity.
  const StringId x("x-order"), y("y-order");
  EXPECT_NE(x < y, y < x);
  EXPECT_FALSE(x < StringId("x-order"));
}

TEST(StringId, PoolCommitsInStepsWithoutMovingTexts) {
  EXPECT_EQ(StringId::GetPoolCommittedBytes(), StringId::c_uiPoolInitialCommit);
  std::vector<std::pair<StringId, std::string>> interned;
  uint32_t seed = 0;
  uint32_t committed = StringId::GetPoolCommittedBytes();
  std::vector<uint32_t> steps;
  while (StringId::GetPoolUsedBytes() < 7 * c_uiMiB) {
    std::string text = UniqueText(seed++, 64 * 1024 - 40);
    interned.emplace_back(StringId(text.c_str()), text);
    ASSERT_TRUE(interned.back().first.IsValid());
    ASSERT_LE(StringId::GetPoolUsedBytes(), StringId::GetPoolCommittedBytes());
    if (StringId::GetPoolCommittedBytes() != committed) {
      steps.push_back(StringId::GetPoolCommittedBytes() - committed);
      committed = StringId::GetPoolCommittedBytes();
    }
  }
  EXPECT_EQ(steps, (std::vector<uint32_t>{2 * c_uiMiB, 2 * c_uiMiB}));
  for (const auto& [id, text] : interned) {
    EXPECT_EQ(id, text.c_str());
    EXPECT_EQ(StringId(text.c_str()).c_str(), id.c_str());
  }
}

// Filling the reservation exactly is allowed; the next new text fails cleanly
// and leaves every existing identifier working.
TEST(StringId, FullTableRefusesNewTextsCleanly) {
  const StringId early("Early.Name");
  const uint32_t remaining = StringId::c_uiPoolReservedBytes - StringId::GetPoolUsedBytes();
  // One 16-byte entry plus the copied text rounded to 16 fill the rest exactly.
  const std::string last = UniqueText(1, remaining - 16 - 16);
  const StringId filling(last.c_str());
  ASSERT_TRUE(filling.IsValid());
  EXPECT_EQ(StringId::GetPoolUsedBytes(), StringId::c_uiPoolReservedBytes);
  EXPECT_EQ(StringId::GetPoolCommittedBytes(), StringId::c_uiPoolReservedBytes);

  LogCapture errors;
  for (StringId::StringType type : {StringId::ST_Copy, StringId::ST_Static}) {
    StringId refused("Early.Name");
    EXPECT_EQ(refused.Reset("Never.Seen", type), c_iResultFail);
    EXPECT_FALSE(refused.IsValid());
  }
  EXPECT_EQ(errors.Errors().size(), 4u);  // the table's refusal and the interning's, twice
  EXPECT_EQ(StringId("Early.Name"), early);
  EXPECT_EQ(StringId(last.c_str()), filling);
  EXPECT_TRUE(StringId("").empty());
  EXPECT_EQ(StringId::GetPoolUsedBytes(), StringId::c_uiPoolReservedBytes);
}

TEST(StringId, ConcurrentInterningLosesAndDuplicatesNothing) {
  constexpr int c_iThreads = 8;
  constexpr int c_iShared = 2000;
  constexpr int c_iOwn = 300;
  std::vector<std::vector<const char*>> shared(c_iThreads, std::vector<const char*>(c_iShared));
  std::vector<std::vector<StringId>> own(c_iThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < c_iThreads; ++t) {
    threads.emplace_back([t, &shared, &own] {
      std::vector<int> order(c_iShared);
      for (int i = 0; i < c_iShared; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), std::mt19937(t));
      for (int i : order) shared[t][i] = StringId(("shared." + std::to_string(i)).c_str()).c_str();
      for (int i = 0; i < c_iOwn; ++i)
        own[t].push_back(StringId(("own." + std::to_string(t) + "." + std::to_string(i)).c_str()));
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::unordered_set<const char*> distinct;
  for (int i = 0; i < c_iShared; ++i) {
    for (int t = 1; t < c_iThreads; ++t) ASSERT_EQ(shared[t][i], shared[0][i]) << i;
    ASSERT_STREQ(shared[0][i], ("shared." + std::to_string(i)).c_str());
    distinct.insert(shared[0][i]);
  }
  for (int t = 0; t < c_iThreads; ++t)
    for (int i = 0; i < c_iOwn; ++i) {
      const std::string text = "own." + std::to_string(t) + "." + std::to_string(i);
      ASSERT_EQ(StringId(text.c_str()), own[t][i]);
      distinct.insert(own[t][i].c_str());
    }
  EXPECT_EQ(distinct.size(), size_t(c_iShared + c_iThreads * c_iOwn));
}

TEST(StringId, ShutDownEndsInterning) {
  const StringId before("Before.ShutDown");
  ASSERT_TRUE(before.IsValid());
  StringId::ShutDown();
  EXPECT_EQ(StringId::GetPoolCommittedBytes(), 0u);
  LogCapture errors;
  StringId after("After.ShutDown");
  EXPECT_FALSE(after.IsValid());
  EXPECT_EQ(errors.Errors().size(), 1u);
  EXPECT_TRUE(StringId().empty());
}

TEST(StringPool, NumbersNamesInFirstRequestOrder) {
  Core::StringPool pool;
  ASSERT_EQ(pool.Create(), c_iResultOk);
  EXPECT_EQ(pool.GetStringFromId(0), StringId::s_empty);

  const StringId a("a"), b("b"), c("c");
  EXPECT_EQ(pool.GetIdFromString(b), 0u);
  EXPECT_EQ(pool.GetIdFromString(a), 1u);
  EXPECT_EQ(pool.GetIdFromString(b), 0u);
  EXPECT_EQ(pool.GetIdFromString(c), 2u);
  EXPECT_EQ(pool.GetStringFromId(1), a);
  EXPECT_EQ(pool.GetStringFromId(2), c);
  // An unknown number gives the name with the lowest text address.
  EXPECT_EQ(pool.GetStringFromId(99), std::min({a, b, c}));
  EXPECT_EQ(pool.Destroy(), c_iResultOk);
}
