#include "engine/core/base64.h"

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne {

namespace {

constexpr char c_acAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char c_acUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr int8_t c_iInvalid = -1;
constexpr int8_t c_iSkip = -2;
constexpr int8_t c_iEnd = -3;

struct DecodeTable {
  int8_t aValues[128];
  constexpr DecodeTable() : aValues() {
    for (int8_t& v : aValues) v = c_iInvalid;
    for (int i = 0; i < 64; ++i) {
      aValues[static_cast<uint8_t>(c_acAlphabet[i])] = static_cast<int8_t>(i);
      aValues[static_cast<uint8_t>(c_acUrlAlphabet[i])] = static_cast<int8_t>(i);
    }
    aValues['\n'] = c_iSkip;
    aValues['='] = c_iEnd;
  }
};
constexpr DecodeTable c_xDecode;

}  // namespace

int Base64Encode(const void* bytes, uint64_t count, char* output, uint64_t outputSize, bool urlSafe) {
  if (!bytes && count > 0) {
    QV_LOG_ERROR(0, "Base64Encode", "Null input of %llu bytes", (unsigned long long)count);
    return c_iResultFail;
  }
  const char* alphabet = urlSafe ? c_acUrlAlphabet : c_acAlphabet;
  const auto* in = static_cast<const uint8_t*>(bytes);
  uint64_t o = 0;
  auto put = [&](char c) {
    if (o >= outputSize || !output) return false;
    output[o++] = c;
    return true;
  };
  uint64_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
    if (!put(alphabet[group >> 18]) || !put(alphabet[(group >> 12) & 63]) ||
        !put(alphabet[(group >> 6) & 63]) || !put(alphabet[group & 63]))
      return c_iResultBufferTooSmall;
  }
  const uint64_t rest = count - i;
  if (rest > 0) {
    const uint32_t group = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
    if (!put(alphabet[group >> 18]) || !put(alphabet[(group >> 12) & 63])) return c_iResultBufferTooSmall;
    if (rest == 2 && !put(alphabet[(group >> 6) & 63])) return c_iResultBufferTooSmall;
    if (!urlSafe)
      for (uint64_t pad = rest; pad < 3; ++pad)
        if (!put('=')) return c_iResultBufferTooSmall;
  }
  return put('\0') ? c_iResultOk : c_iResultBufferTooSmall;
}

int Base64Decode(const char* text, int64_t length, void* output, uint64_t outputSize) {
  if (length <= 0) return c_iResultOk;
  if (!text) {
    QV_LOG_ERROR(0, "Base64Decode", "Null text of %lld characters", (long long)length);
    return c_iResultFail;
  }
  auto* out = static_cast<uint8_t*>(output);
  uint64_t written = 0;
  uint32_t group = 0;
  int held = 0;
  for (int64_t i = 0; i < length; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    const int8_t value = c < 128 ? c_xDecode.aValues[c] : c_iInvalid;
    if (value == c_iEnd) break;
    if (value == c_iSkip) continue;
    if (value == c_iInvalid) return c_iResultInvalidChar;
    group = group << 6 | uint32_t(value);
    if (++held == 4) {
      if (written + 3 > outputSize || !out) return c_iResultBufferTooSmall;
      out[written++] = uint8_t(group >> 16);
      out[written++] = uint8_t(group >> 8);
      out[written++] = uint8_t(group);
      group = 0;
      held = 0;
    }
  }
  if (held >= 2) {
    const int bytes = held - 1;
    if (written + uint64_t(bytes) > outputSize || !out) return c_iResultBufferTooSmall;
    group <<= 6 * (4 - held);
    out[written++] = uint8_t(group >> 16);
    if (bytes == 2) out[written++] = uint8_t(group >> 8);
  }
  return c_iResultOk;
}

}  // namespace Arvenne
