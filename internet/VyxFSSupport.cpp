#include "VyxFSSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "VyxHTTPSupp.h"
#include "WinInet.h"

String VyxWebGetAppDataPath() {
  String Dir;
  if (const char* X = std::getenv("XDG_DATA_HOME"); X && *X) Dir = X;
  else if (const char* H = std::getenv("HOME"); H && *H) Dir = String(H) + "/.local/share";
  if (Dir.empty()) return Dir;
  VyxWebCreateDirs(Dir);
  return IncludeTrailingPathDelimiter(Dir);
}

void VyxWebCreateDirs(const String& Dir) {
  if (Dir.empty()) return;
  try {
    ForceDirectories(Dir);
  } catch (const Exception&) {
  }
}

Boolean VyxWebStringToStream(TStream* Stream, const String& S, Integer Len) {
  if (!Stream) return false;
  try {
    size_t N = Len < 0 ? S.size() : std::min<size_t>(size_t(Len), S.size());
    if (N == 0) return true;
    return Stream->Write(S.data(), Integer(N)) == Integer(N);
  } catch (const Exception&) {
    return false;
  }
}

Boolean VyxWebStreamToString(TStream* Stream, String& S, Integer Len) {
  S.clear();
  if (!Stream) return true;
  try {
    Int64 Rest = Stream->GetSize() - Stream->GetPosition();
    Int64 N = Len < 0 ? Rest : std::min<Int64>(Len, Rest);
    if (N <= 0) return true;
    S.resize(size_t(N));
    Integer Got = Stream->Read(&S[0], Integer(N));
    S.resize(size_t(std::max(Got, 0)));
    return Got == N;
  } catch (const Exception&) {
    S.clear();
    return false;
  }
}

namespace {
// Writes through a temporary file in the same folder and renames it over FileName. The temporary
// name is short whatever FileName is, so a name of the longest length a folder allows still works.
template <class F>
Boolean WriteAtomically(const String& FileName, F Fill) {
  static std::atomic<unsigned> Counter{0};
  String Temp = ExtractFilePath(FileName) + ".~vyx" + IntToStr(Integer(getpid())) + "_" + IntToStr(Integer(++Counter));
  bool Ok = false;
  try {
    {
      TFileStream Out(Temp, fmCreate);
      Ok = Fill(Out);
    }
    if (Ok) Ok = std::rename(FileNameToOS(Temp).c_str(), FileNameToOS(FileName).c_str()) == 0;
  } catch (const Exception&) {
    Ok = false;
  }
  if (!Ok) DeleteFile(Temp);
  return Ok;
}
}  // namespace

Boolean VyxWebStreamToFile(const String& FileName, TStream* Stream) {
  if (!Stream) return false;
  return WriteAtomically(FileName, [Stream](TFileStream& Out) {
    Int64 N = Stream->GetSize() - Stream->GetPosition();
    if (N > 0) Out.CopyFrom(Stream, N);
    return true;
  });
}

Boolean VyxWebWriteFileFromString(const String& FileName, const String& S, Integer Len, TDateTime Date) {
  bool Ok = WriteAtomically(FileName, [&](TFileStream& Out) { return VyxWebStringToStream(&Out, S, Len); });
  if (Ok && Date != 0) Ok = VyxWebFileSetDate(FileName, Date);
  return Ok;
}

Boolean VyxWebFileSetDate(const String& FileName, TDateTime Date) {
  if (Date <= 0) return false;
  return FileSetDate(FileName, DateTimeToUnix(Date, false)) == 0;
}

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// A path decodes only %XX ("+" is a plus sign there, not a blank); a "%" without two hex digits
// stays as it is.
String DecodePathPart(const String& Raw) {
  String R;
  for (size_t I = 0; I < Raw.size(); ++I) {
    if (Raw[I] == '%' && I + 2 < Raw.size() && HexDigit(Raw[I + 1]) >= 0 && HexDigit(Raw[I + 2]) >= 0) {
      R += char(HexDigit(Raw[I + 1]) * 16 + HexDigit(Raw[I + 2]));
      I += 2;
    } else {
      R += Raw[I];
    }
  }
  return R;
}

constexpr size_t MaxNameBytes = 255;  // NAME_MAX of Linux file systems, in bytes of the OS name
constexpr size_t MaxKeptExtension = 32;

// A name too long for the file system: its head, "~", a hash of the whole name and its extension,
// so that the same long segment always gives the same file and two different ones do not meet.
String ShortenSegment(const String& S) {
  uint64_t H = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char C : S) H = (H ^ C) * 0x100000001b3ull;
  String Ext;
  size_t Dot = S.rfind('.');
  if (Dot != String::npos && Dot > 0 && FileNameToOS(S.substr(Dot)).size() <= MaxKeptExtension) Ext = S.substr(Dot);
  char Tag[18];
  std::snprintf(Tag, sizeof Tag, "~%016llx", static_cast<unsigned long long>(H));
  size_t Room = MaxNameBytes - FileNameToOS(Ext).size() - (sizeof Tag - 1);
  // Cut on whole characters: each code-page character is one to three bytes of the OS name.
  String Head;
  size_t Bytes = 0;
  for (char C : S) {
    size_t N = FileNameToOS(String(1, C)).size();
    if (Bytes + N > Room) break;
    Head += C;
    Bytes += N;
  }
  return Head + Tag + Ext;
}

