#include "engine/core/tasks/thread_config.h"

namespace Arvenne {

const ArvenneThreadConfig& GetArvenneThreadConfig() {
  static const ArvenneThreadConfig s_xConfig;
  return s_xConfig;
}

}  // namespace Arvenne
