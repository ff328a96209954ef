#include "engine/filesystem/physical_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/condition.h"
#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/core/thread.h"
#include "engine/filesystem/host_path.h"

namespace Arvenne::Core {

namespace {

// Request states. A slot is free until added, queued until the reader thread
// takes it, running while the thread reads, and done until the owner takes
// the result or destroys it.
enum RequestState : int { REQUEST_FREE = 0, REQUEST_QUEUED = 1, REQUEST_RUNNING = 2, REQUEST_DONE = 3 };

// errno values that stand for another process holding the file.
bool IsBusy(int error) { return error == EBUSY || error == ETXTBSY; }

bool IsAligned(uint64_t value) { return value % PhysicalFile::c_uiAsyncAlignment == 0; }

// Reads until `length` bytes, the end of the file or an error.
int ReadFully(int file, void* data, uint32_t length, const uint64_t* offset, uint32_t* got) {
  uint8_t* out = static_cast<uint8_t*>(data);
  uint32_t total = 0;
  while (total < length) {
    const ssize_t n = offset != nullptr ? pread(file, out + total, length - total, off_t(*offset + total))
                                        : read(file, out + total, length - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      *got = total;
      return errno;
    }
    if (n == 0) break;
    total += static_cast<uint32_t>(n);
  }
  *got = total;
  return 0;
}

bool WriteFully(int file, const void* data, uint32_t length, uint32_t* done) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  uint32_t total = 0;
  while (total < length) {
    const ssize_t n = write(file, in + total, length - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    total += static_cast<uint32_t>(n);
  }
  *done = total;
  return total == length;
}

}  // namespace

// The reader thread behind asynchronous requests, shared by every file. It
// starts with the first request and is stopped when the process ends.
class AsyncReadService {
 public:
  static AsyncReadService& Get() {
    static AsyncReadService s_oService;
    return s_oService;
  }

  void Submit(PhysicalFile::AsyncReadRequest* request) {
    Lock lock(m_oMutex);
    if (m_pThread == nullptr)
      m_pThread = QV_NEW(Memory::OT_FileSystem) Thread(0, &ThreadMain, "AsyncFileRead", this);
    request->iState = REQUEST_QUEUED;
    m_aQueue.push_back(request);
    m_oWork.NotifyAll();
  }

  void Wait(PhysicalFile::AsyncReadRequest* request) {
    Lock lock(m_oMutex);
    while (request->iState == REQUEST_QUEUED || request->iState == REQUEST_RUNNING) m_oDone.Wait();
  }

  // A queued request is withdrawn; one being read is waited for.
  void Cancel(PhysicalFile::AsyncReadRequest* request) {
    Lock lock(m_oMutex);
    if (request->iState == REQUEST_QUEUED) {
      m_aQueue.erase(request);
      request->iState = REQUEST_DONE;
      return;
    }
    while (request->iState == REQUEST_RUNNING) m_oDone.Wait();
  }

 private:
  AsyncReadService() {
    m_oMutex.Create();
    m_oWork.Create(m_oMutex);
    m_oDone.Create(m_oMutex);
  }
  ~AsyncReadService() {
    {
      Lock lock(m_oMutex);
      m_bQuit = true;
      m_oWork.NotifyAll();
    }
    if (m_pThread != nullptr) {
      m_pThread->Join();
      delete m_pThread;
    }
  }

  static void ThreadMain(void* self) { static_cast<AsyncReadService*>(self)->Run(); }

  void Run() {
    m_oMutex.Lock();
    for (;;) {
      while (m_aQueue.empty() && !m_bQuit) m_oWork.Wait();
      if (m_bQuit) break;
      PhysicalFile::AsyncReadRequest* request = m_aQueue.front();
      m_aQueue.RemoveAt(0);
      request->iState = REQUEST_RUNNING;
      m_oMutex.Unlock();
      uint32_t got = 0;
      const int error = ReadFully(request->iFile, request->pBuffer, request->uiLength, &request->uiOffset, &got);
      m_oMutex.Lock();
      request->uiRead = got;
      request->iError = error;
      request->iState = REQUEST_DONE;
      m_oDone.NotifyAll();
    }
    m_oMutex.Unlock();
  }

