// Tz5VehiclePhysicEditor: the engine half of the in-game vehicle tuning
// tool and the loader of every car's vehicle physics files. It keeps the
// cars that can be edited and the selected one, the editing switch and the
// link-all-wheels switch that wheel edits follow, the component kinds the
// files hold, the cache of ancestor files and the loads in progress (a car's
// file is applied by the car's LoadResources and each of its four wheels';
// the fifth call ends the entry).
//
// One instance, reached through GetInstance; null when the game made none
// (every user tests it).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"

class TiXmlElement;

namespace Arvenne {
namespace Core {
class XMLParser;
class SerializationContext;
}  // namespace Core
namespace GameServices {
class Actor;
class Component;
class ComponentDesc;
}  // namespace GameServices

namespace Racing {

class TZ5VehicleSDK;

// An ancestor file as it was read: its own ancestor's path and, per
// component (type name, actor name), the properties it sets.
struct Tz5PhysicAncestor {
  struct Entry {
    StringId m_oTypeName;
    String m_sActorName;
    GameServices::ComponentDesc* m_pDesc = nullptr;  // owned
  };

  Tz5PhysicAncestor() = default;
  ~Tz5PhysicAncestor();
  Tz5PhysicAncestor(const Tz5PhysicAncestor&) = delete;
  Tz5PhysicAncestor& operator=(const Tz5PhysicAncestor&) = delete;
  void Clear();

  String m_sPath;
  String m_sAncestorPath;
  Array<Entry> m_aEntries;
};

class Tz5VehiclePhysicEditor {
 public:
  // Deepest ancestor chain followed; a longer (or looping) chain is cut there.
  static constexpr int c_iMaxAncestorDepth = 16;
  // Loading calls that end a car's entry: the car and its four wheels.
  static constexpr int c_iLoadCallsPerCar = 5;

  struct VehicleKind {
    StringId m_oTypeName;
    String m_sActorName;
  };
  struct PendingLoad {
    TZ5VehicleSDK* m_pVehicle = nullptr;
    Core::XMLParser* m_pParser = nullptr;  // owned; null for a car without a file
    Tz5PhysicAncestor* m_pAncestor = nullptr;
    int m_iCalls = 0;
  };
  // Told after every LoadDynaSettings.
  class LoadListener {
   public:
    virtual ~LoadListener() = default;
    virtual void OnDynaSettingsLoaded(TZ5VehicleSDK& vehicle) = 0;
  };

  static Tz5VehiclePhysicEditor* GetInstance() { return s_pInstance; }

  // The first one becomes the instance.
  Tz5VehiclePhysicEditor();
  virtual ~Tz5VehiclePhysicEditor();
  Tz5VehiclePhysicEditor(const Tz5VehiclePhysicEditor&) = delete;
  Tz5VehiclePhysicEditor& operator=(const Tz5VehiclePhysicEditor&) = delete;

  // ---- editing ----
  bool IsEditing() const { return m_bEditing; }
  void SetEditing(bool editing) { m_bEditing = editing; }
  bool GetLinkAllWheels() const { return m_bLinkAllWheels; }
  void SetLinkAllWheels(bool link) { m_bLinkAllWheels = link; }
  // Editing, the component ready, and the selected car's actor is the
  // component's actor or its parent (a wheel of the car).
  bool IsEditingVehicle(const GameServices::Component& component) const;
  // While a car is tuned on the track: the race leaves a lost car where it
  // is instead of respawning it, and a car's race statistics keep their
  // values when the car starts again.
  bool IsHoldingLostVehicleRespawn() const { return m_bHoldLostVehicleRespawn; }
  void SetHoldLostVehicleRespawn(bool hold) { m_bHoldLostVehicleRespawn = hold; }
  bool IsHoldingStatsReset() const { return m_bHoldStatsReset; }
  void SetHoldStatsReset(bool hold) { m_bHoldStatsReset = hold; }

