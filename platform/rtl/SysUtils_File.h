// Files and paths. Names inside the suite are Windows-1252; they are converted to UTF-8 where they
// reach the Linux file system and back to the code page where they come from it.
//
// Only '/' delimits path components: a '\' is an ordinary character of a Linux file name, so code
// that builds paths uses PathDelim. There are no drives: ExtractFileDrive gives "".
#pragma once

#include <memory>

#include "SysUtils.h"  // Exception (this header is also reached from the end of SysUtils.h)
#include "SysUtils_Date.h"
#include "System.h"

inline constexpr Char PathDelim = '/';
inline constexpr const char* DriveDelim = "";
inline constexpr Char PathSep = ':';

// ---- Attributes ----

inline constexpr Integer faReadOnly = 0x01;   // no write permission for the owner
inline constexpr Integer faHidden = 0x02;     // the name starts with '.'
inline constexpr Integer faSysFile = 0x04;    // devices, sockets and pipes
inline constexpr Integer faVolumeID = 0x08;   // never set on Linux
inline constexpr Integer faDirectory = 0x10;
inline constexpr Integer faArchive = 0x20;    // every regular file
inline constexpr Integer faSymLink = 0x40;    // the entry is a symbolic link (the rest describes its target)
inline constexpr Integer faAnyFile = 0x3F;

// ---- Existence, folders, removal ----

Boolean FileExists(const String& FileName);       // a file (or a link to one), not a folder
Boolean DirectoryExists(const String& Directory);  // a folder (or a link to one)
Boolean FileOrDirectoryExists(const String& Name);
Boolean CreateDir(const String& Dir);              // the parent must exist
Boolean ForceDirectories(const String& Dir);       // creates every missing level; raises EInOutError for ""
Boolean RemoveDir(const String& Dir);              // only an empty folder
Boolean DeleteFile(const String& FileName);        // not a folder
// Fails when NewName exists, as on Windows, so that a rename never overwrites a file.
Boolean RenameFile(const String& OldName, const String& NewName);

// ---- Ages and attributes ----

Int64 FileAge(const String& FileName);  // file date (Unix seconds) of the modification time, -1 when missing
Boolean FileAge(const String& FileName, TDateTime& FileDateTime);  // false when missing
Int64 FileGetDate(THandle Handle);      // -1 on error
Integer FileSetDate(const String& FileName, Int64 Age);  // 0 on success, else errno
Int64 FileSizeByName(const String& FileName);  // -1 when missing
// The fa* bits of a file or folder, -1 when missing. Links are followed, and faSymLink added.
Integer FileGetAttr(const String& FileName);
// Only faReadOnly is settable (clears or restores the owner's write permission); 0 or errno.
Integer FileSetAttr(const String& FileName, Integer Attr);
Boolean FileIsReadOnly(const String& FileName);
Boolean FileSetReadOnly(const String& FileName, Boolean ReadOnly);

// ---- Searching ----

struct TSearchRec;
namespace vyx_detail {
struct TFindState;
}

struct TSearchRec {
  Int64 Time = 0;       // file date, as FileAge
  Int64 Size = 0;
  Integer Attr = 0;
  String Name;          // the name alone, in the code page
  Integer ExcludeAttr = 0;
  TDateTime TimeStamp = 0;  // the modification time as a local TDateTime
  std::shared_ptr<vyx_detail::TFindState> FindHandle;
};

// Path is a folder and a mask ("dir/*.txt"); the mask follows the Windows rules (MatchesFileMask).
// Entries with faHidden, faSysFile or faDirectory are only found when Attr asks for that bit; others
// always. "." and ".." come first when folders are asked for; the rest are in case-insensitive name order.
// Return 0 when an entry was found, else a Windows error number: 2 (no such file), 3 (no such folder),
// 18 (no more entries, from FindNext).
Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F);
Integer FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);

VYX_EXCEPTION(EMaskException, Exception)

// Windows file-name masks: '*' any run, '?' one character, case-insensitive on the code page;
// "*.*" and "*" match every name, a mask ending in ".*" also matches names without an extension,
// and one ending in "." matches names without an extension.
Boolean MatchesFileMask(const String& FileName, const String& Mask);
// The Masks unit: '*', '?', and sets "[abc]", "[a-z]", "[!x]" (the '.' is an ordinary character),
// case-insensitive. Raises EMaskException "'%s' is an invalid mask at (%d)" for an unclosed set.
Boolean MatchesMask(const String& FileName, const String& Mask);
// Name as given (relative to the current folder), then in each folder of DirList (separated by PathSep
// or ';'); the first file found, or "" when there is none.
String FileSearch(const String& Name, const String& DirList);