  Mutex m_oMutex;
  Condition m_oWork;
  Condition m_oDone;
  Array<PhysicalFile::AsyncReadRequest*> m_aQueue;
  Thread* m_pThread = nullptr;
  bool m_bQuit = false;
};

String GetWin32LastErrorMessage() {
  const int error = errno;
  return Sprintf("(0x%08x) %s", error, std::strerror(error));
}

namespace {

// Whether the process that wrote a temporary may still be writing it.
bool IsProcessAlive(int pid) {
  if (pid <= 0) return true;
  if (pid == int(getpid())) return true;
  return kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

// Removes the stale temporaries in `folder` whose name starts with `stem`
// (every one for an empty stem), descending `depth` more levels.
int RemoveStaleIn(const String& folder, const char* stem, int depth) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  const size_t stemLength = std::strlen(stem);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // The name decides first, so that a save into a large folder costs one
    // pass over the names and no look-up of the other files. With a stem, the
    // rest must be the temporary's suffix alone: "a.tmp1_2" belongs to "a",
    // never to "a.b".
    int pid = 0;
    const bool temporary = std::strncmp(name, stem, stemLength) == 0 &&
                           PhysicalFile::IsTemporaryName(name + stemLength, &pid) &&
                           (stemLength == 0 || std::strncmp(name + stemLength, ".tmp", 4) == 0);
    if (!temporary && depth == 0) continue;
    const String path = folder.empty() ? String(name) : folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (depth > 0) removed += RemoveStaleIn(path, stem, depth - 1);
      continue;
    }
    if (!temporary || !S_ISREG(info.st_mode) || IsProcessAlive(pid)) continue;
    if (unlink(path.c_str()) == 0) {
      ++removed;
      QV_LOG_INFO(LOG_ASSETS, "PhysicalFile::RemoveStaleTemporaries", "Removed %s, left by process %d", path.c_str(),
                  pid);
    }
  }
  closedir(dir);
  return removed;
}

}  // namespace

bool PhysicalFile::IsTemporaryName(const char* name, int* pid) {
  if (name == nullptr) return false;
  // The suffix is the last ".tmp" of the name followed by digits, '_' and digits.
  const char* at = nullptr;
  for (const char* p = std::strstr(name, ".tmp"); p != nullptr; p = std::strstr(p + 1, ".tmp")) at = p;
  if (at == nullptr) return false;
  const char* p = at + 4;
  long value = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && p - digits < 10) value = value * 10 + (*p++ - '0');
  if (p == digits || *p != '_' || value <= 0 || value > 0x7FFFFFFF) return false;
  const char* counter = ++p;
  while (*p >= '0' && *p <= '9') ++p;
  if (p == counter || *p != '\0') return false;
  if (pid != nullptr) *pid = int(value);
  return true;
}

int PhysicalFile::RemoveStaleTemporaries(const String& hostTarget) {
  const char* text = hostTarget.c_str();
  const char* slash = std::strrchr(text, '/');
  const String folder = slash != nullptr ? String(text, uint64_t(slash - text == 0 ? 1 : slash - text)) : String();
  const char* stem = slash != nullptr ? slash + 1 : text;
  if (*stem == '\0') return 0;
  return RemoveStaleIn(folder, stem, 0);
}

int PhysicalFile::RemoveStaleTemporariesIn(const String& hostFolder) {
  if (hostFolder.empty()) return 0;
  return RemoveStaleIn(hostFolder, "", 8);
}

PhysicalFile* PhysicalFile::New() { return QV_NEW(Memory::OT_FileSystem) PhysicalFile(); }

PhysicalFile::~PhysicalFile() { Close(); }

