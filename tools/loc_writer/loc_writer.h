// Writes a localisation file (".QLOC") from a UTF-8 text. The text holds one
// string per line, "<index><TAB><text>"; empty lines and lines starting with
// "#" are comments. The file is the byte-order mark, then `count` strings in
// index order, each UTF-16 little-endian and ended by a zero unit; an index
// the text does not give is an empty string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Arvenne::Tools {

// False, with a message naming the line, for a line without a tab, an index
// that is not a number, not below `count` or given twice, or text that is
// not UTF-8.
bool BuildLocalisation(const std::string& text, int32_t count, std::vector<uint8_t>& file, std::string& error);

}  // namespace Arvenne::Tools
