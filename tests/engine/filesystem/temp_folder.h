// A fresh host folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/filesystem/host_path.h"

namespace Arvenne::Core::Testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_fs_XXXXXX").string();
    m_sRoot = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_sRoot, ignored);
  }

  // The host path of `name` inside the folder.
  std::string Host(const std::string& name = "") const { return name.empty() ? m_sRoot : m_sRoot + "/" + name; }
  // The same in the drive-letter form the engine's host paths use.
  PhysicalPath Path(const std::string& name = "") const { return HostPath::FromPosix(Host(name).c_str()); }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Host(name)).parent_path());
    std::ofstream(Host(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void Put(const std::string& name, const std::string& text) const {
    Put(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(Host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(Host(name)); }
  // Names in the folder, sorted.
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_sRoot))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string m_sRoot;
};

}  // namespace Arvenne::Core::Testing
