/*
 * Turns a folder number into a Linux directory through one switch, PlaceOf, which the public
 * functions consult before they check the disk themselves. PlaceOf reports no place, a virtual
 * place or a path, and the callers turn that into an empty string, an error code or FALSE. Item
 * lists are heap records that carry the path found at creation, so reading one later does not
 * resolve the folder again.
 */
#include "ShlObj.h"

#include <cstring>

struct ITEMIDLIST {
  Integer Csidl = 0;
  String Path;
};

namespace {

// The trailing delimiter is dropped because callers append "/" and a name.
String Home() { return ExcludeTrailingPathDelimiter(VyxHost().HomeDir()); }

// A relative value in the variable is ignored like an unset one: XDG_CONFIG_HOME=conf still gives
// .config under the home folder.
String Base(const char* Env, const char* Fallback) {
  String v = VyxHost().GetEnv(Env);
  if (!v.empty() && v[0] == '/') return ExcludeTrailingPathDelimiter(v);
  return Home() + "/" + Fallback;
}

String UserDir(const char* Xdg, const char* Fallback) {
  String d = VyxHost().XdgUserDir(Xdg);
  return d.empty() ? Home() + "/" + Fallback : d;
}

enum TPlace { plNone, plVirtual, plPath };

// Where a folder lives; Path is set for plPath.
TPlace PlaceOf(Integer Csidl, String& Path) {
  // The create flag is masked off before matching, so 0x801A selects the same case as 0x001A;
  // acting on the flag is left to the caller.
  switch (Csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: Path = UserDir("DESKTOP", "Desktop"); return plPath;
    case CSIDL_PERSONAL:
    case CSIDL_MYDOCUMENTS: Path = UserDir("DOCUMENTS", "Documents"); return plPath;
    case CSIDL_MYMUSIC: Path = UserDir("MUSIC", "Music"); return plPath;
    case CSIDL_MYVIDEO: Path = UserDir("VIDEOS", "Videos"); return plPath;
    case CSIDL_MYPICTURES: Path = UserDir("PICTURES", "Pictures"); return plPath;
    case CSIDL_TEMPLATES: Path = UserDir("TEMPLATES", "Templates"); return plPath;
    case CSIDL_COMMON_DOCUMENTS: Path = UserDir("PUBLICSHARE", "Public"); return plPath;
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU: Path = Base("XDG_DATA_HOME", ".local/share") + "/applications"; return plPath;
    case CSIDL_COMMON_PROGRAMS:
    case CSIDL_COMMON_STARTMENU: Path = "/usr/share/applications"; return plPath;
    case CSIDL_STARTUP: Path = Base("XDG_CONFIG_HOME", ".config") + "/autostart"; return plPath;
    case CSIDL_COMMON_STARTUP: Path = "/etc/xdg/autostart"; return plPath;
    case CSIDL_RECENT: Path = Base("XDG_DATA_HOME", ".local/share"); return plPath;  // recently-used.xbel
    case CSIDL_FONTS: Path = Base("XDG_DATA_HOME", ".local/share") + "/fonts"; return plPath;
    case CSIDL_APPDATA: Path = Base("XDG_CONFIG_HOME", ".config"); return plPath;
    case CSIDL_LOCAL_APPDATA: Path = Base("XDG_DATA_HOME", ".local/share"); return plPath;
    case CSIDL_INTERNET_CACHE: Path = Base("XDG_CACHE_HOME", ".cache"); return plPath;
    case CSIDL_COMMON_APPDATA: Path = "/etc/xdg"; return plPath;
    case CSIDL_WINDOWS: Path = VyxWindowsDirectory(); return plPath;
    case CSIDL_SYSTEM: Path = VyxSystemDirectory(); return plPath;
    case CSIDL_PROGRAM_FILES: Path = "/opt"; return plPath;
    case CSIDL_PROGRAM_FILES_COMMON: Path = "/usr/share"; return plPath;
    case CSIDL_PROFILE: Path = Home(); return plPath;
    // The parent of the home folder: /home/user gives /home/, then /home.
    case CSIDL_PROFILES: Path = ExcludeTrailingPathDelimiter(ExtractFilePath(Home())); return plPath;
    case CSIDL_INTERNET:
    case CSIDL_CONTROLS:
    case CSIDL_PRINTERS:
    case CSIDL_BITBUCKET:
    case CSIDL_DRIVES:
    case CSIDL_NETWORK: return plVirtual;
    default: return plNone;
  }
}

}  // namespace

String VyxSpecialFolderPath(Integer Csidl) {
  String p;
  if (PlaceOf(Csidl, p) != plPath || p.empty() || !DirectoryExists(p)) return String();
  return p;
}

HRESULT SHGetSpecialFolderLocation(HWND, Integer Folder, PItemIDList* Result) {
  if (!Result) return E_INVALIDARG;
  *Result = nullptr;
  String p;
  TPlace place = PlaceOf(Folder, p);
  if (place == plNone) return E_INVALIDARG;
  // A known folder that is absent from disk gives E_FAIL, distinct from E_INVALIDARG for a number
  // with no place. Nothing is created here, even when Folder carries the create flag.
  if (place == plPath && (p.empty() || !DirectoryExists(p))) return E_FAIL;
  *Result = new ITEMIDLIST{Folder, place == plPath ? p : String()};
  return S_OK;
}

BOOL SHGetPathFromIDList(PItemIDList List, char* Path) {
  if (!Path) return FALSE;
  Path[0] = 0;
  // MAX_PATH counts the terminator, so the longest path that fits is MAX_PATH - 1 characters. Path
  // is already an empty string on this failure.
  if (!List || List->Path.empty() || List->Path.size() >= MAX_PATH) return FALSE;
  std::memcpy(Path, List->Path.c_str(), List->Path.size() + 1);
  return TRUE;
}

void ILFree(PItemIDList List) { delete List; }


BOOL SHGetSpecialFolderPath(HWND, char* Path, Integer Folder, BOOL Create) {
  if (!Path) return FALSE;
  Path[0] = 0;
  String p;
  // The length is tested before any folder is made, so a path that could not be returned leaves no
  // new directory behind.
  if (PlaceOf(Folder, p) != plPath || p.empty() || p.size() >= MAX_PATH) return FALSE;
  if (!DirectoryExists(p)) {
    // Either the argument or the flag inside Folder permits creation.
    if (!(Create || (Folder & CSIDL_FLAG_CREATE)) || !ForceDirectories(p)) return FALSE;
  }
  std::memcpy(Path, p.c_str(), p.size() + 1);
  return TRUE;
}
