// Paths of the two kinds the file system handles.
//
// Path is the common value: one text plus the rules of its kind. VirtualPath
// names a file on a virtual drive ("DATA:/LEVELS/STAGE1.LUA"): upper case,
// "/" separators, no trailing separator except after the drive. PhysicalPath
// names a host file in the drive-letter form the data and tools were written
// with ("C:\Data\Levels"): "\" separators, case kept, matched without regard to
// case where it compares prefixes. The host back end maps that form onto POSIX
// paths in one place (host_path.h).
//
// Operations that change a path return 0 or a result code and leave the path
// as it was on failure; construction never fails.
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Core {

constexpr int c_iResultPathNoName = 0x10000;
constexpr int c_iResultPathBadName = 0x10019;
constexpr int c_iResultPathBadJoin = 0x1001A;
constexpr int c_iResultPathEmptyName = 0x1001B;

class PhysicalPath;

class Path {
 public:
  Path(const Path& other) = default;
  virtual ~Path() = default;
  // Takes the text only: the kind of the target stays.
  Path& operator=(const Path& other) {
    m_sPath = other.m_sPath;
    return *this;
  }

  virtual bool IsVirtualPath() const = 0;
  virtual String GetName() const = 0;
  virtual int ChangeNameTo(const String& name) = 0;
  // Appends a relative path, or replaces the path by an absolute one.
  virtual int Join(const String& text) = 0;
  // Equality with a text normalised by the rules of this path's kind.
  virtual bool Equals(const String& text) const = 0;
  virtual bool IsAbsolute() const = 0;
  virtual bool IsParentOf(const Path& other) const = 0;

  const char* c_str() const { return m_sPath.c_str(); }
  uint32_t length() const { return static_cast<uint32_t>(m_sPath.length()); }
  bool empty() const { return m_sPath.empty(); }
  String& AsString() { return m_sPath; }
  const String& AsString() const { return m_sPath; }
  bool IsPhysicalPath() const { return !IsVirtualPath(); }

  // Same kind and byte-equal texts.
  bool operator==(const Path& other) const;
  bool operator!=(const Path& other) const { return !(*this == other); }
  bool operator==(const String& text) const { return Equals(text); }
  bool operator!=(const String& text) const { return !Equals(text); }
  bool operator==(const char* text) const { return Equals(String(text)); }
  bool operator!=(const char* text) const { return !Equals(String(text)); }
  // Orders by text only, whatever the kinds: keys of sorted maps of paths.
  bool operator<(const Path& other) const;
  bool operator<=(const Path& other) const;
  bool operator>(const Path& other) const;
  bool operator>=(const Path& other) const;

  // Name helpers; they do not look at separators, so apply them to a name.
  // The extension is the last "." that follows some other character.
  static uint64_t GetExtensionSeparatorPosition(const String& text);
  static String GetExtension(const String& text);
  static String RemoveExtension(const String& text);
  // The extension is appended exactly as passed (the caller gives the ".").
  static String ChangeExtension(const String& text, const String& extension);
  static bool HasExtension(const String& text);

  String GetExtension() const { return GetExtension(GetName()); }
  String GetNameWithoutExtension() const { return RemoveExtension(GetName()); }
  bool HasExtension() const { return HasExtension(GetName()); }
  void ChangeExtension(const String& extension);

 protected:
  Path() = default;
  explicit Path(const String& text) : m_sPath(text) {}

  String m_sPath;
};

class VirtualPath : public Path {
 public:
  VirtualPath() = default;
  VirtualPath(const String& text);  // NOLINT: paths are written as texts
  VirtualPath(const char* text);    // NOLINT
  VirtualPath(const VirtualPath& other) = default;
  VirtualPath& operator=(const VirtualPath& other) = default;

  bool IsVirtualPath() const override { return true; }
  String GetName() const override;
  int ChangeNameTo(const String& name) override;
  int Join(const String& text) override;
  bool Equals(const String& text) const override;
  bool IsAbsolute() const override { return true; }
  bool IsParentOf(const Path& other) const override;

  // A drive name, ":", a separator, and a canonical remainder.
  static bool IsValid(const String& text);

  String GetDriveName() const;
  VirtualPath GetDrive() const;
  String GetDriveRelative() const;
  bool IsDrive() const { return m_sPath.ends_with(":/"); }
  VirtualPath GetParent() const;

  static VirtualPath Combine(const VirtualPath& base, const String& text);
  static VirtualPath Combine(const VirtualPath& base, const char* text);
  static VirtualPath Combine(const VirtualPath& base, const PhysicalPath& relative);

  // This path's text less `base` and its separator; `base` must be a prefix.
  String Subtract(const VirtualPath& base) const;

 private:
  friend class FileSystemController;
  friend class PhysicalFileSystem;
  // Stores a text already known to be canonical.
  VirtualPath(const String& canonical, int);

  static String Normalize(const String& text);
  static char Normalizer(char c);
  static bool StartsWithADrive(const String& text);
  uint64_t FindNameStart() const;
  void Append(const String& text);
};

class PhysicalPath : public Path {
 public:
  static constexpr char s_iPlatformSeparator = '\\';

  PhysicalPath() = default;
  PhysicalPath(const String& text);  // NOLINT: paths are written as texts
  PhysicalPath(const char* text);    // NOLINT
  PhysicalPath(const PhysicalPath& other) = default;
  PhysicalPath& operator=(const PhysicalPath& other) = default;

  static char GetSeparator() { return s_iPlatformSeparator; }

  bool IsVirtualPath() const override { return false; }
  String GetName() const override;
  int ChangeNameTo(const String& name) override;
  int Join(const String& text) override;
  // Case-sensitive, after normalising the text.
  bool Equals(const String& text) const override;
  // A drive letter (or digit), ":", and a separator.
  bool IsAbsolute() const override { return StartsWithADrive(m_sPath); }
  // Compares the prefix without regard to case.
  bool IsParentOf(const Path& other) const override;

  // False when the text mixes separators into "\/" or "/\", or holds a wildcard.
  static bool IsValid(const String& text);

  static PhysicalPath Combine(const PhysicalPath& a, const PhysicalPath& b);
  PhysicalPath GetParent() const;
  String GetDrive() const;
  PhysicalPath GetDriveRelative() const;
  bool IsRootPath() const;
  String Subtract(const PhysicalPath& base) const;
  // Resolves "." and ".." segments.
  static PhysicalPath Flatten(const PhysicalPath& path);

 private:
  static String Normalize(const String& text);
  static char Normalizer(char c) { return c == '/' ? '\\' : c; }
  static bool StartsWithADrive(const String& text);
  uint64_t FindNameStart() const;
};

// Owns a copy of a path of either kind, so a path can be passed by value
// without slicing. Conversions do not check the kind: callers take back the
// kind they stored.
class PathProxy {
 public:
  PathProxy() = default;
  PathProxy(const Path& path) : m_pPath(Duplicate(&path)) {}                  // NOLINT
  PathProxy(const VirtualPath& path) : m_pPath(Duplicate(&path)) {}           // NOLINT
  PathProxy(const PhysicalPath& path) : m_pPath(Duplicate(&path)) {}          // NOLINT
  PathProxy(const PathProxy& other) : m_pPath(Duplicate(other.m_pPath)) {}
  ~PathProxy() { delete m_pPath; }

  PathProxy& operator=(const PathProxy& other) { return Assign(other.m_pPath); }
  PathProxy& operator=(const Path& path) { return Assign(&path); }
  PathProxy& operator=(const VirtualPath& path) { return Assign(&path); }
  PathProxy& operator=(const PhysicalPath& path) { return Assign(&path); }

  Path* Get() { return m_pPath; }
  const Path* Get() const { return m_pPath; }
  Path* operator->() { return m_pPath; }
  const Path* operator->() const { return m_pPath; }
  bool IsNull() const { return m_pPath == nullptr; }
  operator Path&() { return *m_pPath; }                                                 // NOLINT
  operator const Path&() const { return *m_pPath; }                                     // NOLINT
  operator VirtualPath&() { return static_cast<VirtualPath&>(*m_pPath); }               // NOLINT
  operator const VirtualPath&() const { return static_cast<const VirtualPath&>(*m_pPath); }  // NOLINT
  operator PhysicalPath&() { return static_cast<PhysicalPath&>(*m_pPath); }             // NOLINT
  operator const PhysicalPath&() const { return static_cast<const PhysicalPath&>(*m_pPath); }  // NOLINT

  bool operator==(const PathProxy& other) const { return *m_pPath == *other.m_pPath; }
  bool operator!=(const PathProxy& other) const { return *m_pPath != *other.m_pPath; }
  bool operator<(const PathProxy& other) const { return *m_pPath < *other.m_pPath; }
  bool operator<=(const PathProxy& other) const { return *m_pPath <= *other.m_pPath; }
  bool operator>(const PathProxy& other) const { return *m_pPath > *other.m_pPath; }
  bool operator>=(const PathProxy& other) const { return *m_pPath >= *other.m_pPath; }

 private:
  static Path* Duplicate(const Path* path);
  PathProxy& Assign(const Path* path);

  Path* m_pPath = nullptr;
};

inline bool operator!=(const PathProxy& proxy, const Path& path) { return *proxy.Get() != path; }

}  // namespace Arvenne::Core