int PhysicalFile::Create(const Desc* desc) {
  int result = VirtualFile::Create(desc);
  if (result != 0) return result;
  m_uiSize = 0;
  m_bAsync = desc->bAsynchronous;
  m_bWriteFailed = false;
  m_sHostPath = HostPath::Resolve(desc->oRealPath);
  m_sTempPath.clear();

  int error = 0;
  for (int attempt = 1; attempt <= c_iOpenAttempts; ++attempt) {
    error = s_pOpenFaultHook != nullptr ? s_pOpenFaultHook(m_sHostPath.c_str(), attempt) : 0;
    if (error == 0) {
      if (m_eAccessMode == FILE_ACCESS_READ) {
        m_iFile = open(m_sHostPath.c_str(), O_RDONLY | O_CLOEXEC);
      } else if (m_eAccessMode == FILE_ACCESS_WRITE) {
        // What an earlier save of this target that was killed mid-write left.
        if (attempt == 1) RemoveStaleTemporaries(m_sHostPath);
        // A name of our own beside the target; the rename on close replaces it.
        static std::atomic<unsigned> s_uiCounter{0};
        for (int tries = 0; tries < 16 && m_iFile < 0; ++tries) {
          m_sTempPath = Sprintf("%s.tmp%d_%u", m_sHostPath.c_str(), int(getpid()), s_uiCounter++);
          m_iFile = open(m_sTempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
          if (m_iFile >= 0 || errno != EEXIST) break;
        }
      } else {
        errno = EINVAL;
      }
      if (m_iFile >= 0) {
        struct stat info;
        if (fstat(m_iFile, &info) != 0) {
          error = errno;
        } else if (S_ISDIR(info.st_mode)) {
          error = EISDIR;
        } else if (uint64_t(info.st_size) > 0xFFFFFFFFull) {
          error = EFBIG;
        } else {
          m_uiSize = static_cast<uint32_t>(info.st_size);
          break;
        }
        close(m_iFile);
        m_iFile = -1;
        if (!m_sTempPath.empty()) unlink(m_sTempPath.c_str());
        m_sTempPath.clear();
        break;
      }
      error = errno;
      m_sTempPath.clear();
    }
    if (!IsBusy(error) || attempt == c_iOpenAttempts) break;
    Thread::Sleep(s_uiBusyRetryDelayMs);
  }

  if (m_iFile < 0) {
    QV_LOG_ERROR(LOG_ASSETS, "PhysicalFile::Create", "open %s returned error 0x%08x (%s)",
                 desc->oRealPath.c_str(), error, std::strerror(error));
    m_uiSize = 0;
    return c_iResultFileOpen;
  }
  if (m_eAccessMode == FILE_ACCESS_READ && m_uiSize == 0)
    QV_LOG_WARNING(LOG_ASSETS, "PhysicalFile::Create", "Opening a zero size file! %s", desc->oRealPath.c_str());

  for (AsyncReadRequest& request : m_aReadRequests) {
    request.iId = -1;
    request.iState = REQUEST_FREE;
  }
  m_uiNextRequestId = 0;
  return 0;
}

int PhysicalFile::ReadAt(void* data, uint64_t offset, uint32_t length, uint32_t* read) const {
  uint32_t got = 0;
  const int error = m_iFile < 0 ? EBADF : ReadFully(m_iFile, data, length, &offset, &got);
  if (read != nullptr) *read = got;
  return error == 0 ? 0 : c_iResultFileRead;
}

int PhysicalFile::CommitWrite() {
  if (m_sTempPath.empty()) return 0;
  bool kept = !m_bWriteFailed && fsync(m_iFile) == 0;
  const int error = kept ? 0 : errno;
  close(m_iFile);
  m_iFile = -1;
  if (kept && rename(m_sTempPath.c_str(), m_sHostPath.c_str()) != 0) {
    QV_LOG_ERROR(LOG_ASSETS, "PhysicalFile::Close", "Could not replace %s: %s", m_sHostPath.c_str(),
                 GetWin32LastErrorMessage().c_str());
    kept = false;
  } else if (!kept) {
    QV_LOG_ERROR(LOG_ASSETS, "PhysicalFile::Close", "Writing %s failed (%s); the previous file is kept",
                 m_sHostPath.c_str(), m_bWriteFailed ? "short write" : std::strerror(error));
  }
  if (!kept) unlink(m_sTempPath.c_str());
  m_sTempPath.clear();
  return kept ? 0 : c_iResultFileWrite;
}

int PhysicalFile::Close() {
  if (m_iFile < 0) return 0;
  CancelAllReadRequests();
  int result = 0;
  if (!m_sTempPath.empty()) {
    result = CommitWrite();
  } else {
    close(m_iFile);
    m_iFile = -1;
  }
  m_uiSize = 0;
  return result;
}

int PhysicalFile::InternalRead(void* data, uint32_t length, uint32_t* read) {
  uint32_t got = 0;
  if (read != nullptr) *read = 0;
  if (length == 0) return 0;
  if (m_iFile < 0) return c_iResultFileRead;
  const uint64_t offset = m_uiPosition;
  if (ReadFully(m_iFile, data, length, m_bAsync ? &offset : nullptr, &got) != 0) return c_iResultFileRead;
  if (read != nullptr) *read = got;
  return 0;
}

int PhysicalFile::InternalSeek(uint32_t position, uint32_t* newPosition) {
  if (m_iFile < 0) return c_iResultFileSeek;
  const off_t at = lseek(m_iFile, off_t(position), SEEK_SET);
  if (at < 0) return c_iResultFileSeek;
  if (newPosition != nullptr) *newPosition = static_cast<uint32_t>(at);
  return 0;
}

int PhysicalFile::Write(const void* data, uint32_t length, uint32_t* written) {
  if (written != nullptr) *written = 0;
  if (m_iFile < 0) return c_iResultFileClosed;
  if (m_eAccessMode != FILE_ACCESS_WRITE) return c_iResultFileReadOnly;
  if (uint64_t(m_uiPosition) + length > 0xFFFFFFFFull) {
    m_bWriteFailed = true;
    return c_iResultFileWrite;
  }

  uint32_t done = 0;
  bool ok = true;
  if (m_pStorageCriticalSection != nullptr) m_pStorageCriticalSection->Lock();
  if (!m_bEncrypted) {
    ok = WriteFully(m_iFile, data, length, &done);
  } else {
    char chunk[2048];
    const char* in = static_cast<const char*>(data);
    while (ok && done < length) {
      const uint32_t n = std::min<uint32_t>(length - done, sizeof(chunk));
      EncryptDecrypt(chunk, in + done, n, static_cast<int>(m_uiPosition + done));
      uint32_t put = 0;
      ok = WriteFully(m_iFile, chunk, n, &put);
      done += put;
    }
  }
  if (m_pStorageCriticalSection != nullptr) m_pStorageCriticalSection->Unlock();

  if (!ok || done < length) {
    // The file now holds bytes the caller was told were not written: the
    // whole write is dropped when the file is closed.
    m_bWriteFailed = true;
    lseek(m_iFile, off_t(m_uiPosition), SEEK_SET);
    return c_iResultFileWrite;
  }
  if (m_uiPosition + done >= m_uiSize) m_uiSize = m_uiPosition + done;
  m_uiPosition += done;
  if (written != nullptr) *written = done;
  return 0;
}

// ---- Asynchronous requests -------------------------------------------------

PhysicalFile::AsyncReadRequest* PhysicalFile::GetAsyncReadRequest(int id) {
  if (id == -1) return nullptr;
  for (AsyncReadRequest& request : m_aReadRequests)
    if (request.iId == id) return &request;
  return nullptr;
}

const PhysicalFile::AsyncReadRequest* PhysicalFile::GetAsyncReadRequest(int id) const {
  return const_cast<PhysicalFile*>(this)->GetAsyncReadRequest(id);
}

void PhysicalFile::DestroyAsyncReadRequest(AsyncReadRequest* request) {
  request->iId = -1;
  if (request->iState != REQUEST_FREE) AsyncReadService::Get().Cancel(request);
  request->iState = REQUEST_FREE;
  request->pBuffer = nullptr;
  request->uiRead = 0;
  request->iError = 0;
}

void PhysicalFile::CancelAllReadRequests() {
  for (AsyncReadRequest& request : m_aReadRequests)
    if (request.iId != -1) DestroyAsyncReadRequest(&request);
}

int PhysicalFile::AddReadRequest(void* buffer, uint64_t offset, uint32_t length) {
  if (!m_bAsync || m_iFile < 0) return -1;
  AsyncReadRequest* slot = nullptr;
  for (AsyncReadRequest& request : m_aReadRequests)
    if (request.iId == -1) {
      slot = &request;
      break;
    }
  if (slot == nullptr) return -1;
  const int id = static_cast<int>(m_uiNextRequestId++);
  if (!IsAligned(offset) || !IsAligned(length) || !IsAligned(reinterpret_cast<uintptr_t>(buffer))) {
    QV_LOG_ERROR(LOG_ASSETS, "PhysicalFile::AddReadRequest", "Fail to read file with error %d", EINVAL);
    return -1;
  }
  slot->iId = id;
  slot->iFile = m_iFile;
  slot->pBuffer = buffer;
  slot->uiOffset = offset;
  slot->uiLength = length;
  slot->uiRead = 0;
  slot->iError = 0;
  AsyncReadService::Get().Submit(slot);
  return id;
}

int PhysicalFile::GetReadRequestResult(int& id, uint32_t* read) {
  if (!m_bAsync) return 0x10000;
  AsyncReadRequest* request = GetAsyncReadRequest(id);
  if (request == nullptr) return 0;
  AsyncReadService::Get().Wait(request);
  const int error = request->iError;
  const uint32_t got = request->uiRead;
  id = -1;
  DestroyAsyncReadRequest(request);
  if (error != 0) return c_iResultFileRead;
  if (read != nullptr) *read = got;
  return 0;
}

bool PhysicalFile::IsReadRequestOver(int id) const {
  if (!m_bAsync) return true;
  const AsyncReadRequest* request = GetAsyncReadRequest(id);
  if (request == nullptr) return true;
  const int state = request->iState;
  return state == REQUEST_DONE;
}

bool PhysicalFile::IsReadRequestValid(int id) const { return m_bAsync && GetAsyncReadRequest(id) != nullptr; }

int PhysicalFile::DestroyReadRequest(int& id) {
  if (!m_bAsync || id == -1) return 0;
  if (AsyncReadRequest* request = GetAsyncReadRequest(id)) DestroyAsyncReadRequest(request);
  id = -1;
  return 0;
}

int PhysicalFile::GetAvailableReadRequestCount() const {
  if (!m_bAsync) return 0;
  int free = 0;
  for (const AsyncReadRequest& request : m_aReadRequests)
    if (request.iId == -1) ++free;
  return free;
}

}  // namespace Arvenne::Core
