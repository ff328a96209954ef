// Loading one car's assets. HylCarLoadInfo says which car of the game
// database and which crew (names, nationalities, race number) a car is
// dressed for; HylCarLoader loads the car's asset batches (the car, its dirt
// coat for the current dirt type, its livery when it has one), picks the
// body and sticker textures out of them for the livery bake, tells its
// caller once every batch has arrived, and unloads everything again.
//
// The game keeps three loaders for the cars of the current level for the
// whole run (CreateLevelLoaders); menus and presentations make their own.
// Everything runs on the main thread; the batch callbacks come from the
// asynchronous loader's update, or from inside the request when a batch is
// loaded already.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/game/async_loader.h"
#include "engine/resource/resource_manager.h"
#include "game/enums/roster_enums.h"

class CarData;
class TeamData;

class HylCarLoadInfo {
 public:
  using Holder = Arvenne::Core::StrongPtr<Arvenne::Core::IResourcePtrHolder>;
  static constexpr int c_iDefaultStickerNumber = 4;
  static constexpr int c_iNoNationality = 84;  // "The end"
  static constexpr int c_iOverrideStickerCount = 5;

  HylCarLoadInfo() = default;
  explicit HylCarLoadInfo(const CarData* car) : m_pCarData(car) {}
  // The team's car and crew; the co-pilot's path name is not taken.
  static HylCarLoadInfo FromTeamData(const TeamData& team);

  // The same car and the same crew: the car record, then the pilot's last
  // name, first name and nationality, then the co-pilot's, compared exactly.
  bool operator==(const HylCarLoadInfo& other) const;
  bool operator!=(const HylCarLoadInfo& other) const { return !(*this == other); }

  const CarData* m_pCarData = nullptr;
  Arvenne::WString m_sPilotFirstName;
  Arvenne::WString m_sPilotLastName;
  Arvenne::String m_sPilotPathLastName;
  Arvenne::String m_sPilotNationality;
  Arvenne::WString m_sCoPilotFirstName;
  Arvenne::WString m_sCoPilotLastName;
  Arvenne::String m_sCoPilotNationality;
  int32_t m_iStickerNumber = c_iDefaultStickerNumber;
  Holder m_xBodyDiffuse;
  Holder m_xBodyIor;
  Holder m_xStickerIntDiffuse;
  Holder m_xStickerIntClone;
  Holder m_xNameFont;
  Holder m_xNumberFont;
  bool m_bOverrideStickers = false;
  HylNationality m_eLiveryNationality = HylNationality::FromValue(c_iNoNationality);
  Holder m_xOverrideSticker[c_iOverrideStickerCount];
};

// The livery generator and its textures, as the loader needs them (the
// game's livery manager answers; absent, no livery is baked).
class HylLiveryBakery {
 public:
  virtual ~HylLiveryBakery() = default;
  // The texture of that resource name; null when the texture manager has none.
  virtual HylCarLoadInfo::Holder FindTexture(const Arvenne::String& name) = 0;
  // The interior sticker clone kept for the car; null without one.
  virtual HylCarLoadInfo::Holder FindStickerClone(const CarData* car) = 0;
  // A bake's id, or -1; `done` is called when it ends.
  virtual int Generate(const HylCarLoadInfo& info, const char* carId, bool withNationality,
                       const Arvenne::Core::StrongPtr<Arvenne::CallbackBase>& done) = 0;
  virtual int GenerateInteriorStickers(const HylCarLoadInfo& info,
                                       const Arvenne::Core::StrongPtr<Arvenne::CallbackBase>& done) = 0;
  virtual void Cancel(int bakeId) = 0;
};

// The batch requests, through the asynchronous loader unless replaced.
struct HylQacLogService {
  Arvenne::Game::QacLogID (*pfnLoad)(const Arvenne::Core::VirtualPath& path, Arvenne::Game::AsyncLoaderFlags flags,
                                     Arvenne::Game::QacLogCallback callback, void* user);
  void (*pfnRelease)(Arvenne::Game::QacLogID& id);
  Arvenne::Game::QacLogInfos::State (*pfnState)(Arvenne::Game::QacLogID id);
  const Arvenne::Core::VirtualPath& (*pfnName)(Arvenne::Game::QacLogID id);
  // The batch's list exists (a missing one is refused before the request).
  bool (*pfnExists)(const Arvenne::Core::VirtualPath& path);
};

class HylCarLoader {
 public:
  using QacLogID = Arvenne::Game::QacLogID;
  using CallbackPtr = Arvenne::Core::StrongPtr<Arvenne::CallbackBase>;
  static constexpr int c_iLevelLoaderCount = 3;

  HylCarLoader();
  ~HylCarLoader();
  HylCarLoader(const HylCarLoader&) = delete;
  HylCarLoader& operator=(const HylCarLoader&) = delete;

  // Loads the car of `info` (the same car and crew again: `onLoaded` at
  // once). `onLoaded` runs once every batch has arrived.
  void LoadCar(const HylCarLoadInfo& info, CallbackPtr onLoaded, bool deferLivery, bool keepLoadedQacLogs,
               Arvenne::Game::AsyncLoaderFlags flags);
  void UnloadCar();
  void UnloadRemainingPacs();
  void GenerateDeferredLivery();

