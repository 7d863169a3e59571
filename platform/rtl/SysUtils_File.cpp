/*
 * Implements file, folder, path-name and handle routines with Delphi semantics on top of POSIX
 * calls. Names travel as ANSI strings and become UTF-8 only for a system call; names the system
 * returns are converted back. Existence, age and size queries share one stat helper that follows
 * links, while attribute queries look at the link first. FindFirst reads the matching part of a
 * folder into a sorted snapshot owned by the search record, FindNext steps through it, and
 * FindClose releases it. Most failures come back as a return value, often with errno still set,
 * and a few routines throw.
 */
#include "SysUtils_File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CodePage.h"
#include "SysUtils.h"

VYX_IMPLEMENT_CLASS(EMaskException)

std::string FileNameToOS(const String& FileName) { return AnsiToUtf8(FileName); }
String FileNameFromOS(const std::string& OSName) { return Utf8ToAnsi(OSName); }

namespace {

// Follows symbolic links, so a dangling link counts as missing. An empty name fails without a
// system call.
bool Stat(const String& Name, struct stat& St) {
  return !Name.empty() && ::stat(FileNameToOS(Name).c_str(), &St) == 0;
}

// Goes through UTC so that the local offset is the one in force when the file was changed.
// Nanoseconds are cut, not rounded: 1999999 ns adds 1 ms.
TDateTime MTimeToDateTime(const struct stat& St) {
  const TDateTime ut = IncMilliSecond(UnixToDateTime(Int64(St.st_mtim.tv_sec)), St.st_mtim.tv_nsec / 1000000);
  return UniversalTimeToLocal(ut);
}

// The size test keeps "." out and the comparison keeps ".." out; other names with a leading dot,
// even "...", are hidden.
bool IsHiddenName(const String& Name) { return Name.size() > 1 && Name[0] == '.' && Name != ".."; }

// Name must be the bare file name, since only its first characters decide faHidden. For a link St
// describes the target, so a link to a folder carries both faDirectory and faSymLink.
Integer AttrOf(const String& Name, const struct stat& St, bool IsLink) {
  Integer a = 0;
  if (S_ISDIR(St.st_mode)) a |= faDirectory;
  else if (S_ISREG(St.st_mode)) a |= faArchive;
  else a |= faSysFile;
  // Looks at the owner's write bit alone, whoever runs the process; FileSetAttr sets that same bit
  // when it clears faReadOnly.
  if (!(St.st_mode & S_IWUSR)) a |= faReadOnly;
  if (IsHiddenName(Name)) a |= faHidden;
  if (IsLink) a |= faSymLink;
  return a;
}

}  // namespace

// ---- Existence, folders, removal ----

Boolean FileExists(const String& FileName) {
  // Anything that is not a folder counts as a file here, devices and sockets included.
  struct stat st;
  return Stat(FileName, st) && !S_ISDIR(st.st_mode);
}

Boolean DirectoryExists(const String& Directory) {
  struct stat st;
  return Stat(Directory, st) && S_ISDIR(st.st_mode);
}

Boolean FileOrDirectoryExists(const String& Name) {
  struct stat st;
  return Stat(Name, st);
}

// The umask narrows 0777. The parent must exist already; ForceDirectories creates the missing
// levels.
Boolean CreateDir(const String& Dir) { return !Dir.empty() && ::mkdir(FileNameToOS(Dir).c_str(), 0777) == 0; }

Boolean ForceDirectories(const String& Dir) {
  if (Dir.empty()) throw EInOutError("Unable to create directory");
  const String d = ExcludeTrailingPathDelimiter(Dir);
  // Create each level from the first missing one down, without recursion.
  for (size_t p = d[0] == '/' ? 1 : 0; p <= d.size(); ++p) {
    // Stops at each slash and at the end of the string: "/a/b" yields "/a", then "/a/b". Starting
    // at 1 for an absolute path skips the root.
    if (p != d.size() && d[p] != '/') continue;
    const String part = d.substr(0, p);
    if (part.empty() || DirectoryExists(part)) continue;
    // Another process may create the folder between the test above and mkdir. EEXIST is therefore
    // accepted, but only if what exists there is a folder.
    if (::mkdir(FileNameToOS(part).c_str(), 0777) != 0 && !(errno == EEXIST && DirectoryExists(part)))
      return false;
  }
  return DirectoryExists(d);
}

