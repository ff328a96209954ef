// The level baker: reads the baked spline data of a loading level chunk
// ("SPLINES.SSB" in the chunk's common folder) and hands it out. Spline atoms
// get their pool sizes (for this platform and the selective-load flag),
// spread over the frames the level needs to become ready; spline instancers
// get their instance transforms, cooked collision data and extra data when
// the chunk has loaded, with a mismatch between file and level reported.
//
// In bake mode (the engine's "BakeLevel" launch) the load hooks do nothing
// and Bake walks the chunks flagged for baking; writing SPLINES.SSB is not
// done here. Nothing runs while a level is edited.
//
// The file is read whole and parsed from memory: every count and size is
// checked against the bytes left before anything is allocated for it, and a
// record is kept only once it was read whole.
//
// The spline subsystem supplies the live atoms and instancers through
// SetSplineSource; without it budgets find no atom and records find no
// instancer, and both are released silently. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/filesystem/memory_file.h"
#include "engine/game/base_object.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_mesh.h"

namespace Arvenne::Game {

// Pool sizes of one spline atom: rows are platforms (Core::Platform order),
// columns selective-load flags (column i for the flag 1 << i).
struct SplineAtomBudget {
  static constexpr int c_iPlatformCount = 6;
  static constexpr int c_iFlagCount = 6;
  uint32_t uiAtomUID = 0;
  int32_t aiPoolSizes[c_iPlatformCount][c_iFlagCount] = {};
};
static_assert(sizeof(SplineAtomBudget) == 148);

struct BakedSplineInstancer {
  uint32_t uiInstancerUID = 0;
  Array<Math::Matrix34> aInstances;
  Core::StrongPtr<Physics::CookedData> xCookedData;
  uint32_t uiExtraDataSize = 0;
  Core::StrongPtr<Core::MemoryFile> xExtraData;
};

// A live spline atom, as the baker sizes its pool.
class IBakedSplineAtom {
 public:
  virtual ~IBakedSplineAtom() = default;
  virtual uint32_t GetOwnerUID() const = 0;
  virtual int GetPoolSize() const = 0;
  virtual void SetPoolSize(int size) = 0;
  virtual void ReservePoolSize(int size) = 0;
};

// A live spline instancer of a loading chunk, as the baker feeds it.
class IBakedSplineInstancer {
 public:
  virtual ~IBakedSplineInstancer() = default;
  virtual uint32_t GetOwnerUID() const = 0;
  virtual LevelChunk* GetLevelChunk() const = 0;
  virtual void SetInstancesM34(const Array<Math::Matrix34>& instances) = 0;
  virtual void SetCookedData(Physics::CookedData* data) = 0;
  // 0, or a failure when the payload does not fit the instancer.
  virtual int DeserializeExtraData(Core::MemoryFile* data) = 0;
};

// What the spline subsystem answers: its live atoms (every kind, frozen
// actors included) and its live instancers, in the object factory's order.
struct SplineSource {
  void (*pfnGetAtoms)(Array<IBakedSplineAtom*>& out) = nullptr;
  void (*pfnGetInstancers)(Array<IBakedSplineInstancer*>& out) = nullptr;
};

class LevelBaker : public BaseObject {
 public:
  // The SPLINES.SSB version written today, and the oldest read.
  static constexpr uint32_t c_uiCurrentVersion = 9;
  static constexpr uint32_t c_uiOldestVersion = 3;
  // The endianness code of a little-endian file: "ENDI".
  static constexpr uint32_t c_uiLittleEndianCode = 0x49444E45u;

  explicit LevelBaker(bool bakeMode);
  ~LevelBaker() override;

  uint32_t SizeOf() const override { return sizeof(LevelBaker); }

  static void SetSplineSource(const SplineSource& source);

  // ---- load hooks --------------------------------------------------------------------
  int OnBeginActorLoad(GameContext* context, LevelChunk* chunk) override;
  int OnLoaded(GameContext* context, LevelChunk* chunk) override;
  int OnUpdateTillReady(GameContext* context, LevelChunk* chunk, bool& ready) override;

  // Reads the loading chunk's SPLINES.SSB: 0 (also without a file), or the
  // failure.
  int LoadSplineInstancers();
  // Hands the records to the instancers of the loading chunk: 0, or
  // 0x10000 on a mismatch between file and level.
  int ApplySplineInstancers();
  // One budget step; true once every budget was applied.
  bool SetSplineAtomsBudgets();
  // One step of the bake walk; true when no chunk is left to load.
  bool Bake();
  bool CBShouldLoadLevelChunk(LevelChunk* chunk);
  bool CBReadyToLoadNext(LevelChunk* chunk) { return true; }

  // The baking entry points that would write SPLINES.SSB: inert here.
  int SaveRoads() { return 0; }
  int SaveSplineSpawnersAndInstancers() { return 0; }
  int WriteSplineInstancers() { return 0; }
  int SetAtomPoolsSizes() { return 0; }
  int GetActorSelectiveLoadId() { return 0; }
  static int RegisterSubTypes(bool) { return 0; }

  // Parses a whole SPLINES.SSB image (`path` names it in messages),
  // appending to the lists: 0, or 0x10000 for a bad marker, version or
  // platform count and for damaged data (logged). Records read before a
  // failure stay.
  static int ParseSplinesFile(const uint8_t* data, size_t size, const char* path, const Math::Vector3& originShift,
                              Array<SplineAtomBudget>& budgets, Array<BakedSplineInstancer>& instancers);

  // Takes lists read elsewhere (a tool, a test) as if OnBeginActorLoad had
  // read them: budget cursor 0, reserve pass.
  void SetBakedData(Array<SplineAtomBudget>&& budgets, Array<BakedSplineInstancer>&& instancers);

  bool IsBakeMode() const { return m_bBakeMode; }
  const Array<SplineAtomBudget>& GetBudgets() const { return m_aBudgets; }
  const Array<BakedSplineInstancer>& GetBakedInstancers() const { return m_aBakedInstancers; }
  int32_t GetBudgetCursor() const { return m_iBudgetCursor; }
  uint32_t GetSelectiveLoadColumn() const { return m_uiSelectiveLoadColumn; }
  // The column of a selective-load id: i when it is exactly 1 << i (i < 6),
  // else 0.
  static uint32_t SelectiveLoadColumn(uint32_t selectiveLoadId);

 private:
  // The loading chunk of the current level, or null.
  LevelChunk* GetLoadingChunk() const;
  // Its SPLINES.SSB path; "" without one.
  String GetSplinesPath() const;
  // Runs one budget step; sets `ready` false unless the budgets finished.
  void BudgetStep(bool& ready);

  bool m_bBakeMode;
  bool m_bLoadNeighbours = true;
  Array<SplineAtomBudget> m_aBudgets;
  Array<BakedSplineInstancer> m_aBakedInstancers;
  Array<IBakedSplineAtom*> m_aAtoms;
  int32_t m_iBudgetCursor = 0;
  uint32_t m_uiSelectiveLoadColumn = 0;
  bool m_bBudgetPass = false;
};

}  // namespace Arvenne::Game
