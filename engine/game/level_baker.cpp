#include "engine/game/level_baker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/origin_shift.h"
#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_buffer.h"
#include "engine/filesystem/memory_file.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_loader.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/object_factory.h"
#include "engine/math/quaternion.h"
#include "engine/memory/memory.h"
#include "engine/physics/physics_mesh.h"
#include "engine/reflection/runtime_platform.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szLoad = "Arvenne::Game::LevelBaker::LoadSplineInstancers";
constexpr const char* c_szApply = "Arvenne::Game::LevelBaker::ApplySplineInstancers";
constexpr uint32_t c_uiMarker = 0xFFFFFFFFu;
// Versions 8 and 9 hold three platforms... up to six; older files three.
constexpr uint32_t c_uiOldPlatformCount = 3;
constexpr uint32_t c_uiMatrixBytes = 48;

SplineSource s_oSplineSource;

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
uint16_t Swap16(uint16_t v) { return __builtin_bswap16(v); }

// Reads little-endian fields of a whole file image, or byte-swapped ones;
// every read is checked against the bytes left.
class SsbReader {
 public:
  SsbReader(const uint8_t* data, size_t size) : m_pData(data), m_uiSize(size) {}

  size_t Left() const { return m_uiSize - m_uiPosition; }
  void SetSwapped(bool swapped) { m_bSwapped = swapped; }

  bool Raw(void* out, size_t n) {
    if (n > Left()) return false;
    if (n != 0) std::memcpy(out, m_pData + m_uiPosition, n);
    m_uiPosition += n;
    return true;
  }
  bool U32(uint32_t& out) {
    if (!Raw(&out, 4)) return false;
    if (m_bSwapped) out = Swap32(out);
    return true;
  }
  bool I16(int16_t& out) {
    uint16_t raw = 0;
    if (!Raw(&raw, 2)) return false;
    if (m_bSwapped) raw = Swap16(raw);
    out = static_cast<int16_t>(raw);
    return true;
  }
  bool F32(float& out) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    std::memcpy(&out, &raw, 4);
    return true;
  }
  // The bytes at the cursor, when `n` are left; the cursor moves past them.
  const uint8_t* Take(size_t n) {
    if (n > Left()) return nullptr;
    const uint8_t* p = m_pData + m_uiPosition;
    m_uiPosition += n;
    return p;
  }
  bool IsSwapped() const { return m_bSwapped; }

 private:
  const uint8_t* m_pData;
  size_t m_uiSize;
  size_t m_uiPosition = 0;
  bool m_bSwapped = false;
};

// How an instancer block stores its records.
enum RecordLayout {
  E_LAYOUT_V3,       // compact transforms, 16-bit rotation
  E_LAYOUT_V4,       // compact transforms, float rotation
  E_LAYOUT_V5,       // 48-byte transforms
  E_LAYOUT_V6,       // + cooked data
  E_LAYOUT_CURRENT,  // + cooked and extra data
};

uint32_t TransformBytes(RecordLayout layout) {
  return layout == E_LAYOUT_V3 ? 18u : layout == E_LAYOUT_V4 ? 24u : c_uiMatrixBytes;
}

// UID and count, then the sizes the layout always holds.
uint32_t MinimumRecordBytes(RecordLayout layout) {
  return layout == E_LAYOUT_CURRENT ? 16u : layout == E_LAYOUT_V6 ? 12u : 8u;
}

// The reasons a parse stops.
enum ParseEnd { E_PARSE_OK, E_PARSE_REJECTED, E_PARSE_DAMAGED };

class SsbParser {
 public:
  SsbParser(SsbReader& reader, const char* path, const Math::Vector3& shift, Array<SplineAtomBudget>& budgets,
            Array<BakedSplineInstancer>& instancers)
      : m_oReader(reader), m_pPath(path), m_vShift(shift), m_aBudgets(budgets), m_aInstancers(instancers) {}

