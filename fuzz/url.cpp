// The URL functions over a base and a relative URL (split at the first NUL), and the mapping of an
// URL to a local file name below a scratch folder, which must create nothing outside that folder.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>

#include "FuzzSupport.h"
#include "VyxFSSupport.h"
#include "VyxURLSupp.h"

namespace {

int RemoveOne(const char* Path, const struct stat*, int, struct FTW*) { return remove(Path); }

// The names in Dir other than "." and "..".
int Entries(const std::string& Dir) {
  DIR* D = opendir(Dir.c_str());
  if (!D) return -1;
  int N = 0;
  while (dirent* E = readdir(D))
    if (strcmp(E->d_name, ".") && strcmp(E->d_name, "..")) ++N;
  closedir(D);
  return N;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  String Base, Relative;
  vyxfuzz::Split(vyxfuzz::Bytes(Data, Size), Base, Relative);
  const std::string Outer = vyxfuzz::ScratchDir() + "/url";
  const std::string Root = Outer + "/root";
  try {
    String Combined = CombineURL(Base, Relative);
    String Protocol, Host, Path, Document, Port, Bookmark;
    VyxParseURI(Combined, Protocol, Host, Path, Document, Port, Bookmark);
    GetHost(Combined);
    GetPath(Combined);
    ExtractURLFileName(Combined);
    ExtractURLFilePath(Combined);
    ExtractURLRelativePath(Base, Combined);
    InternetCompareURL(Base, Combined);
    VyxWebGetWebFileURL(Combined, Size & 1);

    mkdir(Outer.c_str(), 0700);
    mkdir(Root.c_str(), 0700);
    String Name = VyxWebCreateFileName(Root, "index.html", Combined, true);
    if (!Name.empty() && Name.compare(0, Root.size() + 1, Root + "/") != 0) abort();  // a name outside
    if (Entries(Outer) != 1) abort();  // something was made beside the folder
  } catch (Exception&) {
  }
  nftw(Root.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