  // ---- cars ----
  // `car`: the car's actor (the one holding its vehicle dynamics component).
  virtual void RegisterVehicle(GameServices::Actor* car);
  virtual bool UnregisterVehicle(GameServices::Actor* car);
  void SelectVehicle(int index);
  int GetSelectedIndex() const { return m_iSelected; }
  int GetPreviousSelectedIndex() const { return m_iPreviousSelected; }
  int GetVehicleCount() const { return m_aVehicles.size(); }
  GameServices::Actor* GetVehicle(int index) const;
  GameServices::Actor* GetSelectedVehicle() const { return GetVehicle(m_iSelected); }

  // ---- kinds ----
  void AddVehicleKind(const StringId& typeName, const String& actorName);
  void AddWheelKind(const StringId& typeName);
  const Array<VehicleKind>& GetVehicleKinds() const { return m_aVehicleKinds; }
  const Array<StringId>& GetWheelKinds() const { return m_aWheelKinds; }

  // ---- files ----
  void SetOverridePath(const String& path, bool active) {
    m_sOverridePath = path;
    m_bOverride = active;
  }
  void AddLoadListener(LoadListener* listener) { m_aListeners.push_back(listener); }

  // The pending entry of the car, made (and its file and ancestors read) when
  // there is none; -1 when its file cannot be read.
  int GetLoadingVehicleIndex(TZ5VehicleSDK& vehicle);
  const Array<PendingLoad>& GetPendingLoads() const { return m_aPending; }
  // Applies the car's file to the car actor's vehicle-level components, or
  // to one wheel actor's wheel-level components.
  virtual void OnVehicleLoaded(GameServices::Actor& car);
  virtual void OnWheelLoaded(GameServices::Actor& wheel);
  // The selected car when null.
  virtual void LoadDynaSettings(TZ5VehicleSDK* vehicle);
  virtual void SaveDynaSettings(TZ5VehicleSDK* vehicle);

  // ---- the file format's pieces ----
  // Fills a description from a component element (its "props" child).
  static bool DeserializeComponentDescFromXml(GameServices::ComponentDesc& desc, const TiXmlElement& element);
  // Reads an ancestor file and, first, its own ancestors (cached by exact
  // path). Null for an empty path, an unreadable file, or a chain that loops
  // or goes deeper than c_iMaxAncestorDepth.
  Tz5PhysicAncestor* DeserializePhysicAncestor(const String& path, GameServices::Component& component,
                                               int depth = 0);
  Tz5PhysicAncestor* GetPhysicSettingsAncestor(const String& path) const;
  static const GameServices::ComponentDesc* GetComponent(const Tz5PhysicAncestor& ancestor, const StringId& typeName,
                                                         const String& actorName);
  void ApplyPhysicSettings(Core::SerializationContext& context, GameServices::Component& component,
                           const Tz5PhysicAncestor* ancestor, const TiXmlElement* element, bool check,
                           int depth = 0);
  void CollectInheritedProperties(const Tz5PhysicAncestor* ancestor, const StringId& typeName,
                                  const String& actorName, GameServices::ComponentDesc& out, int depth = 0) const;
  static void BuildChangedProperties(Core::SerializationContext& context, const GameServices::Component& component,
                                     GameServices::ComponentDesc& out, const GameServices::ComponentDesc& inherited);
  // The path an InstanceOf value of a car's own file names.
  static String NormaliseAncestorPath(const String& path);

  void Clear();

 private:
  static Tz5VehiclePhysicEditor* s_pInstance;

  Array<PendingLoad> m_aPending;
  Array<VehicleKind> m_aVehicleKinds;
  Array<StringId> m_aWheelKinds;
  Array<GameServices::Actor*> m_aVehicles;
  int m_iSelected = -1;
  int m_iPreviousSelected = -1;
  uint16_t m_uiSelectionChanged = 0;
  bool m_bForceCamera = false;
  Array<Tz5PhysicAncestor*> m_aAncestors;
  bool m_bEditing = false;
  bool m_bLinkAllWheels = false;
  bool m_bHoldLostVehicleRespawn = false;
  bool m_bHoldStatsReset = false;
  String m_sOverridePath;
  bool m_bOverride = false;
  bool m_bLoading = false;
  Array<LoadListener*> m_aListeners;
};

}  // namespace Racing
}  // namespace Arvenne
