/*
 * Offers helpers for file names, version numbers and processes on top of POSIX calls and the
 * Windows version functions. VyxWebExecuteFile passes its argument through VyxWebGetFullFileName
 * first, so a program can be named with a placeholder such as %MAIN%. The version functions share
 * a record of four numbers, while VyxWebCompareVersionNumber works on dotted text alone. A failed
 * rename, start or process search comes back as false, but an existing file without version
 * information raises an exception.
 */
#include "VyxWebBase.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <cstdio>
#include <cstring>

#include "TypInfo.h"
#include "WinVer.h"
#include "WinBase.h"

VYX_IMPLEMENT_CLASS(TVyxWebComponent)
VYX_BEGIN_PUBLISHED(TVyxWebComponent)
  VYX_PROP(About, GetAbout, SetAbout).Stored(false),
VYX_END_PUBLISHED

namespace {
// Asks the loader which module contains VyxWebClearData, so inside a shared library this is the
// library's folder and not the program's. The current directory is the fallback.
String ModuleFolder() {
  Dl_info Info;
  if (dladdr(reinterpret_cast<void*>(&VyxWebClearData), &Info) && Info.dli_fname)
    return ExcludeTrailingPathDelimiter(ExtractFilePath(ExpandFileName(Info.dli_fname)));
  return ExcludeTrailingPathDelimiter(GetCurrentDir());
}

String ReplaceAllText(const String& S, const String& Find, const String& With) {
  return StringReplace(S, Find, With, rfReplaceAll | rfIgnoreCase);
}
}  // namespace

// One kind of placeholder is replaced per call, tested in the order below. The test needs
// capitals, although the replacement then ignores case. A name without a placeholder is expanded
// to a full path.
String VyxWebGetFullFileName(const String& FileName) {
  if (FileName.find("%MAIN%") != String::npos) return ReplaceAllText(FileName, "%MAIN%", ModuleFolder());
  if (FileName.find("%SYSTEM%") != String::npos) return ReplaceAllText(FileName, "%SYSTEM%", VyxSystemDirectory());
  if (FileName.find("%WINDOWS%") != String::npos) return ReplaceAllText(FileName, "%WINDOWS%", VyxWindowsDirectory());
  return ExpandFileName(FileName);
}

// A missing file gives false and a reset record, whereas a file that exists but has no readable
// version block raises.
Boolean VyxWebGetFileVersionRecord(const String& FileName, TVyxWebVersionRecord& Version) {
  Version = TVyxWebVersionRecord();
  if (!FileExists(FileName)) return false;
  DWORD Handle = 0;
  DWORD Size = GetFileVersionInfoSize(FileName.c_str(), &Handle);
  std::vector<Byte> Buf(Size);
  void* Fixed = nullptr;
  UINT Len = 0;
  if (Size == 0 || !GetFileVersionInfo(FileName.c_str(), Handle, Size, Buf.data()) ||
      !VerQueryValue(Buf.data(), "\\", &Fixed, &Len) || Len < sizeof(VS_FIXEDFILEINFO))
    throw Exception("Can't get file version information for " + FileName);
  VS_FIXEDFILEINFO Info;
  // Copying the block avoids relying on its alignment inside the byte buffer.
  std::memcpy(&Info, Fixed, sizeof Info);
  // Each 32-bit value holds two numbers, the first in the high half: 0x00050001 gives 5 and 1.
  Version.Major = Word(Info.dwFileVersionMS >> 16);
  Version.Minor = Word(Info.dwFileVersionMS & 0xFFFF);
  Version.Release = Word(Info.dwFileVersionLS >> 16);
  Version.Build = Word(Info.dwFileVersionLS & 0xFFFF);
  return true;
}

Boolean VyxWebGetFileVersion(const String& FileName, String& Version) {
  TVyxWebVersionRecord R;
  Boolean Found = VyxWebGetFileVersionRecord(FileName, R);
  Version = VyxWebVersionToStr(R);
  return Found;
}

String VyxWebVersionToStr(const TVyxWebVersionRecord& V) {
  return Format("%d.%d.%d.%d", {Integer(V.Major), Integer(V.Minor), Integer(V.Release), Integer(V.Build)});
}

