#include "engine/physics/bullet/bt_engine_wrapper.h"

#include <LinearMath/btAlignedAllocator.h>

#include <mutex>

#include "engine/core/log.h"
#include "engine/memory/memory.h"

namespace Arvenne::Physics {

namespace {

void* BulletAlignedAlloc(size_t size, int alignment) {
  return Memory::AllocAlignedInfo(size, alignment, Memory::MakeTag(Memory::OT_PhysX), __FILE__, __LINE__);
}

void* BulletAlloc(size_t size) {
  return Memory::AllocAlignedInfo(size, 16, Memory::MakeTag(Memory::OT_PhysX), __FILE__, __LINE__);
}

void BulletFree(void* block) { Memory::FreeAlignedInfo(block); }

}  // namespace

void HookBulletAllocator() {
  static std::once_flag s_xOnce;
  std::call_once(s_xOnce, [] {
    btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
    btAlignedAllocSetCustomAligned(&BulletAlignedAlloc, &BulletFree);
  });
}

BtEngineWrapper* BtEngineWrapper::s_pInstance = nullptr;

BtEngineWrapper::BtEngineWrapper() {
  // Before any Bullet object exists: blocks from another allocator must never
  // reach ours.
  HookBulletAllocator();
  m_bThreadSafe = true;
}

BtEngineWrapper::~BtEngineWrapper() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

int BtEngineWrapper::Create(const EngineDesc* desc) {
  QV_LOG_INFO(Core::LOG_PHYSIC, "Arvenne::Physics::BtEngineWrapper::Create", "Creating BtEngineWrapper...");
  HookBulletAllocator();
  s_pInstance = this;
  return Engine::Create(desc);
}

void BtArvenneErrorCallback::reportError(int32_t code, const char* message, const char* file, int line) {
  int level;
  switch (code) {
    case E_DEBUG_INFO:
      level = Core::LOG_INFO;
      break;
    case E_DEBUG_WARNING:
    case E_PERF_WARNING:
      level = Core::LOG_WARNING;
      break;
    case E_INVALID_PARAMETER:
    case E_INVALID_OPERATION:
    case E_OUT_OF_MEMORY:
    case E_INTERNAL_ERROR:
    case E_ABORT:
      level = Core::LOG_ERROR;
      break;
    default:
      return;
  }
  Core::LogFormattedMessage(static_cast<uint16_t>(level), Core::LOG_PHYSIC, file != nullptr ? file : "",
                            "Arvenne::Physics::BtArvenneErrorCallback::reportError", line, "PhysX : %s %s %i",
                            message != nullptr ? message : "", file != nullptr ? file : "", line);
}

}  // namespace Arvenne::Physics
