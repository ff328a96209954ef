#include "engine/core/xml_formater.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Arvenne::Core {

namespace {

// Budgets of the escaped pieces of one element; with the fixed text and five
// indentations at most 33 characters long they stay inside one log buffer.
constexpr unsigned c_uiFileNameBudget = 520;
constexpr unsigned c_uiFunctionBudget = 512;
constexpr unsigned c_uiMessageBudget = 6400;
constexpr unsigned c_uiPathPartSize = 260;

// The file name and extension of a path; both separators count, as in the
// source paths of any platform.
void SplitFileName(const char* path, char* name, char* extension) {
  const char* base = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\') base = c + 1;
  }
  const char* dot = std::strrchr(base, '.');
  size_t nameLength = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
  nameLength = std::min<size_t>(nameLength, c_uiPathPartSize - 1);
  std::memcpy(name, base, nameLength);
  name[nameLength] = '\0';
  std::snprintf(extension, c_uiPathPartSize, "%s", dot != nullptr ? dot : "");
}

}  // namespace

unsigned EscapeXmlText(char* buffer, unsigned size, const char* text) {
  if (size == 0) return 0;
  unsigned length = 0;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
    char single[2] = {*c, '\0'};
    const char* piece = single;
    switch (*c) {
      case '<': piece = "&lt;"; break;
      case '>': piece = "&gt;"; break;
      case '&': piece = "&amp;"; break;
      case '"': piece = "&quot;"; break;
      case '\'': piece = "&apos;"; break;
      default:
        if (static_cast<unsigned char>(*c) < 0x20 && *c != '\t' && *c != '\n' && *c != '\r') {
          single[0] = '?';
        }
        break;
    }
    unsigned pieceLength = static_cast<unsigned>(std::strlen(piece));
    if (length + pieceLength >= size) break;
    std::memcpy(buffer + length, piece, pieceLength);
    length += pieceLength;
  }
  buffer[length] = '\0';
  return length;
}

void XmlFormater::LogHeadToOutput(LogOutput* output) const {
  if (output->IsHeadWritten()) return;
  output->SetHeadWritten(true);
  char head[256];
  std::snprintf(head, sizeof head,
                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                "<?xml-stylesheet type=\"text/xsl\" href=\"ComplexXSLT.xsl\" ?>\n"
                "<RunTimeLog>\n<LogHeader><OutputLevel>%s</OutputLevel></LogHeader>\n<Body>\n",
                GetLogLevelName(output->GetMinLevel()));
  output->Apply(FrameLevel(output), head);
}

int XmlFormater::LogEventToOutput(LogOutput* output, int eventId, LogLevel level,
                                  LogCategory category, const char* file, const char* function,
                                  int line, const char* text) const {
  if (output->GetCategory() != LOG_COMMON && output->GetCategory() != category) {
    return output->GetCategory();
  }
  char indent[c_uiMaxLogIndentation + 1];
  unsigned depth = std::min(GetIndentation(), c_uiMaxLogIndentation);
  std::memset(indent, '\t', depth);
  indent[depth] = '\0';

  char name[c_uiPathPartSize];
  char extension[c_uiPathPartSize];
  SplitFileName(file != nullptr ? file : "", name, extension);
  char fileName[c_uiPathPartSize * 2];
  std::snprintf(fileName, sizeof fileName, "%s%s", name, extension);

  char escapedFile[c_uiFileNameBudget];
  char escapedFunction[c_uiFunctionBudget];
  char escapedMessage[c_uiMessageBudget];
  EscapeXmlText(escapedFile, sizeof escapedFile, fileName);
  EscapeXmlText(escapedFunction, sizeof escapedFunction, function);
  EscapeXmlText(escapedMessage, sizeof escapedMessage, text);

  char buffer[c_uiLogBufferSize];
  std::snprintf(buffer, sizeof buffer,
                "%s<LogEvent id=\"%d\">\n"
                "%s\t<ThreadId>%#x</ThreadId><Type>%s</Type><Category>%s</Category>\n"
                "%s\t<File>%s</File><Function>%s</Function><LineNumber>%d</LineNumber>\n"
                "%s\t<Message>%s</Message>\n"
                "%s</LogEvent>\n",
                indent, eventId, indent, GetLogThreadId(), GetLogLevelName(level),
                GetLogCategoryName(category), indent, escapedFile, escapedFunction, line, indent,
                escapedMessage, indent);
  return output->Apply(level, buffer);
}

void XmlFormater::LogTailToOutput(LogOutput* output) const {
  output->Apply(FrameLevel(output), "</Body>\n</RunTimeLog>");
}

}  // namespace Arvenne::Core
