#include "engine/filesystem/host_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace Arvenne::Core::HostPath {

namespace {

// A bound on the cache: past it the cache starts again rather than growing
// without limit over a long session that touches many files.
constexpr size_t c_uiMaxCachedPaths = 8192;

struct Cache {
  std::mutex xMutex;
  std::unordered_map<String, String> oPaths;
};

Cache& GetCache() {
  static Cache s_oCache;
  return s_oCache;
}

bool Exists(const String& path) {
  struct stat info;
  return lstat(path.empty() ? "." : path.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case.
bool FindInFolder(const String& folder, const char* name, uint64_t length, String& found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool match = false;
  while (dirent* entry = readdir(dir)) {
    if (strlen(entry->d_name) == length && strncasecmp(entry->d_name, name, length) == 0) {
      found = entry->d_name;
      match = true;
      break;
    }
  }
  closedir(dir);
  return match;
}

}  // namespace

String ToPosix(const PhysicalPath& path) {
  const String& text = path.AsString();
  uint64_t from = 0;
  String result;
  result.reserve(text.length() + 1);
  if (text.length() >= 2 && text[1] == ':') {
    from = 2;
    result.push_back('/');
  }
  for (uint64_t i = from; i < text.length(); ++i) {
    const char c = text[i] == '\\' ? '/' : text[i];
    if (c == '/' && result.ends_with('/')) continue;
    result.push_back(c);
  }
  return result;
}

String Resolve(const PhysicalPath& path) {
  const String posix = ToPosix(path);
  if (posix.empty() || Exists(posix)) return posix;

  Cache& cache = GetCache();
  {
    std::lock_guard<std::mutex> lock(cache.xMutex);
    auto it = cache.oPaths.find(posix);
    if (it != cache.oPaths.end()) {
      if (Exists(it->second)) return it->second;
      cache.oPaths.erase(it);
    }
  }

  String result;
  result.reserve(posix.length() + 1);
  uint64_t at = 0;
  if (posix.starts_with('/')) {
    result.push_back('/');
    at = 1;
  }
  bool resolved = true;
  while (at < posix.length()) {
    uint64_t end = posix.find('/', at);
    if (end == String::npos) end = posix.length();
    const uint64_t length = end - at;
    const String folder = result;
    if (!result.empty() && !result.ends_with('/')) result.push_back('/');
    const uint64_t before = result.length();
    result.append(posix.c_str(), at, length);
    if (resolved && !Exists(result)) {
      String found;
      if (FindInFolder(folder, posix.c_str() + at, length, found)) {
        result.erase(before);
        result.append(found);
      } else {
        resolved = false;
      }
    }
    at = end + 1;
  }

  if (resolved) {
    std::lock_guard<std::mutex> lock(cache.xMutex);
    if (cache.oPaths.size() >= c_uiMaxCachedPaths) cache.oPaths.clear();
    cache.oPaths.emplace(posix, result);
  }
  return result;
}

PhysicalPath FromPosix(const char* text) {
  if (text != nullptr && text[0] == '/') return PhysicalPath(String("C:") + text);
  return PhysicalPath(text);
}

PhysicalPath GetDocumentsFolder() {
  const char* data = getenv("XDG_DATA_HOME");
  // The XDG base-directory rules say a relative value is to be ignored.
  if (data != nullptr && data[0] == '/') return FromPosix(data);
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') return PhysicalPath();
  return FromPosix((String(home) + "/.local/share").c_str());
}

void ClearCache() {
  Cache& cache = GetCache();
  std::lock_guard<std::mutex> lock(cache.xMutex);
  cache.oPaths.clear();
}

}  // namespace Arvenne::Core::HostPath
