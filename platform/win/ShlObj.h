// ShlObj: the shell's special folders, mapped to the XDG folders of the user and the system.
//
// Folders with a place on Linux (desktop, documents, music, pictures, videos and templates from
// xdg-user-dirs; application data, cache and data from the XDG base folders; menus, autostart and
// fonts from their freedesktop places; the profile from $HOME) give their path when the folder
// exists; virtual folders (control panel, printers, network, internet, recycle bin) have a location
// but no path; the rest (favourites, cookies, send-to, ...) have no location at all.
#pragma once

#include "Interfaces.h"
#include "WinBase.h"

using HWND = HANDLE;  // as the window layer declares it

constexpr Integer CSIDL_DESKTOP = 0x0000;
constexpr Integer CSIDL_INTERNET = 0x0001;
constexpr Integer CSIDL_PROGRAMS = 0x0002;
constexpr Integer CSIDL_CONTROLS = 0x0003;
constexpr Integer CSIDL_PRINTERS = 0x0004;
constexpr Integer CSIDL_PERSONAL = 0x0005;
constexpr Integer CSIDL_FAVORITES = 0x0006;
constexpr Integer CSIDL_STARTUP = 0x0007;
constexpr Integer CSIDL_RECENT = 0x0008;
constexpr Integer CSIDL_SENDTO = 0x0009;
constexpr Integer CSIDL_BITBUCKET = 0x000A;
constexpr Integer CSIDL_STARTMENU = 0x000B;
constexpr Integer CSIDL_MYDOCUMENTS = 0x000C;
constexpr Integer CSIDL_MYMUSIC = 0x000D;
constexpr Integer CSIDL_MYVIDEO = 0x000E;
constexpr Integer CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr Integer CSIDL_DRIVES = 0x0011;
constexpr Integer CSIDL_NETWORK = 0x0012;
constexpr Integer CSIDL_NETHOOD = 0x0013;
constexpr Integer CSIDL_FONTS = 0x0014;
constexpr Integer CSIDL_TEMPLATES = 0x0015;
constexpr Integer CSIDL_COMMON_STARTMENU = 0x0016;
constexpr Integer CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr Integer CSIDL_COMMON_STARTUP = 0x0018;
constexpr Integer CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr Integer CSIDL_APPDATA = 0x001A;
constexpr Integer CSIDL_PRINTHOOD = 0x001B;
constexpr Integer CSIDL_LOCAL_APPDATA = 0x001C;
constexpr Integer CSIDL_ALTSTARTUP = 0x001D;
constexpr Integer CSIDL_COMMON_ALTSTARTUP = 0x001E;
constexpr Integer CSIDL_COMMON_FAVORITES = 0x001F;
constexpr Integer CSIDL_INTERNET_CACHE = 0x0020;
constexpr Integer CSIDL_COOKIES = 0x0021;
constexpr Integer CSIDL_HISTORY = 0x0022;
constexpr Integer CSIDL_COMMON_APPDATA = 0x0023;
constexpr Integer CSIDL_WINDOWS = 0x0024;
constexpr Integer CSIDL_SYSTEM = 0x0025;
constexpr Integer CSIDL_PROGRAM_FILES = 0x0026;
constexpr Integer CSIDL_MYPICTURES = 0x0027;
constexpr Integer CSIDL_PROFILE = 0x0028;
constexpr Integer CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr Integer CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr Integer CSIDL_COMMON_ADMINTOOLS = 0x002F;
constexpr Integer CSIDL_ADMINTOOLS = 0x0030;
constexpr Integer CSIDL_COMMON_MUSIC = 0x0035;
constexpr Integer CSIDL_COMMON_PICTURES = 0x0036;
constexpr Integer CSIDL_COMMON_VIDEO = 0x0037;
constexpr Integer CSIDL_CDBURN_AREA = 0x003B;
constexpr Integer CSIDL_PROFILES = 0x003E;
constexpr Integer CSIDL_FLAG_CREATE = 0x8000;

// An item identifier list: here the folder it names and its path ("" for a virtual folder).
struct ITEMIDLIST;
using PItemIDList = ITEMIDLIST*;
using LPITEMIDLIST = ITEMIDLIST*;

// The path the shell would give for a folder, "" when it has none (or does not exist).
String VyxSpecialFolderPath(Integer Csidl);
// S_OK with a list to free with ILFree; E_INVALIDARG for a folder with no location.
HRESULT SHGetSpecialFolderLocation(HWND Owner, Integer Folder, PItemIDList* Result);
// FALSE when the list has no file-system path. Path holds MAX_PATH characters.
BOOL SHGetPathFromIDList(PItemIDList List, char* Path);
void ILFree(PItemIDList List);
// With Create, a folder that has a place but does not exist yet is made.
BOOL SHGetSpecialFolderPath(HWND Owner, char* Path, Integer Folder, BOOL Create);
