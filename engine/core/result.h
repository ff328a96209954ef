// Result codes shared by every layer: 0 success, 0x10000 generic failure,
// 0x10000 + n a specific failure. Callers pass the first failure up unchanged.
#pragma once

namespace Arvenne {

constexpr int c_iResultOk = 0;
constexpr int c_iResultFail = 0x10000;
constexpr int c_iResultUnsupported = 0x10001;
constexpr int c_iResultFileOpen = 0x10002;       // a file failed to open / malformed entry
constexpr int c_iResultBufferTooSmall = 0x10005;
constexpr int c_iResultXmlElement = 0x1000A;
constexpr int c_iResultInvalidChar = 0x1001F;
constexpr int c_iResultNoDefault = 0x10037;

inline bool QvSucceeded(int result) { return result == c_iResultOk; }
inline bool QvFailed(int result) { return result != c_iResultOk; }

}  // namespace Arvenne
