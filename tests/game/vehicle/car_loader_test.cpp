// Car loading: the descriptor's equality, the texture-name filter, the
// loader's batches, names, livery bake and callbacks over a scripted batch
// service, and the sample car loaded through the asynchronous loader of the
// game started on the sample data.
#include "game/vehicle/hyl_car_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/filesystem/host_path.h"
#include "game/application/hyl_game_engine.h"
#include "game/factory/car_data.h"
#include "game/factory/team_data.h"
#include "game/race/hyl_race_manager.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using Arvenne::String;
using Arvenne::Core::StrongPtr;
using Arvenne::Core::VirtualPath;
using Arvenne::Game::QacLogID;
using Arvenne::Game::QacLogInfos;

class TestHolder : public Arvenne::Core::IResourcePtrHolder {
 public:
  explicit TestHolder(const char* name) : IResourcePtrHolder(String(name)) {}
  Arvenne::Core::Resource* GetBaseResource() const override { return nullptr; }
  void ClearResource() override {}
};

Arvenne::Game::QacLogResources Holders(std::initializer_list<const char*> names) {
  Arvenne::Game::QacLogResources out;
  for (const char* name : names) out.push_back(StrongPtr<Arvenne::Core::IResourcePtrHolder>(new TestHolder(name)));
  return out;
}

// The batch service the loader sees: requests are noted and answered when
// the test delivers them; paths listed as missing are refused.
struct ScriptedBatches {
  struct Request {
    std::string sPath;
    Arvenne::Game::QacLogCallback pfnCallback;
    void* pUser;
    bool bReleased = false;
  };
  static std::vector<Request>& Requests() {
    static std::vector<Request> s_aRequests;
    return s_aRequests;
  }
  static std::vector<std::string>& Missing() {
    static std::vector<std::string> s_aMissing;
    return s_aMissing;
  }
  static QacLogID Load(const VirtualPath& path, Arvenne::Game::AsyncLoaderFlags, Arvenne::Game::QacLogCallback callback,
                       void* user) {
    Requests().push_back({path.c_str(), callback, user});
    return QacLogID(static_cast<uint32_t>(Requests().size() - 1));
  }
  static void Release(QacLogID& id) {
    if (id.IsValid() && id.GetValue() < Requests().size()) Requests()[id.GetValue()].bReleased = true;
    id = QacLogID();
  }
  static QacLogInfos::State State(QacLogID) { return QacLogInfos::LOADING; }
  static const VirtualPath& Name(QacLogID) {
    static const VirtualPath s_oName("DATA:/BATCH.QACLOG");
    return s_oName;
  }
  static bool Exists(const VirtualPath& path) {
    for (const std::string& missing : Missing())
      if (missing == path.c_str()) return false;
    return true;
  }
  // Delivers request `index` with those resources.
  static void Deliver(size_t index, const Arvenne::Game::QacLogResources& resources = {}) {
    const Request request = Requests()[index];
    request.pfnCallback(VirtualPath(request.sPath.c_str()), resources, {}, request.pUser);
  }
};

const HylQacLogService c_oScripted = {&ScriptedBatches::Load, &ScriptedBatches::Release, &ScriptedBatches::State,
                                      &ScriptedBatches::Name, &ScriptedBatches::Exists};

class CountingCallback : public Arvenne::CallbackBase {
 public:
  int Call() override {
    ++m_iCalls;
    return 0;
  }
  int m_iCalls = 0;
};

class Bakery : public HylLiveryBakery {
 public:
  HylCarLoadInfo::Holder FindTexture(const String& name) override {
    return HylCarLoadInfo::Holder(new TestHolder(name.c_str()));
  }
  HylCarLoadInfo::Holder FindStickerClone(const CarData*) override {
    return HylCarLoadInfo::Holder(new TestHolder("STICKER_INT_DIFF_Cloned.QTX"));
  }
  int Generate(const HylCarLoadInfo&, const char*, bool, const StrongPtr<Arvenne::CallbackBase>& done) override {
    m_xDone = done;
    return ++m_iBakes;
  }
  int GenerateInteriorStickers(const HylCarLoadInfo&, const StrongPtr<Arvenne::CallbackBase>& done) override {
    m_xStickersDone = done;
    return 100 + ++m_iStickerBakes;
  }
  void Cancel(int) override { ++m_iCancels; }
  int m_iBakes = 0, m_iStickerBakes = 0, m_iCancels = 0;
  StrongPtr<Arvenne::CallbackBase> m_xDone, m_xStickersDone;
};

class CarLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptedBatches::Requests().clear();
    ScriptedBatches::Missing().clear();
    HylCarLoader::SetQacLogService(&c_oScripted);
    HylCarLoader::SetLiveryBakery(&m_oBakery);
    m_oCar.m_oName = Arvenne::StringId("TESTCAR");
    m_oCar.m_sCustomPacName = "DATA:/QACLOG/CUSTOMPAC/TESTCAR.QACLOG";
    m_oCar.m_sDirtPac = "DATA:/QACLOG/DIRTPAC/TESTCAR";
    m_oLiveryCar = m_oCar;
    m_oLiveryCar.m_oName = Arvenne::StringId("LIVERYCAR");
    m_oLiveryCar.m_sLiveryQaclog = "DATA:/QACLOG/LIVERY/LIVERYCAR.QACLOG";
  }
  void TearDown() override {
    HylCarLoader::SetQacLogService(nullptr);
    HylCarLoader::SetLiveryBakery(nullptr);
  }
  HylCarLoadInfo Crew(const CarData* car, const char16_t* pilot) const {
    HylCarLoadInfo info(car);
    info.m_sPilotLastName = pilot;
    info.m_sPilotNationality = "FI";
    return info;
  }
  // A counting callback kept alive for the test.
  StrongPtr<Arvenne::CallbackBase> Counter(CountingCallback*& out) {
    out = new CountingCallback();
    m_aKept.push_back(StrongPtr<Arvenne::CallbackBase>(out));
    return m_aKept.back();
  }

  CarData m_oCar, m_oLiveryCar;
  Bakery m_oBakery;
  std::vector<StrongPtr<Arvenne::CallbackBase>> m_aKept;
};

TEST(HylCarLoadInfoTest, EqualityComparesTheCarAndTheCrewOnly) {
  CarData a, b;
  const HylCarLoadInfo base = [&] {
    HylCarLoadInfo info(&a);
    info.m_sPilotFirstName = u"Aino";
    info.m_sPilotLastName = u"Varrel";
    info.m_sPilotNationality = "FI";
    info.m_sCoPilotFirstName = u"Jussa";
    info.m_sCoPilotLastName = u"Kettil";
    info.m_sCoPilotNationality = "FI";
    return info;
  }();
  struct Case {
    const char* pChange;
    void (*fnChange)(HylCarLoadInfo& info, const CarData* other);
    bool bEqual;
  };
  const Case cases[] = {
      {"nothing", [](HylCarLoadInfo&, const CarData*) {}, true},
      {"car", [](HylCarLoadInfo& i, const CarData* other) { i.m_pCarData = other; }, false},
      {"pilot last name", [](HylCarLoadInfo& i, const CarData*) { i.m_sPilotLastName = u"varrel"; }, false},
      {"pilot first name", [](HylCarLoadInfo& i, const CarData*) { i.m_sPilotFirstName = u"Aina"; }, false},
      {"pilot nationality", [](HylCarLoadInfo& i, const CarData*) { i.m_sPilotNationality = "SE"; }, false},
      {"co-pilot last name", [](HylCarLoadInfo& i, const CarData*) { i.m_sCoPilotLastName = u"K"; }, false},
      {"co-pilot first name", [](HylCarLoadInfo& i, const CarData*) { i.m_sCoPilotFirstName = u"J"; }, false},
      {"co-pilot nationality", [](HylCarLoadInfo& i, const CarData*) { i.m_sCoPilotNationality = "NO"; }, false},
      {"path name", [](HylCarLoadInfo& i, const CarData*) { i.m_sPilotPathLastName = "VARREL"; }, true},
      {"sticker number", [](HylCarLoadInfo& i, const CarData*) { i.m_iStickerNumber = 9; }, true},
      {"override flag", [](HylCarLoadInfo& i, const CarData*) { i.m_bOverrideStickers = true; }, true},
      {"livery nationality",
       [](HylCarLoadInfo& i, const CarData*) { i.m_eLiveryNationality = HylNationality::FromValue(3); }, true},
      {"holder",
       [](HylCarLoadInfo& i, const CarData*) { i.m_xBodyDiffuse = HylCarLoadInfo::Holder(new TestHolder("X")); },
       true},
  };
  for (const Case& c : cases) {
    HylCarLoadInfo changed = base;
    c.fnChange(changed, &b);
    EXPECT_EQ(changed == base, c.bEqual) << c.pChange;
    EXPECT_EQ(changed != base, !c.bEqual) << c.pChange;
  }
  const HylCarLoadInfo fresh;
  EXPECT_EQ(fresh.m_iStickerNumber, 4);
  EXPECT_EQ(fresh.m_eLiveryNationality.GetIntValue(), 84);
  EXPECT_TRUE(fresh == HylCarLoadInfo());
  // A copy keeps its own strings and shares the holders.
  HylCarLoadInfo holder = base;
  holder.m_xBodyIor = HylCarLoadInfo::Holder(new TestHolder("IOR"));
  HylCarLoadInfo copy = holder;
  EXPECT_EQ(copy.m_xBodyIor.Get(), holder.m_xBodyIor.Get());
  copy.m_sPilotLastName = u"Other";
  EXPECT_TRUE(holder.m_sPilotLastName == u"Varrel");
}

