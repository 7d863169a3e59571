/*
 * Reads facts about the running system and returns plain values, with a zero time, an empty string
 * or a fixed word standing for failure. No state is kept between calls. The boot time is derived
 * from the uptime, the folder listing asks for one folder at a time, and the temporary path goes
 * through the long-name lookup, which climbs the path by recursion and searches the directories.
 */
#include "VyxSysInfoProcs.h"

#include <dirent.h>

#include "ShlObj.h"

TDateTime VyxSysTimeElapsedSinceBoot() {
  Double up = 0;
  if (!VyxHost().Uptime(up) || up <= 0) return 0;
  // The uptime is divided from seconds into days, the unit of TDateTime: 43200 becomes 0.5.
  return up / SecsPerDay;
}

TDateTime VyxSysLastBootTime() {
  TDateTime e = VyxSysTimeElapsedSinceBoot();
  return e > 0 ? Now() - e : 0;
}

void VyxSysEnvironment(TStrings* Strings) {
  if (!Strings) return;
  Strings->BeginUpdate();
  Strings->Clear();
  char* block = GetEnvironmentStrings();
  // The block is a run of zero-terminated strings closed by an empty one, so strlen + 1 steps to
  // the next entry.
  for (const char* p = block; p && *p; p += strlen(p) + 1) Strings->Add(p);
  FreeEnvironmentStrings(block);
  Strings->EndUpdate();
}

String VyxSysGetSpecialFolderPath(TVyxSysSystemFolder Folder) {
  if (Integer(Folder) < 0 || Integer(Folder) >= VyxSysSystemFolderCount) return String();
  PItemIDList list = nullptr;
  if (SHGetSpecialFolderLocation(0, VyxSysFolderCSIDL[Folder], &list) != S_OK) return String();
  char path[MAX_PATH + 1] = {};
  String r = SHGetPathFromIDList(list, path) ? String(path) : String();
  ILFree(list);
  return r;
}

void VyxSysSystemFolders(TStrings* Strings) {
  if (!Strings) return;
  for (Integer i = 0; i < VyxSysSystemFolderCount; ++i)
    Strings->Add(sVyxSysFolder[i] + "=" + VyxSysGetSpecialFolderPath(TVyxSysSystemFolder(i)));
}

String VyxSysInfoProcs::VyxSysComputerName() {
  char name[16] = {};
  DWORD size = sizeof name;
  return GetComputerName(name, &size) ? String(name, size) : String(sVyxSysUnknown);
}

String VyxSysUserName() {
  char name[64] = {};
  DWORD size = 63;
  if (!GetUserName(name, &size) || size == 0) return sVyxSysUnknown;
  return String(name, size - 1);  // the length counts the terminating zero
}

String VyxSysTempPath() {
  char buf[MAX_PATH + 1] = {};
  DWORD n = GetTempPath(MAX_PATH, buf);
  // A result above MAX_PATH is the size the call wanted, not a length it stored.
  if (n == 0 || n > MAX_PATH) return String();
  return VyxSysGetLongPathName(String(buf, n));
}

namespace {
// The entry of Dir whose name is Name, compared literally (no wildcards).
bool FindEntry(const String& Dir, const String& Name, String& Stored) {
  DIR* d = opendir(FileNameToOS(Dir.empty() ? String("/") : Dir).c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    String n = FileNameFromOS(e->d_name);
    if (n == Name) {
      Stored = n;
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}
}  // namespace

String VyxSysGetLongPathName(const String& FileName) {
  if (FileName.empty()) return String();
  if (FileName[0] != PathDelim) return FileName;
  // Ends the recursion. With "" for the root, "/tmp" comes out as "" + "/" + "tmp", without a
  // doubled slash.
  if (FileName == "/") return String();
  String dir = ExtractFileDir(FileName);
  String name = ExtractFileName(FileName);
  if (FileName.back() == PathDelim) {
    dir = ExcludeTrailingPathDelimiter(FileName);
    name.clear();
  }
  String p = VyxSysGetLongPathName(dir);
  if (name.empty()) return p + PathDelim;
  String stored;
  if (FindEntry(dir, name, stored)) return p + PathDelim + stored;
  return p + PathDelim + name;
}
