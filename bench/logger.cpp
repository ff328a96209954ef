// Cost of one log event from the call site to a file, through the text and
// the XML formatters, against a bare fprintf of the same line as reference;
// and of a line that no output takes (its level or its category filtered
// out), against a call of an empty function with the same arguments.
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

void LogCategoryFilteredOut(benchmark::State& state) {
  FileOutput file(LOG_INFO, LOG_PHYSIC, "/dev/null");
  SimpleFormater formater(file);
  LogInitializer initializer(formater);
  for (auto _ : state) QV_LOG_INFO(LOG_GAME, "Bench::Run", "frame %d", 42);
}
BENCHMARK(LogCategoryFilteredOut);

__attribute__((noinline)) void EmptyLogCall(uint16_t level, uint16_t category, const char* file,
                                            const char* function, int line, const char* format, ...) {
  benchmark::ClobberMemory();
}

void Reference_EmptyCall(benchmark::State& state) {
  for (auto _ : state) EmptyLogCall(0, LOG_GAME, __FILE__, "Bench::Run", __LINE__, "frame %d", 42);
}
BENCHMARK(Reference_EmptyCall);

}  // namespace

BENCHMARK_MAIN();