TEST(HylCarLoadInfoTest, FromATeamTakesTheCarAndTheCrew) {
  CarData car;
  TeamData team;
  team.m_pCar = &car;
  team.m_xPilot.sFirstName = u"Aino";
  team.m_xPilot.sLastName = u"Varrel";
  team.m_xPilot.sPathName = "VARREL";
  team.m_xPilot.eNationality = HylNationality::FromName("FI");
  team.m_xCopilot.sFirstName = u"Jussa";
  team.m_xCopilot.sLastName = u"Kettil";
  team.m_xCopilot.sPathName = "KETTIL";
  team.m_xCopilot.eNationality = HylNationality::FromName("FR");
  team.m_iStickerNumber = 7;
  const HylCarLoadInfo info = HylCarLoadInfo::FromTeamData(team);
  EXPECT_EQ(info.m_pCarData, &car);
  EXPECT_TRUE(info.m_sPilotFirstName == u"Aino");
  EXPECT_TRUE(info.m_sPilotLastName == u"Varrel");
  EXPECT_EQ(info.m_sPilotPathLastName, "VARREL");
  EXPECT_EQ(info.m_sPilotNationality, "FI");
  EXPECT_TRUE(info.m_sCoPilotLastName == u"Kettil");
  EXPECT_EQ(info.m_sCoPilotNationality, "FR");
  EXPECT_EQ(info.m_iStickerNumber, 7);
  EXPECT_EQ(info.m_eLiveryNationality.GetIntValue(), 84);
}

