// The catalogue of the engine's own component classes: the fixed list of
// full type names, in nine groups with a category each, through which
// GameEngine::RegisterComponents fills the object factory's registry. The
// order is part of the engine's contract (the registry lists creators in it,
// and overrides rely on the category the walk leaves behind), so it is a
// table here, not the accident of which source files a program links.
//
// Each class registers its registration function under its type name at
// start-up, with QV_ENGINE_COMPONENT beside the class:
//
//     QV_ENGINE_COMPONENT(Arvenne::GameServices::CullerSettings)
//
// The walk sets the factory's category before each group and runs the
// function of every class that registered one; a class whose subsystem is
// not built yet has none and is logged as skipped. A name that is not in the
// table is refused: a start-up error, logged when it registers and again
// when the walk runs (the engine's log is open by then).
#pragma once

#include "engine/core/startup_registration.h"
#include "engine/gameservices/object_factory.h"

namespace Arvenne::GameServices {

using ComponentRegistrationFunction = void (*)(ObjectFactory* factory);

class ComponentCatalogue {
 public:
  // One group of consecutive classes sharing a category.
  struct Group {
    const char* pCategory;
    int iFirst;  // position of its first class in the whole order
    int iCount;
  };

  static constexpr int c_iClassCount = 132;
  static constexpr int c_iGroupCount = 9;

  // The type names in registration order, and the groups over them.
  static const char* const* GetTypeNames() { return s_apTypeNames; }
  static const Group* GetGroups() { return s_aGroups; }
  // The position of the name in the order, or -1.
  static int IndexOf(const char* typeName);
  // The category of the group holding the name, or null.
  static const char* GetCategory(const char* typeName);

  // Supplies the registration of one class. False (logged error) for a null
  // name or function, a name outside the table, or a name that has one
  // already: two areas never silently share a class.
  static bool Register(const char* typeName, ComponentRegistrationFunction function);
  // Puts a function in place of the class's current one (null removes it)
  // and returns the one it replaces; for tests and for a program that
  // substitutes a class. A name outside the table is refused (logged) and
  // null returned.
  static ComponentRegistrationFunction Replace(const char* typeName, ComponentRegistrationFunction function);
  // The registered function, or null.
  static ComponentRegistrationFunction Find(const char* typeName);
  // The names refused by Register, in the order they came.
  static const Array<const char*>& GetRefusedNames();

  // Fills the factory, group by group: the group's category (interned as a
  // copy of its text) becomes the factory's current one, then each class
  // of the group is registered without a category of its own. The current
  // category is the last group's ("Misc") afterwards. A null factory
  // registers nothing and changes nothing.
  static void RegisterAll(ObjectFactory* factory);

  // The registration every class of the catalogue uses: the factory's
  // common procedure under the current category.
  template <class T>
  static void RegisterClass(ObjectFactory* factory) {
    factory->RegisterComponent<T>();
  }

 private:
  static const char* const s_apTypeNames[c_iClassCount];
  static const Group s_aGroups[c_iGroupCount];
};

// Replaces one class's registration for a scope, then puts the previous one
// back.
class ScopedComponentRegistration {
 public:
  ScopedComponentRegistration(const char* typeName, ComponentRegistrationFunction function)
      : m_pTypeName(typeName), m_pfnPrevious(ComponentCatalogue::Replace(typeName, function)) {}
  ~ScopedComponentRegistration() { ComponentCatalogue::Replace(m_pTypeName, m_pfnPrevious); }
  ScopedComponentRegistration(const ScopedComponentRegistration&) = delete;
  ScopedComponentRegistration& operator=(const ScopedComponentRegistration&) = delete;

 private:
  const char* m_pTypeName;
  ComponentRegistrationFunction m_pfnPrevious;
};

}  // namespace Arvenne::GameServices

// QV_ENGINE_COMPONENT(Full::Class::Name), at global scope in the source file
// of a catalogue class (beside its QV_DEFINE_MEMBER_REGISTRY), with the
// class written as the catalogue spells it: registers the class's
// registration under that text before main. The name is the macro's text,
// not the type record's, so that start-up interns nothing: programs that
// never start an engine keep an untouched string table.
#define QV_ENGINE_COMPONENT(CLASS) QV_ENGINE_COMPONENT_AT(CLASS, QV_STARTUP_CONCAT(RegisterEngineComponent_, __LINE__))
#define QV_ENGINE_COMPONENT_AT(CLASS, ID)                                                               \
  namespace {                                                                                           \
  QV_STARTUP_FUNCTION(ID) {                                                                             \
    ::Arvenne::GameServices::ComponentCatalogue::Register(#CLASS,                                       \
                                                          &::Arvenne::GameServices::ComponentCatalogue:: \
                                                              RegisterClass<::CLASS>);                  \
  }                                                                                                     \
  }
