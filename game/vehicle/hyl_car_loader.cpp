#include "game/vehicle/hyl_car_loader.h"

#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/memory/memory.h"
#include "game/factory/car_data.h"
#include "game/factory/team_data.h"

Arvenne::Array<Arvenne::String> HylCarLoader::s_oLiveryTextureNames;
HylLiveryBakery* HylCarLoader::s_pBakery = nullptr;
HylCarLoader::DirtTypeQuery HylCarLoader::s_pfnDirtType = nullptr;

namespace {

using Arvenne::String;
using Arvenne::Core::VirtualPath;
using Arvenne::Game::AsyncLoader;
using Arvenne::Game::QacLogID;

constexpr int c_iReservedQacLogs = 24;
constexpr const char* c_apDirtTypes[] = {"DIRT", "MUD", "SNOW"};

QacLogID AsyncLoad(const VirtualPath& path, Arvenne::Game::AsyncLoaderFlags flags,
                   Arvenne::Game::QacLogCallback callback, void* user) {
  return AsyncLoader::LoadQacLog(path, flags, callback, user, nullptr);
}

bool BatchExists(const VirtualPath& path) {
  Arvenne::Core::FileSystemController* files = Arvenne::Core::FileSystemController::GetInstance();
  // Asked of the file system itself: the cache of loaded files does not list
  // batches that are not loaded yet.
  return files == nullptr || files->Exists(path, true);
}

const HylQacLogService c_oAsyncService = {&AsyncLoad, &AsyncLoader::ReleaseQacLog, &AsyncLoader::GetQacLogState,
                                          &AsyncLoader::GetQacLogName, &BatchExists};
const HylQacLogService* g_pService = &c_oAsyncService;

HylCarLoader* g_apLevelLoaders[HylCarLoader::c_iLevelLoaderCount] = {};

float Now() {
  const Arvenne::Core::Clock* clock = Arvenne::Core::GetClock();
  return clock != nullptr ? clock->GetCurrentClock() : 0.0f;
}

bool Contains(const String& text, const char* part) { return std::strstr(text.c_str(), part) != nullptr; }

// The last entry equal to `id` goes; the later ones move down.
void RemoveLast(Arvenne::Array<QacLogID>& list, QacLogID id) {
  for (int i = list.size() - 1; i >= 0; --i) {
    if (list[i] == id) {
      list.RemoveAt(i);
      return;
    }
  }
}

}  // namespace

// ---- the descriptor --------------------------------------------------------------------------

HylCarLoadInfo HylCarLoadInfo::FromTeamData(const TeamData& team) {
  HylCarLoadInfo info;
  info.m_pCarData = team.GetCar();
  info.m_sPilotFirstName = team.m_xPilot.sFirstName;
  info.m_sPilotLastName = team.m_xPilot.sLastName;
  info.m_sPilotPathLastName = team.m_xPilot.sPathName;
  const char* pilot = team.m_xPilot.eNationality.GetName();
  info.m_sPilotNationality = pilot != nullptr ? pilot : "";
  info.m_sCoPilotFirstName = team.m_xCopilot.sFirstName;
  info.m_sCoPilotLastName = team.m_xCopilot.sLastName;
  const char* copilot = team.m_xCopilot.eNationality.GetName();
  info.m_sCoPilotNationality = copilot != nullptr ? copilot : "";
  info.m_iStickerNumber = team.m_iStickerNumber;
  return info;
}

bool HylCarLoadInfo::operator==(const HylCarLoadInfo& other) const {
  return m_pCarData == other.m_pCarData && m_sPilotLastName == other.m_sPilotLastName &&
         m_sPilotFirstName == other.m_sPilotFirstName && m_sPilotNationality == other.m_sPilotNationality &&
         m_sCoPilotLastName == other.m_sCoPilotLastName && m_sCoPilotFirstName == other.m_sCoPilotFirstName &&
         m_sCoPilotNationality == other.m_sCoPilotNationality;
}

// ---- the loader ------------------------------------------------------------------------------

HylCarLoader::HylCarLoader() {
  m_oQacLogs.reserve(c_iReservedQacLogs);
  m_xBakeCallback = QV_NEW(Arvenne::Memory::OT_GameProject) Arvenne::FunctionCallback(&LiveryBakedCallback, this);
}

HylCarLoader::~HylCarLoader() { UnloadCar(); }

void HylCarLoader::SetQacLogService(const HylQacLogService* service) {
  g_pService = service != nullptr ? service : &c_oAsyncService;
}

