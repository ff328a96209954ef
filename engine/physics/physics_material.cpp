#include "engine/physics/physics_material.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/devtools/content_version_reader.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/physics/physics_factory.h"

namespace Arvenne::Physics {

using Core::LOG_PHYSIC;

namespace {

int ClampMode(int32_t mode) { return mode >= E_COMBINE_AVERAGE && mode <= E_COMBINE_MAX ? mode : E_COMBINE_AVERAGE; }

uint32_t BytesLeft(const Core::VirtualFile* file) {
  const uint32_t size = file->GetSize(), position = file->Tell();
  return position < size ? size - position : 0;
}

// One 32-bit value, failing when the file holds fewer than four more bytes.
template <class T>
int Read32Exact(Core::VirtualFile* file, T& value) {
  static_assert(sizeof(T) == 4, "32-bit values only");
  uint32_t got = 0;
  const int result = file->Read32(&value, 4, &got);
  if (result != 0) return result;
  return got == 4 ? 0 : 0x10000;
}

}  // namespace

float CombineMaterialValues(float a, int32_t modeA, float b, int32_t modeB) {
  switch (std::max(ClampMode(modeA), ClampMode(modeB))) {
    case E_COMBINE_MIN:
      return std::min(a, b);
    case E_COMBINE_MULTIPLY:
      return a * b;
    case E_COMBINE_MAX:
      return std::max(a, b);
    default:
      return 0.5f * (a + b);
  }
}

int ValidateMaterialDesc(const MaterialDesc& desc) {
  const bool finite = std::isfinite(desc.m_fRestitution) && std::isfinite(desc.m_fStaticFriction) &&
                      std::isfinite(desc.m_fDynamicFriction);
  const bool positive = desc.m_fRestitution >= 0.0f && desc.m_fStaticFriction >= 0.0f &&
                        desc.m_fDynamicFriction >= 0.0f;
  const bool modes = ClampMode(desc.m_iFrictionCombineMode) == desc.m_iFrictionCombineMode &&
                     ClampMode(desc.m_iRestitutionCombineMode) == desc.m_iRestitutionCombineMode;
  if (finite && positive && modes) return 0;
  QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::Material::Create",
               "Refused material values: restitution %g, static friction %g, dynamic friction %g, combine modes %d "
               "and %d",
               desc.m_fRestitution, desc.m_fStaticFriction, desc.m_fDynamicFriction, desc.m_iFrictionCombineMode,
               desc.m_iRestitutionCombineMode);
  return 0x10000;
}

int ReadMaterialFile(Core::VirtualFile* file, MaterialDesc& desc) {
  if (file == nullptr) return 0x10000;
  if (BytesLeft(file) < 2) return 0x10000;
  Core::ContentVersionReader version(file);
  int result = Read32Exact(file, desc.m_fRestitution);
  if (result == 0) result = Read32Exact(file, desc.m_fStaticFriction);
  if (result == 0) result = Read32Exact(file, desc.m_fDynamicFriction);
  if (result == 0) result = Read32Exact(file, desc.m_iFrictionCombineMode);
  if (result == 0) result = Read32Exact(file, desc.m_iRestitutionCombineMode);
  if (result == 0 && version < 2u) {
    // Words of the old layout that nothing reads any more.
    for (int i = 0; i < 5 && result == 0; ++i) {
      uint32_t unused = 0;
      result = Read32Exact(file, unused);
    }
  }
  if (result == 0) result = file->Read(desc.m_sFlagName, nullptr);
  if (result != 0) {
    version.DestroyWithoutCheck();
    return result;
  }
  version.Destroy();
  return 0;
}

const TYPE_INFO* Material::GetTypeInfo() const { return Core::TypeInfoTraits<Material>::GetTypeInfo(); }

// ---- loader -----------------------------------------------------------------------------

PhysicalMaterialResourceLoader::PhysicalMaterialResourceLoader() { SetFileIdentifier("UNDEFIND"); }

Core::StrongPtr<Core::Resource> PhysicalMaterialResourceLoader::CreateResource(Core::StrongPtr<Core::VirtualFile>& file,
                                                                         const String& id, Core::ResourceLoadFlags) {
  if (file.IsNull() || ReadFileHeader(file.Get()) != 0) return Core::StrongPtr<Core::Resource>();
  MaterialDesc desc;
  if (ReadMaterialFile(file.Get(), desc) != 0) {
    QV_LOG_ERROR(LOG_PHYSIC, "PhysicalMaterialResourceLoader::CreateResource",
                 "Error while reading the physicalmaterial file : %s", id.c_str());
    return Core::StrongPtr<Core::Resource>();
  }
  PhysicalMaterialManager* manager = PhysicalMaterialManager::GetInstance();
  desc.m_pScene = manager != nullptr ? manager->GetScene() : nullptr;
  Core::StrongPtr<Material> material;
  if (PhysicsFactory::CreateMaterial(desc, material) != 0 || material.IsNull()) {
    QV_LOG_ERROR(LOG_PHYSIC, "PhysicalMaterialResourceLoader::CreateResource",
                 "Error while creating the physX material file : %s", id.c_str());
    return Core::StrongPtr<Core::Resource>();
  }
  if (manager != nullptr && manager->GetGenerateFlagCallback() != nullptr)
    material->SetMask(manager->GetGenerateFlagCallback()(desc.m_sFlagName));
  return Core::StrongPtr<Core::Resource>(material.Get());
}

