// Preset records and their byte form.
#include "engine/input/input_preset.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Input {

namespace {

constexpr const char* c_szPresetBindSerialize = "Arvenne::Input::PresetBind::Serialize";

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
void PutFloat(uint8_t* at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Put32(at, bits);
}
float GetFloat(const uint8_t* at) {
  const uint32_t bits = Get32(at);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

// Reads exactly `length` bytes: a file that ends sooner is a failure.
int ReadExactly(Core::VirtualFile* file, uint8_t* data, uint32_t length) {
  uint32_t read = 0;
  const int result = file->Read(data, length, &read);
  if (result != c_iResultOk) return result;
  return read == length ? c_iResultOk : c_iResultFail;
}

int WriteExactly(Core::VirtualFile* file, const uint8_t* data, uint32_t length) {
  uint32_t written = 0;
  const int result = file->Write(data, length, &written);
  if (result != c_iResultOk) return result;
  return written == length ? c_iResultOk : c_iResultFail;
}

void EncodeFiltering(const ActionFiltering& filtering, uint8_t* at) {
  at[0] = filtering.Invert != 0 ? 1 : 0;
  at[1] = filtering.Rescale != 0 ? 1 : 0;
  PutFloat(at + 2, filtering.DeadzoneMin);
  PutFloat(at + 6, filtering.DeadzoneMax);
  PutFloat(at + 10, filtering.Sensitivity);
}

void DecodeFiltering(const uint8_t* at, ActionFiltering& filtering) {
  filtering.Invert = at[0] != 0 ? 1 : 0;
  filtering.Rescale = at[1] != 0 ? 1 : 0;
  filtering.DeadzoneMin = GetFloat(at + 2);
  filtering.DeadzoneMax = GetFloat(at + 6);
  filtering.Sensitivity = GetFloat(at + 10);
}

}  // namespace

int ActionFiltering::Serialize(Core::VirtualFile* file, bool reading, int version) {
  if (file == nullptr) return c_iResultFail;
  uint8_t record[c_uiSerializeSize] = {};
  if (!reading) {
    EncodeFiltering(*this, record);
    return WriteExactly(file, record, c_uiSerializeSize);
  }
  const int result = ReadExactly(file, record, c_uiSerializeSize);
  if (result == c_iResultOk) DecodeFiltering(record, *this);
  return result;
}

int PresetBind::Serialize(Core::VirtualFile* file, bool reading, int version) {
  if (file == nullptr) return c_iResultFail;
  uint8_t record[c_uiSerializeSize] = {};
  if (!reading) {
    const size_t length = std::strlen(Name.c_str());
    if (length >= c_uiNameSize) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szPresetBindSerialize, "Action name %s is too long for a bind record",
                   Name.c_str());
      return c_iResultFail;
    }
    std::memcpy(record, Name.c_str(), length);
    Put32(record + c_uiNameSize, static_cast<uint32_t>(ControllerInputId));
    Put32(record + c_uiNameSize + 4, ProductGUID);
    Put32(record + c_uiNameSize + 8, InstanceGUID);
    EncodeFiltering(Filtering, record + c_uiNameSize + 12);
    return WriteExactly(file, record, c_uiSerializeSize);
  }
  // The name first: a record whose name field has no end is refused before
  // anything else is taken from it.
  int result = ReadExactly(file, record, c_uiNameSize);
  if (result != c_iResultOk) return result;
  if (std::memchr(record, 0, c_uiNameSize) == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szPresetBindSerialize, "A bind record's action name has no end");
    return c_iResultFail;
  }
  Name = StringId(reinterpret_cast<const char*>(record));
  result = ReadExactly(file, record + c_uiNameSize, 12);
  if (result != c_iResultOk) return result;
  ControllerInputId = static_cast<int32_t>(Get32(record + c_uiNameSize));
  ProductGUID = Get32(record + c_uiNameSize + 4);
  InstanceGUID = Get32(record + c_uiNameSize + 8);
  return Filtering.Serialize(file, true, version);
}

bool Preset::IsSameAs(const Preset& other) const {
  if (ProductGUID != other.ProductGUID || InstanceGUID != other.InstanceGUID || Name != other.Name ||
      StringID != other.StringID || CustomID != other.CustomID || IsCustom != other.IsCustom ||
      SwapValidateCancel != other.SwapValidateCancel || Binds.size() != other.Binds.size() ||
      Params.size() != other.Params.size())
    return false;
  for (const PresetBind& bind : Binds) {
    for (const PresetBind& theirs : other.Binds) {
      if (theirs.Name != bind.Name) continue;
      if (theirs.ControllerInputId != bind.ControllerInputId || theirs.ProductGUID != bind.ProductGUID ||
          theirs.InstanceGUID != bind.InstanceGUID || !(theirs.Filtering == bind.Filtering))
        return false;
      break;
    }
  }
  for (const LayerParam& param : Params)
    for (const LayerParam& theirs : other.Params)
      if (theirs.Name == param.Name && theirs.Value != param.Value) return false;
  return true;
}

}  // namespace Arvenne::Input
