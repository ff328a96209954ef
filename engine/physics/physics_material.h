// Physical materials: the friction and restitution a surface gives the
// simulation, and the 32-bit mask that tells the game what the surface is
// (sounds, effects, tyre behaviour).
//
// Materials are shared resources read from ".QMC" files by the
// PhysicalMaterialManager. A material file is the common resource header
// (identifier "UNDEFIND") followed by
//
//   u16   content version
//   f32   restitution, static friction, dynamic friction
//   i32   friction combine mode, restitution combine mode
//   version 0 and 1 only: five 32-bit words, ignored
//   str   flag name (32-bit length, characters)
//   u16   end marker 0xABCD
//
// The flag name becomes the mask through the generator a game registers
// (RegisterGenerateFlagCallback); without one every mask stays 0.
//
// Combine modes decide how the two surfaces of a contact combine: 0 average,
// 1 minimum, 2 multiply, 3 maximum. Of the two materials' modes the larger
// one is used.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/math/vector.h"
#include "engine/reflection/type_info_traits.h"
#include "engine/resource/generic_resource_manager.h"
#include "engine/resource/resource_loader.h"

namespace Arvenne::Core {
class VirtualFile;
}

namespace Arvenne::Physics {

class Scene;

enum CombineMode : int32_t {
  E_COMBINE_AVERAGE = 0,
  E_COMBINE_MIN = 1,
  E_COMBINE_MULTIPLY = 2,
  E_COMBINE_MAX = 3,
};

// a and b combined by the larger of the two modes; a mode outside 0 to 3
// counts as average.
float CombineMaterialValues(float a, int32_t modeA, float b, int32_t modeB);

struct MaterialDesc {
  Scene* m_pScene = nullptr;
  float m_fRestitution = 0.45f;
  float m_fStaticFriction = 0.5f;
  float m_fDynamicFriction = 0.5f;
  int32_t m_iFrictionCombineMode = E_COMBINE_AVERAGE;
  int32_t m_iRestitutionCombineMode = E_COMBINE_AVERAGE;
  // Passed on to the simulator material, which keeps them for its users.
  float m_fValue = 0.0f;
  Math::Vector4 m_vValue{0.0f, 1.0f, 0.0f, 0.0f};
  // Turned into the material's mask by the registered flag generator.
  String m_sFlagName;
  bool m_bValue = false;
};

// Reads the body of a material file (after the common header) into desc.
// 0, or the failing read's code (0x10000 for data cut short).
int ReadMaterialFile(Core::VirtualFile* file, MaterialDesc& desc);

// The engine's side of a material: its surface mask. The simulation values
// live in the concrete material of the back end (BtMaterialWrapper), made by
// PhysicsFactory::CreateMaterial.
class Material : public Core::Resource {
 public:
  static constexpr float F_DEFAULT_FRICTION = 0.5f;
  static constexpr float F_DEFAULT_RESTITUTION = 0.45f;

  Material() = default;
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Material); }

  // Takes the simulation values of the description; 0 or a failure code.
  virtual int Create(const MaterialDesc& desc) = 0;
  virtual void PrintInfos() const {}
  virtual float GetRestitution() const = 0;
  virtual float GetStaticFriction() const = 0;
  virtual float GetDynamicFriction() const = 0;
  virtual int32_t GetFrictionCombineMode() const = 0;
  virtual int32_t GetRestitutionCombineMode() const = 0;

  uint32_t GetMask() const { return m_uiMask; }
  void SetMask(uint32_t mask) { m_uiMask = mask; }
  bool GetFlag() const { return m_bFlag; }

 private:
  uint32_t m_uiMask = 0;
  bool m_bFlag = true;
};

// 0 when the description's simulation values are usable: finite, friction and
// restitution not negative, combine modes 0 to 3; 0x10000 (logged) otherwise.
int ValidateMaterialDesc(const MaterialDesc& desc);

class PhysicalMaterialResourceLoader : public Core::IResourceLoader {
 public:
  PhysicalMaterialResourceLoader();
  Core::StrongPtr<Core::Resource> CreateResource(Core::StrongPtr<Core::VirtualFile>& file, const String& id,
                                           Core::ResourceLoadFlags flags) override;
};

class PhysicalMaterialManager : public Core::GenericResourceManager<Material> {
 public:
  using GenerateFlagCallback = uint32_t (*)(const String& flagName);
  static constexpr const char* s_pSingletonName = "PhysicalMaterialManager";

  // 0x10000 when the manager exists already.
  static int CreateInstance();
  // 0x10000 without a manager.
  static int DestroyInstance();
  // As DestroyInstance, but without a manager it logs and returns 0.
  static int DestroyPhysicalMaterialManager();
  // Installs `manager` (may be null) as the instance; returns the previous one.
  static PhysicalMaterialManager* ReplaceInstance(PhysicalMaterialManager* manager);
  static PhysicalMaterialManager* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  PhysicalMaterialManager();
  ~PhysicalMaterialManager() override;

  void SetScene(Scene* scene) { m_pScene = scene; }
  Scene* GetScene() const { return m_pScene; }
  void RegisterGenerateFlagCallback(GenerateFlagCallback callback) { m_pfnGenerateFlag = callback; }
  GenerateFlagCallback GetGenerateFlagCallback() const { return m_pfnGenerateFlag; }

  // Drops the default material when nothing but the manager refers to it.
  int DeleteDefaultResource();
  // The default material, made on first use; null when it cannot be made.
  Material* GetDefaultMaterial();
  int OnBeforeChangeLevel();
  int OnAfterChangeLevel();
  // One line per material (and per private copy) still loaded.
  void LogErrorIfNotEmpty() const;

 protected:
  Core::IResourceLoader* CreateResourceLoader() override;
  int CreateDefaultResource() override;

 private:
  Scene* m_pScene = nullptr;
  GenerateFlagCallback m_pfnGenerateFlag = nullptr;

  static PhysicalMaterialManager* s_pSingletonInstance;
};

}  // namespace Arvenne::Physics

QV_DECLARE_TYPE_INFO(Arvenne::Physics::Material)
