#include "racing/vehicledrive/vehicle_validate.h"

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Racing::VehicleValidate {

int Refuse(const char* function, const char* fault) {
  QV_LOG_ERROR(Core::LOG_PHYSIC, function, "%s: %s; the previous value is kept", function, fault);
  return c_iResultFail;
}

}  // namespace Arvenne::Racing::VehicleValidate