const char* HylCarLoader::GetCurrentDirtTypeName() {
  const int type = s_pfnDirtType != nullptr ? s_pfnDirtType() : 0;
  return type >= 0 && type < 3 ? c_apDirtTypes[type] : c_apDirtTypes[0];
}

bool HylCarLoader::IsCarTextureResource(const String& name) {
  const String upper = Arvenne::ToUpper(name);
  if (!Contains(upper, "CARS") && !Contains(upper, "CHARACTERS")) return false;
  if (Contains(upper, "/TIRE/") || Contains(upper, "FAKE_")) return false;
  for (const String& claimed : s_oLiveryTextureNames)
    if (claimed == name) return false;
  return true;
}

QacLogID HylCarLoader::RequestBatch(const String& path, Arvenne::Game::AsyncLoaderFlags flags,
                                    Arvenne::Game::QacLogCallback callback, bool& pending) {
  QacLogID id;
  if (g_pService->pfnExists(VirtualPath(path))) id = g_pService->pfnLoad(VirtualPath(path), flags, callback, this);
  if (!id.IsValid()) {
    // A batch that never comes would keep the caller waiting for ever.
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "HylCarLoader::LoadCar", "The car batch %s cannot be loaded", path.c_str());
    m_bBatchFailed = true;
    pending = false;
  }
  return id;
}

void HylCarLoader::ReleaseBatch(QacLogID& id) {
  if (!id.IsValid()) return;
  RemoveLast(m_oQacLogs, id);
  g_pService->pfnRelease(id);
  id = QacLogID();
}

void HylCarLoader::LoadCar(const HylCarLoadInfo& info, CallbackPtr onLoaded, bool deferLivery, bool keepLoadedQacLogs,
                           Arvenne::Game::AsyncLoaderFlags flags) {
  if (info == m_oInfo) {
    if (onLoaded) onLoaded->Call();
    return;
  }
  UnloadCar();
  m_bKeepLoadedQacLogs = keepLoadedQacLogs;
  m_xOnLoaded = onLoaded;
  m_oInfo = info;
  m_fLoadStartTime = Now();
  m_bDeferLivery = deferLivery;
  m_bLiveryPending = false;
  m_bLoaded = false;
  m_bBatchFailed = false;
  const CarData* car = m_oInfo.m_pCarData;
  if (car == nullptr) return;
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, "HylCarLoader::LoadCar", "Loading car %s", car->m_sCustomPacName.c_str());
  m_sBodyIorName.clear();
  m_sBodyDiffuseName.clear();
  m_sStickerIntName.clear();
  // Every flag is up before the first request: a batch loaded already calls
  // back from inside it.
  m_bCarPending = m_bDirtPending = true;
  m_bLiveryPending = !car->m_sLiveryQaclog.empty();
  const bool livery = m_bLiveryPending;
  m_oCarQacLog = RequestBatch(car->m_sCustomPacName, flags, &OnCarQacLogLoaded, m_bCarPending);
  const String dirt = Arvenne::Sprintf("%s/%s.QACLOG", car->m_sDirtPac.c_str(), GetCurrentDirtTypeName());
  m_oDirtQacLog = RequestBatch(dirt, flags, &OnDirtQacLogLoaded, m_bDirtPending);
  if (m_oCarQacLog.IsValid()) m_oQacLogs.push_back(m_oCarQacLog);
  if (m_oDirtQacLog.IsValid()) m_oQacLogs.push_back(m_oDirtQacLog);
  if (livery) {
    m_oLiveryQacLog = RequestBatch(car->m_sLiveryQaclog, flags, &OnLiveryQacLogLoaded, m_bLiveryPending);
    if (m_oLiveryQacLog.IsValid()) m_oQacLogs.push_back(m_oLiveryQacLog);
  }
  // Refused batches end their part of the load at once.
  if (m_bBatchFailed) CallbackIfReady();
}

void HylCarLoader::OnCarQacLogLoaded(const VirtualPath&, const Arvenne::Game::QacLogResources& resources,
                                     Arvenne::Game::QacLogMemoryFiles files, void* user) {
  if (auto* loader = static_cast<HylCarLoader*>(user)) loader->OnCarBatch(resources);
  files.clear();
}

void HylCarLoader::OnDirtQacLogLoaded(const VirtualPath&, const Arvenne::Game::QacLogResources&,
                                      Arvenne::Game::QacLogMemoryFiles files, void* user) {
  if (auto* loader = static_cast<HylCarLoader*>(user)) loader->OnDirtBatch();
  files.clear();
}

