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
  struct timespec CTime = {};
  // Two absent files are equal whatever the other fields hold. The inode reveals a file replaced
  // by rename, and the change time a rewrite that kept the size and put the old modification time
  // back.
  bool operator==(const TFileStamp& O) const {
    if (Exists != O.Exists) return false;
    if (!Exists) return true;
    return Dev == O.Dev && Ino == O.Ino && Size == O.Size && MTime.tv_sec == O.MTime.tv_sec &&
           MTime.tv_nsec == O.MTime.tv_nsec && CTime.tv_sec == O.CTime.tv_sec && CTime.tv_nsec == O.CTime.tv_nsec;
  }
};

// The cached state of one root key. Tree is current while Dir is the present folder and Stamp
// matches the file; a reload or a successful write replaces it, so node pointers must not be kept
// across either.
struct TRootStore {
  String Dir;  // the folder the tree was read from
  bool Loaded = false;
  bool Damaged = false;  // the file held lines that could not be read
  TFileStamp Stamp;
  TRegNode Tree;
  std::vector<TVyxRegError> Errors;  // what reading the file met, and where a damaged file went
};

// A handle keeps a path instead of a node pointer, so it survives a reload of the tree. The calls
// that use it walk the path again and report ERROR_KEY_DELETED when the key has gone.
struct TKeyHandle {
  HKEY Root = 0;
  TWidePath Path;  // the names as the tree has them
  // The rights granted when the key was opened, without the WOW64 flags.
  REGSAM Access = 0;
};

// Limits the rights on a key and on the keys below it, unless a rule with a longer path applies
// there.
struct TAccessRule {
  HKEY Root;
  TWidePath Path;
  REGSAM Allowed;
};

// Guards the tables below and gNextHandle. It is not recursive: the public functions take it and
// the internal helpers expect it to be held, so a public function must not be called from inside
// another one.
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
// Counts upwards without reusing closed numbers, so a stale handle is reported as invalid instead
// of reaching another key.
HKEY gNextHandle = 0x1000;

// Compares the first N names. With N set to the length of A, it tells whether A is B itself or one
// of its ancestors.
bool SamePath(const TWidePath& A, const TWidePath& B, size_t N) {
  if (A.size() < N || B.size() < N) return false;
  for (size_t i = 0; i < N; ++i)
    if (!WideSameText(A[i], B[i])) return false;
  return true;
}

// The longest matching rule wins: with rules for "A" and "A\B", the key "A\B\C" gets the one for
// "A\B". Without a match everything is allowed.
REGSAM AllowedAt(HKEY Root, const TWidePath& Path) {
  REGSAM allowed = KEY_ALL_ACCESS;
  size_t best = 0;
  bool found = false;
  for (auto& r : Rules()) {
    if (r.Root != Root || r.Path.size() > Path.size()) continue;
    if (!SamePath(r.Path, Path, r.Path.size())) continue;
    // A rule for the root itself has length 0, the same as the starting value of best, so found
    // has to tell the two apart.
    if (!found || r.Path.size() >= best) {
      best = r.Path.size();
      allowed = r.Allowed;
      found = true;
    }
  }
  return allowed;
}

// The WOW64 flags choose a registry view and grant nothing. Left in, they would lie outside
// KEY_ALL_ACCESS and make the open fail.
REGSAM Significant(REGSAM S) { return S & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY); }

// ---- Files ----------------------------------------------------------------------------------

String EnvOrEmpty(const char* Name) {
  const char* v = getenv(Name);
  return v ? FileNameFromOS(v) : String();
}

TFileStamp StampOf(const String& FileName) {
  TFileStamp s;
  struct stat st;
  // Any failure of stat counts as an absent file, not just a missing one.
  if (::stat(FileNameToOS(FileName).c_str(), &st) == 0) {
    s.Exists = true;
    s.Dev = st.st_dev;
    s.Ino = st.st_ino;
    s.Size = st.st_size;
    s.MTime = st.st_mtim;
    s.CTime = st.st_ctim;
  }
  return s;
}