  ParseEnd Parse() {
    uint32_t code = 0;
    uint32_t marker = 0;
    uint32_t version = 0;
    if (!m_oReader.Raw(&code, 4)) return E_PARSE_DAMAGED;
    m_oReader.SetSwapped(code != LevelBaker::c_uiLittleEndianCode);
    if (!m_oReader.U32(marker) || !m_oReader.U32(version)) return E_PARSE_DAMAGED;
    if (marker != c_uiMarker || version < LevelBaker::c_uiOldestVersion) return E_PARSE_REJECTED;
    if (version < 9) {
      m_uiPlatforms = c_uiOldPlatformCount;
    } else {
      if (!m_oReader.U32(m_uiPlatforms)) return E_PARSE_DAMAGED;
      // No platform at all leaves no row to copy the missing ones from.
      if (m_uiPlatforms == 0 || m_uiPlatforms > uint32_t(SplineAtomBudget::c_iPlatformCount)) return E_PARSE_REJECTED;
    }
    if (m_uiPlatforms < uint32_t(SplineAtomBudget::c_iPlatformCount))
      QV_LOG_WARNING(Core::LOG_COMMON, c_szLoad,
                     "SplineInstancer binary file(%s) contains less platforms than the engine supports. Save the Level.",
                     m_pPath);
    if (version < 8) {
      QV_LOG_WARNING(Core::LOG_COMMON, c_szLoad,
                     "SplineInstancer binary file(%s) has outdated version %d current version is %d. Save the Level.",
                     m_pPath, int(version), int(LevelBaker::c_uiCurrentVersion));
      const RecordLayout layout = version == 3   ? E_LAYOUT_V3
                                  : version == 4 ? E_LAYOUT_V4
                                  : version == 5 ? E_LAYOUT_V5
                                                 : E_LAYOUT_V6;
      if (const ParseEnd end = Budgets(); end != E_PARSE_OK) return end;
      if (const ParseEnd end = Instancers(layout); end != E_PARSE_OK) return end;
      if (version < 7) return E_PARSE_OK;
    }
    if (const ParseEnd end = Budgets(); end != E_PARSE_OK) return end;
    return Instancers(E_LAYOUT_CURRENT);
  }

 private:
  ParseEnd Budgets() {
    uint32_t count = 0;
    if (!m_oReader.U32(count)) return E_PARSE_DAMAGED;
    const uint64_t recordBytes = 4 + uint64_t(m_uiPlatforms) * SplineAtomBudget::c_iFlagCount * 4;
    if (uint64_t(count) * recordBytes > m_oReader.Left()) return E_PARSE_DAMAGED;
    m_aBudgets.reserve(m_aBudgets.size() + int(count));
    for (uint32_t i = 0; i < count; ++i) {
      SplineAtomBudget budget;
      m_oReader.U32(budget.uiAtomUID);
      for (uint32_t row = 0; row < m_uiPlatforms; ++row)
        for (int column = 0; column < SplineAtomBudget::c_iFlagCount; ++column) {
          uint32_t size = 0;
          m_oReader.U32(size);
          budget.aiPoolSizes[row][column] = static_cast<int32_t>(size);
        }
      for (int row = int(m_uiPlatforms); row < SplineAtomBudget::c_iPlatformCount; ++row)
        std::memcpy(budget.aiPoolSizes[row], budget.aiPoolSizes[0], sizeof(budget.aiPoolSizes[0]));
      m_aBudgets.push_back(budget);
    }
    return E_PARSE_OK;
  }

  ParseEnd Instancers(RecordLayout layout) {
    uint32_t count = 0;
    if (!m_oReader.U32(count)) return E_PARSE_DAMAGED;
    if (uint64_t(count) * MinimumRecordBytes(layout) > m_oReader.Left()) return E_PARSE_DAMAGED;
    m_aInstancers.reserve(m_aInstancers.size() + int(count));
    for (uint32_t i = 0; i < count; ++i) {
      BakedSplineInstancer record;
      if (const ParseEnd end = Record(layout, record); end != E_PARSE_OK) return end;
      m_aInstancers.push_back(static_cast<BakedSplineInstancer&&>(record));
    }
    return E_PARSE_OK;
  }

