#include "game/utils/hyl_config_readers.h"

#include "engine/core/log.h"
#include "engine/core/narrow_number.h"

namespace HylUtils {

namespace {

using LuaPlus::LuaObject;

// A field of the record's table; nil when the key is missing or the record
// is no table at all.
LuaObject Field(const LuaObject& table, const String& key) {
  if (!table.IsTable()) return LuaObject();
  return table.GetByName(key.c_str());
}

void LogMissing(const char* function, const String& key, const String& section, const String& file) {
  QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, function, "Invalid cfg %s, %s : cannot find \"%s\"", file.c_str(),
               section.c_str(), key.c_str());
}

// Logs one of the "Invalid cfg file, section : "key" ..." messages; `tail`
// is the text after the quoted key.
void LogInvalid(const char* function, const String& key, const String& section, const String& file,
                const char* tail) {
  QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, function, "Invalid cfg %s, %s : \"%s\" %s", file.c_str(),
               section.c_str(), key.c_str(), tail);
}

// The single-value readers share their look-up and messages; `accept` tests
// the Lua type and stores the value.
template <typename Accept>
bool ReadSingle(const char* function, const LuaObject& table, const String& key, const String& section,
                const String& file, const char* typeMessage, Accept accept) {
  const LuaObject value = Field(table, key);
  if (value.IsNil() || value.IsNone()) {
    LogMissing(function, key, section, file);
    return false;
  }
  if (accept(value)) return true;
  LogInvalid(function, key, section, file, typeMessage);
  return false;
}

// The list readers' shared walk. `append` tests one value's type and appends
// it; it returns false for a value of the wrong type.
template <typename T, typename Append>
bool ReadList(const char* function, Arvenne::Array<T>& out, const LuaObject& list, const String& key,
              const String& section, const String& file, int expectedCount, const char* elementMessage,
              Append append) {
  if (list.IsNil() || list.IsNone()) {
    LogMissing(function, key, section, file);
    return false;
  }
  if (!list.IsTable()) {
    LogInvalid(function, key, section, file, "must be a list : {x,y,z,....}");
    return false;
  }
  for (LuaPlus::LuaTableIterator it(list); it; it.Next()) {
    if (!append(it.GetValue())) {
      LogInvalid(function, key, section, file, elementMessage);
      return false;
    }
  }
  if (expectedCount > 0 && expectedCount != out.size()) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, function,
                 "Invalid cfg %s, %s : \"%s\" must be a list with exactly %d elements, but it currently has %d "
                 "elements.",
                 file.c_str(), section.c_str(), key.c_str(), expectedCount, out.size());
    out.clear();
  }
  return true;
}

}  // namespace

bool GetBoolByName(bool& out, const LuaObject& table, const String& key, const String& section,
                   const String& file) {
  return ReadSingle("HylUtils::GetBoolByName", table, key, section, file, "must be a boolean.",
                    [&out](const LuaObject& value) {
                      if (!value.IsBoolean()) return false;
                      out = value.GetBoolean();
                      return true;
                    });
}

bool GetFloatByName(float& out, const LuaObject& table, const String& key, const String& section,
                    const String& file) {
  return ReadSingle("HylUtils::GetFloatByName", table, key, section, file, "must be a number.",
                    [&out](const LuaObject& value) {
                      // A number no float holds is refused, not cast.
                      return value.IsNumber() && Arvenne::Core::NarrowNumber(value.GetNumber(), out);
                    });
}

bool GetIntByName(int& out, const LuaObject& table, const String& key, const String& section,
                  const String& file) {
  return ReadSingle("HylUtils::GetIntByName", table, key, section, file, "must be a number.",
                    [&out](const LuaObject& value) {
                      return value.IsNumber() && Arvenne::Core::NarrowNumber(value.GetNumber(), out);
                    });
}

bool GetLocaIdByName(int& out, const LuaObject& table, const String& key, const String& section,
                     const String& file) {
  return ReadSingle("HylUtils::GetLocaIdByName", table, key, section, file, "must be a valid Loca Id.",
                    [&out](const LuaObject& value) {
                      return value.IsNumber() && Arvenne::Core::NarrowNumber(value.GetNumber(), out);
                    });
}

bool GetStringByName(String& out, const LuaObject& table, const String& key, const String& section,
                     const String& file) {
  return ReadSingle("HylUtils::GetStringByName", table, key, section, file, "must be a string.",
                    [&out](const LuaObject& value) {
                      if (!value.IsString()) return false;
                      // The full length: a text may hold zero bytes.
                      out.assign(value.GetString(), value.StrLen());
                      return true;
                    });
}

