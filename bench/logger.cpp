// Cost of one log event from the call site to a file, through the text and
// the XML formatters, against a bare fprintf of the same line as reference.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/logger.h"
#include "engine/core/xml_formater.h"

using namespace Arvenne::Core;

namespace {

void Reference_Fprintf(benchmark::State& state) {
  std::FILE* file = std::fopen("/dev/null", "wb");
  for (auto _ : state) {
    std::fprintf(file, "Thread : %#x : %s(%d) : info : %s %d\n", GetLogThreadId(), __FILE__,
                 __LINE__, "frame", 42);
    std::fflush(file);
  }
  std::fclose(file);
}
BENCHMARK(Reference_Fprintf);

template <typename Formater>
void LogToFile(benchmark::State& state) {
  FileOutput file(LOG_INFO, LOG_COMMON, "/dev/null");
  Formater formater(file);
  LogInitializer initializer(formater);
  for (auto _ : state) QV_LOG_INFO(LOG_GAME, "Bench::Run", "frame %d", 42);
}
BENCHMARK(LogToFile<SimpleFormater>);
BENCHMARK(LogToFile<XmlFormater>);

void LogFilteredOut(benchmark::State& state) {
  FileOutput file(LOG_ERROR, LOG_COMMON, "/dev/null");
  SimpleFormater formater(file);
  LogInitializer initializer(formater);
  for (auto _ : state) QV_LOG_INFO(LOG_GAME, "Bench::Run", "frame %d", 42);
}
BENCHMARK(LogFilteredOut);

}  // namespace

BENCHMARK_MAIN();