  ParseEnd Record(RecordLayout layout, BakedSplineInstancer& record) {
    uint32_t instances = 0;
    if (!m_oReader.U32(record.uiInstancerUID) || !m_oReader.U32(instances)) return E_PARSE_DAMAGED;
    if (uint64_t(instances) * TransformBytes(layout) > m_oReader.Left()) return E_PARSE_DAMAGED;
    record.aInstances.resize(int(instances));
    for (uint32_t n = 0; n < instances; ++n) {
      Math::Matrix34& m = record.aInstances[int(n)];
      if (layout == E_LAYOUT_V3 || layout == E_LAYOUT_V4) {
        Compact(layout, m);
      } else {
        for (float& value : m.m) m_oReader.F32(value);
      }
      m.m[3] -= m_vShift.x;
      m.m[7] -= m_vShift.y;
      m.m[11] -= m_vShift.z;
    }
    if (layout == E_LAYOUT_V6 || layout == E_LAYOUT_CURRENT) {
      uint32_t cooked = 0;
      if (!m_oReader.U32(cooked)) return E_PARSE_DAMAGED;
      if (cooked != 0) {
        const uint8_t* bytes = m_oReader.Take(cooked);
        if (bytes == nullptr) return E_PARSE_DAMAGED;
        record.xCookedData = QV_NEW(Memory::OT_PhysicsLib) Physics::CookedData();
        if (!record.xCookedData->Assign(bytes, cooked)) return E_PARSE_REJECTED;
      }
    }
    if (layout == E_LAYOUT_CURRENT) {
      if (!m_oReader.U32(record.uiExtraDataSize)) return E_PARSE_DAMAGED;
      if (record.uiExtraDataSize != 0) {
        const uint8_t* bytes = m_oReader.Take(record.uiExtraDataSize);
        if (bytes == nullptr) return E_PARSE_DAMAGED;
        Core::MemoryFile::Desc desc;
        desc.oPath = Core::VirtualPath(m_pPath);
        desc.pData = const_cast<uint8_t*>(bytes);
        desc.uiSize = record.uiExtraDataSize;
        Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
        if (file->Create(&desc) != c_iResultOk) return E_PARSE_REJECTED;
        record.xExtraData = file;
      }
    }
    return E_PARSE_OK;
  }

  // A compact transform: a rotation of three quaternion components (w
  // rebuilt) and a translation.
  void Compact(RecordLayout layout, Math::Matrix34& m) {
    float q[3] = {};
    bool negative = false;
    if (layout == E_LAYOUT_V3) {
      for (float& value : q) {
        int16_t stored = 0;
        m_oReader.I16(stored);
        value = float(stored) * 3.0518509e-05f;
        negative = (stored & 1) != 0;  // the last one read, qz, decides
      }
    } else {
      for (float& value : q) m_oReader.F32(value);
    }
    const float sum = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    float w = 0.0f;
    if (layout == E_LAYOUT_V3) {
      w = sum < 1.0f ? std::sqrt(1.0f - sum) : 0.0f;
      if (negative) w = -w;
    } else {
      w = std::sqrt(1.0f - std::min(1.0f, sum));
    }
    Math::Vector3 t(0.0f, 0.0f, 0.0f);
    m_oReader.F32(t.x);
    m_oReader.F32(t.y);
    m_oReader.F32(t.z);
    m = Math::Matrix34(Math::Quaternion(q[0], q[1], q[2], w));
    m.SetTranslation(t);
  }

  SsbReader& m_oReader;
  const char* m_pPath;
  Math::Vector3 m_vShift;
  Array<SplineAtomBudget>& m_aBudgets;
  Array<BakedSplineInstancer>& m_aInstancers;
  uint32_t m_uiPlatforms = c_uiOldPlatformCount;
};

// The callbacks the bake walk hands the level loader.
class BakerCallback final : public LevelLoader::CallbackLoadLevelChunksBase {
 public:
  using Member = bool (LevelBaker::*)(LevelChunk*);
  BakerCallback(LevelBaker* baker, Member member) : m_pBaker(baker), m_pfnMember(member) {}
  bool Call(LevelChunk* chunk) override {
    return m_pBaker != nullptr && m_pfnMember != nullptr && (m_pBaker->*m_pfnMember)(chunk);
  }

 private:
  LevelBaker* m_pBaker;
  Member m_pfnMember;
};

bool IsEditing(const GameContext* context) { return context == nullptr || context->IsEditorFeatures(); }

}  // namespace

LevelBaker::LevelBaker(bool bakeMode) : m_bBakeMode(bakeMode) {}

LevelBaker::~LevelBaker() {
  BaseObject::Destroy();
  m_aAtoms.clear();
  m_aBudgets.clear();
  m_aBakedInstancers.clear();
}

void LevelBaker::SetSplineSource(const SplineSource& source) { s_oSplineSource = source; }

uint32_t LevelBaker::SelectiveLoadColumn(uint32_t selectiveLoadId) {
  for (uint32_t i = 0; i < uint32_t(SplineAtomBudget::c_iFlagCount); ++i)
    if (selectiveLoadId == (1u << i)) return i;
  return 0;
}

LevelChunk* LevelBaker::GetLoadingChunk() const {
  const GameContext* context = GameContext::GetInstance();
  const GameEngine* engine = context != nullptr ? context->GetGameEngine() : nullptr;
  auto* levels = engine != nullptr ? dynamic_cast<GameServices::LevelManager*>(engine->GetLevelManager()) : nullptr;
  GameServices::Level* level = levels != nullptr ? levels->GetCurrentLevel() : nullptr;
  return level != nullptr ? level->GetLoadingLevelChunk() : nullptr;
}