void HylCarLoader::OnLiveryQacLogLoaded(const VirtualPath&, const Arvenne::Game::QacLogResources& resources,
                                        Arvenne::Game::QacLogMemoryFiles files, void* user) {
  if (auto* loader = static_cast<HylCarLoader*>(user)) loader->OnLiveryBatch(resources);
  files.clear();
}

void HylCarLoader::ClaimName(String& field, const String& name) {
  field = name;
  s_oLiveryTextureNames.push_back(name);
}

void HylCarLoader::OnCarBatch(const Arvenne::Game::QacLogResources& resources) {
  const CarData* car = m_oInfo.m_pCarData;
  const bool takeBody = car != nullptr && car->m_sLiveryQaclog.empty();
  for (const Arvenne::Core::StrongPtr<Arvenne::Core::IResourcePtrHolder>& holder : resources) {
    if (!holder) continue;
    const String upper = Arvenne::ToUpper(holder->GetName());
    if (takeBody) {
      if (!IsCarTextureResource(upper)) continue;
      if (Contains(upper, "BODY_DIFF.QTX")) ClaimName(m_sBodyDiffuseName, upper);
      if (Contains(upper, "BODY_IOR.QTX")) ClaimName(m_sBodyIorName, upper);
    }
    // The vehicles' material manager keeps its clone of the interior sticker.
    if (Contains(upper, "STICKER_INT_DIFF.QTX")) ClaimName(m_sStickerIntName, upper);
  }
  if (takeBody && !m_bDeferLivery) GenerateLivery();
  m_bCarPending = false;
  CallbackIfReady();
}

void HylCarLoader::OnDirtBatch() {
  m_bDirtPending = false;
  CallbackIfReady();
}

void HylCarLoader::OnLiveryBatch(const Arvenne::Game::QacLogResources& resources) {
  if (m_oInfo.m_pCarData != nullptr) {
    for (const Arvenne::Core::StrongPtr<Arvenne::Core::IResourcePtrHolder>& holder : resources) {
      if (!holder || !IsCarTextureResource(holder->GetName())) continue;
      const String upper = Arvenne::ToUpper(holder->GetName());
      if (Contains(upper, "BODY_DIFF.QTX"))
        ClaimName(m_sBodyDiffuseName, upper);
      else if (Contains(upper, "BODY_IOR.QTX"))
        ClaimName(m_sBodyIorName, upper);
      // Materials (".QMA") go to the vehicles' material manager.
    }
    if (!m_bDeferLivery) GenerateLivery();
  }
  m_bLiveryPending = false;
  CallbackIfReady();
}

void HylCarLoader::CallbackIfReady() {
  if (m_bCarPending || m_bDirtPending || m_bLiveryPending || !m_xOnLoaded) return;
  m_fLoadEndTime = Now();
  const CarData* car = m_oInfo.m_pCarData;
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, "HylCarLoader::CallbackIfReady", "Car %s loaded in %f",
              car != nullptr ? car->m_sCustomPacName.c_str() : "", static_cast<double>(m_fLoadEndTime - m_fLoadStartTime));
  // A refused batch leaves the car not loaded; its caller still hears the end.
  m_bLoaded = !m_bBatchFailed;
  const CallbackPtr onLoaded = m_xOnLoaded;
  m_xOnLoaded = nullptr;
  onLoaded->Call();
}

void HylCarLoader::GenerateLivery() {
  if (m_iLiveryBakeId != -1 || m_sBodyDiffuseName.empty() || m_sBodyIorName.empty()) return;
  if (s_pBakery == nullptr || m_oInfo.m_pCarData == nullptr) return;
  bool ok = true;
  m_oInfo.m_xBodyDiffuse = s_pBakery->FindTexture(m_sBodyDiffuseName);
  if (!m_oInfo.m_xBodyDiffuse) ok = false;
  if (!m_sStickerIntName.empty()) {
    m_oInfo.m_xStickerIntDiffuse = s_pBakery->FindTexture(m_sStickerIntName);
    if (m_oInfo.m_xStickerIntDiffuse) {
      m_oInfo.m_xStickerIntClone = s_pBakery->FindStickerClone(m_oInfo.m_pCarData);
      if (!m_oInfo.m_xStickerIntClone) ok = false;
    } else {
      ok = false;
    }
  }
  m_oInfo.m_xBodyIor = s_pBakery->FindTexture(m_sBodyIorName);
  if (!m_oInfo.m_xBodyIor || !ok) return;
  m_iLiveryBakeId = s_pBakery->Generate(m_oInfo, m_oInfo.m_pCarData->GetName().c_str(), m_oInfo.m_bOverrideStickers,
                                        m_xBakeCallback);
}

