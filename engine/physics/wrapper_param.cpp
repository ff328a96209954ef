#include "engine/physics/wrapper_param.h"

#include "engine/core/log.h"

namespace Arvenne::Physics::Detail {

void LogInvalidParameter(const char* function) {
  QV_LOG_WARNING(Core::LOG_COMMON, function, "a physics parameter is not valid");
}

}  // namespace Arvenne::Physics::Detail
