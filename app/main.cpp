// Process entry of the game. For now it sets up the core library, reports and
// exits; the engine start-up chain grows here.
#include <malloc.h>

#include "engine/core/log.h"
#include "engine/core/logger.h"

int main(int argc, char** argv) {
  // Memory freed each frame stays with the process instead of being returned
  // to the kernel and faulted in again on the next frame.
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  // Until the core module owns the log set-up, everything goes to the console.
  Arvenne::Core::ConsoleOutput console(Arvenne::Core::LOG_INFO, Arvenne::Core::LOG_COMMON);
  Arvenne::Core::SimpleFormater formater(console);
  Arvenne::Core::LogInitializer logger(formater);
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, "main", "Arvenne core library started");
  return 0;
}
