// Time-keyed tracks: the animation tracks of cameras, timelines and game data.
//
// ITimedValue is what an editor needs of any track (keys, their times, adding
// and removing keys); TimedValueArray<T> stores its keys inline, sorted by
// time with no two keys at the same time, so a time lookup is a binary search
// and a key costs no allocation of its own.
//
// The text form of a track is "[" time "=" value ";" ... "]" with the value
// written and read by a per-type function; reading builds the new key list
// aside and only replaces the track's keys when the whole text was accepted.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_builder.h"
#include "engine/core/string_reader.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

class ITimedValue {
 public:
  virtual ~ITimedValue() = default;
  virtual int GetKeyCount() const = 0;
  virtual float GetKeyTime(int index) const = 0;
  virtual void SetKeyTime(int index, float time) = 0;
  virtual void RemoveKeyAtIndex(int index) = 0;
  // Adds a key at that time holding the value the track has there.
  virtual void InsertKeyAtTime(float time) = 0;

  // The key at or before `time` and the fraction of the way to the next key
  // (frac may be null): -1 before the first key or without keys, 1 after the
  // last key, 0 exactly on a key.
  int GetIndexForTime(float time, float* frac) const;
  // NaN without keys.
  float GetTimeLength() const;
  float GetTimeMin() const;
  float GetTimeMax() const;
};

namespace Detail {
inline bool IsTextSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
inline void SkipTextSpace(const char** cursor) {
  while (IsTextSpace(**cursor)) ++*cursor;
}
}  // namespace Detail

template <typename T>
class TimedValueArray : public ITimedValue {
 public:
  struct Key {
    float m_fTime;
    T m_xValue;
  };
  using KeyArray = Array<Key, 0, Memory::OT_MathLib>;
  using Writer = void (*)(const T&, Core::StringBuilder&);
  using Reader = bool (*)(T&, const char**);

  TimedValueArray() = default;

  int GetKeyCount() const override { return m_aKeys.size(); }
  float GetKeyTime(int index) const override { return m_aKeys[index].m_fTime; }
  // Moves the key to its place for the new time; a key already there takes
  // its value. Out-of-range indices are ignored.
  void SetKeyTime(int index, float time) override {
    if (index < 0 || index >= m_aKeys.size()) return;
    const T value = m_aKeys[index].m_xValue;
    m_aKeys.RemoveAt(index);
    InsertKeyAtTime(time, value);
  }
  void RemoveKeyAtIndex(int index) override {
    if (index >= 0 && index < m_aKeys.size()) m_aKeys.RemoveAt(index);
  }
  // The new key repeats the key in force at that time (a step track's value).
  void InsertKeyAtTime(float time) override {
    const int index = GetIndexForTime(time, nullptr);
    InsertKeyAtTime(time, index < m_aKeys.size() ? m_aKeys[index].m_xValue : T{});
  }

  // Sorted insertion; a key already at that time takes the new value.
  bool InsertKeyAtTime(float time, const T& value) {
    const int count = m_aKeys.size();
    if (count == 0) {
      m_aKeys.push_back(Key{time, value});
      return true;
    }
    if (time < m_aKeys[0].m_fTime) {
      m_aKeys.insert(m_aKeys.begin(), Key{time, value});
      return true;
    }
    float frac = 0.0f;
    const int index = GetIndexForTime(time, &frac);
    if (frac == 0.0f) {
      m_aKeys[index].m_xValue = value;
    } else if (index >= count - 1) {
      m_aKeys.push_back(Key{time, value});
    } else {
      m_aKeys.insert(m_aKeys.begin() + index + 1, Key{time, value});
    }
    return true;
  }

  // Copies the value into an existing key (its time unchanged).
  bool SetKeyValue(int index, const T& value) {
    if (index < 0 || index >= m_aKeys.size()) return false;
    m_aKeys[index].m_xValue = value;
    return true;
  }
  const T& GetKeyValue(int index) const { return m_aKeys[index].m_xValue; }

  // Keeps the storage for reuse.
  void Clear() { m_aKeys.clear(); }
  const KeyArray& GetKeys() const { return m_aKeys; }

  void Serialize(String& out, Writer writer) const {
    Core::StringBuilder builder;
    builder.Append('[');
    for (int i = 0; i < GetKeyCount(); ++i) {
      if (i > 0) builder.Append(';');
      builder.AppendF("%g=", static_cast<double>(GetKeyTime(i)));
      writer(m_aKeys[i].m_xValue, builder);
    }
    builder.Append(']');
    builder.Export(out);
  }

  // Entries may come in any order; a repeated time keeps the last value. On
  // any syntax error the track keeps its keys and false is returned.
  bool Deserialize(const char* text, Reader reader) {
    if (text == nullptr) return false;
    TimedValueArray aside;
    const char* cursor = text;
    Detail::SkipTextSpace(&cursor);
    if (*cursor != '[') return false;
    ++cursor;
    for (bool first = true;; first = false) {
      Detail::SkipTextSpace(&cursor);
      if (*cursor == ']') {
        if (cursor[1] != '\0') return false;
        m_aKeys = std::move(aside.m_aKeys);
        return true;
      }
      if (!first) {
        if (*cursor != ';') return false;
        ++cursor;
      }
      float time = 0.0f;
      if (!Core::StringReader::ReadFloat(time, &cursor)) return false;
      Detail::SkipTextSpace(&cursor);
      if (*cursor != '=') return false;
      ++cursor;
      T value{};
      if (!reader(value, &cursor)) return false;
      aside.InsertKeyAtTime(time, value);
    }
  }
  bool Deserialize(const String& text, Reader reader) { return Deserialize(text.c_str(), reader); }

 protected:
  KeyArray m_aKeys;
};

// Text forms of the step tracks: "[0=1;2.5=0]" and "[1=5;3=7]".
bool SerializeTimedValueBool(const TimedValueArray<bool>& track, String& out);
bool DeserializeTimedValueBool(TimedValueArray<bool>& track, const String& text);
bool SerializeTimedValueUInt32(const TimedValueArray<unsigned int>& track, String& out);
bool DeserializeTimedValueUInt32(TimedValueArray<unsigned int>& track, const String& text);

}  // namespace Arvenne::Math
