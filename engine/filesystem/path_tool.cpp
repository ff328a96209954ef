#include "engine/filesystem/path_tool.h"

#include "engine/core/string_functions.h"

namespace Arvenne::Core {

namespace {

constexpr uint64_t npos = String::npos;

void CollapseSeparators(String& text) {
  uint64_t at;
  while ((at = text.find("//")) != npos) text.erase(at, 1);
}

}  // namespace

String PathTool::ConvertSeparator(const String& text) {
  String result(text);
  for (char& c : result)
    if (c == '\\') c = '/';
  CollapseSeparators(result);
  return result;
}

String PathTool::NormalizeVirtualPath(const String& text) { return ConvertSeparator(ToUpper(text)); }

String PathTool::Combine(const String& a, const String& b) {
  if (a.empty()) return ConvertSeparator(b);
  if (b.empty()) return ConvertSeparator(a);
  if (b.contains(':')) return ConvertSeparator(b);
  const String right = ConvertSeparator(b);
  if (right.starts_with('/')) return right;
  String result = ConvertSeparator(a);
  if (!result.ends_with('/')) result.push_back('/');
  result.append(right);
  return result;
}

String PathTool::GetDirectoryName(const String& text) {
  const String converted = ConvertSeparator(text);
  const uint64_t slash = converted.rfind('/');
  return slash == npos ? String() : converted.substr(0, slash + 1);
}

String PathTool::GetFilename(const String& text) {
  const String converted = ConvertSeparator(text);
  const uint64_t slash = converted.rfind('/');
  if (slash != npos) return converted.substr(slash + 1);
  const uint64_t colon = converted.find(':');
  if (colon != npos) return converted.substr(colon + 1);
  return converted;
}

String PathTool::GetFilenameWithoutExtension(const String& text) {
  const String name = GetFilename(text);
  const uint64_t dot = name.rfind('.');
  return dot == npos ? name : name.substr(0, dot);
}

String PathTool::GetExtension(const String& text) {
  const String converted = ConvertSeparator(text);
  const uint64_t dot = converted.rfind('.');
  if (dot == npos || converted.find('/', dot) != npos) return String();
  return converted.substr(dot);
}

bool PathTool::HasExtension(const String& text) { return !GetExtension(text).empty(); }

String PathTool::ChangeExtension(const String& text, const String& extension) {
  const uint64_t dot = text.rfind('.');
  String result = dot == npos ? text : text.substr(0, dot);
  if (!extension.empty() && !extension.contains('.')) result.push_back('.');
  result.append(extension);
  return ConvertSeparator(result);
}

bool PathTool::CheckPathLength(const String& text, uint32_t maximum) {
  String rest = ConvertSeparator(text);
  while (!rest.empty()) {
    if (GetFilename(rest).length() > maximum) return false;
    rest = GetDirectoryName(rest);
    if (!rest.empty()) rest.pop_back();
  }
  return true;
}

bool PathTool::IsPathAbsolute(const String& text) {
  return text.length() > 3 && text[1] == ':' && (text[2] == '/' || text[2] == '\\');
}

bool PathTool::IsPathRooted(const String& text) {
  const String converted = ConvertSeparator(text);
  const uint64_t colon = converted.find(':');
  if (colon == npos) return converted.starts_with('/');
  return converted.find('/') == colon + 1;
}

bool PathTool::IsPathVirtual(const String& text) {
  const uint64_t colon = text.find(':');
  return colon != npos && colon >= 1 && text.find('/') == colon + 1;
}

String PathTool::GetPathRooted(const String& text) {
  const String converted = ConvertSeparator(text);
  const uint64_t colon = converted.find(':');
  if (colon == npos) return converted.starts_with('/') ? String("/") : String();
  if (converted.find('/') == colon + 1) return converted.substr(0, colon + 2);
  return String();
}

}  // namespace Arvenne::Core
