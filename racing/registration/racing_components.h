// The racing framework's component classes, registered with an object
// factory by their type names. Each class adds itself before main with
// QV_RACING_COMPONENT beside its QV_DEFINE_MEMBER_REGISTRY; a game engine
// that runs racing levels calls RegisterRacingComponents from its own
// RegisterComponents, after the engine's catalogue, so that levels naming
// these classes create them.
#pragma once

#include "engine/core/array.h"
#include "engine/core/startup_registration.h"
#include "engine/gameservices/object_factory.h"

namespace Arvenne::Racing {

using RacingComponentRegistration = void (*)(GameServices::ObjectFactory* factory);

class RacingComponents {
 public:
  struct Entry {
    const char* pTypeName;  // the macro's text: a literal
    RacingComponentRegistration pfnRegister;
  };

  // Adds a class; a name listed already is refused (logged) and false returned.
  static bool Add(const char* typeName, RacingComponentRegistration function);
  // Every listed class, ordered by name so that a run does not depend on the
  // order in which files were linked.
  static Array<Entry> GetEntries();

  template <class T>
  static void RegisterClass(GameServices::ObjectFactory* factory) {
    factory->RegisterComponent<T>();
  }
};

// Registers every listed class with the factory; null registers nothing.
// The classes made through the class registry are registered with it too,
// when there is one.
void RegisterRacingComponents(GameServices::ObjectFactory* factory);

// The racing framework's classes that are made by type through the class
// registry (the driving aids, which the game may stand its own class in for):
// registered (a class the registry knows already counts as done) or removed.
// 0, the first failure, or 0x10000 without a registry.
int RegisterRacingClasses(bool registering);

}  // namespace Arvenne::Racing

// QV_RACING_COMPONENT(Arvenne::Racing::Class), at global scope in the class's
// source file.
#define QV_RACING_COMPONENT(CLASS) QV_RACING_COMPONENT_AT(CLASS, QV_STARTUP_CONCAT(RegisterRacingComponent_, __LINE__))
#define QV_RACING_COMPONENT_AT(CLASS, ID)                                                                    \
  namespace {                                                                                                \
  QV_STARTUP_FUNCTION(ID) {                                                                                  \
    ::Arvenne::Racing::RacingComponents::Add(#CLASS, &::Arvenne::Racing::RacingComponents::RegisterClass<::CLASS>); \
  }                                                                                                          \
  }
