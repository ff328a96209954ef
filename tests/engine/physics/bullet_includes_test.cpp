// Bullet stays behind the physics back end: only engine/physics/bullet/*.cpp
// include its headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

bool IncludesBullet(const std::filesystem::path& file) {
  static const std::regex include(
      R"(^\s*#\s*include\s*[<"](bt[A-Z]\w*\.h|(LinearMath|BulletCollision|BulletDynamics|BulletSoftBody|Bullet3\w*)/[^>"]*)[>"])");
  std::ifstream in(file);
  std::string line;
  // The expression only matches include lines; most lines are not, and the
  // cheap look for the word spares them the expression.
  while (std::getline(in, line))
    if (line.find("include") != std::string::npos && std::regex_search(line, include)) return true;
  return false;
}

bool IsAllowed(const std::filesystem::path& relative) {
  return relative.parent_path() == std::filesystem::path("engine/physics/bullet") && relative.extension() == ".cpp";
}

}  // namespace

TEST(BulletIncludes, OnlyTheBackEndSourcesIncludeBullet) {
  const std::filesystem::path root(ARVENNE_SOURCE_DIR);
  std::vector<std::string> offenders;
  int backEnd = 0;
  for (const char* folder : {"engine", "racing", "zvr", "game", "drivers", "platform", "app", "tools", "tests", "bench",
                             "fuzz"}) {
    const std::filesystem::path start = root / folder;
    if (!std::filesystem::exists(start)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(start)) {
      if (!entry.is_regular_file()) continue;
      const std::string extension = entry.path().extension().string();
      if (extension != ".h" && extension != ".cpp" && extension != ".hpp" && extension != ".inl") continue;
      const std::filesystem::path relative = std::filesystem::relative(entry.path(), root);
      if (!IncludesBullet(entry.path())) continue;
      if (IsAllowed(relative))
        ++backEnd;
      else
        offenders.push_back(relative.string());
    }
  }
  EXPECT_TRUE(offenders.empty()) << offenders.front();
  EXPECT_GT(backEnd, 3);
}