Integer VyxWebCompareVersionNumber(const String& A, const String& B) {
  auto Parts = [](const String& S) {
    Int64 P[4] = {0, 0, 0, 0};
    size_t Pos = 0;
    for (int I = 0; I < 4 && Pos <= S.size(); ++I) {
      size_t Dot = S.find('.', Pos);
      String Part = S.substr(Pos, Dot == String::npos ? String::npos : Dot - Pos);
      P[I] = StrToInt64Def(Trim(Part), 0);
      if (Dot == String::npos) break;
      Pos = Dot + 1;
    }
    return std::vector<Int64>(P, P + 4);
  };
  auto PA = Parts(A), PB = Parts(B);
  for (int I = 0; I < 4; ++I) {
    if (PA[I] > PB[I]) return 1;
    if (PA[I] < PB[I]) return -1;
  }
  return 0;
}

Boolean VyxWebRenameFileEx(const String& OldName, const String& NewName, Boolean& Delayed) {
  // Delayed is the opposite of the result: true when rename failed, for example between two file
  // systems.
  Delayed = std::rename(FileNameToOS(OldName).c_str(), FileNameToOS(NewName).c_str()) != 0;
  return !Delayed;
}

// A null pointer or a size of zero or less is ignored. ModuleFolder also uses this function's
// address to find its module.
void VyxWebClearData(void* P, Integer Size, Byte Value) {
  if (P && Size > 0) std::memset(P, Value, size_t(Size));
}

namespace {
// The program file name of a process: its executable, else its command name.
String ProgramName(const String& Pid) {
  char Buf[4096];
  // readlink adds no terminator, so one byte is kept free for it. The link cannot be read for some
  // processes, such as those of other users, and then the command name is used, which Linux cuts
  // to 15 characters.
  ssize_t N = readlink(("/proc/" + Pid + "/exe").c_str(), Buf, sizeof Buf - 1);
  if (N > 0) {
    Buf[N] = 0;
    String Exe = Buf;
    size_t Slash = Exe.rfind('/');
    return Slash == String::npos ? Exe : Exe.substr(Slash + 1);
  }
  std::ifstream Comm("/proc/" + Pid + "/comm");
  String Name;
  std::getline(Comm, Name);
  return Name;
}
}  // namespace

// Only the name without its folder is compared, ignoring case, and only the first match is ended.
// The process gets five seconds to react to SIGTERM before SIGKILL follows.
Boolean VyxWebTerminateProcessByName(const String& FileName) {
  String Wanted = ExtractFileName(FileName);
  if (Wanted.empty()) return false;
  pid_t Found = 0;
  if (DIR* D = opendir("/proc")) {
    while (dirent* E = readdir(D)) {
      String Pid = E->d_name;
      // In /proc only the entries made up of digits are processes.
      if (Pid.empty() || Pid.find_first_not_of("0123456789") != String::npos) continue;
      // The calling process is skipped, so a program can look for other instances of itself.
      if (pid_t(std::stol(Pid)) == getpid()) continue;
      if (SameText(ProgramName(Pid), Wanted)) {
        Found = pid_t(std::stol(Pid));
        break;
      }
    }
    closedir(D);
  }
  if (Found == 0) return false;
  kill(Found, SIGTERM);
  auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < Deadline) {
    // A child of ours is reaped here; another process is gone when kill finds nothing.
    if (waitpid(Found, nullptr, WNOHANG) == Found || kill(Found, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(Found, SIGKILL);
  waitpid(Found, nullptr, WNOHANG);
  return true;
}

// True means that the program was started; its exit code is not reported, even with Wait. The
// program runs in its own folder and reads empty input.
Boolean VyxWebExecuteFile(const String& FileName, Boolean Wait) {
  String Full = VyxWebGetFullFileName(FileName);
  String Dir = ExcludeTrailingPathDelimiter(ExtractFilePath(Full));
  String OSName = FileNameToOS(Full);
  bool Script = SameText(ExtractFileExt(Full), ".BAT") || SameText(ExtractFileExt(Full), ".SH");
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  if (!Dir.empty()) posix_spawn_file_actions_addchdir_np(&Actions, FileNameToOS(Dir).c_str());
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> Argv;
  String Sh = "/bin/sh";
  // Scripts are passed to the shell as an argument, so they need no execute permission.
  if (Script) Argv.push_back(Sh.data());
  Argv.push_back(OSName.data());
  Argv.push_back(nullptr);
  pid_t Pid = 0;
  extern char** environ;
  int Rc = posix_spawn(&Pid, Script ? Sh.c_str() : OSName.c_str(), &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Rc != 0) return false;
  if (Wait) {
    int Status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
  } else {
    // Nobody waits for it: a thread reaps it so that it leaves no zombie.
    std::thread([Pid] { waitpid(Pid, nullptr, 0); }).detach();
  }
  return true;
}