int HylCarLoader::LiveryBakedCallback(void* user) {
  static_cast<HylCarLoader*>(user)->OnLiveryBaked();
  return 0;
}

int HylCarLoader::StickersBakedCallback(void* user) {
  static_cast<HylCarLoader*>(user)->m_iStickerIntBakeId = -1;
  return 0;
}

void HylCarLoader::OnLiveryBaked() {
  m_iLiveryBakeId = -1;
  if (m_sStickerIntName.empty() || s_pBakery == nullptr) return;
  const CallbackPtr done = QV_NEW(Arvenne::Memory::OT_GameProject) Arvenne::FunctionCallback(&StickersBakedCallback, this);
  m_iStickerIntBakeId = s_pBakery->GenerateInteriorStickers(m_oInfo, done);
}

void HylCarLoader::GenerateDeferredLivery() {
  if (!m_bDeferLivery || m_oInfo.m_pCarData == nullptr) return;
  GenerateLivery();
  m_bDeferLivery = false;
}

void HylCarLoader::UnloadCar() {
  for (int i = s_oLiveryTextureNames.size() - 1; i >= 0; --i) {
    const String& name = s_oLiveryTextureNames[i];
    if ((!m_sBodyDiffuseName.empty() && name == m_sBodyDiffuseName) ||
        (!m_sBodyIorName.empty() && name == m_sBodyIorName) ||
        (!m_sStickerIntName.empty() && name == m_sStickerIntName))
      s_oLiveryTextureNames.RemoveAt(i);
  }
  for (int* bake : {&m_iLiveryBakeId, &m_iStickerIntBakeId}) {
    if (*bake == -1) continue;
    if (s_pBakery != nullptr) s_pBakery->Cancel(*bake);
    *bake = -1;
  }
  m_sBodyDiffuseName.clear();
  if (const CarData* car = m_oInfo.m_pCarData) {
    QV_LOG_INFO(Arvenne::Core::LOG_COMMON, "HylCarLoader::UnloadCar", "Unloading car %s", car->m_sCustomPacName.c_str());
    if (!car->m_sLiveryQaclog.empty())
      QV_LOG_INFO(Arvenne::Core::LOG_COMMON, "HylCarLoader::UnloadCar", "Unloading livery %s",
                  car->m_sLiveryQaclog.c_str());
    if (m_bKeepLoadedQacLogs) {
      for (QacLogID* id : {&m_oCarQacLog, &m_oDirtQacLog, &m_oLiveryQacLog}) {
        if (!id->IsValid()) continue;
        if (g_pService->pfnState(*id) != Arvenne::Game::QacLogInfos::LOADED)
          ReleaseBatch(*id);
        else
          *id = QacLogID();  // stays in the list until UnloadRemainingPacs
      }
    } else {
      ReleaseBatch(m_oCarQacLog);
      ReleaseBatch(m_oDirtQacLog);
      ReleaseBatch(m_oLiveryQacLog);
    }
    m_oInfo = HylCarLoadInfo();
  }
  m_bCarPending = m_bDirtPending = m_bLiveryPending = false;
  m_bLoaded = false;
  // A caller still waiting is never called.
  m_xOnLoaded = nullptr;
}

void HylCarLoader::UnloadRemainingPacs() {
  for (QacLogID& id : m_oQacLogs) {
    QV_LOG_INFO(Arvenne::Core::LOG_COMMON, "HylCarLoader::UnloadRemainingPacs", "Unloading car %s",
                g_pService->pfnName(id).c_str());
    QacLogID released = id;
    g_pService->pfnRelease(released);
  }
  m_oQacLogs.clear();
}

// ---- the level's loaders -------------------------------------------------------------------

int HylCarLoader::CreateLevelLoaders() {
  for (HylCarLoader*& loader : g_apLevelLoaders)
    if (loader == nullptr) loader = QV_NEW(Arvenne::Memory::OT_GameProject) HylCarLoader();
  return 0;
}

int HylCarLoader::DestroyLevelLoaders() {
  for (HylCarLoader*& loader : g_apLevelLoaders) {
    delete loader;
    loader = nullptr;
  }
  return 0;
}

HylCarLoader* HylCarLoader::GetLevelLoader(int index) {
  return index >= 0 && index < c_iLevelLoaderCount ? g_apLevelLoaders[index] : nullptr;
}