// On failure Out may hold the part read so far, so callers must not use it.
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
    // write may take fewer bytes than it was given; the loop goes on from the first one not yet
    // written.
    done += size_t(n);
  }
  return true;
}

// Holds the lock file of a root while it lives.
class TFileLock {
 public:
  // The lock coordinates processes, while Lock() coordinates threads. It sits on a file of its own
  // because Mutate replaces the data file by rename, and a lock on that would stay with the old
  // inode.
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
  // Taken before the file is read: a change in between leaves an outdated stamp, and the next
  // StoreFor reads again. A stamp taken afterwards could pair old contents with the new version.
  S.Stamp = StampOf(File);
  S.Loaded = true;
  S.Damaged = false;
  S.Tree = TRegNode();
  S.Errors.clear();
  // No file means an empty tree, not an error or damage.
  if (!S.Stamp.Exists) return;
  std::string raw;
  if (!ReadWholeFile(File, raw)) {
    // Unreadable: nothing may replace it.
    S.Damaged = true;
    S.Errors.push_back(TVyxRegError{File, 0, String("cannot be read: ") + strerror(errno)});
    return;
  }
  // Damaged makes Mutate save the original file before it writes over it.
  if (!ParseRegText(Root, DecodeFileText(raw), File, S.Tree, S.Errors)) S.Damaged = true;
}

// The root's tree, read again when its file changed (or the folder did). Caller holds Lock().
TRootStore& StoreFor(HKEY Root) {
  String dir = VyxRegistryDir();
  TRootStore& s = Roots()[Root];
  String file = FileOf(dir, Root);
  // The stat on each call is how writes by other processes are noticed.
  if (s.Loaded && s.Dir == dir && StampOf(file) == s.Stamp) return s;
  s.Dir = dir;
  // The lock file lives in the folder, so without the folder there is nothing to lock. Reading
  // does not create it; that is left to Mutate.
  if (DirectoryExists(dir)) {
    // A shared lock lets several readers in at once but keeps them apart from Mutate. Held() is
    // not consulted, so reading goes on even if the lock could not be had.
    TFileLock lock(file + ".lock", false);
    LoadInto(s, Root, file);
  } else {
    LoadInto(s, Root, file);
  }
  return s;
}

// True when both trees hold the same keys and values, names spelt the same.
bool SameTree(const TRegNode& A, const TRegNode& B) {
  // Values and keys are compared by position, so the same entries in another order count as a
  // difference and lead to a write.
  if (A.Name != B.Name || A.Keys.size() != B.Keys.size() || A.Values.size() != B.Values.size()) return false;
  for (size_t i = 0; i < A.Values.size(); ++i) {
    const TRegValue &x = A.Values[i], &y = B.Values[i];
    if (x.Name != y.Name || x.Type != y.Type || x.Data != y.Data) return false;
  }
  for (size_t i = 0; i < A.Keys.size(); ++i)
    if (!SameTree(*A.Keys[i], *B.Keys[i])) return false;
  return true;
}