// One path segment as a file name: decoded, with what a Linux name cannot hold ("/" and NUL), the
// Windows path separator "\" and the characters "%&=?@" made "_"; shortened when too long.
String SafeSegment(const String& Raw) {
  String S = DecodePathPart(Raw);
  for (char& C : S)
    if (C == '\0' || C == '/' || C == '\\' || C == '%' || C == '&' || C == '=' || C == '?' || C == '@') C = '_';
  if (FileNameToOS(S).size() > MaxNameBytes) S = ShortenSegment(S);
  return S;
}

}  // namespace

String VyxWebCreateFileName(const String& Folder, const String& DefaultName, const String& URL, Boolean CreateDirs) {
  // A raw NUL would end the URL early inside the splitter and name another URL's file.
  if (URL.find('\0') != String::npos) return String();
  String Base = Folder.empty() ? String() : IncludeTrailingPathDelimiter(ExpandFileName(Folder));
  char Host[101] = {}, Path[401] = {}, Extra[401] = {};
  URL_COMPONENTS UC;
  UC.dwStructSize = URL_COMPONENTS_SIZE;
  UC.lpszHostName = Host;
  UC.dwHostNameLength = sizeof Host;
  UC.lpszUrlPath = Path;
  UC.dwUrlPathLength = sizeof Path;
  UC.lpszExtraInfo = Extra;
  UC.dwExtraInfoLength = sizeof Extra;
  // Not decoded here: each segment is decoded on its own, so "%2F" cannot make a new segment.
  if (!InternetCrackUrl(URL.c_str(), DWORD(URL.size()), 0, &UC)) return String();
  String HostName = SafeSegment(Host);
  if (HostName.empty() || HostName == "." || HostName == "..") return String();
  String Raw = String(Path);
  String Query = Extra;
  size_t Hash = Query.find('#');
  if (Hash != String::npos) Query.erase(Hash);
  Raw += Query;
  std::vector<String> Segments;
  size_t Pos = 0;
  while (Pos <= Raw.size()) {
    size_t End = Raw.find('/', Pos);
    if (End == String::npos) End = Raw.size();
    String Seg = SafeSegment(Raw.substr(Pos, End - Pos));
    if (!Seg.empty() && Seg != "." && Seg != "..") Segments.push_back(Seg);
    if (End == Raw.size()) break;
    Pos = End + 1;
  }
  // A last part without a dot names a folder.
  bool Folderish = Raw.empty() || Raw.back() == '/';
  if (!Folderish) {
    size_t Slash = Raw.rfind('/');
    String Last = DecodePathPart(Slash == String::npos ? Raw : Raw.substr(Slash + 1));
    if (Last.find('.') == String::npos || Last == "." || Last == "..") Folderish = true;
  }
  String Result = Base + HostName + PathDelim;
  for (size_t I = 0; I < Segments.size(); ++I) {
    Result += Segments[I];
    if (I + 1 < Segments.size() || Folderish) Result += PathDelim;
  }
  if (!Result.empty() && Result.back() == PathDelim) {
    if (DefaultName.empty() || DefaultName.find(PathDelim) != String::npos || DefaultName == "." || DefaultName == "..")
      return String();
    Result += DefaultName;
  }
  if (!Base.empty() && ExpandFileName(Result).compare(0, Base.size(), Base) != 0) return String();
  if (CreateDirs) VyxWebCreateDirs(ExtractFilePath(Result));
  return Result;
}

String VyxWebAddSlash(const String& S) { return S.empty() || S.back() == '\\' ? S : S + "\\"; }
String VyxWebAddBackSlash(const String& S) { return S.empty() || S.back() == '/' ? S : S + "/"; }
String VyxWebDeleteSlash(const String& S) { return !S.empty() && S.back() == '\\' ? S.substr(0, S.size() - 1) : S; }
String VyxWebDeleteBackSlash(const String& S) { return !S.empty() && S.back() == '/' ? S.substr(0, S.size() - 1) : S; }
String VyxWebDeleteFirstBackSlash(const String& S) { return !S.empty() && S[0] == '/' ? S.substr(1) : S; }

String VyxWebGetWebFileURL(const String& URL, Boolean KeepQuery) {
  String Decoded = HTTPDecode(URL);
  char Scheme[101] = {}, Host[101] = {}, User[101] = {}, Pass[101] = {}, Path[401] = {}, Extra[401] = {};
  URL_COMPONENTS UC;
  UC.dwStructSize = URL_COMPONENTS_SIZE;
  UC.lpszScheme = Scheme;
  UC.dwSchemeLength = sizeof Scheme;
  UC.lpszHostName = Host;
  UC.dwHostNameLength = sizeof Host;
  UC.lpszUserName = User;
  UC.dwUserNameLength = sizeof User;
  UC.lpszPassword = Pass;
  UC.dwPasswordLength = sizeof Pass;
  UC.lpszUrlPath = Path;
  UC.dwUrlPathLength = sizeof Path;
  UC.lpszExtraInfo = Extra;
  UC.dwExtraInfoLength = sizeof Extra;
  if (!InternetCrackUrl(Decoded.c_str(), DWORD(Decoded.size()), 0, &UC)) return Decoded;
  if (!SameText(Scheme, "HTTP") && !SameText(Scheme, "FTP")) return Decoded;
  String R = String(Scheme) + "://" + Host + VyxWebDeleteBackSlash(Path);
  if (KeepQuery) {
    String E = Extra;
    // Cut at the first "#" that no "&" follows.
    for (size_t I = 0; I < E.size(); ++I)
      if (E[I] == '#' && E.find('&', I) == String::npos) {
        E.erase(I);
        break;
      }
    R += E;
  }
  return R;
}
