// WinReg: the registry functions of advapi32 on the emulated registry.
//
// Each root key is one text file in the .reg format ("Windows Registry Editor Version 5.00", UTF-16LE
// with a byte-order mark, CR LF) named like the root ("HKEY_CURRENT_USER.reg") in the folder that
// VyxRegistryDir() names: $VYX_REGISTRY_DIR, else $XDG_CONFIG_HOME/vyx/registry, else
// ~/.config/vyx/registry. Key and value names compare case-insensitively on the code page and keep
// the case they were created with. Every change is written at once: to a temporary file that is
// flushed and renamed over the old one, under an exclusive lock (flock on "<root>.reg.lock"), so a
// crash or a second process never leaves a half-written file; a file that another process changed
// (its size, time or inode differ) is read again before the next operation.
//
// The functions are the ANSI forms: names and REG_SZ / REG_EXPAND_SZ / REG_MULTI_SZ data are
// code-page bytes. The tree keeps what the file holds (UTF-16), so a name or value outside the code
// page reads as '?' here but stays as it was on disk. A code-page name that only matches after
// conversion (an enumerated "??" for a Cyrillic name) still opens, reads and deletes its entry when it
// is the only one, but setting a value or creating a key under it is refused (ERROR_ALREADY_EXISTS),
// never merged. Errors are Win32 numbers, as the functions return.
//
// A damaged file is never read quietly: a file without the header line is refused whole, any other
// line that cannot be read is skipped, and each is reported in VyxRegFileErrors. The file stays as
// it is until a change is written; then its old bytes are kept beside it and the report says where.
#pragma once

#include <functional>
#include <vector>

#include "SysUtils.h"
#include "Windows.h"

using HKEY = uintptr_t;
using REGSAM = DWORD;
using PHKEY = HKEY*;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_RESOURCE_LIST = 8;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM DELETE_ACCESS = 0x00010000;  // the DELETE right
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;  // $20019
constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;                    // $20006
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;

// The key names of the root files ("HKEY_LOCAL_MACHINE"); "" for a handle that is no root.
String VyxRegRootName(HKEY Root);
// The folder of the root files, as the environment names it now.
String VyxRegistryDir();

// Opening and closing keys. SubKey is relative to Key; "" (or nullptr) opens Key itself again.
// Names are separated by '\'; a leading '\' is an error as in Win32 (ERROR_BAD_PATHNAME).
LONG RegOpenKeyEx(HKEY Key, const char* SubKey, DWORD Options, REGSAM Desired, PHKEY Result);
LONG RegCreateKeyEx(HKEY Key, const char* SubKey, DWORD Reserved, const char* Class, DWORD Options,
                    REGSAM Desired, void* SecurityAttributes, PHKEY Result, DWORD* Disposition);
LONG RegOpenKey(HKEY Key, const char* SubKey, PHKEY Result);
LONG RegCreateKey(HKEY Key, const char* SubKey, PHKEY Result);
LONG RegCloseKey(HKEY Key);
// Every change is already on disk; this only checks the handle.
LONG RegFlushKey(HKEY Key);
// Deletes SubKey, which must have no subkeys of its own (ERROR_ACCESS_DENIED otherwise, as on NT).
LONG RegDeleteKey(HKEY Key, const char* SubKey);
LONG RegDeleteValue(HKEY Key, const char* ValueName);

// Values. Data may be nullptr to ask for the type and size only. When the buffer is too small,
// ERROR_MORE_DATA with the needed size in *DataSize. Value name "" (or nullptr) is the default value.
LONG RegQueryValueEx(HKEY Key, const char* ValueName, DWORD* Reserved, DWORD* Type, Byte* Data, DWORD* DataSize);
LONG RegSetValueEx(HKEY Key, const char* ValueName, DWORD Reserved, DWORD Type, const Byte* Data, DWORD DataSize);

// Enumeration: subkeys in name order without regard to case, as Windows gives them; values in creation
// order. Name buffers take the terminating zero; *NameSize is in and out.
LONG RegEnumKeyEx(HKEY Key, DWORD Index, char* Name, DWORD* NameSize, DWORD* Reserved, char* Class,
                  DWORD* ClassSize, void* LastWriteTime);
LONG RegEnumValue(HKEY Key, DWORD Index, char* ValueName, DWORD* ValueNameSize, DWORD* Reserved, DWORD* Type,
                  Byte* Data, DWORD* DataSize);
LONG RegQueryInfoKey(HKEY Key, char* Class, DWORD* ClassSize, DWORD* Reserved, DWORD* SubKeys,
                     DWORD* MaxSubKeyLen, DWORD* MaxClassLen, DWORD* Values, DWORD* MaxValueNameLen,
                     DWORD* MaxValueLen, DWORD* SecurityDescriptor, void* LastWriteTime);

// ---- Access rights ----------------------------------------------------------------------------
// A simple access list: Allowed is the most a caller may ask for on the key Path (names separated
// by '\', relative to Root) and every key below it; the deepest rule wins. Opening with rights
// beyond it fails with ERROR_ACCESS_DENIED, and so does creating a subkey, setting or deleting a
// value or deleting a key where the rule does not allow it. Rules live in this process only.
void VyxRegSetKeyAccess(HKEY Root, const String& Path, REGSAM Allowed);
void VyxRegRemoveKeyAccess(HKEY Root, const String& Path);
void VyxRegClearKeyAccess();

// ---- Files ------------------------------------------------------------------------------------
// The whole tree of a root as .reg text (code-page text, CR LF), and the file it lives in.
String VyxRegExportText(HKEY Root);
String VyxRegFileName(HKEY Root);
// A problem met reading a root's file: the file, its line (1 for the first; 0 when the report is
// about the file as a whole) and what was wrong.
struct TVyxRegError {
  String FileName;
  Integer Line = 0;
  String Message;
};
// "file:line: message", or "file: message" for line 0.
String VyxRegErrorText(const TVyxRegError& E);
// The problems of the root's file as last read (empty for a sound file), and, after a damaged file
// was replaced, where its old bytes went.
std::vector<TVyxRegError> VyxRegFileErrors(HKEY Root);
// True while the root's file, as it is on disk, holds something that could not be read.
bool VyxRegFileDamaged(HKEY Root);
// Copies the values and subkeys of From into To (which must not lie below From) exactly as stored,
// names and text outside the code page included; both handles need the rights a copy uses.
LONG VyxRegCopyTree(HKEY From, HKEY To);
// Forgets every cached root, so the next call reads the files again (after the folder changed).
void VyxRegResetCache();

// Called after the temporary file is written and flushed and before it replaces the old one; lets
// a test stop a writer at its most delicate moment.
using TVyxRegWriteHook = std::function<void(const String& TempFileName)>;
void VyxRegSetBeforeRenameHook(TVyxRegWriteHook Hook);