TEST_F(CarLoaderTest, TheCarTextureFilter) {
  struct Case {
    const char* pName;
    bool bCar;
  };
  const Case cases[] = {
      {"DATA:/GRAPH/CARS/TESTCAR/BODY_DIFF.QTX", true},
      {"data:/graph/cars/testcar/body_diff.qtx", true},        // upper-cased first
      {"DATA:/GRAPH/CHARACTERS/PILOT/FACE.QTX", true},
      {"DATA:/GRAPH/TRACKS/ROAD.QTX", false},                  // neither folder
      {"DATA:/GRAPH/CARS/COMMON/TIRE/TREAD.QTX", false},       // a tyre
      {"DATA:/GRAPH/CARS/TESTCAR/FAKE_BODY_DIFF.QTX", false},  // a placeholder
      {"DATA:/GRAPH/CHARACTERS/TIRE/X.QTX", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HylCarLoader::IsCarTextureResource(String(c.pName)), c.bCar) << c.pName;
  // A name a loader has claimed is no longer free.
  HylCarLoader loader;
  CountingCallback* done = nullptr;
  loader.LoadCar(Crew(&m_oCar, u"A"), Counter(done), true, false, Arvenne::Game::E_ASYNCLOADER_NONE);
  ScriptedBatches::Deliver(0, Holders({"DATA:/GRAPH/CARS/TESTCAR/BODY_DIFF.QTX"}));
  EXPECT_FALSE(HylCarLoader::IsCarTextureResource(String("DATA:/GRAPH/CARS/TESTCAR/BODY_DIFF.QTX")));
  loader.UnloadCar();
  EXPECT_TRUE(HylCarLoader::IsCarTextureResource(String("DATA:/GRAPH/CARS/TESTCAR/BODY_DIFF.QTX")));
}

TEST_F(CarLoaderTest, TheLoadersEdgeCases) {
  const auto body = [] {
    return Holders({"DATA:/GRAPH/CARS/TESTCAR/BODY_DIFF.QTX", "DATA:/GRAPH/CARS/TESTCAR/BODY_IOR.QTX",
                    "DATA:/GRAPH/CARS/TESTCAR/STICKER_INT_DIFF.QTX", "DATA:/GRAPH/CARS/COMMON/TIRE/T.QTX"});
  };
  struct Case {
    const char* pName;
    bool bLivery;
    bool bDefer;
    size_t uiBatches;
    int iBakesAtLoad;
  };
  const Case cases[] = {
      {"no livery batch: two batches, the body from the car batch", false, false, 2, 1},
      {"a livery batch: three batches, the body from the livery", true, false, 3, 1},
      {"deferred: no bake until asked", false, true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    ScriptedBatches::Requests().clear();
    m_oBakery = Bakery();
    HylCarLoader loader;
    CountingCallback* done = nullptr;
    const CarData* car = c.bLivery ? &m_oLiveryCar : &m_oCar;
    loader.LoadCar(Crew(car, u"A"), Counter(done), c.bDefer, false, Arvenne::Game::E_ASYNCLOADER_NONE);
    ASSERT_EQ(ScriptedBatches::Requests().size(), c.uiBatches);
    EXPECT_EQ(ScriptedBatches::Requests()[0].sPath, car->m_sCustomPacName.c_str());
    EXPECT_EQ(ScriptedBatches::Requests()[1].sPath, std::string(car->m_sDirtPac.c_str()) + "/DIRT.QACLOG");
    EXPECT_EQ(loader.GetQacLogs().size(), static_cast<int>(c.uiBatches));
    EXPECT_TRUE(loader.IsCarPending());
    EXPECT_EQ(loader.IsLiveryPending(), c.bLivery);
    ScriptedBatches::Deliver(0, body());
    EXPECT_EQ(loader.GetBodyDiffuseName().empty(), c.bLivery);
    EXPECT_EQ(loader.GetStickerIntName(), "DATA:/GRAPH/CARS/TESTCAR/STICKER_INT_DIFF.QTX");
    ScriptedBatches::Deliver(1);
    EXPECT_EQ(done->m_iCalls, c.bLivery ? 0 : 1);
    if (c.bLivery) {
      ScriptedBatches::Deliver(2, Holders({"DATA:/GRAPH/CARS/LIVERYCAR/BODY_DIFF.QTX",
                                           "DATA:/GRAPH/CARS/LIVERYCAR/BODY_IOR.QTX"}));
      EXPECT_EQ(loader.GetBodyDiffuseName(), "DATA:/GRAPH/CARS/LIVERYCAR/BODY_DIFF.QTX");
    }
    EXPECT_EQ(done->m_iCalls, 1);
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_EQ(m_oBakery.m_iBakes, c.iBakesAtLoad);
    loader.GenerateDeferredLivery();
    EXPECT_EQ(m_oBakery.m_iBakes, 1);
    loader.GenerateDeferredLivery();  // a second call does nothing
    EXPECT_EQ(m_oBakery.m_iBakes, 1);
    // The body bake's end starts the interior stickers.
    m_oBakery.m_xDone->Call();
    EXPECT_EQ(loader.GetLiveryBakeId(), -1);
    EXPECT_EQ(loader.GetStickerIntBakeId(), 101);
    m_oBakery.m_xStickersDone->Call();
    EXPECT_EQ(loader.GetStickerIntBakeId(), -1);
    // The same crew again: called back at once, nothing requested.
    CountingCallback* again = nullptr;
    loader.LoadCar(Crew(car, u"A"), Counter(again), false, false, Arvenne::Game::E_ASYNCLOADER_NONE);
    EXPECT_EQ(again->m_iCalls, 1);
    EXPECT_EQ(ScriptedBatches::Requests().size(), c.uiBatches);
    // Another pilot: everything unloaded and loaded again.
    CountingCallback* other = nullptr;
    loader.LoadCar(Crew(car, u"B"), Counter(other), false, false, Arvenne::Game::E_ASYNCLOADER_NONE);
    EXPECT_EQ(ScriptedBatches::Requests().size(), 2 * c.uiBatches);
    for (size_t i = 0; i < c.uiBatches; ++i) EXPECT_TRUE(ScriptedBatches::Requests()[i].bReleased) << i;
    EXPECT_EQ(other->m_iCalls, 0);
    loader.UnloadCar();
    EXPECT_EQ(other->m_iCalls, 0);  // a caller still waiting is never called
    EXPECT_TRUE(loader.GetQacLogs().empty());
    EXPECT_TRUE(HylCarLoader::GetLiveryTextureNames().empty());
  }
}

TEST_F(CarLoaderTest, ADefaultDescriptorCallsBackAtOnceAndTwoLoadersShareNoBody) {
  HylCarLoader loader;
  CountingCallback* done = nullptr;
  loader.LoadCar(HylCarLoadInfo(), Counter(done), false, false, Arvenne::Game::E_ASYNCLOADER_NONE);
  EXPECT_EQ(done->m_iCalls, 1);
  EXPECT_TRUE(ScriptedBatches::Requests().empty());
  loader.UnloadCar();  // empty: nothing to release

  HylCarLoader first, second;
  CountingCallback *a = nullptr, *b = nullptr;
  first.LoadCar(Crew(&m_oCar, u"A"), Counter(a), false, false, Arvenne::Game::E_ASYNCLOADER_NONE);
  second.LoadCar(Crew(&m_oCar, u"B"), Counter(b), false, false, Arvenne::Game::E_ASYNCLOADER_NONE);
  const auto body = Holders({"DATA:/GRAPH/CARS/TESTCAR/BODY_DIFF.QTX", "DATA:/GRAPH/CARS/TESTCAR/BODY_IOR.QTX"});
  ScriptedBatches::Deliver(0, body);
  ScriptedBatches::Deliver(2, body);
  EXPECT_FALSE(first.GetBodyDiffuseName().empty());
  EXPECT_TRUE(second.GetBodyDiffuseName().empty());
  EXPECT_EQ(m_oBakery.m_iBakes, 1);
  // The clock difference is the elapsed time.
  ScriptedBatches::Deliver(1);
  EXPECT_GE(first.GetLoadEndTime(), first.GetLoadStartTime());
}

TEST_F(CarLoaderTest, AMissingBatchIsNamedAndTheLoadEndsUnloaded) {
  ScriptedBatches::Missing().push_back("DATA:/QACLOG/DIRTPAC/TESTCAR/DIRT.QACLOG");
  HylCarLoader loader;
  CountingCallback* done = nullptr;
  LogCapture log;
  loader.LoadCar(Crew(&m_oCar, u"A"), Counter(done), false, false, Arvenne::Game::E_ASYNCLOADER_NONE);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("DATA:/QACLOG/DIRTPAC/TESTCAR/DIRT.QACLOG"), std::string::npos);
  EXPECT_EQ(ScriptedBatches::Requests().size(), 1u);
  EXPECT_FALSE(loader.IsDirtPending());
  EXPECT_EQ(done->m_iCalls, 0);
  ScriptedBatches::Deliver(0);
  EXPECT_EQ(done->m_iCalls, 1);
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_NE(log.Take().find("Car DATA:/QACLOG/CUSTOMPAC/TESTCAR.QACLOG loaded in"), std::string::npos);
  // Every batch refused: the callback comes from the request itself.
  ScriptedBatches::Missing().push_back("DATA:/QACLOG/CUSTOMPAC/TESTCAR.QACLOG");
  HylCarLoader refused;
  CountingCallback* end = nullptr;
  refused.LoadCar(Crew(&m_oCar, u"B"), Counter(end), false, false, Arvenne::Game::E_ASYNCLOADER_NONE);
  EXPECT_EQ(end->m_iCalls, 1);
  EXPECT_FALSE(refused.IsLoaded());
  EXPECT_TRUE(refused.GetQacLogs().empty());
}

TEST_F(CarLoaderTest, KeptBatchesOutliveTheUnloadUntilTheLevelEnds) {
  HylCarLoader loader;
  CountingCallback* done = nullptr;
  loader.LoadCar(Crew(&m_oCar, u"A"), Counter(done), false, true, Arvenne::Game::E_ASYNCLOADER_NONE);
  // The scripted service reports every batch as still loading: released.
  loader.UnloadCar();
  EXPECT_TRUE(loader.GetQacLogs().empty());
  EXPECT_TRUE(ScriptedBatches::Requests()[0].bReleased);
  loader.UnloadRemainingPacs();
  EXPECT_TRUE(loader.GetQacLogs().empty());
}

// ---- the sample car through the asynchronous loader -------------------------------------------

class SampleCarLoadTest : public EngineFixture::EngineTest {};

TEST_F(SampleCarLoadTest, TheSampleTeamsCarLoadsAndUnloadsLeavingNoBatch) {
  HylGameEngine engine;
  const String root = Arvenne::Core::HostPath::FromPosix(ARVENNE_DATA_DIR).AsString();
  ASSERT_EQ(engine.Create(nullptr, root, Arvenne::Core::E_DEFAULT), 0) << Log();
  ASSERT_NE(HylCarLoader::GetLevelLoader(0), nullptr);
  ASSERT_NE(HylCarLoader::GetLevelLoader(2), nullptr);
  EXPECT_EQ(HylCarLoader::GetLevelLoader(3), nullptr);
  const HylRaceManager* race = HylRaceManager::GetInstance();
  ASSERT_NE(race, nullptr);
  const TeamData* team = race->GetTeams().FindByName("SAMPLE_TEAM");
  ASSERT_NE(team, nullptr);
  ASSERT_NE(team->GetCar(), nullptr);
  HylCarLoader& loader = *HylCarLoader::GetLevelLoader(0);
  CountingCallback* done = new CountingCallback();
  const StrongPtr<Arvenne::CallbackBase> keep(done);
  LogCapture log;
  loader.LoadCar(HylCarLoadInfo::FromTeamData(*team), keep, true, false, Arvenne::Game::E_ASYNCLOADER_NONE);
  for (int i = 0; i < 2000 && done->m_iCalls == 0; ++i) {
    Arvenne::Game::AsyncLoader::WaitForWork(5);
    Arvenne::Game::AsyncLoader::Update();
  }
  ASSERT_EQ(done->m_iCalls, 1);
  EXPECT_TRUE(loader.IsLoaded());
  const std::string text = log.Take();
  EXPECT_NE(text.find("Loading car DATA:/QACLOG/CUSTOMPAC/SAMPLERALLYCAR.QACLOG"), std::string::npos) << text;
  EXPECT_NE(text.find("Car DATA:/QACLOG/CUSTOMPAC/SAMPLERALLYCAR.QACLOG loaded in"), std::string::npos) << text;
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
  const QacLogID car = loader.GetCarQacLog(), dirt = loader.GetDirtQacLog();
  EXPECT_EQ(Arvenne::Game::AsyncLoader::GetQacLogState(car), QacLogInfos::LOADED);
  EXPECT_EQ(Arvenne::Game::AsyncLoader::GetQacLogState(dirt), QacLogInfos::LOADED);
  loader.UnloadCar();
  loader.UnloadRemainingPacs();
  EXPECT_TRUE(loader.GetQacLogs().empty());
  EXPECT_EQ(Arvenne::Game::AsyncLoader::GetQacLogState(car), QacLogInfos::FREE);
  EXPECT_EQ(Arvenne::Game::AsyncLoader::GetQacLogState(dirt), QacLogInfos::FREE);
  EXPECT_EQ(engine.Destroy(), 0);
  EXPECT_EQ(HylCarLoader::GetLevelLoader(0), nullptr);
}

}  // namespace