  // A car texture the livery may take: under "CARS" (else "CHARACTERS"), not
  // a tyre ("/TIRE/") or a placeholder ("FAKE_"), and not claimed already.
  static bool IsCarTextureResource(const Arvenne::String& name);

  // The asynchronous loader's callbacks (user: the loader).
  static void OnCarQacLogLoaded(const Arvenne::Core::VirtualPath& name, const Arvenne::Game::QacLogResources& resources,
                                Arvenne::Game::QacLogMemoryFiles files, void* user);
  static void OnDirtQacLogLoaded(const Arvenne::Core::VirtualPath& name, const Arvenne::Game::QacLogResources& resources,
                                 Arvenne::Game::QacLogMemoryFiles files, void* user);
  static void OnLiveryQacLogLoaded(const Arvenne::Core::VirtualPath& name,
                                   const Arvenne::Game::QacLogResources& resources,
                                   Arvenne::Game::QacLogMemoryFiles files, void* user);

  // ---- state ----
  const HylCarLoadInfo& GetInfo() const { return m_oInfo; }
  bool IsCarPending() const { return m_bCarPending; }
  bool IsDirtPending() const { return m_bDirtPending; }
  bool IsLiveryPending() const { return m_bLiveryPending; }
  // Every batch of the current car arrived (none was refused or missing).
  bool IsLoaded() const { return m_bLoaded; }
  bool IsWaiting() const { return static_cast<bool>(m_xOnLoaded); }
  const Arvenne::String& GetBodyDiffuseName() const { return m_sBodyDiffuseName; }
  const Arvenne::String& GetBodyIorName() const { return m_sBodyIorName; }
  const Arvenne::String& GetStickerIntName() const { return m_sStickerIntName; }
  int GetLiveryBakeId() const { return m_iLiveryBakeId; }
  int GetStickerIntBakeId() const { return m_iStickerIntBakeId; }
  bool IsLiveryDeferred() const { return m_bDeferLivery; }
  float GetLoadStartTime() const { return m_fLoadStartTime; }
  float GetLoadEndTime() const { return m_fLoadEndTime; }
  const Arvenne::Array<QacLogID>& GetQacLogs() const { return m_oQacLogs; }
  QacLogID GetCarQacLog() const { return m_oCarQacLog; }
  QacLogID GetDirtQacLog() const { return m_oDirtQacLog; }
  QacLogID GetLiveryQacLog() const { return m_oLiveryQacLog; }
  static const Arvenne::Array<Arvenne::String>& GetLiveryTextureNames() { return s_oLiveryTextureNames; }

  // ---- the game's services ----
  static void SetLiveryBakery(HylLiveryBakery* bakery) { s_pBakery = bakery; }
  static HylLiveryBakery* GetLiveryBakery() { return s_pBakery; }
  // Null puts the asynchronous loader back.
  static void SetQacLogService(const HylQacLogService* service);
  // The dirt type of the current stage ("DIRT", "MUD", "SNOW"); DIRT until a
  // stage says otherwise.
  using DirtTypeQuery = int (*)();
  static void SetDirtTypeQuery(DirtTypeQuery query) { s_pfnDirtType = query; }
  static const char* GetCurrentDirtTypeName();

  // ---- the level's loaders ----
  static int CreateLevelLoaders();
  static int DestroyLevelLoaders();
  static HylCarLoader* GetLevelLoader(int index);

 private:
  void OnCarBatch(const Arvenne::Game::QacLogResources& resources);
  void OnDirtBatch();
  void OnLiveryBatch(const Arvenne::Game::QacLogResources& resources);
  void CallbackIfReady();
  void GenerateLivery();
  void OnLiveryBaked();
  // Requests one batch; a refused or missing one is logged and counts as
  // arrived (the load goes on without it).
  QacLogID RequestBatch(const Arvenne::String& path, Arvenne::Game::AsyncLoaderFlags flags,
                        Arvenne::Game::QacLogCallback callback, bool& pending);
  void ReleaseBatch(QacLogID& id);
  void ClaimName(Arvenne::String& field, const Arvenne::String& name);
  static int LiveryBakedCallback(void* user);
  static int StickersBakedCallback(void* user);

  int m_iLiveryBakeId = -1;
  int m_iStickerIntBakeId = -1;
  bool m_bCarPending = false;
  bool m_bDirtPending = false;
  bool m_bLiveryPending = false;
  bool m_bLoaded = false;
  bool m_bBatchFailed = false;
  float m_fLoadStartTime = 0.0f;
  float m_fLoadEndTime = 0.0f;
  CallbackPtr m_xBakeCallback;
  CallbackPtr m_xOnLoaded;
  HylCarLoadInfo m_oInfo;
  Arvenne::String m_sBodyDiffuseName;
  Arvenne::String m_sBodyIorName;
  Arvenne::String m_sStickerIntName;
  bool m_bDeferLivery = false;
  bool m_bKeepLoadedQacLogs = false;
  Arvenne::Array<QacLogID> m_oQacLogs;
  QacLogID m_oCarQacLog;
  QacLogID m_oDirtQacLog;
  QacLogID m_oLiveryQacLog;

  static Arvenne::Array<Arvenne::String> s_oLiveryTextureNames;
  static HylLiveryBakery* s_pBakery;
  static DirtTypeQuery s_pfnDirtType;
};