// Writes Bytes to a new file and makes sure they reached the disk.
bool WriteNewFile(const String& FileName, const std::string& Bytes, int& Err) {
  int fd = ::open(FileNameToOS(FileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    Err = errno;
    return false;
  }
  // The fsync comes before the caller's rename; otherwise a crash could leave the final name on a
  // file whose data had not reached the disk.
  bool ok = WriteAll(fd, Bytes) && ::fsync(fd) == 0;
  // Saved before close can change errno; it has a meaning only when the result is false.
  Err = errno;
  ::close(fd);
  return ok;
}

// Runs Change on the current tree under the exclusive lock and writes the result; nothing changes in
// memory or on disk when the change or the write fails. The file is read again only when it changed
// on disk since it was last read or written here.
LONG Mutate(HKEY Root, const std::function<LONG(TRegNode&)>& Change) {
  String dir = VyxRegistryDir();
  if (!ForceDirectories(dir)) return ERROR_ACCESS_DENIED;
  String file = FileOf(dir, Root);
  TFileLock lock(file + ".lock", true);
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  TRootStore& s = Roots()[Root];
  // Another process may have written between the caller's StoreFor and this lock, so the stamp is
  // compared again. A reload here invalidates the caller's node pointers, which is why Change has
  // to look up its keys in the tree it is given.
  if (!s.Loaded || s.Dir != dir || !(StampOf(file) == s.Stamp)) {
    s.Dir = dir;
    LoadInto(s, Root, file);
  }
  // Work on a copy so that a failed write leaves the tree as the file has it.
  TRegNode work = Clone(s.Tree);
  LONG r = Change(work);
  if (r != ERROR_SUCCESS) return r;
  // An unchanged tree is not written, which spares other processes a reload. A missing or damaged
  // file is written all the same.
  if (s.Stamp.Exists && !s.Damaged && SameTree(work, s.Tree)) return ERROR_SUCCESS;
  WideString text = RegText(Root, work);
  String kept;
  if (s.Damaged && s.Stamp.Exists) {
    // Keep the lines we could not read: the old file is saved beside the new one.
    std::string raw;
    // If the old contents cannot be read they cannot be kept either, so the write is refused and
    // the file stays as it is.
    if (!ReadWholeFile(file, raw)) return ERROR_CANTWRITE;
    kept = file + ".damaged-" + IntToStr(Int64(time(nullptr)));
    // A second save within the same second gets "-2", the next "-3", so an earlier copy is not
    // overwritten.
    for (Integer n = 2; FileExists(kept); ++n) kept = file + ".damaged-" + IntToStr(Int64(time(nullptr))) + "-" + IntToStr(n);
    int err = 0;
    if (!WriteNewFile(kept, raw, err)) {
      ::unlink(FileNameToOS(kept).c_str());
      return ERROR_CANTWRITE;
    }
  }
  // In the same folder as the target, because rename does not work across file systems.
  String tmp = IncludeTrailingPathDelimiter(dir) + "." + VyxRegRootName(Root) + ".reg.tmp" + IntToStr(Integer(getpid()));
  int err = 0;
  bool ok = WriteNewFile(tmp, EncodeFileText(text), err);
  // Missing permission and a read-only file system are reported as denied access; other failures
  // become ERROR_CANTWRITE below.
  if (!ok && (err == EACCES || err == EROFS)) {
    ::unlink(FileNameToOS(tmp).c_str());
    return ERROR_ACCESS_DENIED;
  }
  // The new file is complete and the old one still in place. Lock() and the lock file are held, so
  // a hook that calls a public registry function would block forever.
  if (ok && BeforeRename()) BeforeRename()(tmp);
  // The rename swaps the file in one step, so a reader opens either the old contents or the new
  // ones, not a mixture.
  if (!ok || ::rename(FileNameToOS(tmp).c_str(), FileNameToOS(file).c_str()) != 0) {
    ::unlink(FileNameToOS(tmp).c_str());
    return ERROR_CANTWRITE;
  }
  // Syncing the folder makes the rename itself lasting. A failure is ignored, since the new file
  // is already in place.
  int dfd = ::open(FileNameToOS(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  s.Tree = std::move(work);
  s.Damaged = false;
  if (!kept.empty())
    s.Errors.push_back(TVyxRegError{file, 0, "the damaged file was replaced; its old contents are kept in " + kept});
  // The stamp of the file just written keeps the next call from taking this change for a foreign
  // one and reading it again.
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

// A null SubKey counts as an empty path, which stands for the base key itself. A leading backslash
// is refused because the path is relative to that key.
LONG CheckSubKey(const char* SubKey, std::vector<String>& Parts) {
  String s = SubKey ? String(SubKey) : String();
  if (!s.empty() && s[0] == '\\') return ERROR_BAD_PATHNAME;
  if (!ValidName(s)) return ERROR_INVALID_PARAMETER;
  Parts = SplitPath(s);
  return ERROR_SUCCESS;
}

// The tree's names for the existing key Parts below Base: each code-page name matches its own
// name, or the only one that reads as it. ERROR_FILE_NOT_FOUND when a key is missing or unclear.
LONG FindPath(TRegNode& Tree, const TWidePath& Base, const std::vector<String>& Parts, TWidePath& Out) {
  Out = Base;
  TRegNode* n = Walk(Tree, Base);
  if (!n) return ERROR_KEY_DELETED;
  for (auto& p : Parts) {
    size_t at = 0;
    TNameMatch m = n->MatchKey(p, at);
    // An ambiguous name is treated like a missing one, so a key is not picked by chance.
    if (m != TNameMatch::Exact && m != TNameMatch::Converted) return ERROR_FILE_NOT_FOUND;
    n = n->Keys[at].get();
    // The tree's own spelling is recorded, not the caller's code-page text, so that later walks
    // find the same key even where the conversion loses characters.
    Out.push_back(n->Name);
  }
  return ERROR_SUCCESS;
}

// As FindPath for a key that may be created: the keys that exist must match exactly, and a new name
// that another reads as after conversion is refused, so two keys never look alike here.
LONG CreatePath(TRegNode& Tree, const TWidePath& Base, const std::vector<String>& Parts, TWidePath& Out,
                size_t& Existing) {
  Out = Base;
  TRegNode* n = Walk(Tree, Base);
  if (!n) return ERROR_KEY_DELETED;
  // Existing ends as the number of leading names in Out that are already in the tree. With a base
  // of one name and the parts A and B, of which just A exists, it is 2 while Out has 3.
  Existing = Out.size();
  for (auto& p : Parts) {
    size_t at = 0;
    TNameMatch m = n ? n->MatchKey(p, at) : TNameMatch::None;
    if (m == TNameMatch::Converted || m == TNameMatch::Ambiguous) return ERROR_ALREADY_EXISTS;
    if (m == TNameMatch::Exact) {
      n = n->Keys[at].get();
      Out.push_back(n->Name);
      ++Existing;
    } else {
      // Below a missing key nothing can exist, so the remaining names are taken as new without a
      // lookup.
      n = nullptr;
      Out.push_back(AnsiToWide(p));
    }
  }
  return ERROR_SUCCESS;
}

// The value a code-page name reads (its own or the only one that reads as it); nullptr for none.
TRegValue* FindValueAnsi(TRegNode& N, const String& Name) {
  // The pointer leads into N.Values and is lost when that vector changes or the tree is read
  // again.
  size_t at = 0;
  TNameMatch m = N.MatchValue(Name, at);
  return m == TNameMatch::Exact || m == TNameMatch::Converted ? &N.Values[at] : nullptr;
}

}  // namespace

// The environment is read on each call, so a changed variable moves the registry at once and
// StoreFor notices the new folder. With just HOME set to /home/u the result is
// /home/u/.config/vyx/registry.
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
  TRootStore& s = StoreFor(h.Root);
  // ERROR_KEY_DELETED here means that the base key is gone; to someone opening a key below it,
  // that is reported as not found.
  if (LONG r = FindPath(s.Tree, base.Path, parts, h.Path)) return r == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : r;
  REGSAM want = Significant(Desired);
  // The request must be covered completely: a right that is not allowed fails the open instead of
  // being left out of the handle.
  if ((want & ~AllowedAt(h.Root, h.Path)) != 0) return ERROR_ACCESS_DENIED;
  h.Access = want;
  *Result = NewHandle(h);
  return ERROR_SUCCESS;
}

// Asks for full access, so a rule that withholds any right on the key makes this fail;
// RegOpenKeyEx can ask for less.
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
  REGSAM want = Significant(Desired);
  TRootStore& s = StoreFor(h.Root);
  size_t existing = 0;
  if (LONG r = CreatePath(s.Tree, base.Path, parts, h.Path, existing)) return r;
  bool exists = existing == h.Path.size();
  if (!exists) {
    if (!(base.Access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // Every key that is made needs the right to create it in its parent.
    for (size_t n = existing; n < h.Path.size(); ++n) {
      TWidePath parent(h.Path.begin(), h.Path.begin() + Integer(n));
      if (!(AllowedAt(h.Root, parent) & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    }
  }
  // Checked before Mutate, so a refused request leaves no new key behind.
  if ((want & ~AllowedAt(h.Root, h.Path)) != 0) return ERROR_ACCESS_DENIED;
  if (!exists) {
    LONG r = Mutate(h.Root, [&](TRegNode& T) -> LONG {
      // The base is looked up again because Mutate may have read a newer file in which it no
      // longer exists.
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
  // Roots have no entry in the table, so closing one succeeds and does nothing.
  if (IsRoot(Key)) return ERROR_SUCCESS;
  return Handles().erase(Key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY Key) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  // There is nothing to flush: Mutate syncs the file before it reports success, so just the handle
  // is checked.
  return Resolve(Key, h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKey(HKEY Key, const char* SubKey) {
  std::lock_guard g(Lock());
  TKeyHandle base;
  if (!Resolve(Key, base)) return ERROR_INVALID_HANDLE;
  std::vector<String> parts;
  if (LONG r = CheckSubKey(SubKey, parts)) return r;
  if (parts.empty()) return ERROR_BADKEY;
  TWidePath path;
  TRootStore& s = StoreFor(base.Root);
  if (LONG r = FindPath(s.Tree, base.Path, parts, path)) return r == ERROR_KEY_DELETED ? ERROR_FILE_NOT_FOUND : r;
  TRegNode* n = Walk(s.Tree, path);
  if (!n) return ERROR_FILE_NOT_FOUND;
  // A key that has subkeys is refused, so a tree has to be deleted from its leaves upwards.
  if (!n->Keys.empty()) return ERROR_ACCESS_DENIED;
  if (!(AllowedAt(base.Root, path) & DELETE_ACCESS)) return ERROR_ACCESS_DENIED;
  return Mutate(base.Root, [&](TRegNode& T) -> LONG {
    TRegNode* parent = Walk(T, path, path.size() - 1);
    Integer k = parent ? parent->KeyIndex(path.back()) : -1;
    if (k < 0) return ERROR_FILE_NOT_FOUND;
    // Tested again on the tree under the lock, since another process may have added a subkey after
    // the first test.
    if (!parent->Keys[size_t(k)]->Keys.empty()) return ERROR_ACCESS_DENIED;
    parent->Keys.erase(parent->Keys.begin() + k);
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY Key, const char* ValueName) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  // The handle's rights date from its opening; asking the rules as well makes a rule set since
  // then take effect on open handles.
  if (!(h.Access & KEY_SET_VALUE) || !(AllowedAt(h.Root, h.Path) & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  String name = ValueName ? ValueName : "";
  TRootStore& s = StoreFor(h.Root);
  TRegNode* n = Walk(s.Tree, h.Path);
  if (!n) return ERROR_KEY_DELETED;
  TRegValue* v = FindValueAnsi(*n, name);
  if (!v) return ERROR_FILE_NOT_FOUND;
  // Copied because v points into the cached tree, which Mutate may replace before the deletion
  // runs.
  WideString wide = v->Name;
  return Mutate(h.Root, [&](TRegNode& T) -> LONG {
    TRegNode* m = Walk(T, h.Path);
    if (!m) return ERROR_KEY_DELETED;
    return m->DeleteValue(wide) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

namespace {
// Copies Data (the 8-bit form of a value) out as the query functions do.
LONG GiveData(const std::string& Data, Byte* Out, DWORD* DataSize) {
  // A null Out asks for the size alone. With a buffer of 3 bytes for 5 bytes of data, DataSize
  // becomes 5, nothing is copied and ERROR_MORE_DATA is returned, so the caller can retry.
  DWORD need = DWORD(Data.size());
  if (Out) {
    if (!DataSize) return ERROR_INVALID_PARAMETER;
    if (*DataSize < need) {
      *DataSize = need;
      return ERROR_MORE_DATA;
    }
    std::memcpy(Out, Data.data(), need);
  }
  if (DataSize) *DataSize = need;
  return ERROR_SUCCESS;
}
}  // namespace

LONG RegQueryValueEx(HKEY Key, const char* ValueName, DWORD*, DWORD* Type, Byte* Data, DWORD* DataSize) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.Access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  TRootStore& s = StoreFor(h.Root);
  TRegNode* n = Walk(s.Tree, h.Path);
  if (!n) return ERROR_KEY_DELETED;
  TRegValue* v = FindValueAnsi(*n, ValueName ? ValueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (Type) *Type = v->Type;
  // Text is stored in another form than callers receive, so it is converted first and the reported
  // size is that of the converted bytes.
  if (!IsTextType(v->Type)) return GiveData(v->Data, Data, DataSize);
  return GiveData(DataToAnsi(v->Type, v->Data), Data, DataSize);
}

LONG RegSetValueEx(HKEY Key, const char* ValueName, DWORD, DWORD Type, const Byte* Data, DWORD DataSize) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.Access & KEY_SET_VALUE) || !(AllowedAt(h.Root, h.Path) & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!Data && DataSize) return ERROR_INVALID_PARAMETER;
  String name = ValueName ? ValueName : "";
  if (!ValidName(name)) return ERROR_INVALID_PARAMETER;
  std::string bytes = DataFromAnsi(Type, std::string(reinterpret_cast<const char*>(Data), Data ? DataSize : 0));
  return Mutate(h.Root, [&](TRegNode& T) -> LONG {
    TRegNode* n = Walk(T, h.Path);
    if (!n) return ERROR_KEY_DELETED;
    size_t at = 0;
    switch (n->MatchValue(name, at)) {
      // An exact match is changed in place, so the value keeps its position and the spelling of
      // its name.
      case TNameMatch::Exact:
        n->Values[at].Type = Type;
        n->Values[at].Data = bytes;
        return ERROR_SUCCESS;
      case TNameMatch::None:
        n->Values.push_back(TRegValue{AnsiToWide(name), Type, bytes});
        return ERROR_SUCCESS;
      default:
        // Another name reads as this one: writing would merge the two or make them look alike.
        return ERROR_ALREADY_EXISTS;
    }
  });
}

LONG RegEnumKeyEx(HKEY Key, DWORD Index, char* Name, DWORD* NameSize, DWORD*, char* Class, DWORD* ClassSize, void*) {
  std::lock_guard g(Lock());
  TKeyHandle h;
  if (!Resolve(Key, h)) return ERROR_INVALID_HANDLE;
  if (!(h.Access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  TRegNode* n = Walk(StoreFor(h.Root).Tree, h.Path);
  if (!n) return ERROR_KEY_DELETED;
  // Index is a position in Keys, so deleting a key while enumerating moves the later ones down by
  // one.
  if (Index >= n->Keys.size()) return ERROR_NO_MORE_ITEMS;
  String k = WideToAnsi(n->Keys[Index]->Name);
  if (!Name || !NameSize) return ERROR_INVALID_PARAMETER;
  // NameSize counts the zero on the way in but not on the way out: "Abc" needs 4 and returns 3.
  // When the buffer is too small it is left unchanged.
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
  String name = WideToAnsi(v.Name);
  if (!ValueName || !ValueNameSize) return ERROR_INVALID_PARAMETER;
  if (*ValueNameSize < name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(ValueName, name.c_str(), name.size() + 1);
  *ValueNameSize = DWORD(name.size());
  if (Type) *Type = v.Type;
  // The name and its length are already written when the data turns out not to fit. NameSize
  // semantics apply here too, so ValueNameSize has to be set to the buffer size again before a
  // retry.
  if (!IsTextType(v.Type)) return GiveData(v.Data, Data, DataSize);
  return GiveData(DataToAnsi(v.Type, v.Data), Data, DataSize);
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
  // The maxima are taken after conversion to the code page, as the enumeration functions return
  // the texts. Name lengths leave out the zero, so a buffer needs one character more.
  DWORD maxKey = 0, maxName = 0, maxData = 0;
  for (auto& k : n->Keys) maxKey = std::max(maxKey, DWORD(WideToAnsi(k->Name).size()));
  for (auto& v : n->Values) {
    maxName = std::max(maxName, DWORD(WideToAnsi(v.Name).size()));
    maxData = std::max(maxData, DWORD(IsTextType(v.Type) ? DataToAnsi(v.Type, v.Data).size() : v.Data.size()));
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

LONG VyxRegCopyTree(HKEY From, HKEY To) {
  std::lock_guard g(Lock());
  TKeyHandle src, dst;
  if (!Resolve(From, src) || !Resolve(To, dst)) return ERROR_INVALID_HANDLE;
  if (!(src.Access & KEY_QUERY_VALUE) || !(dst.Access & KEY_SET_VALUE) || !(dst.Access & KEY_CREATE_SUB_KEY))
    return ERROR_ACCESS_DENIED;
  // Refuses a target that is the source or lies below it, since the copy would then be put inside
  // the very tree being copied.
  if (src.Root == dst.Root && SamePath(src.Path, dst.Path, src.Path.size())) return ERROR_INVALID_PARAMETER;
  TRegNode* n = Walk(StoreFor(src.Root).Tree, src.Path);
  if (!n) return ERROR_KEY_DELETED;
  // A copy of its own, because Mutate may replace the tree n points into, and source and target
  // may share a root.
  TRegNode copy = Clone(*n);
  return Mutate(dst.Root, [&](TRegNode& T) -> LONG {
    TRegNode* d = Walk(T, dst.Path);
    if (!d) return ERROR_KEY_DELETED;
    // Merges copy into d: values replace those of the same name, keys merge.
    std::function<void(TRegNode&, const TRegNode&)> merge = [&](TRegNode& D, const TRegNode& S) {
      for (auto& v : S.Values) {
        if (TRegValue* e = D.FindValue(v.Name)) *e = v;
        else D.Values.push_back(v);
      }
      for (auto& k : S.Keys) merge(*D.AddKey(k->Name), *k);
    };
    // The whole merge runs in one Mutate, so a failure leaves the target as it was instead of half
    // copied.
    merge(*d, copy);
    return ERROR_SUCCESS;
  });
}

// A path has at most one rule, so setting it again replaces the rights. Open handles keep their
// Access, but the functions that set and delete values ask the rules again.
void VyxRegSetKeyAccess(HKEY Root, const String& Path, REGSAM Allowed) {
  std::lock_guard g(Lock());
  TWidePath p;
  for (auto& part : SplitPath(Path)) p.push_back(AnsiToWide(part));
  for (auto& r : Rules())
    if (r.Root == Root && r.Path.size() == p.size() && SamePath(r.Path, p, p.size())) {
      r.Allowed = Allowed;
      return;
    }
  Rules().push_back(TAccessRule{Root, p, Allowed});
}

void VyxRegRemoveKeyAccess(HKEY Root, const String& Path) {
  std::lock_guard g(Lock());
  TWidePath p;
  for (auto& part : SplitPath(Path)) p.push_back(AnsiToWide(part));
  auto& rules = Rules();
  // SamePath compares just the names up to N, so the equal lengths are needed to keep a rule for
  // "A\B" from being removed when "A" is meant.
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
  // The text comes from the same RegText that Mutate writes, but in the code page instead of the
  // file's encoding.
  return WideToAnsi(RegText(Root, StoreFor(Root).Tree));
}

String VyxRegErrorText(const TVyxRegError& E) {
  return E.Line > 0 ? E.FileName + ":" + IntToStr(E.Line) + ": " + E.Message : E.FileName + ": " + E.Message;
}

std::vector<TVyxRegError> VyxRegFileErrors(HKEY Root) {
  std::lock_guard g(Lock());
  if (!IsRoot(Root)) return {};
  // Returned as a copy, because a reload clears the list.
  return StoreFor(Root).Errors;
}

bool VyxRegFileDamaged(HKEY Root) {
  std::lock_guard g(Lock());
  return IsRoot(Root) && StoreFor(Root).Damaged;
}

void VyxRegResetCache() {
  std::lock_guard g(Lock());
  // Handles and access rules stay: handles hold paths, so they go on working once the next call
  // has read the file again.
  Roots().clear();
}

void VyxRegSetBeforeRenameHook(TVyxRegWriteHook Hook) {
  std::lock_guard g(Lock());
  // Mutate tests the hook before calling it, so an empty one switches it off.
  BeforeRename() = std::move(Hook);
}
