// A file on the host disk.
//
// Reads and writes are synchronous POSIX calls. A file opened asynchronously
// also takes up to 16 read requests in flight, served by a shared reader
// thread with positioned reads; as with the unbuffered reads these requests
// stand for, offsets, lengths and buffers must be sector-aligned.
//
// A file opened for writing is written to a temporary file beside its target
// and renamed over the target when it is closed, so a failed or interrupted
// write never loses the previous file: a write that failed leaves the old file
// in place and the temporary one is removed.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Core {

class AsyncReadService;

class PhysicalFile : public VirtualFile {
 public:
  struct Desc : VirtualFile::Desc {
    bool bShareWrite = false;
    PhysicalPath oRealPath;
    bool bAsynchronous = false;
  };

  // Read-buffer size of files opened with no particular size asked for.
  static constexpr int s_iDefaultBufferSize = 32768;
  static constexpr int c_iMaxReadRequests = 16;
  // Alignment asked of asynchronous requests (offset, length and buffer).
  static constexpr uint32_t c_uiAsyncAlignment = 512;

  // Open attempts made while the host reports the file busy, and the wait
  // between two of them.
  static constexpr int c_iOpenAttempts = 4;
  static inline unsigned s_uiBusyRetryDelayMs = 500;
  // Lets tests stand in for the host's open: returns an errno to fail the
  // given attempt (1-based) with, or 0 to go on with the real open.
  using OpenFaultHook = int (*)(const char* hostPath, int attempt);
  static inline OpenFaultHook s_pOpenFaultHook = nullptr;

  // Temporary files ("<target>.tmp<pid>_<n>") that a process killed in the
  // middle of a save left behind. A temporary belongs to a dead process when
  // no process of that id exists any more; those of live processes (this one
  // included) and every other file are left alone. Both return how many were
  // removed. The first looks beside one host target (the next save of that
  // target calls it), the second through a host folder and its subfolders
  // (start-up calls it for the user's folder).
  static int RemoveStaleTemporaries(const String& hostTarget);
  static int RemoveStaleTemporariesIn(const String& hostFolder);
  // True for a name of that form, with the writing process's id in `pid`.
  static bool IsTemporaryName(const char* name, int* pid);

  ~PhysicalFile() override;

  uint32_t SizeOf() const override { return sizeof(PhysicalFile); }
  // 0x10012 when a write failed or the written file could not replace the
  // target; the target is then left as it was.
  int Close() override;
  using VirtualFile::Write;
  int Write(const void* data, uint32_t length, uint32_t* written) override;
  bool IsPhysicalFile() const override { return true; }

  // Reads at a 64-bit offset without moving the file's position, so several
  // readers may share one open file. 0x10010 on a host error; a read past
  // the end delivers what is there.
  int ReadAt(void* data, uint64_t offset, uint32_t length, uint32_t* read) const;

  bool CanUseAsyncReadRequest() const { return m_bAsync; }
  // The request's identifier, or -1 when no slot is free or the read could
  // not start.
  int AddReadRequest(void* buffer, uint64_t offset, uint32_t length);
  // Waits for the request; on completion `id` becomes -1.
  int GetReadRequestResult(int& id, uint32_t* read);
  bool IsReadRequestOver(int id) const;
  bool IsReadRequestValid(int id) const;
  int DestroyReadRequest(int& id);
  int GetAvailableReadRequestCount() const;

  static PhysicalFile* New();
  using VirtualFile::Create;
  // Opens the host file named by the description's real path.
  virtual int Create(const Desc* desc);

 protected:
  PhysicalFile() = default;

  int InternalRead(void* data, uint32_t length, uint32_t* read) override;
  int InternalSeek(uint32_t position, uint32_t* newPosition) override;

 public:
  // One slot of the request table; shared with the reader thread.
  struct AsyncReadRequest {
    int iId = -1;
    std::atomic<int> iState{0};  // see the states in physical_file.cpp
    int iFile = -1;
    void* pBuffer = nullptr;
    uint64_t uiOffset = 0;
    uint32_t uiLength = 0;
    uint32_t uiRead = 0;
    int iError = 0;
  };

 private:
  AsyncReadRequest* GetAsyncReadRequest(int id);
  const AsyncReadRequest* GetAsyncReadRequest(int id) const;
  void DestroyAsyncReadRequest(AsyncReadRequest* request);
  void CancelAllReadRequests();
  // Renames the temporary file over the target, or drops it after a failure.
  int CommitWrite();

  int m_iFile = -1;
  AsyncReadRequest m_aReadRequests[c_iMaxReadRequests];
  uint32_t m_uiNextRequestId = 0;
  bool m_bAsync = false;
  bool m_bWriteFailed = false;
  String m_sHostPath;  // the file as opened; for writes, the target
  String m_sTempPath;  // the temporary file written in place of the target
};

// errno as "(0x%08x) text", for messages about host failures.
String GetWin32LastErrorMessage();

}  // namespace Arvenne::Core