Boolean RemoveDir(const String& Dir) {
  return !Dir.empty() && ::rmdir(FileNameToOS(ExcludeTrailingPathDelimiter(Dir)).c_str()) == 0;
}

Boolean DeleteFile(const String& FileName) {
  // The folder test follows links, so a link to a folder is refused too. For other links unlink
  // removes the link and leaves its target.
  if (FileName.empty() || DirectoryExists(FileName)) return false;
  return ::unlink(FileNameToOS(FileName).c_str()) == 0;
}

Boolean RenameFile(const String& OldName, const String& NewName) {
  if (OldName.empty() || NewName.empty()) return false;
  const std::string from = FileNameToOS(OldName), to = FileNameToOS(NewName);
  // RENAME_NOREPLACE makes the kernel refuse an existing target in the same step as the rename; a
  // plain rename would silently replace it.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two codes come back when the file system or kernel lacks the flag. Other errors, EEXIST
  // among them, are final and stay in errno.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE.
  struct stat st;
  // lstat rather than stat, so that a dangling link at the new name also counts as taken. errno is
  // set to what renameat2 would have reported.
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// ---- Ages and attributes ----

Int64 FileAge(const String& FileName) {
  // The result is raw Unix seconds, not local time; a missing file or a folder gives -1.
  struct stat st;
  if (!Stat(FileName, st) || S_ISDIR(st.st_mode)) return -1;
  return Int64(st.st_mtim.tv_sec);
}

Boolean FileAge(const String& FileName, TDateTime& FileDateTime) {
  struct stat st;
  // On failure FileDateTime keeps its former value.
  if (!Stat(FileName, st) || S_ISDIR(st.st_mode)) return false;
  FileDateTime = MTimeToDateTime(st);
  return true;
}

Int64 FileGetDate(THandle Handle) {
  struct stat st;
  if (::fstat(int(Handle), &st) != 0) return -1;
  return Int64(st.st_mtim.tv_sec);
}

Integer FileSetDate(const String& FileName, Int64 Age) {
  timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time alone; only the modification time changes. The function returns 0 or
  // the errno value.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time_t(Age);
  times[1].tv_nsec = 0;
  if (::utimensat(AT_FDCWD, FileNameToOS(FileName).c_str(), times, 0) != 0) return errno;
  return 0;
}

Int64 FileSizeByName(const String& FileName) {
  struct stat st;
  if (!Stat(FileName, st) || S_ISDIR(st.st_mode)) return -1;
  return Int64(st.st_size);
}

Integer FileGetAttr(const String& FileName) {
  if (FileName.empty()) return -1;
  // The trailing slash has to go, because lstat on "link/" would resolve the link and faSymLink
  // would be lost.
  const std::string os = FileNameToOS(ExcludeTrailingPathDelimiter(FileName));
  struct stat lst, st;
  if (::lstat(os.c_str(), &lst) != 0) return -1;
  const bool link = S_ISLNK(lst.st_mode);
  if (link && ::stat(os.c_str(), &st) != 0) st = lst;  // a dangling link describes itself
  else if (!link) st = lst;
  // The slash is dropped here as well, otherwise the extracted name of "/home/.cfg/" would be
  // empty and faHidden would be missed.
  return AttrOf(ExtractFileName(ExcludeTrailingPathDelimiter(FileName)), st, link);
}

Integer FileSetAttr(const String& FileName, Integer Attr) {
  struct stat st;
  if (!Stat(FileName, st)) return errno ? errno : ENOENT;
  // Drops the file type bits and keeps the permissions with setuid, setgid and sticky.
  mode_t mode = st.st_mode & 07777;
  // faReadOnly is the one attribute applied; the others are ignored. Setting it clears all three
  // write bits, clearing it restores only the owner's: 0664 becomes 0444, then 0644.
  if (Attr & faReadOnly) mode &= mode_t(~(S_IWUSR | S_IWGRP | S_IWOTH));
  else mode |= S_IWUSR;
  if (::chmod(FileNameToOS(FileName).c_str(), mode) != 0) return errno;
  return 0;
}

Boolean FileIsReadOnly(const String& FileName) {
  const Integer a = FileGetAttr(FileName);
  // -1 has every bit set, so without the first test a missing file would look read-only.
  return a != -1 && (a & faReadOnly);
}

Boolean FileSetReadOnly(const String& FileName, Boolean ReadOnly) {
  const Integer a = FileGetAttr(FileName);
  if (a == -1) return false;
  return FileSetAttr(FileName, ReadOnly ? (a | faReadOnly) : (a & ~faReadOnly)) == 0;
}

// ---- Masks ----

namespace {

// A compiled mask: each token matches one character, except AnyRun which matches any run.
struct TMaskToken {
  enum TKind { Literal, AnyOne, AnyRun, Set } Kind;
  // Used by Literal tokens and stored already folded.
  char Ch = 0;
  // Used by Set tokens: one bit for each byte value, tested with the folded character.
  std::bitset<256> Chars{};
  explicit TMaskToken(TKind K, char C = 0) : Kind(K), Ch(C) {}
};

// Makes matching case-insensitive. Mask and name must both pass through it, or a lower-case letter
// on one side would never match.
char Fold(char C) { return CharUpper1252(C); }

// With Sets false a '[' is an ordinary character, so names containing brackets can be matched and
// no mask is rejected.
std::vector<TMaskToken> CompileMask(const String& Mask, bool Sets) {
  std::vector<TMaskToken> t;
  for (size_t i = 0; i < Mask.size(); ++i) {
    const char c = Mask[i];
    if (c == '*') {
      // Adjacent stars collapse into one token: "a**b" compiles like "a*b".
      if (t.empty() || t.back().Kind != TMaskToken::AnyRun) t.emplace_back(TMaskToken::AnyRun);
    } else if (c == '?') {
      t.emplace_back(TMaskToken::AnyOne);
    } else if (c == '[' && Sets) {
      const size_t start = i;
      TMaskToken s(TMaskToken::Set);
      ++i;
      bool negate = false;
      if (i < Mask.size() && Mask[i] == '!') {
        negate = true;
        ++i;
      }
      bool closed = false;
      for (; i < Mask.size(); ++i) {
        // A ']' directly after the opening closes the set at once: "[]" matches no character and
        // "[!]" matches any.
        if (Mask[i] == ']') {
          closed = true;
          break;
        }
        unsigned lo = Byte(Fold(Mask[i])), hi = lo;
        // A dash makes a range only when an end other than ']' follows, so in "[a-]" the dash is a
        // member itself. Reversed ends are swapped: "[z-a]" equals "[a-z]".
        if (i + 2 < Mask.size() && Mask[i + 1] == '-' && Mask[i + 2] != ']') {
          hi = Byte(Fold(Mask[i + 2]));
          i += 2;
          if (lo > hi) std::swap(lo, hi);
        }
        // The counter is wider than a byte so that a range ending at 255 terminates.
        for (unsigned k = lo; k <= hi; ++k) s.Chars.set(k);
      }
      // The position in the message is that of the opening bracket, counted from 1.
      if (!closed) throw EMaskException("'%s' is an invalid mask at (%d)", {Mask, Integer(start + 1)});
      if (negate) s.Chars.flip();
      t.push_back(s);
    } else {
      t.emplace_back(TMaskToken::Literal, Fold(c));
    }
  }
  return t;
}

bool TokenMatches(const TMaskToken& T, char C) {
  switch (T.Kind) {
    case TMaskToken::Literal: return T.Ch == Fold(C);
    case TMaskToken::Set: return T.Chars.test(Byte(Fold(C)));
    // AnyOne ends up here; MatchTokens handles AnyRun before it calls this function.
    default: return true;
  }
}

// Greedy matching with one back-track point: linear in practice, never exponential.
bool MatchTokens(const std::vector<TMaskToken>& T, const String& S) {
  // starT is the latest star and starS the place in S where its run currently ends. On a mismatch
  // the run takes one more character and the tokens after it are tried again. "*ab" on "aab": 'b'
  // fails at index 1, starS becomes 1, and "ab" then matches. Going back to an earlier star could
  // not help, as the latest one can absorb the same characters.
  size_t ti = 0, si = 0, starT = String::npos, starS = 0;
  while (si < S.size()) {
    if (ti < T.size() && T[ti].Kind == TMaskToken::AnyRun) {
      starT = ti++;
      starS = si;
    } else if (ti < T.size() && TokenMatches(T[ti], S[si])) {
      ++ti;
      ++si;
    } else if (starT != String::npos) {
      ti = starT + 1;
      si = ++starS;
    } else {
      return false;
    }
  }
  while (ti < T.size() && T[ti].Kind == TMaskToken::AnyRun) ++ti;
  // The text is used up, so a remaining token that needs a character means failure: "ab?" does not
  // match "ab".
  return ti == T.size();
}

}  // namespace

Boolean MatchesFileMask(const String& FileName, const String& Mask) {
  // "*.*" matches names without a dot too.
  if (Mask == "*" || Mask == "*.*") return true;
  // A final ".*" may also stand for no extension: "read.*" matches "read" here and "read.txt" in
  // the last return.
  if (Mask.size() >= 2 && Mask.compare(Mask.size() - 2, 2, ".*") == 0 &&
      MatchTokens(CompileMask(Mask.substr(0, Mask.size() - 2), false), FileName))
    return true;
  // A final dot asks for a name without any dot: "*." matches "Makefile" but not "a.txt". The
  // masks "." and ".." are names in their own right and are matched literally.
  if (!Mask.empty() && Mask.back() == '.' && Mask != "." && Mask != "..")
    return FileName.find('.') == String::npos &&
           MatchTokens(CompileMask(Mask.substr(0, Mask.size() - 1), false), FileName);
  return MatchTokens(CompileMask(Mask, false), FileName);
}

Boolean MatchesMask(const String& FileName, const String& Mask) {
  return MatchTokens(CompileMask(Mask, true), FileName);
}

// ---- Searching ----

namespace vyx_detail {
struct TFindState {
  struct TEntry {
    String Name;
    Integer Attr;
    Int64 Size;
    Int64 Time;
    TDateTime Stamp;
  };
  std::vector<TEntry> Entries;
  // Index of the entry that the next FillNext call hands out.
  size_t Next = 0;
};
}  // namespace vyx_detail

namespace {
// These carry the values of the Win32 error codes with the same names.
constexpr Integer ERROR_FILE_NOT_FOUND_ = 2;
constexpr Integer ERROR_PATH_NOT_FOUND_ = 3;
constexpr Integer ERROR_NO_MORE_FILES_ = 18;

Integer FillNext(TSearchRec& F) {
  auto* st = F.FindHandle.get();
  // A record that was closed, or whose FindFirst failed, has no state and simply reports the end.
  // The other fields of F are left as they were.
  if (!st || st->Next >= st->Entries.size()) return ERROR_NO_MORE_FILES_;
  const auto& e = st->Entries[st->Next++];
  F.Name = e.Name;
  F.Attr = e.Attr;
  F.Size = e.Size;
  F.Time = e.Time;
  F.TimeStamp = e.Stamp;
  return 0;
}

bool FoldedLess(const String& A, const String& B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned bytes, so accented letters sort after ASCII instead of before it.
    const Byte a = Byte(Fold(A[i])), b = Byte(Fold(B[i]));
    if (a != b) return a < b;
  }
  if (A.size() != B.size()) return A.size() < B.size();
  // Names that differ only in case are ordered by their raw bytes, so distinct names never compare
  // as equal and the listing order is fixed.
  return A < B;
}
}  // namespace

Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F) {
  // Releases the snapshot of an earlier search, so on each error return below F holds none.
  FindClose(F);
  String dir = ExtractFilePath(Path);
  const String mask = ExtractFileName(Path);
  // dir must end with a slash, because entry names are appended to it directly.
  if (dir.empty()) dir = "./";
  if (!DirectoryExists(dir)) return ERROR_PATH_NOT_FOUND_;
  if (mask.empty()) return ERROR_FILE_NOT_FOUND_;
  DIR* d = ::opendir(FileNameToOS(dir).c_str());
  if (!d) return ERROR_PATH_NOT_FOUND_;
  auto state = std::make_shared<vyx_detail::TFindState>();
  // Only these four attributes can exclude an entry, and only when the caller did not ask for
  // them. With Attr = faDirectory, folders and ordinary files are found, while hidden and system
  // entries are skipped.
  F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  while (dirent* de = ::readdir(d)) {
    const String name = FileNameFromOS(de->d_name);
    if (!MatchesFileMask(name, mask)) continue;
    // Built from the raw name, since a name with characters outside the ANSI code page would not
    // survive the conversion there and back.
    const std::string full = FileNameToOS(dir) + de->d_name;
    struct stat lst, st;
    if (::lstat(full.c_str(), &lst) != 0) continue;  // vanished meanwhile
    const bool link = S_ISLNK(lst.st_mode);
    // A link is described by its target, or by itself when the target cannot be read.
    if (!link || ::stat(full.c_str(), &st) != 0) st = lst;
    const Integer a = AttrOf(name, st, link);
    if (a & F.ExcludeAttr) continue;
    const Int64 size = S_ISDIR(st.st_mode) ? 0 : Int64(st.st_size);
    state->Entries.push_back({name, a, size, Int64(st.st_mtim.tv_sec), MTimeToDateTime(st)});
  }
  ::closedir(d);
  // readdir gives no particular order; "." and ".." are put first and the rest sorted without
  // regard to case.
  auto rank = [](const String& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
  std::sort(state->Entries.begin(), state->Entries.end(), [&](const auto& a, const auto& b) {
    const int ra = rank(a.Name), rb = rank(b.Name);
    if (ra != rb) return ra < rb;
    return FoldedLess(a.Name, b.Name);
  });
  if (state->Entries.empty()) return ERROR_FILE_NOT_FOUND_;
  F.FindHandle = std::move(state);
  return FillNext(F);
}

Integer FindNext(TSearchRec& F) { return FillNext(F); }

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }

