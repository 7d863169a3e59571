// VyxSysInfoProcs: boot time, environment, special folders, computer and user name and the
// temporary folder. None of them raises on a platform failure.
#pragma once

#include "Classes.h"
#include "VyxSysBase.h"

// Days since boot as a time span; 0 when unknown.
TDateTime VyxSysTimeElapsedSinceBoot();
// Now minus the time since boot; 0 when unknown.
TDateTime VyxSysLastBootTime();
// Clears Strings and adds "NAME=value" for each entry of the process environment, in order.
void VyxSysEnvironment(TStrings* Strings);
// "" when the folder has no file-system path (a virtual folder, or one that does not exist).
String VyxSysGetSpecialFolderPath(TVyxSysSystemFolder Folder);
// Appends (without clearing) one "Name=path" line a folder, in enumeration order.
void VyxSysSystemFolders(TStrings* Strings);
String VyxSysUserName();  // "Unknown" when it cannot be read
String VyxSysTempPath();
// The stored spelling of each component of an existing absolute path (Linux has no short names, so
// a path comes back as written); a missing last component keeps its spelling, "" stays "", "/"
// becomes "", and a relative path is returned unchanged.
String VyxSysGetLongPathName(const String& FileName);

namespace VyxSysInfoProcs {
// As the global VyxSysComputerName: the NetBIOS name, or "Unknown".
String VyxSysComputerName();
}  // namespace VyxSysInfoProcs
