// Resource paths of the meshes and trees that components hold as
// properties. Level files store them as their path text; the owning
// component loads them. The graphics models themselves come with the
// renderer's model readers: until then a value holds its path only, and
// the text forms below are what the object factory's context uses.
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::GameServices {

class Model {
 public:
  Model() = default;
  virtual ~Model() = default;
  Model(const Model&) = default;
  Model& operator=(const Model&) = default;

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(Model); }
  static int RegisterSubTypes(bool) { return 0; }

  const Core::VirtualPath& GetPath() const { return m_oPath; }
  void SetPath(const String& path) { m_oPath = Core::VirtualPath(path); }
  bool operator==(const Model& other) const { return m_oPath.AsString() == other.m_oPath.AsString(); }

  // The path text, exactly as stored.
  static bool Serialize(const Model& value, String& out);
  // The path only; nothing is loaded. Never fails.
  static bool Deserialize(Model& value, const String& text);

 private:
  Core::VirtualPath m_oPath;
};

class TreeModel {
 public:
  TreeModel() = default;
  virtual ~TreeModel() = default;
  TreeModel(const TreeModel&) = default;
  TreeModel& operator=(const TreeModel&) = default;

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(TreeModel); }
  static int RegisterSubTypes(bool) { return 0; }

  const Core::VirtualPath& GetPath() const { return m_oPath; }
  void SetPath(const String& path) { m_oPath = Core::VirtualPath(path); }
  bool operator==(const TreeModel& other) const { return m_oPath.AsString() == other.m_oPath.AsString(); }

  static bool Serialize(const TreeModel& value, String& out);
  static bool Deserialize(TreeModel& value, const String& text);

 private:
  Core::VirtualPath m_oPath;
};

// Lists of models: one braced path per item, "{a},{b}"; read with or
// without the commas.
bool SerializeModelArray(const Array<Model>& values, String& out);
bool DeserializeModelArray(Array<Model>& values, const String& text);

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::Model)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::TreeModel)