String FileSearch(const String& Name, const String& DirList) {
  if (Name.empty()) return "";
  // The name as given wins over the list, so a match relative to the current folder is returned
  // first.
  if (FileExists(Name)) return Name;
  size_t start = 0;
  while (start <= DirList.size()) {
    size_t end = DirList.find_first_of(":;", start);
    if (end == String::npos) end = DirList.size();
    const String dir = DirList.substr(start, end - start);
    // Both ':' and ';' separate folders. An empty piece, as in "a::b", is skipped and does not
    // mean the current folder.
    if (!dir.empty()) {
      const String candidate = IncludeTrailingPathDelimiter(dir) + Name;
      if (FileExists(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}

// ---- Path names ----

namespace {
size_t LastSlash(const String& S) { return S.rfind('/'); }
}  // namespace

String ExtractFilePath(const String& FileName) {
  const size_t p = LastSlash(FileName);
  return p == String::npos ? String() : FileName.substr(0, p + 1);
}

String ExtractFileDir(const String& FileName) {
  size_t p = LastSlash(FileName);
  if (p == String::npos) return "";
  // Drop the delimiter unless it is the root or one of a doubled pair.
  if (p > 0 && FileName[p - 1] != '/') return FileName.substr(0, p);
  // "/a" gives "/", and "a//b" gives "a//".
  return FileName.substr(0, p + 1);
}

String ExtractFileName(const String& FileName) {
  const size_t p = LastSlash(FileName);
  return p == String::npos ? FileName : FileName.substr(p + 1);
}

// Where the extension starts, or npos. A dot that begins the name (".bashrc", "..") starts none.
static size_t ExtStart(const String& FileName) {
  // If the last of these characters is a slash, the dot belongs to a folder: "dir.d/file" has no
  // extension.
  const size_t p = FileName.find_last_of("./");
  if (p == String::npos || FileName[p] != '.') return String::npos;
  const size_t nameStart = FileName.rfind('/', p);
  const size_t first = nameStart == String::npos ? 0 : nameStart + 1;
  // True when nothing but dots stands from the start of the name up to p. ".bashrc" has p = 0 and
  // its first other character at 1, so none; ".a.txt" has p = 2 and gives ".txt". For ".." the
  // search returns npos, which exceeds any p.
  return FileName.find_first_not_of('.', first) > p ? String::npos : p;
}

String ExtractFileExt(const String& FileName) {
  const size_t p = ExtStart(FileName);
  return p == String::npos ? String() : FileName.substr(p);
}

String ExtractFileDrive(const String&) { return ""; }

String ChangeFileExt(const String& FileName, const String& Extension) {
  const size_t p = ExtStart(FileName);
  // Extension is appended as given and must bring its own dot; an empty one strips the old
  // extension.
  return FileName.substr(0, p == String::npos ? FileName.size() : p) + Extension;
}

String ChangeFilePath(const String& FileName, const String& Path) {
  return IncludeTrailingPathDelimiter(Path) + ExtractFileName(FileName);
}

String ExpandFileName(const String& FileName) {
  if (FileName.empty()) return "";
  // Works on the text alone, so the path need not exist and links are not resolved. With "/home/u"
  // current, "../x/./y/" becomes "/home/x/y/".
  const String full = FileName[0] == '/' ? FileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + FileName;
  std::vector<String> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == String::npos) end = full.size();
    const String part = full.substr(start, end - start);
    if (part == "..") {
      // A ".." at the root has nothing to remove and is dropped: "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  String r;
  for (const String& p : parts) r += "/" + p;
  // Keeps a trailing slash, which tells ExtractRelativePath that the last part is a folder.
  if (r.empty() || full.back() == '/') r += "/";
  return r;
}

String ExtractRelativePath(const String& BaseName, const String& DestName) {
  // BaseName needs a trailing slash to count as a folder; otherwise its last part is taken for a
  // file name and dropped.
  const String base = ExtractFilePath(ExpandFileName(BaseName));
  const String dest = ExpandFileName(DestName);
  auto split = [](const String& S) {
    std::vector<String> v;
    size_t start = 1;
    while (start < S.size()) {
      size_t end = S.find('/', start);
      if (end == String::npos) break;  // the last piece is the file name
      v.push_back(S.substr(start, end - start));
      start = end + 1;
    }
    return v;
  };
  const std::vector<String> b = split(base), d = split(dest);
  size_t common = 0;
  while (common < b.size() && common < d.size() && b[common] == d[common]) ++common;
  // One "../" for each base folder below the common part, then down to the target: from "/a/b/" to
  // "/a/c/f.txt" gives "../c/f.txt".
  String r;
  for (size_t i = common; i < b.size(); ++i) r += "../";
  for (size_t i = common; i < d.size(); ++i) r += d[i] + "/";
  return r + ExtractFileName(dest);
}

String IncludeTrailingPathDelimiter(const String& S) {
  // An empty string stays empty; adding a slash would turn it into the root.
  if (S.empty() || S.back() == '/') return S;
  return S + '/';
}

String ExcludeTrailingPathDelimiter(const String& S) {
  // The size test keeps the root "/" intact. A single slash is removed, so "a//" becomes "a/".
  if (S.size() > 1 && S.back() == '/') return S.substr(0, S.size() - 1);
  return S;
}

String IncludeTrailingBackslash(const String& S) { return IncludeTrailingPathDelimiter(S); }
String ExcludeTrailingBackslash(const String& S) { return ExcludeTrailingPathDelimiter(S); }

Boolean IsPathDelimiter(const String& S, Integer Index) {
  // Index counts from 1; positions outside the string give false.
  return Index >= 1 && size_t(Index) <= S.size() && S[size_t(Index) - 1] == '/';
}

String GetCurrentDir() {
  std::vector<char> buf(4096);
  while (!::getcwd(buf.data(), buf.size())) {
    // ERANGE means the path did not fit, so the buffer doubles and the call is repeated. Other
    // errors, or a buffer already above 1 MiB, give an empty string.
    if (errno != ERANGE || buf.size() > (1u << 20)) return "";
    buf.resize(buf.size() * 2);
  }
  return FileNameFromOS(buf.data());
}

Boolean SetCurrentDir(const String& Dir) { return !Dir.empty() && ::chdir(FileNameToOS(Dir).c_str()) == 0; }

String GetTempDir() {
  const char* env = std::getenv("TMPDIR");
  String dir = env && *env ? FileNameFromOS(env) : String("/tmp");
  if (!DirectoryExists(dir)) dir = "/tmp";
  return IncludeTrailingPathDelimiter(dir);
}

String CreateTempFile(const String& Dir, const String& Prefix, const String& Extension) {
  const String dir = IncludeTrailingPathDelimiter(Dir.empty() ? GetTempDir() : Dir);
  // mkostemps requires exactly six X before the suffix and writes the chosen letters over them, so
  // tmpl holds the real name afterwards.
  std::string tmpl = FileNameToOS(dir + Prefix) + "XXXXXX";
  const std::string ext = FileNameToOS(Extension);
  tmpl += ext;
  // The suffix length is in UTF-8 bytes, hence ext rather than Extension. The empty file stays on
  // disk for the caller to use and delete.
  const int fd = ::mkostemps(tmpl.data(), int(ext.size()), O_CLOEXEC);
  if (fd < 0) throw EInOutError("Cannot create a temporary file in " + dir);
  ::close(fd);
  return FileNameFromOS(tmpl);
}

// ---- Handles ----

namespace {
// Takes over Fd: it is either returned as a handle or closed. A negative Fd passes through with
// the errno of the failed open.
THandle LockOrClose(int Fd, LongWord Mode) {
  if (Fd < 0) return feInvalidHandle;
  // The same rule as TFileStream's, so that both see each other's locks.
  int op = 0;
  // flock knows only shared and exclusive locks. Exclusive mode takes the latter; the two deny
  // modes share among readers and are exclusive for writers; other modes take none.
  const LongWord share = Mode & 0xF0, access = Mode & 3;
  if (share == LongWord(fmShareExclusive)) op = LOCK_EX;
  else if (share == LongWord(fmShareDenyRead) || share == LongWord(fmShareDenyWrite))
    op = access == LongWord(fmOpenRead) ? LOCK_SH : LOCK_EX;
  // LOCK_NB makes a conflicting lock fail at once instead of waiting.
  if (op && ::flock(Fd, op | LOCK_NB) != 0) {
    // close may overwrite errno, and the caller needs the reason the lock failed.
    const int e = errno;
    ::close(Fd);
    errno = e;
    return feInvalidHandle;
  }
  return THandle(Fd);
}
}  // namespace

THandle FileCreate(const String& FileName) { return FileCreate(FileName, 0666); }

THandle FileCreate(const String& FileName, Integer Rights) {
  // An existing file is emptied. Rights of 0 mean 0666, and the umask narrows either value.
  const int fd = ::open(FileNameToOS(FileName).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
                        mode_t(Rights ? Rights : 0666));
  return fd < 0 ? feInvalidHandle : THandle(fd);
}

THandle FileOpen(const String& FileName, LongWord Mode) {
  // O_CLOEXEC keeps the descriptor from leaking into programs this process starts.
  int flags = O_CLOEXEC;
  switch (Mode & 3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  if (FileName.empty()) {
    errno = ENOENT;
    return feInvalidHandle;
  }
  return LockOrClose(::open(FileNameToOS(FileName).c_str(), flags), Mode);
}

Integer FileRead(THandle Handle, void* Buffer, LongWord Count) {
  // read may deliver less than asked, as pipes do, so the loop goes on until Count bytes or the
  // end of the data.
  size_t done = 0;
  while (done < Count) {
    const ssize_t n = ::read(int(Handle), static_cast<char*>(Buffer) + done, Count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes already read are returned in preference to the error; -1 means that nothing was
      // read.
      return done ? Integer(done) : -1;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return Integer(done);
}

Integer FileWrite(THandle Handle, const void* Buffer, LongWord Count) {
  size_t done = 0;
  while (done < Count) {
    const ssize_t n = ::write(int(Handle), static_cast<const char*>(Buffer) + done, Count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Unlike in FileRead, an error gives -1 even when part of the buffer has already been
      // written.
      return -1;
    }
    done += size_t(n);
  }
  return Integer(done);
}

Int64 FileSeek(THandle Handle, Int64 Offset, Integer Origin) {
  // An Origin other than these two counts from the start. The result is the new position, or -1 on
  // failure.
  const int whence = Origin == fsFromCurrent ? SEEK_CUR : Origin == fsFromEnd ? SEEK_END : SEEK_SET;
  return Int64(::lseek(int(Handle), off_t(Offset), whence));
}

// A Size beyond the present end extends the file with zero bytes; the file position does not move.
Boolean FileTruncate(THandle Handle, Int64 Size) { return ::ftruncate(int(Handle), off_t(Size)) == 0; }

Boolean FileFlush(THandle Handle) { return ::fsync(int(Handle)) == 0; }

void FileClose(THandle Handle) {
  // The invalid handle is ignored, so the result of a failed open may be passed here.
  if (Handle != feInvalidHandle) ::close(int(Handle));
}
