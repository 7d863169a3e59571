// The base of every internet component, path macros, version numbers and renaming.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

using TVyxWebAboutVar = String;

class TVyxWebComponent : public TComponent {
  VYX_CLASS(TVyxWebComponent, TComponent)
  VYX_PUBLISHED(TVyxWebComponent)
  using TComponent::TComponent;
  const TVyxWebAboutVar& GetAbout() const { return FAbout; }
  void SetAbout(const TVyxWebAboutVar& Value) { FAbout = Value; }

 private:
  TVyxWebAboutVar FAbout;
};

struct TVyxWebVersionRecord {
  Word Major = 0;
  Word Minor = 0;
  Word Release = 0;
  Word Build = 0;
};

// Replaces the first of %MAIN% (the folder of this library), %SYSTEM% (/usr/lib) and %WINDOWS%
// (/usr) that FileName holds, every occurrence in any case; a name without them is expanded.
String VyxWebGetFullFileName(const String& FileName);
// The file version of a program or library's version resource (a PE file): Version := zeros, false
// when the file does not exist; raises Exception "Can't get file version information for <name>"
// when it has no readable version resource (an ELF program included).
Boolean VyxWebGetFileVersionRecord(const String& FileName, TVyxWebVersionRecord& Version);
// The same as text "Major.Minor.Release.Build"; "0.0.0.0" when the file does not exist.
Boolean VyxWebGetFileVersion(const String& FileName, String& Version);
String VyxWebVersionToStr(const TVyxWebVersionRecord& Version);
// Both read as four numbers separated by "." (missing or non-numeric parts count 0): 0, 1 when A is
// greater, -1 when smaller.
Integer VyxWebCompareVersionNumber(const String& A, const String& B);
// Replaces NewName by OldName in one atomic rename (the old target stays whole when it fails);
// Delayed is true when the rename failed. Linux has no rename at restart, so nothing is scheduled.
Boolean VyxWebRenameFileEx(const String& OldName, const String& NewName, Boolean& Delayed);
void VyxWebClearData(void* P, Integer Size, Byte Value);
// Ends the first process whose program has the file-name part of FileName (case-insensitive): it is
// asked to end (SIGTERM), given 5 s, then killed. False when there is none.
Boolean VyxWebTerminateProcessByName(const String& FileName);
// Starts the expanded FileName with its folder as working folder, without a terminal; a ".bat" or
// ".sh" file goes through /bin/sh. With Wait, returns when it has ended. False when it cannot start.
Boolean VyxWebExecuteFile(const String& FileName, Boolean Wait);
