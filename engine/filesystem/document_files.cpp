// The file side of the XML and JSON readers: they are core types, but their
// files come through the file system controller, which builds on the core,
// so what opens and reads a file lives here.
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/json/json_parser.h"
#include "engine/core/log.h"
#include "engine/core/xml_parser.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

using Text = Array<char, 0, Memory::OT_CoreLib>;

int OpenDocument(const VirtualPath& path, StrongPtr<VirtualFile>& file, bool warnOutsideLoading) {
  FileSystemController* controller = FileSystemController::GetInstance();
  if (controller == nullptr) return c_iResultDocumentNotOpened;
  OpenFileDesc desc;
  desc.bWarnOutsideLoading = warnOutsideLoading;
  return controller->OpenFile(path, file, desc) == 0 && file ? 0 : c_iResultDocumentNotOpened;
}

// The whole file from its start, followed by a zero.
int ReadWhole(VirtualFile& file, Text& text) {
  const uint32_t size = file.GetSize();
  text.resize(static_cast<int>(uint64_t(size) + 1 > uint64_t(INT32_MAX) ? 0 : size + 1));
  if (text.empty()) return c_iResultFileRead;
  file.Seek(0, VirtualFile::FROM_START);
  uint32_t got = 0;
  const int result = size != 0 ? file.Read(text.data(), size, &got) : 0;
  if (result != 0) return result;
  if (got != size) return c_iResultFileRead;
  text[int(size)] = '\0';
  return 0;
}

}  // namespace

// ---- XMLParser -----------------------------------------------------------------------

int XMLParser::OpenFile(const VirtualPath& path) {
  StrongPtr<VirtualFile> file;
  if (OpenDocument(path, file, false) != 0) return c_iResultDocumentNotOpened;
  QV_LOG_INFO(LOG_COMMON, "XMLParser::OpenFile", "XML: opening %s", path.c_str());
  return ReadFile(file);
}

int XMLParser::ReadFile(const StrongPtr<VirtualFile>& file) {
  Text text;
  const int result = ReadWhole(*file, text);
  if (result != 0) return result;
  return Parse(text.data(), file->GetSize(), file->GetFilePath().c_str(), LOG_ERROR, 0x10000);
}

int XMLParser::FindTag(uint32_t& start, uint32_t& end, bool& selfClosing, const StrongPtr<VirtualFile>& file,
                       const char* element, bool closing) {
  const size_t nameLength = element ? std::strlen(element) : 0;
  selfClosing = false;
  // Matched characters of "<", the optional "/" and the name so far.
  size_t matched = 0;
  const size_t prefix = closing ? 2 : 1;
  for (;;) {
    unsigned char c;
    uint32_t got = 0;
    const int result = file->Read(&c, 1, &got);
    if (result != 0) return result;
    if (got == 0) return c_iResultElementNotFound;
    if (matched == prefix + nameLength) {
      // The whole name matched: it must end here, or it was a longer name.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>') {
        start = file->Tell() - uint32_t(nameLength) - uint32_t(prefix);
        bool slash = c == '/';
        while (c != '>') {
          if (file->Read(&c, 1, &got) != 0 || got == 0) return c_iResultElementNotFound;
          if (c != '>') slash = c == '/';
        }
        selfClosing = slash;
        end = file->Tell();
        return 0;
      }
      matched = 0;
    }
    const char want = matched == 0 ? '<' : (closing && matched == 1) ? '/' : element[matched - prefix];
    if (c == static_cast<unsigned char>(want))
      ++matched;
    else
      matched = c == '<' ? 1 : 0;
  }
}

int XMLParser::ReadOneElementInFile(const StrongPtr<VirtualFile>& file, const char* element) {
  uint32_t start = 0, end = 0, closeStart = 0;
  bool selfClosing = false, ignored = false;
  int result = FindTag(start, end, selfClosing, file, element, false);
  if (result != 0) return result;
  if (!selfClosing) {
    result = FindTag(closeStart, end, ignored, file, element, true);
    if (result != 0) return result;
  }
  if (start == 0 || start >= end) return c_iResultElementNotFound;
  const uint32_t length = end - (start - 1);
  Text text;
  text.resize(static_cast<int>(length) + 4);
  file->Seek(int(start - 1), VirtualFile::FROM_START);
  uint32_t got = 0;
  result = file->Read(text.data(), length, &got);
  if (result != 0) return result;
  if (got != length) return c_iResultElementNotFound;
  return Parse(text.data(), length, file->GetFilePath().c_str(), LOG_INFO, c_iResultElementNotFound);
}

// ---- RapidXMLParser --------------------------------------------------------------------

int RapidXMLParser::OpenFile(const VirtualPath& path) {
  StrongPtr<VirtualFile> file;
  if (OpenDocument(path, file, false) != 0) return c_iResultDocumentNotOpened;
  return ReadFile(file);
}

int RapidXMLParser::ReadFile(const StrongPtr<VirtualFile>& file) {
  Text text;
  int result = ReadWhole(*file, text);
  if (result != 0) return result;
  result = Parse(text.data(), file->GetSize());
  if (result != 0)
    QV_LOG_ERROR(LOG_COMMON, "RapidXMLParser::ReadFile", "Error parsing XML %s", file->GetFilePath().c_str());
  return result;
}

// ---- JsonParser ----------------------------------------------------------------------------

int JsonParser::ReadFromFile(const VirtualPath& path) {
  StrongPtr<VirtualFile> file;
  if (OpenDocument(path, file, true) != 0) return c_iResultDocumentNotOpened;
  ReleaseText();
  const uint32_t size = file->GetSize();
  m_pText = static_cast<char*>(QV_ALLOC(uint64_t(size) + 1, 16, Memory::MakeTag(Memory::OT_CoreLib)));
  if (m_pText == nullptr) return 0x10000;
  uint32_t got = 0;
  const int result = size != 0 ? file->Read(m_pText, size, &got) : 0;
  if (result != 0 || got != size) {
    ReleaseText();
    return result != 0 ? result : c_iResultFileRead;
  }
  m_pText[size] = '\0';
  return ReadFromStringInPlace(m_pText);
}

}  // namespace Arvenne::Core
