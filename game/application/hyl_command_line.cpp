// The game's command line: three switches of the data-generating tools and
// the sign-in values a store launcher passes. Every argument arrives
// lower-cased; an option's value follows its first "=" and never the next
// argument.
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/logger.h"
#include "game/application/hyl_game_engine.h"

namespace {

constexpr const char* c_szParseArgs = "HylGameEngine::ParseArgs";

enum class Option { None, GeneratePaceNoteBlocks, LogPaceNoteBlocks, AuthPassword, EpicLocale };

struct OptionRow {
  const char* pKey;
  Option eOption;
};

// The options that take "=" and a value (ignored unless the option keeps it).
constexpr OptionRow c_aOptions[] = {
    {"-generatepacenoteblocks", Option::GeneratePaceNoteBlocks},
    {"-logpacenoteblocks", Option::LogPaceNoteBlocks},
    {"-auth_login", Option::None},
    {"-auth_password", Option::AuthPassword},
    {"-auth_type", Option::None},
    {"-epicapp", Option::None},
    {"-epicenv", Option::None},
    {"-epicusername", Option::None},
    {"-epicuserid", Option::None},
    {"-epiclocale", Option::EpicLocale},
};

Arvenne::String ToLower(const char* text) {
  Arvenne::String lower(text != nullptr ? text : "");
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

void HylGameEngine::ParseArgs(int count, char** arguments) {
  int index = 1;
  while (index < count) {
    const Arvenne::String argument = ToLower(arguments[index]);
    ++index;
    if (ParseArg(argument, index, arguments, count)) continue;
    // Only the option's name is written: what follows "=" may be a password.
    const uint64_t equal = argument.find('=');
    const Arvenne::String shown = equal == Arvenne::String::npos ? argument : argument.substr(0, equal);
    LogArgumentLine(true, "Invalid command line argument : " + shown);
  }
  // What the data-generating tools asked for.
  if (m_bReferenceTimeRequest) LogArgumentLine(false, "The crews' reference times are requested");
  if (m_bGeneratePaceNoteBlocks) LogArgumentLine(false, "Missing pace-note blocks are generated");
  if (m_bLogPaceNoteBlocks) LogArgumentLine(false, "Pace-note blocks are logged");
}

void HylGameEngine::LogArgumentLine(bool error, const Arvenne::String& text) {
  if (Arvenne::Core::Logger::GetInstance() == nullptr) {
    m_aPendingLines.push_back(PendingLine{error, text});
    return;
  }
  if (error)
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szParseArgs, "%s", text.c_str());
  else
    QV_LOG_INFO(Arvenne::Core::LOG_COMMON, c_szParseArgs, "%s", text.c_str());
}

bool HylGameEngine::ParseArg(const Arvenne::String& argument, int& index, char** arguments, int count) {
  if (argument == "-aigentimeargs") {
    m_bReferenceTimeRequest = 1;
    return true;
  }
  const uint64_t equal = argument.find('=');
  const Arvenne::String key = equal == Arvenne::String::npos ? argument : argument.substr(0, equal);
  const Arvenne::String value = equal == Arvenne::String::npos ? Arvenne::String() : argument.substr(equal + 1);
  for (const OptionRow& row : c_aOptions) {
    if (key != row.pKey) continue;
    switch (row.eOption) {
      case Option::GeneratePaceNoteBlocks:
        m_bGeneratePaceNoteBlocks = 1;
        break;
      case Option::LogPaceNoteBlocks:
        m_bLogPaceNoteBlocks = 1;
        break;
      case Option::AuthPassword:
        CommandLineAuthPassword = value;
        break;
      case Option::EpicLocale:
        CommandLineEpicLocale = value;
        break;
      case Option::None:
        break;
    }
    return true;
  }
  return false;
}
