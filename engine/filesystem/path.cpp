#include "engine/filesystem/path.h"

#include <cctype>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

constexpr uint64_t npos = String::npos;

bool ContainsAny(const String& text, const char* set, uint64_t from = 0) {
  return text.find_first_of(set, from) != npos;
}

}  // namespace

// ---- Path ------------------------------------------------------------------

bool Path::operator==(const Path& other) const {
  return IsVirtualPath() == other.IsVirtualPath() && StrCmp(c_str(), other.c_str()) == 0;
}
bool Path::operator<(const Path& other) const { return StrCmp(c_str(), other.c_str()) < 0; }
bool Path::operator<=(const Path& other) const { return StrCmp(c_str(), other.c_str()) <= 0; }
bool Path::operator>(const Path& other) const { return StrCmp(c_str(), other.c_str()) > 0; }
bool Path::operator>=(const Path& other) const { return StrCmp(c_str(), other.c_str()) >= 0; }

uint64_t Path::GetExtensionSeparatorPosition(const String& text) {
  const uint64_t dot = text.rfind('.');
  if (dot == npos) return npos;
  uint64_t firstOther = 0;
  while (firstOther < text.length() && text[firstOther] == '.') ++firstOther;
  if (firstOther == text.length() || dot < firstOther) return npos;
  return dot;
}

String Path::GetExtension(const String& text) {
  const uint64_t dot = GetExtensionSeparatorPosition(text);
  return dot == npos ? String() : text.substr(dot);
}

String Path::RemoveExtension(const String& text) {
  const uint64_t dot = GetExtensionSeparatorPosition(text);
  return dot == npos ? text : text.substr(0, dot);
}

String Path::ChangeExtension(const String& text, const String& extension) {
  return RemoveExtension(text) + extension;
}

bool Path::HasExtension(const String& text) { return GetExtensionSeparatorPosition(text) != npos; }

void Path::ChangeExtension(const String& extension) {
  ChangeNameTo(ChangeExtension(GetName(), extension));
}

// ---- VirtualPath -----------------------------------------------------------

VirtualPath::VirtualPath(const String& text) : Path(Normalize(text)) {
  if (!text.empty() && !IsValid(m_sPath))
    QV_LOG_ERROR(LOG_COMMON, "VirtualPath::VirtualPath",
                 "Trying to create a VirtualPath with an invalid path format : \"%s\"", text.c_str());
}

VirtualPath::VirtualPath(const char* text) : VirtualPath(String(text)) {}

VirtualPath::VirtualPath(const String& canonical, int) : Path(canonical) {}

