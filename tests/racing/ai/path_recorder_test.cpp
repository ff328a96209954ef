// The path recorder: its properties, sampling at a fixed period with the
// remainder carried over, what stops it, and the single recorded-path store.
#include "racing/ai/path_recorder.h"

#include <gtest/gtest.h>

#include "engine/core/result.h"
#include "tests/racing/track/track_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

class PathRecorderTest : public TrackFixture {
 protected:
  Tz5PathRecorder* MakeRecorder() {
    m_pActor = MakeActor("Car", {3.0f, 4.0f, 5.0f});
    auto* recorder =
        static_cast<Tz5PathRecorder*>(Factory().CreateComponent(StringId("Tz5PathRecorder"), m_pActor, true));
    return recorder;
  }
  GameServices::Actor* m_pActor = nullptr;
};

TEST_F(PathRecorderTest, PropertiesAndDefaults) {
  Tz5PathRecorder* recorder = MakeRecorder();
  ASSERT_NE(recorder, nullptr);
  EXPECT_FALSE(recorder->m_bRecordOn);
  EXPECT_EQ(recorder->m_fSamplingPeriod, 0.2f);
  EXPECT_EQ(recorder->m_fAccumulated, 0.0f);
  EXPECT_EQ(recorder->m_aPoints.capacity(), 1024);
  EXPECT_TRUE(recorder->HasCallback(GameServices::Component::E_CALLBACK_MANAGE));
  Core::MemberIterator it = recorder->GetIterator();
  ASSERT_TRUE(it.IsValid());
  EXPECT_STREQ((*it)->name.c_str(), "Record on");
  ++it;
  ASSERT_TRUE(it.IsValid());
  EXPECT_STREQ((*it)->name.c_str(), "Sampling (sec)");
  ++it;
  EXPECT_FALSE(it.IsValid());
}

TEST_F(PathRecorderTest, OnePointPerFrameWithTheRemainderCarriedOver) {
  Tz5PathRecorder* recorder = MakeRecorder();
  ASSERT_NE(recorder, nullptr);
  // Off: nothing, not even the time.
  recorder->Sample(0.5f);
  EXPECT_EQ(recorder->m_aPoints.size(), 0);
  EXPECT_EQ(recorder->m_fAccumulated, 0.0f);
  bool on = true;
  recorder->FindMember(StringId("Record on"))->SetValue(recorder, &on, true);
  const float remainders[] = {0.3f, 0.6f, 0.9f, 1.2f};
  for (int frame = 0; frame < 4; ++frame) {
    recorder->Sample(0.5f);
    EXPECT_EQ(recorder->m_aPoints.size(), frame + 1);
    EXPECT_NEAR(recorder->m_fAccumulated, remainders[frame], 1e-5f);
  }
  EXPECT_EQ(recorder->m_aPoints[0], Math::Vector3(3.0f, 4.0f, 5.0f));
  // A frame of no time adds nothing.
  recorder->Sample(0.0f);
  EXPECT_EQ(recorder->m_aPoints.size(), 4);
  EXPECT_NEAR(recorder->m_fAccumulated, 1.2f, 1e-5f);
  // Short frames: a point once the sum exceeds the period.
  recorder->m_fAccumulated = 0.0f;
  recorder->Sample(0.1f);
  recorder->Sample(0.1f);
  EXPECT_EQ(recorder->m_aPoints.size(), 4);
  recorder->Sample(0.1f);
  EXPECT_EQ(recorder->m_aPoints.size(), 5);
  // Turning it off keeps the points.
  on = false;
  recorder->FindMember(StringId("Record on"))->SetValue(recorder, &on, true);
  recorder->Sample(0.5f);
  EXPECT_EQ(recorder->m_aPoints.size(), 5);
}

TEST(RecordedPathStore, CreatedOnceAndDestroyedOnce) {
  ASSERT_EQ(Tz5RecordedPathMgr::GetInstance(), nullptr);
  EXPECT_EQ(Tz5RecordedPathMgr::DestroyInstance(), c_iResultFail);
  EXPECT_EQ(Tz5RecordedPathMgr::CreateInstance(), c_iResultOk);
  ASSERT_NE(Tz5RecordedPathMgr::GetInstance(), nullptr);
  EXPECT_EQ(Tz5RecordedPathMgr::GetInstance()->m_aPoints.size(), 0);
  EXPECT_EQ(Tz5RecordedPathMgr::CreateInstance(), c_iResultFail);
  EXPECT_EQ(Tz5RecordedPathMgr::DestroyInstance(), c_iResultOk);
  EXPECT_EQ(Tz5RecordedPathMgr::GetInstance(), nullptr);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
