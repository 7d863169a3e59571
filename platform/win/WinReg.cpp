// The emulated registry: a tree per root key, held in memory and kept equal to its .reg file.
#include "WinReg.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "CodePage.h"
#include "WinRegInternal.h"

using namespace vyx_winreg;

namespace {

// What identifies one version of a file on disk.
struct TFileStamp {
  bool Exists = false;
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  struct timespec MTime = {};
  bool operator==(const TFileStamp& O) const {
    if (Exists != O.Exists) return false;
    if (!Exists) return true;
    return Dev == O.Dev && Ino == O.Ino && Size == O.Size && MTime.tv_sec == O.MTime.tv_sec &&
           MTime.tv_nsec == O.MTime.tv_nsec;
  }
};

struct TRootStore {
  String Dir;  // the folder the tree was read from
  bool Loaded = false;
  bool Damaged = false;  // the file held lines that could not be read
  TFileStamp Stamp;
  TRegNode Tree;
};

struct TKeyHandle {
  HKEY Root = 0;
  std::vector<String> Path;
  REGSAM Access = 0;
};

struct TAccessRule {
  HKEY Root;
  std::vector<String> Path;
  REGSAM Allowed;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::map<HKEY, TRootStore>& Roots() {
  static std::map<HKEY, TRootStore> r;
  return r;
}
std::map<HKEY, TKeyHandle>& Handles() {
  static std::map<HKEY, TKeyHandle> h;
  return h;
}
std::vector<TAccessRule>& Rules() {
  static std::vector<TAccessRule> r;
  return r;
}
TVyxRegWriteHook& BeforeRename() {
  static TVyxRegWriteHook h;
  return h;
}
HKEY gNextHandle = 0x1000;

bool SamePath(const std::vector<String>& A, const std::vector<String>& B, size_t N) {
  if (A.size() < N || B.size() < N) return false;
  for (size_t i = 0; i < N; ++i)
    if (!AnsiSameText(A[i], B[i])) return false;
  return true;
}

REGSAM AllowedAt(HKEY Root, const std::vector<String>& Path) {
  REGSAM allowed = KEY_ALL_ACCESS;
  size_t best = 0;
  bool found = false;
  for (auto& r : Rules()) {
    if (r.Root != Root || r.Path.size() > Path.size()) continue;
    if (!SamePath(r.Path, Path, r.Path.size())) continue;
    if (!found || r.Path.size() >= best) {
      best = r.Path.size();
      allowed = r.Allowed;
      found = true;
    }
  }
  return allowed;
}

REGSAM Significant(REGSAM S) { return S & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY); }

// ---- Files ----------------------------------------------------------------------------------

String EnvOrEmpty(const char* Name) {
  const char* v = getenv(Name);
  return v ? FileNameFromOS(v) : String();
}

TFileStamp StampOf(const String& FileName) {
  TFileStamp s;
  struct stat st;
  if (::stat(FileNameToOS(FileName).c_str(), &st) == 0) {
    s.Exists = true;
    s.Dev = st.st_dev;
    s.Ino = st.st_ino;
    s.Size = st.st_size;
    s.MTime = st.st_mtim;
  }
  return s;
}

bool ReadWholeFile(const String& FileName, std::string& Out) {
  int fd = ::open(FileNameToOS(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    Out.append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

bool WriteAll(int Fd, const std::string& Data) {
  size_t done = 0;
  while (done < Data.size()) {
    ssize_t n = ::write(Fd, Data.data() + done, Data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// Holds the lock file of a root while it lives.
class TFileLock {
 public:
  TFileLock(const String& LockName, bool Exclusive) {
    FFd = ::open(FileNameToOS(LockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FFd < 0) return;
    while (::flock(FFd, Exclusive ? LOCK_EX : LOCK_SH) != 0) {
      if (errno != EINTR) {
        ::close(FFd);
        FFd = -1;
        return;
      }
    }
  }
  ~TFileLock() {
    if (FFd >= 0) {
      ::flock(FFd, LOCK_UN);
      ::close(FFd);
    }
  }
  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

// ---- Keeping the tree equal to the file -------------------------------------------------------

String FileOf(const String& Dir, HKEY Root) { return IncludeTrailingPathDelimiter(Dir) + VyxRegRootName(Root) + ".reg"; }

void LoadInto(TRootStore& S, HKEY Root, const String& File) {
  S.Stamp = StampOf(File);
  S.Loaded = true;
  S.Damaged = false;
  S.Tree = TRegNode();
  if (!S.Stamp.Exists) return;
  std::string raw;
  if (!ReadWholeFile(File, raw)) {
    // Unreadable: nothing may replace it.
    S.Damaged = true;
    return;
  }
  if (!ParseRegText(Root, DecodeFileText(raw), S.Tree)) S.Damaged = true;
}

// The root's tree, read again when its file changed (or the folder did). Caller holds Lock().
TRootStore& StoreFor(HKEY Root) {
  String dir = VyxRegistryDir();
  TRootStore& s = Roots()[Root];
  String file = FileOf(dir, Root);
  if (s.Loaded && s.Dir == dir && StampOf(file) == s.Stamp) return s;
  s.Dir = dir;
  if (DirectoryExists(dir)) {
    TFileLock lock(file + ".lock", false);
    LoadInto(s, Root, file);
  } else {
    LoadInto(s, Root, file);
  }
  return s;
}

// Runs Change on the current tree under the exclusive lock and writes the result; nothing changes in
// memory or on disk when the change or the write fails.
LONG Mutate(HKEY Root, const std::function<LONG(TRegNode&)>& Change) {
  String dir = VyxRegistryDir();
  if (!ForceDirectories(dir)) return ERROR_ACCESS_DENIED;
  String file = FileOf(dir, Root);
  TFileLock lock(file + ".lock", true);
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  TRootStore& s = Roots()[Root];
  s.Dir = dir;
  LoadInto(s, Root, file);
  // Work on a copy so that a failed write leaves the tree as the file has it.
  TRegNode work = Clone(s.Tree);
  String before = RegText(Root, s.Tree);
  LONG r = Change(work);
  if (r != ERROR_SUCCESS) return r;
  String text = RegText(Root, work);
  if (text == before && s.Stamp.Exists && !s.Damaged) return ERROR_SUCCESS;
  if (s.Damaged && s.Stamp.Exists) {
    // Keep the lines we could not read: the old file is saved beside the new one.
    std::string raw;
    if (!ReadWholeFile(file, raw)) return ERROR_CANTWRITE;
    String keep = file + ".damaged-" + IntToStr(Int64(time(nullptr)));
    int fd = ::open(FileNameToOS(keep).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return ERROR_CANTWRITE;
    bool ok = WriteAll(fd, raw) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return ERROR_CANTWRITE;
  }
  String tmp = IncludeTrailingPathDelimiter(dir) + "." + VyxRegRootName(Root) + ".reg.tmp" + IntToStr(Integer(getpid()));
  int fd = ::open(FileNameToOS(tmp).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EACCES || errno == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
  bool ok = WriteAll(fd, EncodeFileText(text)) && ::fsync(fd) == 0;
  ::close(fd);
  if (ok && BeforeRename()) BeforeRename()(tmp);
  if (!ok || ::rename(FileNameToOS(tmp).c_str(), FileNameToOS(file).c_str()) != 0) {
    ::unlink(FileNameToOS(tmp).c_str());
    return ERROR_CANTWRITE;
  }
  int dfd = ::open(FileNameToOS(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  s.Tree = std::move(work);
  s.Damaged = false;
  s.Stamp = StampOf(file);
  s.Loaded = true;
  return ERROR_SUCCESS;
}

// ---- Handles -----------------------------------------------------------------------------------

bool Resolve(HKEY Key, TKeyHandle& Out) {
  if (IsRoot(Key)) {
    Out.Root = Key;
    Out.Path.clear();
    Out.Access = KEY_ALL_ACCESS;
    return true;
  }
  auto it = Handles().find(Key);
  if (it == Handles().end()) return false;
  Out = it->second;
  return true;
}

HKEY NewHandle(const TKeyHandle& H) {
  HKEY k = gNextHandle++;
  Handles()[k] = H;
  return k;
}

// Line breaks and zeros would break the file's lines, so names never hold them.
bool ValidName(const String& N) { return N.find_first_of(String("\r\n\0", 3)) == String::npos; }

LONG CheckSubKey(const char* SubKey, std::vector<String>& Parts) {
  String s = SubKey ? String(SubKey) : String();
  if (!s.empty() && s[0] == '\\') return ERROR_BAD_PATHNAME;
  if (!ValidName(s)) return ERROR_INVALID_PARAMETER;
  Parts = SplitPath(s);
  return ERROR_SUCCESS;
}

}  // namespace

String VyxRegistryDir() {
  String d = EnvOrEmpty("VYX_REGISTRY_DIR");
  if (!d.empty()) return ExcludeTrailingPathDelimiter(d);
  String x = EnvOrEmpty("XDG_CONFIG_HOME");
  if (x.empty()) x = IncludeTrailingPathDelimiter(EnvOrEmpty("HOME")) + ".config";
  return IncludeTrailingPathDelimiter(x) + "vyx/registry";
}

String VyxRegFileName(HKEY Root) { return FileOf(VyxRegistryDir(), Root); }

LONG RegOpenKeyEx(HKEY Key, const char* SubKey, DWORD, REGSAM Desired, PHKEY Result) {
  if (!Result) return ERROR_INVALID_PARAMETER;
  *Result = 0;
  std::lock_guard g(Lock());
  TKeyHandle base;
  if (!Resolve(Key, base)) return ERROR_INVALID_HANDLE;
  std::vector<String> parts;
  if (LONG r = CheckSubKey(SubKey, parts)) return r;
  TKeyHandle h = base;
  h.Path.insert(h.Path.end(), parts.begin(), parts.end());
  TRootStore& s = StoreFor(h.Root);
  if (!Walk(s.Tree, h.Path)) return ERROR_FILE_NOT_FOUND;
  REGSAM want = Significant(Desired);
  if ((want & ~AllowedAt(h.Root, h.Path)) != 0) return ERROR_ACCESS_DENIED;
  h.Access = want;
  *Result = NewHandle(h);
  return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY Key, const char* SubKey, PHKEY Result) {
  return RegOpenKeyEx(Key, SubKey, 0, KEY_ALL_ACCESS, Result);
}

LONG RegCreateKeyEx(HKEY Key, const char* SubKey, DWORD, const char*, DWORD, REGSAM Desired, void*, PHKEY Result,
                    DWORD* Disposition) {
  if (!Result) return ERROR_INVALID_PARAMETER;
  *Result = 0;
  std::lock_guard g(Lock());
  TKeyHandle base;
  if (!Resolve(Key, base)) return ERROR_INVALID_HANDLE;
  std::vector<String> parts;
  if (LONG r = CheckSubKey(SubKey, parts)) return r;
  TKeyHandle h = base;
  h.Path.insert(h.Path.end(), parts.begin(), parts.end());
  REGSAM want = Significant(Desired);
  TRootStore& s = StoreFor(h.Root);
  if (!Walk(s.Tree, base.Path)) return ERROR_KEY_DELETED;
  bool exists = Walk(s.Tree, h.Path) != nullptr;
  if (!exists) {
    if (!(base.Access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // Every key that is made needs the right to create it in its parent.
    for (size_t n = base.Path.size(); n < h.Path.size(); ++n) {
      std::vector<String> parent(h.Path.begin(), h.Path.begin() + Integer(n));
      if (!Walk(s.Tree, h.Path, n + 1) && !(AllowedAt(h.Root, parent) & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    }
  }
  if ((want & ~AllowedAt(h.Root, h.Path)) != 0) return ERROR_ACCESS_DENIED;
  if (!exists) {
    LONG r = Mutate(h.Root, [&](TRegNode& T) -> LONG {
      if (!Walk(T, base.Path)) return ERROR_KEY_DELETED;
      WalkCreate(T, h.Path);
      return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
  }
  h.Access = want;
  *Result = NewHandle(h);
  if (Disposition) *Disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY Key, const char* SubKey, PHKEY Result) {
  return RegCreateKeyEx(Key, SubKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, Result, nullptr);
}

LONG RegCloseKey(HKEY Key) {
  std::lock_guard g(Lock());
  if (IsRoot(Key)) return ERROR_SUCCESS;
  return Handles().erase(Key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY Key) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  return Resolve(Key, h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKey(HKEY Key, const char* SubKey) {
  std::lock_guard g(Lock());
  TKeyHandle base;
  if (!Resolve(Key, base)) return ERROR_INVALID_HANDLE;
  std::vector<String> parts;
  if (LONG r = CheckSubKey(SubKey, parts)) return r;
  if (parts.empty()) return ERROR_BADKEY;
  std::vector<String> path = base.Path;
  path.insert(path.end(), parts.begin(), parts.end());
  TRootStore& s = StoreFor(base.Root);
  TRegNode* n = Walk(s.Tree, path);
  if (!n) return ERROR_FILE_NOT_FOUND;
  if (!n->Keys.empty()) return ERROR_ACCESS_DENIED;
  if (!(AllowedAt(base.Root, path) & DELETE_ACCESS)) return ERROR_ACCESS_DENIED;
  return Mutate(base.Root, [&](TRegNode& T) -> LONG {
    TRegNode* parent = Walk(T, path, path.size() - 1);
    Integer k = parent ? parent->KeyIndex(path.back()) : -1;
    if (k < 0) return ERROR_FILE_NOT_FOUND;
    if (!parent->Keys[size_t(k)]->Keys.empty()) return ERROR_ACCESS_DENIED;
    parent->Keys.erase(parent->Keys.begin() + k);
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY Key, const char* ValueName) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.Access & KEY_SET_VALUE) || !(AllowedAt(h.Root, h.Path) & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  String name = ValueName ? ValueName : "";
  TRootStore& s = StoreFor(h.Root);
  TRegNode* n = Walk(s.Tree, h.Path);
  if (!n) return ERROR_KEY_DELETED;
  if (!n->FindValue(name)) return ERROR_FILE_NOT_FOUND;
  return Mutate(h.Root, [&](TRegNode& T) -> LONG {
    TRegNode* m = Walk(T, h.Path);
    if (!m) return ERROR_KEY_DELETED;
    return m->DeleteValue(name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LONG RegQueryValueEx(HKEY Key, const char* ValueName, DWORD*, DWORD* Type, Byte* Data, DWORD* DataSize) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.Access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  TRootStore& s = StoreFor(h.Root);
  TRegNode* n = Walk(s.Tree, h.Path);
  if (!n) return ERROR_KEY_DELETED;
  TRegValue* v = n->FindValue(ValueName ? ValueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (Type) *Type = v->Type;
  DWORD need = DWORD(v->Data.size());
  if (Data) {
    if (!DataSize) return ERROR_INVALID_PARAMETER;
    if (*DataSize < need) {
      *DataSize = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(Data, v->Data.data(), need);
  }
  if (DataSize) *DataSize = need;
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY Key, const char* ValueName, DWORD, DWORD Type, const Byte* Data, DWORD DataSize) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.Access & KEY_SET_VALUE) || !(AllowedAt(h.Root, h.Path) & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!Data && DataSize) return ERROR_INVALID_PARAMETER;
  String name = ValueName ? ValueName : "";
  if (!ValidName(name)) return ERROR_INVALID_PARAMETER;
  std::string bytes(reinterpret_cast<const char*>(Data), Data ? DataSize : 0);
  return Mutate(h.Root, [&](TRegNode& T) -> LONG {
    TRegNode* n = Walk(T, h.Path);
    if (!n) return ERROR_KEY_DELETED;
    if (TRegValue* v = n->FindValue(name)) {
      v->Type = Type;
      v->Data = bytes;
    } else {
      n->Values.push_back(TRegValue{name, Type, bytes});
    }
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyEx(HKEY Key, DWORD Index, char* Name, DWORD* NameSize, DWORD*, char* Class, DWORD* ClassSize, void*) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.Access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  TRegNode* n = Walk(StoreFor(h.Root).Tree, h.Path);
  if (!n) return ERROR_KEY_DELETED;
  if (Index >= n->Keys.size()) return ERROR_NO_MORE_ITEMS;
  const String& k = n->Keys[Index]->Name;
  if (!Name || !NameSize) return ERROR_INVALID_PARAMETER;
  if (*NameSize < k.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(Name, k.c_str(), k.size() + 1);
  *NameSize = DWORD(k.size());
  if (Class && ClassSize && *ClassSize) Class[0] = 0;
  if (ClassSize) *ClassSize = 0;
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY Key, DWORD Index, char* ValueName, DWORD* ValueNameSize, DWORD*, DWORD* Type, Byte* Data,
                  DWORD* DataSize) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.Access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  TRegNode* n = Walk(StoreFor(h.Root).Tree, h.Path);
  if (!n) return ERROR_KEY_DELETED;
  if (Index >= n->Values.size()) return ERROR_NO_MORE_ITEMS;
  const TRegValue& v = n->Values[Index];
  if (!ValueName || !ValueNameSize) return ERROR_INVALID_PARAMETER;
  if (*ValueNameSize < v.Name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(ValueName, v.Name.c_str(), v.Name.size() + 1);
  *ValueNameSize = DWORD(v.Name.size());
  if (Type) *Type = v.Type;
  DWORD need = DWORD(v.Data.size());
  if (Data) {
    if (!DataSize) return ERROR_INVALID_PARAMETER;
    if (*DataSize < need) {
      *DataSize = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(Data, v.Data.data(), need);
  }
  if (DataSize) *DataSize = need;
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKey(HKEY Key, char* Class, DWORD* ClassSize, DWORD*, DWORD* SubKeys, DWORD* MaxSubKeyLen,
                     DWORD* MaxClassLen, DWORD* Values, DWORD* MaxValueNameLen, DWORD* MaxValueLen,
                     DWORD* SecurityDescriptor, void*) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  TRegNode* n = Walk(StoreFor(h.Root).Tree, h.Path);
  if (!n) return ERROR_KEY_DELETED;
  if (Class && ClassSize && *ClassSize) Class[0] = 0;
  if (ClassSize) *ClassSize = 0;
  DWORD maxKey = 0, maxName = 0, maxData = 0;
  for (auto& k : n->Keys) maxKey = std::max(maxKey, DWORD(k->Name.size()));
  for (auto& v : n->Values) {
    maxName = std::max(maxName, DWORD(v.Name.size()));
    maxData = std::max(maxData, DWORD(v.Data.size()));
  }
  if (SubKeys) *SubKeys = DWORD(n->Keys.size());
  if (MaxSubKeyLen) *MaxSubKeyLen = maxKey;
  if (MaxClassLen) *MaxClassLen = 0;
  if (Values) *Values = DWORD(n->Values.size());
  if (MaxValueNameLen) *MaxValueNameLen = maxName;
  if (MaxValueLen) *MaxValueLen = maxData;
  if (SecurityDescriptor) *SecurityDescriptor = 0;
  return ERROR_SUCCESS;
}

void VyxRegSetKeyAccess(HKEY Root, const String& Path, REGSAM Allowed) {
  std::lock_guard g(Lock());
  std::vector<String> p = SplitPath(Path);
  for (auto& r : Rules())
    if (r.Root == Root && r.Path.size() == p.size() && SamePath(r.Path, p, p.size())) {
      r.Allowed = Allowed;
      return;
    }
  Rules().push_back(TAccessRule{Root, p, Allowed});
}

void VyxRegRemoveKeyAccess(HKEY Root, const String& Path) {
  std::lock_guard g(Lock());
  std::vector<String> p = SplitPath(Path);
  auto& rules = Rules();
  for (size_t i = 0; i < rules.size(); ++i)
    if (rules[i].Root == Root && rules[i].Path.size() == p.size() && SamePath(rules[i].Path, p, p.size())) {
      rules.erase(rules.begin() + Integer(i));
      return;
    }
}

void VyxRegClearKeyAccess() {
  std::lock_guard g(Lock());
  Rules().clear();
}

String VyxRegExportText(HKEY Root) {
  std::lock_guard g(Lock());
  if (!IsRoot(Root)) return String();
  return RegText(Root, StoreFor(Root).Tree);
}

void VyxRegResetCache() {
  std::lock_guard g(Lock());
  Roots().clear();
}

void VyxRegSetBeforeRenameHook(TVyxRegWriteHook Hook) {
  std::lock_guard g(Lock());
  BeforeRename() = std::move(Hook);
}