// ---- Path names ----

String ExtractFilePath(const String& FileName);  // up to and including the last '/'
String ExtractFileDir(const String& FileName);   // without it, except for the root "/"
String ExtractFileName(const String& FileName);
// From the last '.' of the name, with the dot; a name that starts with its only dots (".bashrc")
// has no extension, so ChangeFileExt keeps it whole.
String ExtractFileExt(const String& FileName);
String ExtractFileDrive(const String& FileName);  // always "" (no drives)
String ChangeFileExt(const String& FileName, const String& Extension);
String ChangeFilePath(const String& FileName, const String& Path);
// Absolute, with "." and ".." and doubled delimiters resolved; links are not followed.
// A trailing delimiter is kept.
String ExpandFileName(const String& FileName);
// DestName relative to the folder of BaseName ("/a/b/" or "/a/b/x.txt"): "../c/d.txt".
String ExtractRelativePath(const String& BaseName, const String& DestName);
// "" (the current folder) stays "", so that appending a name to it never reaches the root.
String IncludeTrailingPathDelimiter(const String& S);
String ExcludeTrailingPathDelimiter(const String& S);  // the root "/" stays
String IncludeTrailingBackslash(const String& S);      // same as ...PathDelimiter
String ExcludeTrailingBackslash(const String& S);
Boolean IsPathDelimiter(const String& S, Integer Index);  // 1-based
String GetCurrentDir();
Boolean SetCurrentDir(const String& Dir);
// The folder for temporary files ($TMPDIR, else /tmp), with a trailing '/'.
String GetTempDir();
// Creates a new empty file with a unique name (mkstemp) in Dir (GetTempDir when ""), named
// Prefix + random + Extension, and returns its name; raises EInOutError when it cannot.
String CreateTempFile(const String& Dir = "", const String& Prefix = "vyx", const String& Extension = "");

// ---- Handles (file descriptors) ----

inline constexpr Integer fmOpenRead = 0x0000;
inline constexpr Integer fmOpenWrite = 0x0001;
inline constexpr Integer fmOpenReadWrite = 0x0002;
inline constexpr Integer fmShareCompat = 0x0000;
inline constexpr Integer fmShareExclusive = 0x0010;  // share modes are advisory locks (flock)
inline constexpr Integer fmShareDenyWrite = 0x0020;
inline constexpr Integer fmShareDenyRead = 0x0030;
inline constexpr Integer fmShareDenyNone = 0x0040;
inline constexpr THandle feInvalidHandle = THandle(-1);
inline constexpr Integer fsFromBeginning = 0;
inline constexpr Integer fsFromCurrent = 1;
inline constexpr Integer fsFromEnd = 2;

// A handle is the file descriptor; feInvalidHandle on failure (errno tells why).
// FileCreate truncates or creates (rights 0666 less the umask) and opens for reading and writing.
THandle FileCreate(const String& FileName);
THandle FileCreate(const String& FileName, Integer Rights);
// Mode is an fmOpen* value or'ed with an fmShare* value. Share modes are advisory locks (flock), taken
// without waiting: fmShareExclusive, and fmShareDenyRead/Write with write access, lock exclusively; a
// deny mode with read access only takes a shared lock. A file locked against the mode fails to open.
THandle FileOpen(const String& FileName, LongWord Mode);
// Byte counts, -1 on error.
Integer FileRead(THandle Handle, void* Buffer, LongWord Count);
Integer FileWrite(THandle Handle, const void* Buffer, LongWord Count);
Int64 FileSeek(THandle Handle, Int64 Offset, Integer Origin);  // the new position, -1 on error
Boolean FileTruncate(THandle Handle, Int64 Size);
Boolean FileFlush(THandle Handle);  // fsync
void FileClose(THandle Handle);

// ---- Linux boundary ----

// The code-page name as the UTF-8 bytes the file system uses, and back.
std::string FileNameToOS(const String& FileName);
String FileNameFromOS(const std::string& OSName);
