#include "engine/math/math_text.h"

#include <atomic>
#include <cmath>

#include "engine/core/string_reader.h"
#include "engine/math/timed_value.h"

namespace Arvenne::Math {

namespace {

constexpr int c_iTextBufferSize = 256;

float Printable(float value) { return value >= -c_fMathEpsilon && value <= c_fMathEpsilon ? 0.0f : value; }

bool StoreFormatted(String& out, int written, const char* buffer) {
  if (written < 0 || written >= c_iTextBufferSize) return false;
  out = buffer;
  return true;
}

// Reads `count` floats separated by ";" (white space allowed before each ";")
// into `values`, writing each as it is read.
bool ReadSeparatedFloats(const char* text, float* values, int count) {
  const char* cursor = text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      Detail::SkipTextSpace(&cursor);
      if (*cursor != ';') return false;
      ++cursor;
    }
    if (!Core::StringReader::ReadFloat(values[i], &cursor)) return false;
  }
  return true;
}

template <int N, typename V>
bool StringToVector(const String& text, V& out) {
  if (text.size() == 0) {
    out = V(0.0f);
    return true;
  }
  return ReadSeparatedFloats(text.c_str(), &out.x, N);
}

// Rounded to four decimals, then into (-180, 180].
float RotationTextValue(float radians) {
  double value = static_cast<double>(radians) * 10000.0;
  value = std::trunc(value + (value < 0.0 ? -0.5 : 0.5)) / 10000.0;
  // Far-off angles are reduced first so the stepping below stays short.
  if (std::fabs(value) > 3600.0) value = std::fmod(value, 360.0);
  float result = static_cast<float>(value);
  while (result > 180.0f) result += -360.0f;
  while (result <= -180.0f) result += 360.0f;
  return result;
}

constexpr float c_fDegreesToRadians = 0.0174532924f;

// The shared ring of the buffer-less ToString forms.
constexpr int c_iRingSize = 8;
constexpr int c_iRingBufferSize = 512;
char g_aacRing[c_iRingSize][c_iRingBufferSize];
std::atomic<unsigned> g_uiRingIndex{0};

char* NextRingBuffer() { return g_aacRing[g_uiRingIndex.fetch_add(1, std::memory_order_relaxed) % c_iRingSize]; }

template <int N>
void ReadLeadingFloats(const String& token, float* values) {
  const char* cursor = token.c_str();
  if (!Core::StringReader::ReadFloat(values[0], &cursor)) return;
  for (int i = 1; i < N; ++i) {
    Detail::SkipTextSpace(&cursor);
    if (*cursor != ';') return;
    ++cursor;
    if (!Core::StringReader::ReadFloat(values[i], &cursor)) return;
  }
}

}  // namespace

bool Vector2ToString(const Vector2& value, String& out) {
  char buffer[c_iTextBufferSize];
  const int written =
      std::snprintf(buffer, sizeof(buffer), "%.4f;%.4f", double(Printable(value.x)), double(Printable(value.y)));
  return StoreFormatted(out, written, buffer);
}
bool Vector3ToString(const Vector3& value, String& out) {
  char buffer[c_iTextBufferSize];
  const int written = std::snprintf(buffer, sizeof(buffer), "%.4f;%.4f;%.4f", double(Printable(value.x)),
                                    double(Printable(value.y)), double(Printable(value.z)));
  return StoreFormatted(out, written, buffer);
}
bool Vector4ToString(const Vector4& value, String& out) {
  char buffer[c_iTextBufferSize];
  const int written =
      std::snprintf(buffer, sizeof(buffer), "%.4f;%.4f;%.4f;%.4f", double(Printable(value.x)),
                    double(Printable(value.y)), double(Printable(value.z)), double(Printable(value.w)));
  return StoreFormatted(out, written, buffer);
}

bool StringToVector2(const String& text, Vector2& out) { return StringToVector<2>(text, out); }
bool StringToVector3(const String& text, Vector3& out) { return StringToVector<3>(text, out); }
bool StringToVector4(const String& text, Vector4& out) { return StringToVector<4>(text, out); }

