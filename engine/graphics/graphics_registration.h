// The graphics layer's class registration, its common start-up and shutdown,
// and the table of graphics drivers that start-up chooses from.
//
// Graphics objects are made by class id, so a driver substitutes its own
// classes for the device-independent ones: its creation function registers
// the common classes, then its own (as overloads of theirs), then runs the
// common start-up. A driver registers itself in the driver table before main
// under its name ("Null") and, for the desktop drivers, the Direct3D version
// that selects it; the engine never names a driver's code.
#pragma once

#include <cstdint>

#include "engine/graphics/video_mode.h"

namespace Arvenne::Graphics {

// Registers (true) or unregisters (false) the device-independent graphics
// classes in their fixed order; 0 or the first registry failure other than
// "registered already".
int RegisterGraphics(bool registering);
int UnregisterGraphics();

// The common start-up after a driver registered its classes: the object
// pool, the render-target manager (with the description's split mode), the
// video device made and created from the description, the vertex-shader
// table, the render layer and its shared constant buffers. The first failure
// is returned; what was made stays for DestroyGraphicsCommon.
int CreateGraphicsCommon(const GraphicsDesc& desc);
// The common shutdown: unregistration, the vertex-shader table, the device,
// the render-target manager, then the object pool's result.
int DestroyGraphicsCommon();

// The shared constant buffers every render layer declares, in order.
struct SharedConstantBufferRow {
  const char* pName;
  uint32_t uiSize;
  int32_t iSlot;
  uint8_t uiFlag;
};
const SharedConstantBufferRow* GetSharedConstantBufferRows(int& count);

struct GraphicsDriver {
  const char* pName = nullptr;   // as the "Driver" setting names it
  int32_t iDirectXVersion = 0;   // the version that selects it; 0 for none
  int (*pfnCreate)(const GraphicsDesc& desc) = nullptr;
  int (*pfnDestroy)() = nullptr;
};

// False (logged) for a driver without name or functions, or whose name or
// version is taken.
bool RegisterGraphicsDriver(const GraphicsDriver& driver);
const GraphicsDriver* FindGraphicsDriver(const char* name);
const GraphicsDriver* FindGraphicsDriverByVersion(int32_t directXVersion);

}  // namespace Arvenne::Graphics