bool GetColor32ByName(Arvenne::Core::Color32& out, const LuaObject& table, const String& key,
                      const String& section, const String& file) {
  static constexpr const char* c_pFunction = "HylUtils::GetColor32ByName";
  static constexpr const char* c_pMessage = "must be a valid RGBA color, example : \"{255, 255, 255, 255}\"";
  const LuaObject value = Field(table, key);
  if (value.IsNil() || value.IsNone()) {
    LogMissing(c_pFunction, key, section, file);
    return false;
  }
  if (!value.IsTable()) {
    LogInvalid(c_pFunction, key, section, file, c_pMessage);
    return false;
  }
  int read = 0;
  for (LuaPlus::LuaTableIterator it(value); it && read < 4; it.Next(), ++read) {
    const auto channel = static_cast<uint8_t>(it.GetValue().ToInteger() & 0xFF);
    switch (read) {
      case 0: out.m_uiRed = channel; break;
      case 1: out.m_uiGreen = channel; break;
      case 2: out.m_uiBlue = channel; break;
      default: out.m_uiAlpha = channel; break;
    }
  }
  if (read < 3) {
    LogInvalid(c_pFunction, key, section, file, c_pMessage);
    return false;
  }
  return true;
}

bool FillFloatArray(Arvenne::Array<float>& out, const LuaObject& table, const String& key, const String& section,
                    const String& file, int expectedCount) {
  out.clear();
  return ReadList("HylUtils::FillFloatArray", out, Field(table, key), key, section, file, expectedCount,
                  "must be a list of numbers.", [&out](const LuaObject& value) {
                    float number = 0.0f;
                    if (!value.IsNumber() || !Arvenne::Core::NarrowNumber(value.GetNumber(), number)) return false;
                    out.push_back(number);
                    return true;
                  });
}

bool FillIntArray(Arvenne::Array<int>& out, const LuaObject& table, const String& key, const String& section,
                  const String& file, int expectedCount) {
  out.clear();
  const LuaObject list = key.empty() ? table : Field(table, key);
  return ReadList("HylUtils::FillIntArray", out, list, key, section, file, expectedCount,
                  "must be a list of integer numbers.", [&out](const LuaObject& value) {
                    int number = 0;
                    if (!value.IsNumber() || !Arvenne::Core::NarrowNumber(value.GetNumber(), number)) return false;
                    out.push_back(number);
                    return true;
                  });
}

bool FillStringArray(Arvenne::Array<String>& out, const LuaObject& table, const String& key, const String& section,
                     const String& file, int expectedCount) {
  out.Free();
  return ReadList("HylUtils::FillStringArray", out, Field(table, key), key, section, file, expectedCount,
                  "must be a list of strings : {\"x\",\"y\",\"z\",....}", [&out](const LuaObject& value) {
                    if (!value.IsString()) return false;
                    out.push_back(String(value.GetString(), value.StrLen()));
                    return true;
                  });
}

namespace Detail {

const Arvenne::Core::StringEnumerator* FindEnumElement(const Arvenne::Core::StringEnumerator* first,
                                                       uint32_t count, const char* name) {
  return Arvenne::Core::StringEnumeration::FindElement(first, count, name);
}

void LogUnknownEnumValue(const String& key, const String& section, const String& file, const char* text,
                         const char* enumName) {
  QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "HylUtils::GetEnumByName",
               "Invalid cfg %s, %s : The value of \"%s\" (\"%s\") is not a valid \"%s\".", file.c_str(),
               section.c_str(), key.c_str(), text, enumName ? enumName : "");
}

static constexpr const char* c_pEnumListMessage = "must be a list of strings: { \"x\",\"y\",\"z\",....} ";

bool CheckEnumList(const LuaObject& list, const String& key, const String& section, const String& file) {
  if (list.IsNil() || list.IsNone()) {
    LogMissing("HylUtils::FillEnumArray", key, section, file);
    return false;
  }
  if (!list.IsTable()) {
    LogInvalid("HylUtils::FillEnumArray", key, section, file, c_pEnumListMessage);
    return false;
  }
  return true;
}

const char* EnumListItemText(const LuaObject& item, const String& key, const String& section, const String& file) {
  if (item.IsString()) return item.GetString();
  LogInvalid("HylUtils::FillEnumArray", key, section, file, c_pEnumListMessage);
  return nullptr;
}

void LogUnknownEnumItem(const String& key, const String& section, const String& file, const char* text,
                        const char* enumName) {
  QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "HylUtils::FillEnumArray",
               "Invalid cfg %s, %s : the item \"%s\" in \"%s\" is not a valid \"%s\"", file.c_str(), section.c_str(),
               text, key.c_str(), enumName ? enumName : "");
}

}  // namespace Detail

}  // namespace HylUtils
