// The engine's abstract file.
//
// Every file opened or created through the file system is a VirtualFile held
// by a StrongPtr. The base keeps the logical position and size, an optional
// read buffer, the byte-order switches, the layout of numbers and strings in
// engine files, and a position-keyed cipher; the kinds (memory, physical,
// stream, package) supply the raw transfers.
//
// Strings are stored as a 32-bit count followed by the units: bytes for narrow
// text, UTF-16 units for wide text. Counts read from a file are checked against
// the bytes left before anything is allocated, so a damaged file gives an
// error result rather than a huge allocation.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/core/mutex.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Core {

constexpr int c_iResultFileUnpack = 0x10009;     // not a deflated entry / cannot be unpacked
constexpr int c_iResultFileOpen = 0x1000C;       // the file failed to open or to be created
constexpr int c_iResultFileClosed = 0x1000E;     // write on a closed file
constexpr int c_iResultFileReadOnly = 0x1000F;   // write on a file not opened for writing
constexpr int c_iResultFileRead = 0x10010;       // read failure, or damaged data
constexpr int c_iResultFileWrite = 0x10012;      // fewer bytes written than asked, or not put in place
constexpr int c_iResultFileSeek = 0x10013;

enum FileAccessMode : uint32_t {
  FILE_ACCESS_READ = 1,   // the file exists and is only read
  FILE_ACCESS_WRITE = 2,  // the file is created or truncated, then read and written
};

class VirtualFile : public Intrusive {
 public:
  enum SeekOffset : int { FROM_START = 0, FROM_CURRENT = 1, FROM_END = 2 };

  struct Desc {
    PathProxy oPath;
    uint32_t uiSize = 0;
    uint32_t uiBufferingSize = 0;
    bool bEndianSwap = false;
    bool bWriteBigEndian = false;
    uint32_t eAccessMode = FILE_ACCESS_READ;
    CriticalSection* pStorageCriticalSection = nullptr;
  };

  // Size of the scratch buffer swapped reads go through.
  static constexpr uint32_t c_uiFastSwapBufferSize = 131072;

  ~VirtualFile() override;
  VirtualFile(const VirtualFile&) = delete;
  VirtualFile& operator=(const VirtualFile&) = delete;

  uint32_t SizeOf() const override { return sizeof(VirtualFile); }

  virtual int Create(const Desc* desc);
  virtual int OpenStream(const VirtualPath&) { return 0x10000; }
  // A failure means what was written did not reach its place.
  virtual int Close() { return 0; }
  // Positions are not clamped to the size; an unknown origin means 0.
  virtual uint32_t Seek(int offset, SeekOffset from);
  virtual uint32_t Tell() const { return m_uiPosition; }
  virtual uint32_t GetSize() const { return m_uiSize; }
  virtual int Write(const void* data, uint32_t length, uint32_t* written) = 0;
  // Reverse the bytes of every 2-, 4- or 8-byte unit when writing big-endian.
  virtual int Write16(const void* data, uint32_t length, uint32_t* written);
  virtual int Write32(const void* data, uint32_t length, uint32_t* written);
  virtual int Write64(const void* data, uint32_t length, uint32_t* written);
  // Reads at most what is left; at or past the end it succeeds with 0 bytes.
  virtual int Read(void* data, uint32_t length, uint32_t* read);
  // One line with its line feed (if any); carriage returns are kept.
  virtual int ReadLine(WString& line, uint32_t* length);
  virtual int ReadLine(String& line, uint32_t* length);
  virtual bool IsMemoryFile() const { return false; }
  virtual bool IsPhysicalFile() const { return false; }

  // ---- Typed reads: 16- and 32-bit units swap when endian swap is on.
  int Read(signed char& value) { return Read(&value, 1, nullptr); }
  int Read(unsigned char& value) { return Read(&value, 1, nullptr); }
  int Read(bool& value);
  int Read(short& value) { return Read16(&value, 2, nullptr); }
  int Read(unsigned short& value) { return Read16(&value, 2, nullptr); }
  int Read(int& value) { return Read32(&value, 4, nullptr); }
  int Read(unsigned int& value) { return Read32(&value, 4, nullptr); }
  int Read(float& value) { return Read32(&value, 4, nullptr); }
  int Read(int64_t& value) { return Read64(&value, 8, nullptr); }
  int Read(uint64_t& value) { return Read64(&value, 8, nullptr); }
  int Read16(void* data, uint32_t length, uint32_t* read);
  int Read32(void* data, uint32_t length, uint32_t* read);
  // Swaps 8-byte units when endian swap is on, mirroring Write64.
  int Read64(void* data, uint32_t length, uint32_t* read);
  int Read(String& text, uint32_t* read);
  int Read(WString& text, uint32_t* read);
  // Least significant byte first, whatever the switches.
  int ReadLittleEndian(uint32_t& value, uint32_t* read);
  // The value is preset, so a failed or short read leaves 0xFF, 0xFFFFFFFF
  // (-1) or 0.0.
  int Read8u(unsigned char& value);
  unsigned char Read8u();
  int Read32u(uint32_t& value);
  uint32_t Read32u();
  int Read32i(int& value);
  int Read32i();
  int ReadFloat(float& value);
  float ReadFloat();