char VirtualPath::Normalizer(char c) {
  if (c == '\\') return '/';
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

String VirtualPath::Normalize(const String& text) {
  if (text.empty()) return text;
  String result(text);
  for (char& c : result) c = Normalizer(c);
  const uint64_t doubled = result.find("//");
  if (doubled != npos) {
    QV_LOG_ERROR(LOG_COMMON, "VirtualPath::Normalize", "Invalid '//' separator in path %s", result.c_str());
    result.erase(doubled, 1);
  }
  const uint64_t n = result.length();
  if (n >= 2 && result[n - 1] == '/' && result[n - 2] != ':') result.pop_back();
  return result;
}

bool VirtualPath::StartsWithADrive(const String& text) {
  const uint64_t colon = text.find(':');
  if (colon == npos || colon == 0 || colon + 1 >= text.length()) return false;
  const char next = text[colon + 1];
  if (next != '/' && next != '\\') return false;
  for (uint64_t i = 0; i < colon; ++i)
    if (text[i] == 0 || std::strchr("?*:/\\", text[i]) != nullptr) return false;
  return true;
}

bool VirtualPath::IsValid(const String& text) {
  if (!StartsWithADrive(text)) return false;
  if (text.back() == ' ') return false;
  if (ContainsAny(text, "?*:", text.find(':') + 1)) return false;
  return !text.contains("//");
}

uint64_t VirtualPath::FindNameStart() const {
  const uint64_t slash = m_sPath.rfind('/');
  if (slash == npos || slash + 1 == m_sPath.length()) return npos;
  return slash + 1;
}

String VirtualPath::GetName() const {
  const uint64_t start = FindNameStart();
  return start == npos ? String() : m_sPath.substr(start);
}

int VirtualPath::ChangeNameTo(const String& name) {
  if (name.empty()) return c_iResultPathEmptyName;
  if (ContainsAny(name, "?*:/\\")) return c_iResultPathBadName;
  const uint64_t start = FindNameStart();
  if (start == npos) return c_iResultPathNoName;
  m_sPath.erase(start);
  m_sPath.append(Normalize(name));
  return 0;
}

int VirtualPath::Join(const String& text) {
  if (ContainsAny(text, "?*")) return c_iResultPathBadJoin;
  if (StartsWithADrive(text)) {
    m_sPath = Normalize(text);
    return 0;
  }
  if (text.contains(':')) return c_iResultPathBadJoin;
  Append(text);
  return 0;
}

void VirtualPath::Append(const String& text) {
  if (text.empty()) return;
  if (m_sPath.empty() || !m_sPath.ends_with('/')) m_sPath.push_back('/');
  const String normal = Normalize(text);
  m_sPath.append(normal.c_str() + (normal.starts_with('/') ? 1 : 0));
}

bool VirtualPath::Equals(const String& text) const { return StrCmp(c_str(), Normalize(text).c_str()) == 0; }

bool VirtualPath::IsParentOf(const Path& other) const {
  if (!other.IsVirtualPath()) return false;
  const uint32_t n = length();
  if (n == 0 || n >= other.length()) return false;
  if (StrCmp(other.c_str(), c_str(), n) != 0) return false;
  return other.AsString()[n] == '/' || m_sPath[n - 1] == '/';
}

String VirtualPath::GetDriveName() const {
  const uint64_t colon = m_sPath.find(':');
  return colon == npos ? m_sPath : m_sPath.substr(0, colon);
}

VirtualPath VirtualPath::GetDrive() const { return VirtualPath(GetDriveName() + ":/", 0); }

String VirtualPath::GetDriveRelative() const { return Subtract(GetDrive()); }

VirtualPath VirtualPath::GetParent() const {
  uint64_t p = m_sPath.rfind('/');
  if (p == npos || p + 1 == m_sPath.length()) return *this;
  if (p == 0)
    p = 1;
  else if (m_sPath[p - 1] == ':')
    ++p;
  return VirtualPath(m_sPath.substr(0, p), 0);
}

VirtualPath VirtualPath::Combine(const VirtualPath& base, const String& text) {
  VirtualPath result(base);
  result.Join(text);
  return result;
}

VirtualPath VirtualPath::Combine(const VirtualPath& base, const char* text) {
  return Combine(base, String(text));
}

VirtualPath VirtualPath::Combine(const VirtualPath& base, const PhysicalPath& relative) {
  return Combine(base, relative.AsString());
}

String VirtualPath::Subtract(const VirtualPath& base) const {
  if (base.empty()) return m_sPath;
  uint64_t b = base.length();
  if (!base.IsDrive()) {
    if (b >= m_sPath.length()) return String();
    ++b;
  }
  return m_sPath.substr(b);
}

// ---- PhysicalPath ----------------------------------------------------------

PhysicalPath::PhysicalPath(const String& text) : Path(Normalize(text)) {}

PhysicalPath::PhysicalPath(const char* text) : Path(Normalize(String(text))) {}

String PhysicalPath::Normalize(const String& text) {
  if (text.empty()) return text;
  String result(text);
  for (char& c : result) c = Normalizer(c);
  const uint64_t n = result.length();
  if (n >= 2 && result[n - 1] == '\\' && result[n - 2] != ':') result.pop_back();
  return result;
}

bool PhysicalPath::StartsWithADrive(const String& text) {
  return text.length() >= 3 && std::isalnum(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         (text[2] == '\\' || text[2] == '/');
}

bool PhysicalPath::IsValid(const String& text) {
  return !text.contains("\\/") && !text.contains("/\\") && !ContainsAny(text, "?*");
}

uint64_t PhysicalPath::FindNameStart() const {
  if (m_sPath.empty()) return npos;
  const uint64_t slash = m_sPath.rfind('\\');
  if (slash == npos) return 0;
  if (slash + 1 == m_sPath.length()) return npos;
  return slash + 1;
}

String PhysicalPath::GetName() const {
  const uint64_t start = FindNameStart();
  return start == npos ? String() : m_sPath.substr(start);
}

int PhysicalPath::ChangeNameTo(const String& name) {
  if (name.empty()) return c_iResultPathNoName;
  if (ContainsAny(name, "?*:/\\")) return c_iResultPathBadName;
  const uint64_t start = FindNameStart();
  if (start == npos) return c_iResultPathNoName;
  m_sPath.erase(start);
  m_sPath.append(Normalize(name));
  return 0;
}

int PhysicalPath::Join(const String& text) {
  if (text.empty()) return 0;
  if (StartsWithADrive(text)) {
    if (ContainsAny(text, "?*")) return c_iResultPathBadJoin;
    m_sPath = Normalize(text);
    return 0;
  }
  if (ContainsAny(text, "?*:")) return c_iResultPathBadJoin;
  if (FindNameStart() != npos) m_sPath.push_back('\\');
  m_sPath.append(Normalize(text));
  return 0;
}

bool PhysicalPath::Equals(const String& text) const { return StrCmp(c_str(), Normalize(text).c_str()) == 0; }

PhysicalPath PhysicalPath::Combine(const PhysicalPath& a, const PhysicalPath& b) {
  PhysicalPath result(a);
  result.Join(b.AsString());
  return result;
}

PhysicalPath PhysicalPath::GetParent() const {
  const uint64_t j = m_sPath.rfind('\\');
  if (j == npos) return PhysicalPath();
  if (j == 2 && IsAbsolute()) return PhysicalPath(m_sPath.substr(0, 3));
  return PhysicalPath(m_sPath.substr(0, j));
}

String PhysicalPath::GetDrive() const { return StartsWithADrive(m_sPath) ? m_sPath.substr(0, 3) : String(); }

PhysicalPath PhysicalPath::GetDriveRelative() const { return PhysicalPath(Subtract(PhysicalPath(GetDrive()))); }

bool PhysicalPath::IsParentOf(const Path& other) const {
  if (other.IsVirtualPath()) return false;
  if (m_sPath.empty()) return !other.IsAbsolute();
  const uint64_t n = m_sPath.length();
  if (n >= other.length()) return false;
  for (uint64_t i = 0; i < n; ++i)
    if (ToUpper(other.AsString()[i]) != ToUpper(m_sPath[i])) return false;
  return other.AsString()[n] == '\\' || m_sPath[n - 1] == '\\';
}

bool PhysicalPath::IsRootPath() const {
  if (m_sPath.empty()) return false;
  const PhysicalPath flat = Flatten(*this);
  return flat.Equals(GetDrive()) || flat.Equals("\\");
}

String PhysicalPath::Subtract(const PhysicalPath& base) const {
  if (!base.empty() && (base.IsParentOf(*this) || ToUpper(base.AsString()) == ToUpper(m_sPath))) {
    if (base.IsRootPath()) return m_sPath.substr(base.length());
    if (base.length() < length()) return m_sPath.substr(base.length() + 1);
    return String();
  }
  return m_sPath;
}

PhysicalPath PhysicalPath::Flatten(const PhysicalPath& path) {
  const String& text = path.AsString();
  const bool hasDrive = StartsWithADrive(text);
  // "\Data" is rooted on the host as much as "C:\Data" is: its root is kept.
  const bool rooted = !hasDrive && !text.empty() && text[0] == '\\';
  // Segments are kept as (offset, length) into the text: no copy per segment.
  struct Segment {
    uint64_t uiOffset;
    uint64_t uiLength;
  };
  Array<Segment> kept;
  auto isDotDot = [&](const Segment& s) {
    return s.uiLength == 2 && text[s.uiOffset] == '.' && text[s.uiOffset + 1] == '.';
  };
  uint64_t start = 0;
  while (start <= text.length()) {
    uint64_t end = text.find('\\', start);
    if (end == npos) end = text.length();
    const Segment segment{start, end - start};
    start = end + 1;
    if (segment.uiLength == 0) continue;
    if (segment.uiLength == 1 && text[segment.uiOffset] == '.') continue;
    if (isDotDot(segment)) {
      if ((hasDrive && kept.size() == 1) || (rooted && kept.empty())) continue;
      if (kept.empty() || isDotDot(kept.back())) {
        kept.push_back(segment);
        continue;
      }
      kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  String result;
  result.reserve(text.length() + 1);
  if (rooted) result.push_back('\\');
  for (const Segment& s : kept) {
    result.append(text.c_str(), s.uiOffset, s.uiLength);
    result.push_back('\\');
  }
  return PhysicalPath(result);
}

// ---- PathProxy -------------------------------------------------------------

Path* PathProxy::Duplicate(const Path* path) {
  if (path == nullptr) return nullptr;
  if (path->IsVirtualPath())
    return QV_NEW(Memory::OT_FileSystem) VirtualPath(static_cast<const VirtualPath&>(*path));
  return QV_NEW(Memory::OT_FileSystem) PhysicalPath(static_cast<const PhysicalPath&>(*path));
}

PathProxy& PathProxy::Assign(const Path* path) {
  if (path == m_pPath) return *this;
  Path* copy = Duplicate(path);
  delete m_pPath;
  m_pPath = copy;
  return *this;
}

}  // namespace Arvenne::Core