String LevelBaker::GetSplinesPath() const {
  const LevelChunk* chunk = GetLoadingChunk();
  return chunk != nullptr ? chunk->GetCommonPath() + "/SPLINES.SSB" : String();
}

int LevelBaker::OnBeginActorLoad(GameContext* context, LevelChunk*) {
  if (m_bBakeMode || IsEditing(context)) return c_iResultOk;
  m_iBudgetCursor = 0;
  m_bBudgetPass = false;
  const GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  m_uiSelectiveLoadColumn =
      factory != nullptr ? SelectiveLoadColumn(factory->GetCurrentSelectiveLoadId().GetValue()) : 0;
  return LoadSplineInstancers();
}

int LevelBaker::OnLoaded(GameContext* context, LevelChunk*) {
  if (m_bBakeMode || IsEditing(context)) return c_iResultOk;
  ApplySplineInstancers();
  return c_iResultOk;
}

int LevelBaker::OnUpdateTillReady(GameContext* context, LevelChunk*, bool& ready) {
  if (m_bBakeMode || IsEditing(context) || m_aBudgets.empty()) return c_iResultOk;
  BudgetStep(ready);
  return c_iResultOk;
}

bool LevelBaker::SetSplineAtomsBudgets() {
  if (m_aBudgets.empty()) return true;
  bool ready = true;
  BudgetStep(ready);
  return m_iBudgetCursor < 0;
}

void LevelBaker::BudgetStep(bool& ready) {
  if (m_iBudgetCursor < 0 || m_iBudgetCursor >= m_aBudgets.size()) return;
  if (m_iBudgetCursor == 0) {
    m_aAtoms.clear();
    if (s_oSplineSource.pfnGetAtoms != nullptr) s_oSplineSource.pfnGetAtoms(m_aAtoms);
  }
  const SplineAtomBudget& budget = m_aBudgets[m_iBudgetCursor];
  const int platform = Core::GetHardwarePlatform().GetValue();
  const int row = platform >= 0 && platform < SplineAtomBudget::c_iPlatformCount ? platform : 0;
  const int size = budget.aiPoolSizes[row][m_uiSelectiveLoadColumn];
  bool stay = false;
  for (IBakedSplineAtom* atom : m_aAtoms) {
    if (atom == nullptr || atom->GetOwnerUID() != budget.uiAtomUID) continue;
    if (!m_bBudgetPass) {
      atom->ReservePoolSize(size);
    } else {
      const int grown = std::min(atom->GetPoolSize() + 5, size);
      atom->SetPoolSize(grown);
      stay = grown < size;
    }
    break;
  }
  if (!stay) ++m_iBudgetCursor;
  bool finished = false;
  if (m_iBudgetCursor >= m_aBudgets.size()) {
    m_iBudgetCursor = 0;
    finished = m_bBudgetPass;
    m_bBudgetPass = !m_bBudgetPass;
  }
  if (finished) {
    m_iBudgetCursor = -1;
    m_aBudgets.clear();
    m_aAtoms.clear();
    return;
  }
  ready = false;
}

int LevelBaker::LoadSplineInstancers() {
  m_aBudgets.clear();
  m_aBakedInstancers.clear();
  if (IsEditing(GameContext::GetInstance())) return c_iResultOk;
  const String path = GetSplinesPath();
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  if (path.empty() || files == nullptr || !files->Exists(Core::VirtualPath(path))) return c_iResultOk;
  const Math::Vector3 shift = Core::OriginShift::GetTotalShift();
  Core::MemoryBuffer buffer;
  if (const int result = buffer.CreateFromFilename(Core::VirtualPath(path), false, false); result != c_iResultOk)
    return result;
  return ParseSplinesFile(reinterpret_cast<const uint8_t*>(buffer.GetBuffer()), buffer.GetSize(), path.c_str(), shift,
                          m_aBudgets, m_aBakedInstancers);
}

int LevelBaker::ParseSplinesFile(const uint8_t* data, size_t size, const char* path, const Math::Vector3& originShift,
                                 Array<SplineAtomBudget>& budgets, Array<BakedSplineInstancer>& instancers) {
  SsbReader reader(data, data != nullptr ? size : 0);
  SsbParser parser(reader, path != nullptr ? path : "", originShift, budgets, instancers);
  switch (parser.Parse()) {
    case E_PARSE_OK: return c_iResultOk;
    case E_PARSE_REJECTED: return c_iResultFail;
    case E_PARSE_DAMAGED: break;
  }
  QV_LOG_ERROR(Core::LOG_COMMON, c_szLoad, "SplineInstancer binary file(%s) is damaged.", path != nullptr ? path : "");
  return c_iResultFail;
}