  // ---- Typed writes.
  int Write(signed char value) { return Write(&value, 1, nullptr); }
  int Write(unsigned char value) { return Write(&value, 1, nullptr); }
  int Write(bool value);
  int Write(short value) { return Write16(&value, 2, nullptr); }
  int Write(unsigned short value) { return Write16(&value, 2, nullptr); }
  int Write(int value) { return Write32(&value, 4, nullptr); }
  int Write(unsigned int value) { return Write32(&value, 4, nullptr); }
  int Write(float value) { return Write32(&value, 4, nullptr); }
  int Write(int64_t value) { return Write64(&value, 8, nullptr); }
  int Write(uint64_t value) { return Write64(&value, 8, nullptr); }
  int Write(const String& text, uint32_t* written);
  int Write(const WString& text, uint32_t* written);
  int WriteLittleEndian(uint32_t value, uint32_t* written);
  // The characters only: no count, no terminator.
  int WriteText(const String& text, uint32_t* written);

  bool GetEndianSwap() const { return m_bEndianSwap; }
  void SetEndianSwap(bool swap) { m_bEndianSwap = swap; }
  bool GetWriteBigEndian() const { return m_bWriteBigEndian; }
  void SetWriteBigEndian(bool bigEndian) { m_bWriteBigEndian = bigEndian; }
  void SetEncrypted(bool encrypted) { m_bEncrypted = encrypted; }
  bool CanWrite() const { return m_eAccessMode == FILE_ACCESS_WRITE; }
  const VirtualPath& GetFilePath() const { return m_oFilePath; }
  uint32_t GetBufferingSize() const { return m_uiBufferingSize; }
  CriticalSection* GetStorageCriticalSection() const { return m_pStorageCriticalSection; }

  // Symmetric XOR ciphers keyed by the file position of the first byte; out
  // may equal in. Applying one twice with the same position restores the data.
  static void EncryptDecrypt(char* out, const char* in, uint64_t length, int position);
  static void OldEncryptDecrypt(char* out, const char* in, unsigned long length, int position);

 protected:
  VirtualFile();

  // Raw transfers of the kind, at the kind's own position.
  virtual int InternalRead(void* data, uint32_t length, uint32_t* read) = 0;
  virtual int InternalSeek(uint32_t position, uint32_t* newPosition) = 0;

  void InvalidateBuffer() { m_bBufferValid = false; }
  // Bytes between the position and the end; 0 past the end.
  uint32_t GetRemaining() const {
    const uint32_t size = GetSize(), position = Tell();
    return position < size ? size - position : 0;
  }

  bool m_bEncrypted = false;
  uint32_t m_uiSize = 0;
  uint32_t m_uiPosition = 0;
  bool m_bWriteBigEndian = false;
  VirtualPath m_oFilePath;
  bool m_bBufferValid = false;
  uint32_t m_uiBufferingSize = 0;
  uint32_t m_uiBufferedBytes = 0;
  uint32_t m_uiBufferCursor = 0;
  uint32_t m_uiBufferFilePosition = 0;
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_eAccessMode = FILE_ACCESS_READ;
  bool m_bEndianSwap = false;
  uint8_t* m_pFastSwapBuffer = nullptr;
  CriticalSection* m_pStorageCriticalSection = nullptr;

 private:
  void InitFastSwapBuffer();
  int InitiateInternalRead();
  // Reads through the swap buffer, reversing every `unit`-byte unit.
  int ReadSwapped(void* data, uint32_t length, uint32_t* read, uint32_t unit);
  int WriteSwapped(const void* data, uint32_t length, uint32_t* written, uint32_t unit);
  template <typename C>
  int ReadLineOf(Basic_string<C>& line, uint32_t* length);
  // The stored count of a string, checked against the bytes left.
  int ReadCount(uint32_t& count, uint32_t unitSize);
};

}  // namespace Arvenne::Core