bool MatrixToString(const Matrix44& value, String& out) {
  float e[16];
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) e[column * 4 + row] = Printable(value.m[row * 4 + column]);
  char buffer[c_iTextBufferSize];
  const int written = std::snprintf(
      buffer, sizeof(buffer), "%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f;%.4f",
      double(e[0]), double(e[1]), double(e[2]), double(e[3]), double(e[4]), double(e[5]), double(e[6]),
      double(e[7]), double(e[8]), double(e[9]), double(e[10]), double(e[11]), double(e[12]), double(e[13]),
      double(e[14]), double(e[15]));
  return StoreFormatted(out, written, buffer);
}

bool StringToMatrix(const String& text, Matrix44& out) {
  if (text.size() == 0) {
    out = M_MATRIX_IDENTITY;
    return true;
  }
  float e[16];
  Memory::Clear(e, sizeof(e));
  const bool ok = ReadSeparatedFloats(text.c_str(), e, 16);
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) out.m[row * 4 + column] = e[column * 4 + row];
  return ok;
}

bool SerializeXYZRotation(const XYZRotation& value, String& out) {
  return Vector3ToString(Vector3(RotationTextValue(value.z), RotationTextValue(value.x), RotationTextValue(value.y)),
                         out);
}

bool DeserializeXYZRotation(XYZRotation& value, const String& text) {
  Vector3 abc(0.0f);
  if (!StringToVector3(text, abc)) return false;
  value = XYZRotation(abc.y * c_fDegreesToRadians, abc.z * c_fDegreesToRadians, abc.x * c_fDegreesToRadians);
  return true;
}

const char* Vector2::ToString(char* buffer) const {
  std::sprintf(buffer, "%f; %f", double(x), double(y));
  return buffer;
}
const char* Vector3::ToString(char* buffer) const {
  std::sprintf(buffer, "%f; %f; %f", double(x), double(y), double(z));
  return buffer;
}
const char* Vector4::ToString(char* buffer) const {
  std::sprintf(buffer, "%f; %f; %f; %f", double(x), double(y), double(z), double(w));
  return buffer;
}
// snprintf into the ring: a huge component cannot run past its buffer.
const char* Vector2::ToString() const {
  char* buffer = NextRingBuffer();
  std::snprintf(buffer, c_iRingBufferSize, "%f; %f", double(x), double(y));
  return buffer;
}
const char* Vector3::ToString() const {
  char* buffer = NextRingBuffer();
  std::snprintf(buffer, c_iRingBufferSize, "%f; %f; %f", double(x), double(y), double(z));
  return buffer;
}
const char* Vector4::ToString() const {
  char* buffer = NextRingBuffer();
  std::snprintf(buffer, c_iRingBufferSize, "%f; %f; %f; %f", double(x), double(y), double(z), double(w));
  return buffer;
}
bool Vector2::FromString(const char* text) { return text && std::sscanf(text, "%f; %f", &x, &y) == 2; }
bool Vector3::FromString(const char* text) { return text && std::sscanf(text, "%f; %f; %f", &x, &y, &z) == 3; }
bool Vector4::FromString(const char* text) {
  return text && std::sscanf(text, "%f; %f; %f; %f", &x, &y, &z, &w) == 4;
}

namespace Detail {

void AppendVectorText(const Vector2& value, String& out) {
  String text;
  Vector2ToString(value, text);
  out += text;
}
void AppendVectorText(const Vector3& value, String& out) {
  String text;
  Vector3ToString(value, text);
  out += text;
}
void AppendVectorText(const Vector4& value, String& out) {
  String text;
  Vector4ToString(value, text);
  out += text;
}

void ReadVectorToken(const char* token, uint64_t length, Vector2& value) {
  ReadLeadingFloats<2>(String(token, length), &value.x);
}
void ReadVectorToken(const char* token, uint64_t length, Vector3& value) {
  ReadLeadingFloats<3>(String(token, length), &value.x);
}
void ReadVectorToken(const char* token, uint64_t length, Vector4& value) {
  StringToVector4(String(token, length), value);
}

int ReadVectorArrayCount(const char* text, const char* comma) {
  int tokens = 0;
  for (const char* p = comma; p != nullptr; p = std::strchr(p + 1, ',')) ++tokens;
  unsigned count = 0;
  const String head(text, uint64_t(comma - text));
  const char* cursor = head.c_str();
  if (!Core::StringReader::ReadUInt32(count, &cursor)) return 0;
  return count < unsigned(tokens) ? int(count) : tokens;
}

}  // namespace Detail

}  // namespace Arvenne::Math