int LevelBaker::ApplySplineInstancers() {
  LevelChunk* chunk = GetLoadingChunk();
  Array<IBakedSplineInstancer*> kept;
  if (s_oSplineSource.pfnGetInstancers != nullptr) {
    Array<IBakedSplineInstancer*> all;
    s_oSplineSource.pfnGetInstancers(all);
    for (IBakedSplineInstancer* instancer : all)
      if (instancer != nullptr && instancer->GetLevelChunk() == chunk) kept.push_back(instancer);
  }
  bool mismatch = false;
  if (!kept.empty() && !m_aBakedInstancers.empty()) {
    for (IBakedSplineInstancer* instancer : kept) {
      const uint32_t uid = instancer->GetOwnerUID();
      for (BakedSplineInstancer& record : m_aBakedInstancers) {
        if (record.uiInstancerUID < uid) continue;
        if (record.uiInstancerUID == uid) {
          instancer->SetInstancesM34(record.aInstances);
          instancer->SetCookedData(record.xCookedData.Get());
          record.xCookedData = nullptr;
          if (record.uiExtraDataSize != 0 && instancer->DeserializeExtraData(record.xExtraData.Get()) != c_iResultOk)
            mismatch = true;
        }
        break;
      }
    }
    for (IBakedSplineInstancer* instancer : kept) {
      bool found = false;
      for (const BakedSplineInstancer& record : m_aBakedInstancers)
        found = found || record.uiInstancerUID == instancer->GetOwnerUID();
      if (!found) {
        mismatch = true;
        break;
      }
    }
  }
  // Whatever no instancer took is released with its record.
  for (BakedSplineInstancer& record : m_aBakedInstancers) {
    record.xCookedData = nullptr;
    record.xExtraData = nullptr;
  }
  if (mismatch) {
    QV_LOG_ERROR(Core::LOG_GAME, c_szApply, "SplineInstancer binary file(%s) doesn't match the level. Save the Level.",
                 GetSplinesPath().c_str());
    return c_iResultFail;
  }
  m_aBakedInstancers.clear();
  return c_iResultOk;
}

void LevelBaker::SetBakedData(Array<SplineAtomBudget>&& budgets, Array<BakedSplineInstancer>&& instancers) {
  m_aBudgets = static_cast<Array<SplineAtomBudget>&&>(budgets);
  m_aBakedInstancers = static_cast<Array<BakedSplineInstancer>&&>(instancers);
  m_iBudgetCursor = 0;
  m_bBudgetPass = false;
}

bool LevelBaker::CBShouldLoadLevelChunk(LevelChunk* chunk) { return chunk != nullptr && chunk->GetShouldBake(); }

bool LevelBaker::Bake() {
  if (!m_bBakeMode) return false;
  const GameContext* context = GameContext::GetInstance();
  const GameEngine* engine = context != nullptr ? context->GetGameEngine() : GameEngine::GetInstance();
  auto* levels = engine != nullptr ? dynamic_cast<GameServices::LevelManager*>(engine->GetLevelManager()) : nullptr;
  GameServices::Level* level = levels != nullptr ? levels->GetCurrentLevel() : nullptr;
  LevelLoader* loader = level != nullptr ? level->GetLevelLoader() : nullptr;
  if (loader == nullptr) return false;
  BakerCallback ready(this, &LevelBaker::CBReadyToLoadNext);
  BakerCallback shouldLoad(this, &LevelBaker::CBShouldLoadLevelChunk);
  return !loader->LoadLevelChunks(&ready, &shouldLoad, m_bLoadNeighbours);
}

// ---- start-up ---------------------------------------------------------------------------------

QV_ENGINE_STEP(CreateLevelBaker, "CreateLevelBaker") {
  // Launch mode 2 is "BakeLevel".
  LevelBaker* baker = QV_NEW(Memory::OT_GameProject) LevelBaker(engine.GetLaunchMode().GetIndex() == 2);
  const BaseObject::Desc desc(StringId("LevelBaker", StringId::ST_Static), E_STACK_LEVEL_GAME);
  if (const int result = baker->Create(&engine, &desc); result != c_iResultOk) {
    if (baker->GetParent() == nullptr) delete baker;
    return result;
  }
  return c_iResultOk;
}

}  // namespace Arvenne::Game
