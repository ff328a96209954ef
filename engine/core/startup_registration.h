// Start-up registration: what the engine's and the game's source files
// register before main runs (console variables and their folders, name tables
// of enumerations, event definitions, constants), and the rules that make it
// safe.
//
// - Registries are function-local statics built on first use (the console
//   variables' global list, the event definitions' registry, the type
//   records), never namespace-scope objects of another file: the language
//   leaves the order of static constructors across files open, and a
//   registration must not depend on it.
// - Within one file, objects are built in the order they are written, so a
//   folder reference comes before the variables that use it.
// - Objects are destroyed at exit in the reverse of their construction.
// - Every layer library is linked whole (cmake/Arvenne.cmake), so a file that
//   only registers things and that nothing calls is never dropped by the
//   static linker.
//
// QV_STARTUP_FUNCTION runs a function of a file while that file's statics are
// built and records it, so tools and tests can see what ran.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"

namespace Arvenne::Core {

class StartupRegistration {
 public:
  struct Record {
    const char* pName;  // literals: they outlive the process
    const char* pFile;
  };

  // Runs `function` now and records it under `name`.
  StartupRegistration(const char* name, const char* file, void (*function)());

  // Every recorded registration, in the order they ran.
  static const Array<Record>& GetRecords() { return Records(); }
  // The first record of that name, or null.
  static const Record* Find(const char* name);

 private:
  static Array<Record>& Records();
};

// The name table of a mask enumeration. Every flag i gives three entries, in
// this order: its name (value i, data 2^i), its name followed by "_FLAG"
// (value 2^i, data 0) and its name followed by "_IMPL" (value i, data 0); the
// terminator "The end" follows with the number of flags as its value. The
// count includes the terminator (three flags: ten entries).
class MaskNameTable {
 public:
  static constexpr int c_iMaxFlags = 32;
  explicit MaskNameTable(std::initializer_list<const char*> flagNames);
  const StringEnumerator* GetStart() const { return m_aEntries.data(); }
  uint32_t GetCount() const { return static_cast<uint32_t>(m_aEntries.size()); }

 private:
  Array<StringEnumerator, 0, Memory::OT_CoreLib> m_aEntries;
};

}  // namespace Arvenne::Core

#define QV_STARTUP_CONCAT2(a, b) a##b
#define QV_STARTUP_CONCAT(a, b) QV_STARTUP_CONCAT2(a, b)
// QV_STARTUP_FUNCTION(Name) { ... } defines a function that runs before main.
#define QV_STARTUP_FUNCTION(name)                                                          \
  static void name();                                                                      \
  static const ::Arvenne::Core::StartupRegistration QV_STARTUP_CONCAT(s_xStartup_, name)(  \
      #name, __FILE__, &name);                                                             \
  static void name()
