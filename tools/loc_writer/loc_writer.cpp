#include "tools/loc_writer/loc_writer.h"

#include <cstdlib>
#include <sstream>

namespace Arvenne::Tools {

namespace {

// UTF-8 to UTF-16 units; false for a malformed sequence.
bool AppendUtf16(const std::string& text, std::u16string& out) {
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    int extra = 0;
    if (byte < 0x80) {
      code = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      code = byte & 0x1F;
      extra = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      code = byte & 0x0F;
      extra = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      code = byte & 0x07;
      extra = 3;
    } else {
      return false;
    }
    if (i + size_t(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    i += size_t(extra) + 1;
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(char16_t(0xD800 + (code >> 10)));
      out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(char16_t(code));
    }
  }
  return true;
}

}  // namespace

bool BuildLocalisation(const std::string& text, int32_t count, std::vector<uint8_t>& file, std::string& error) {
  if (count < 0) {
    error = "the string count is negative";
    return false;
  }
  std::vector<std::u16string> strings(static_cast<size_t>(count));
  std::vector<bool> given(static_cast<size_t>(count), false);
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const std::string where = "line " + std::to_string(number) + ": ";
    if (tab == std::string::npos || tab == 0) {
      error = where + "no \"<index><TAB><text>\"";
      return false;
    }
    const std::string digits = line.substr(0, tab);
    char* end = nullptr;
    const long index = std::strtol(digits.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || digits.find_first_not_of("0123456789") != std::string::npos) {
      error = where + "the index is not a number";
      return false;
    }
    if (index < 0 || index >= count) {
      error = where + "the index " + digits + " is not below " + std::to_string(count);
      return false;
    }
    if (given[size_t(index)]) {
      error = where + "the index " + digits + " is given twice";
      return false;
    }
    given[size_t(index)] = true;
    if (!AppendUtf16(line.substr(tab + 1), strings[size_t(index)])) {
      error = where + "the text is not UTF-8";
      return false;
    }
  }
  file.clear();
  const auto put = [&file](char16_t unit) {
    file.push_back(uint8_t(unit & 0xFF));
    file.push_back(uint8_t(unit >> 8));
  };
  put(0xFEFF);
  for (const std::u16string& string : strings) {
    for (const char16_t unit : string) put(unit);
    put(0);
  }
  return true;
}

}  // namespace Arvenne::Tools
