#include "engine/gameservices/model.h"

#include "engine/gameservices/property_text.h"

QV_DEFINE_TYPE_INFO(Arvenne::GameServices::Model, "Arvenne::GameServices::Model", void)
QV_DEFINE_TYPE_INFO(Arvenne::GameServices::TreeModel, "Arvenne::GameServices::TreeModel", void)

namespace Arvenne::GameServices {

const TYPE_INFO* Model::GetTypeInfo() const { return Core::TypeInfoTraits<Model>::GetTypeInfo(); }

bool Model::Serialize(const Model& value, String& out) {
  out = value.m_oPath.AsString();
  return true;
}

bool Model::Deserialize(Model& value, const String& text) {
  value.SetPath(text);
  return true;
}

const TYPE_INFO* TreeModel::GetTypeInfo() const { return Core::TypeInfoTraits<TreeModel>::GetTypeInfo(); }

bool TreeModel::Serialize(const TreeModel& value, String& out) {
  out = value.m_oPath.AsString();
  return true;
}

bool TreeModel::Deserialize(TreeModel& value, const String& text) {
  value.SetPath(text);
  return true;
}

bool SerializeModelArray(const Array<Model>& values, String& out) {
  Array<String> paths;
  paths.reserve(values.size());
  for (const Model& model : values) paths.push_back(model.GetPath().AsString());
  return PropertyText::SerializeStringArray(paths, out);
}

bool DeserializeModelArray(Array<Model>& values, const String& text) {
  values.clear();
  Array<String> paths;
  if (!PropertyText::DeserializeStringArray(paths, text)) return false;
  values.resize(paths.size());
  for (int i = 0; i < paths.size(); ++i) values[i].SetPath(paths[i]);
  return true;
}

}  // namespace Arvenne::GameServices