// ---- manager ----------------------------------------------------------------------------

PhysicalMaterialManager* PhysicalMaterialManager::s_pSingletonInstance = nullptr;

PhysicalMaterialManager::PhysicalMaterialManager() = default;

PhysicalMaterialManager::~PhysicalMaterialManager() {
  if (s_pSingletonInstance == this) s_pSingletonInstance = nullptr;
}

int PhysicalMaterialManager::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  PhysicalMaterialManager* manager = QV_NEW(Memory::OT_PhysicsLib) PhysicalMaterialManager();
  manager->AddRef();
  const int result = manager->Create();
  if (result != 0) {
    Core::StrongPtr_Release(manager);
    return result;
  }
  s_pSingletonInstance = manager;
  return 0;
}

int PhysicalMaterialManager::DestroyInstance() {
  PhysicalMaterialManager* manager = s_pSingletonInstance;
  if (manager == nullptr) return 0x10000;
  const int result = manager->Destroy();
  if (result != 0) return result;
  s_pSingletonInstance = nullptr;
  Core::StrongPtr_Release(manager);
  return 0;
}

int PhysicalMaterialManager::DestroyPhysicalMaterialManager() {
  if (s_pSingletonInstance == nullptr) {
    QV_LOG_WARNING(LOG_PHYSIC, "PhysicalMaterialManager::DestroyPhysicalMaterialManager",
                   "Trying to destroy a null PhysicalMaterialManager");
    return 0;
  }
  return DestroyInstance();
}

PhysicalMaterialManager* PhysicalMaterialManager::ReplaceInstance(PhysicalMaterialManager* manager) {
  PhysicalMaterialManager* previous = s_pSingletonInstance;
  s_pSingletonInstance = manager;
  return previous;
}

Core::IResourceLoader* PhysicalMaterialManager::CreateResourceLoader() {
  return QV_NEW(Memory::OT_PhysicsLib) PhysicalMaterialResourceLoader();
}

int PhysicalMaterialManager::CreateDefaultResource() {
  MaterialDesc desc;
  desc.m_pScene = m_pScene;
  Core::StrongPtr<Material> material;
  const int result = PhysicsFactory::CreateMaterial(desc, material);
  if (result != 0) return result;
  SetDefaultResource(material, String("PhysicalMaterialDefault"));
  return 0;
}

int PhysicalMaterialManager::DeleteDefaultResource() {
  const TypedHolderPtr& holder = PeekDefaultResource();
  if (holder.IsNull()) return 0;
  // Only the manager's own reference to the holder, and only the holder's
  // reference to the material: nobody else uses it.
  const bool holderShared = holder->GetNbStrongRefs() > 1;
  const bool materialShared = holder->Get() != nullptr && holder->Get()->GetNbStrongRefs() > 1;
  if (holderShared || materialShared) return 0;
  ResetDefaultResource();
  return 0;
}

Material* PhysicalMaterialManager::GetDefaultMaterial() {
  TypedHolderPtr holder = GetDefaultResource();
  return holder.IsNull() ? nullptr : holder->Get();
}

int PhysicalMaterialManager::OnBeforeChangeLevel() { return GetPurgeBeforeChangeLevel() ? Purge(true) : 0; }

int PhysicalMaterialManager::OnAfterChangeLevel() { return GetPurgeAfterChangeLevel() ? Purge(true) : 0; }

void PhysicalMaterialManager::LogErrorIfNotEmpty() const {
  for (const auto& entry : m_oResources) {
    QV_LOG_ERROR(LOG_PHYSIC, "PhysicalMaterialManager::LogErrorIfNotEmpty",
                 "PhysicalMaterialManager still contains resource %s, this may cause crashes. NbRef : %d",
                 entry.first.c_str(), entry.second->GetNbStrongRefs());
  }
  for (const auto& entry : m_oMultiResources) {
    for (const HolderPtr& clone : entry.second) {
      QV_LOG_ERROR(LOG_PHYSIC, "PhysicalMaterialManager::LogErrorIfNotEmpty",
                   "PhysicalMaterialManager still contains resource %s clone, this may cause crashes. NbRef : %d",
                   entry.first.c_str(), clone->GetNbStrongRefs());
    }
  }
}

}  // namespace Arvenne::Physics

QV_DEFINE_TYPE_INFO(Arvenne::Physics::Material, "Arvenne::Physics::Material", Arvenne::Core::Reference)
