// Writers for the text dump of Lua values (LuaState::DumpObject and
// DumpGlobals): to a C runtime file, to a growing memory text, or to the
// engine log (the dump target "@").
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace LuaPlus {

// Dump flags.
constexpr unsigned int c_uiDumpAlphabetical = 0x1;    // hash parts in sorted key order
constexpr unsigned int c_uiDumpWriteAll = 0x2;        // functions and user data as comments
constexpr unsigned int c_uiDumpTablePointers = 0x4;   // a comment with each table's address
constexpr unsigned int c_uiDumpKeyWritten = 0xF0000000;  // the caller wrote the name already

class LuaStateOutFile {
 public:
  LuaStateOutFile() = default;
  explicit LuaStateOutFile(const char* name) { Open(name); }
  virtual ~LuaStateOutFile();
  LuaStateOutFile(const LuaStateOutFile&) = delete;
  LuaStateOutFile& operator=(const LuaStateOutFile&) = delete;

  // "+name" appends, any other name creates or truncates; binary mode.
  virtual bool Open(const char* name);
  virtual void Close();
  // Writes to a file opened elsewhere, without owning it.
  bool Assign(std::FILE* file);
  bool IsOpen() const { return m_pFile != nullptr; }

  // printf-style; texts of any length are written whole.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void VPrint(const char* format, va_list args);
  // n tabs (at most 499).
  void Indent(unsigned int n);

 protected:
  virtual void Write(const char* text, size_t length);

  std::FILE* m_pFile = nullptr;
  bool m_bOwns = false;
};

// Collects the text in memory, growing by a fixed step.
class LuaStateOutString : public LuaStateOutFile {
 public:
  explicit LuaStateOutString(size_t growthStep = 10000) : m_uGrowthStep(growthStep ? growthStep : 1) {}
  ~LuaStateOutString() override;
  // Null while nothing was written.
  const char* GetBuffer() const { return m_pBuffer; }
  size_t GetLength() const { return m_uLength; }

 protected:
  void Write(const char* text, size_t length) override;

 private:
  size_t m_uGrowthStep;
  char* m_pBuffer = nullptr;
  size_t m_uLength = 0;
  size_t m_uCapacity = 0;
};

// Sends whole lines to the engine log (script category, info level).
class LuaStateOutDebug : public LuaStateOutFile {
 public:
  ~LuaStateOutDebug() override { Close(); }
  bool Open(const char*) override { return true; }
  void Close() override;

 protected:
  void Write(const char* text, size_t length) override;

 private:
  char m_aLine[1024] = {};
  size_t m_uLineLength = 0;
};

}  // namespace LuaPlus
