#include "WinVer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "CodePage.h"

namespace {

constexpr DWORD RT_VERSION = 16;
constexpr size_t MaxResourceSize = 64 * 1024;  // a version block's lengths are 16-bit
// Marks a buffer filled by GetFileVersionInfo, whose second half VerQueryValue may write.
constexpr char ScratchTag[4] = {'V', 'y', 'x', 'A'};

struct TFile {
  int Fd = -1;
  uint64_t Size = 0;
  ~TFile() {
    if (Fd >= 0) close(Fd);
  }
  // Exactly Len bytes at Offset, or false.
  bool Read(uint64_t Offset, void* Buf, size_t Len) const {
    if (Offset > Size || Len > Size - Offset) return false;
    size_t Done = 0;
    while (Done < Len) {
      ssize_t N = pread(Fd, static_cast<char*>(Buf) + Done, Len - Done, off_t(Offset + Done));
      if (N <= 0) return false;
      Done += size_t(N);
    }
    return true;
  }
  std::optional<uint16_t> U16(uint64_t Offset) const {
    Byte B[2];
    if (!Read(Offset, B, 2)) return std::nullopt;
    return uint16_t(B[0] | B[1] << 8);
  }
  std::optional<uint32_t> U32(uint64_t Offset) const {
    Byte B[4];
    if (!Read(Offset, B, 4)) return std::nullopt;
    return uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
  }
};

struct TSection {
  uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

// Where the version resource lies in the file, or the error that says why there is none.
struct TLocation {
  DWORD Error = ERROR_SUCCESS;
  uint64_t Offset = 0;
  uint32_t Size = 0;
};

class TImage {
 public:
  explicit TImage(const TFile& F) : FFile(F) {}

  TLocation FindVersion() {
    uint32_t ResRva = 0, ResSize = 0;
    if (DWORD E = ReadHeaders(ResRva, ResSize)) return Fail(E);
    if (ResRva == 0 || ResSize == 0) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    auto Base = RvaToOffset(ResRva, 16);
    if (!Base) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    FResBase = *Base;
    // Type, then name, then language: the first name and the first language are the resource.
    auto TypeDir = FindEntry(0, RT_VERSION);
    if (!TypeDir) return Fail(FError ? FError : ERROR_RESOURCE_DATA_NOT_FOUND);
    if (!(*TypeDir & 0x80000000u)) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    auto NameDir = FirstEntry(*TypeDir & 0x7FFFFFFFu);
    if (!NameDir || !(*NameDir & 0x80000000u)) return Fail(FError ? FError : ERROR_RESOURCE_DATA_NOT_FOUND);
    auto Leaf = FirstEntry(*NameDir & 0x7FFFFFFFu);
    if (!Leaf || (*Leaf & 0x80000000u)) return Fail(FError ? FError : ERROR_RESOURCE_DATA_NOT_FOUND);
    auto DataRva = U32Res(*Leaf), DataSize = U32Res(uint64_t(*Leaf) + 4);
    if (!DataRva || !DataSize || *DataSize < 6 || *DataSize > MaxResourceSize)
      return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    auto Off = RvaToOffset(*DataRva, *DataSize);
    if (!Off) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    // The root block's length bounds every later lookup, so it must lie inside the resource.
    auto RootLen = FFile.U16(*Off);
    if (!RootLen || *RootLen < 6 || *RootLen > *DataSize) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND);
    TLocation L;
    L.Offset = *Off;
    L.Size = *DataSize;
    return L;
  }

 private:
  static TLocation Fail(DWORD E) {
    TLocation L;
    L.Error = E;
    return L;
  }

  DWORD ReadHeaders(uint32_t& ResRva, uint32_t& ResSize) {
    auto Mz = FFile.U16(0);
    auto Lfanew = FFile.U32(0x3C);
    if (!Mz || *Mz != 0x5A4D || !Lfanew) return ERROR_RESOURCE_DATA_NOT_FOUND;
    uint64_t Pe = *Lfanew;
    auto Sig = FFile.U32(Pe);
    if (!Sig || *Sig != 0x00004550) return ERROR_RESOURCE_DATA_NOT_FOUND;
    auto NumSections = FFile.U16(Pe + 6);
    auto OptSize = FFile.U16(Pe + 20);
    if (!NumSections || !OptSize) return ERROR_RESOURCE_DATA_NOT_FOUND;
    uint64_t Opt = Pe + 24;
    auto Magic = FFile.U16(Opt);
    if (!Magic) return ERROR_RESOURCE_DATA_NOT_FOUND;
    uint32_t DirCountAt, DirsAt;
    if (*Magic == 0x10B) {  // PE32
      DirCountAt = 92;
      DirsAt = 96;
    } else if (*Magic == 0x20B) {  // PE32+
      DirCountAt = 108;
      DirsAt = 112;
    } else {
      return ERROR_RESOURCE_DATA_NOT_FOUND;
    }
    if (*OptSize < DirsAt) return ERROR_RESOURCE_DATA_NOT_FOUND;
    auto DirCount = FFile.U32(Opt + DirCountAt);
    if (!DirCount) return ERROR_RESOURCE_DATA_NOT_FOUND;
    // The resource table is directory 2; an image with fewer directories has none.
    if (*DirCount > 2 && DirsAt + 3 * 8 <= *OptSize) {
      auto Rva = FFile.U32(Opt + DirsAt + 16), Size = FFile.U32(Opt + DirsAt + 20);
      if (!Rva || !Size) return ERROR_RESOURCE_DATA_NOT_FOUND;
      ResRva = *Rva;
      ResSize = *Size;
    }
    uint64_t Table = Opt + *OptSize;
    if (uint64_t(*NumSections) * 40 > FFile.Size) return ERROR_RESOURCE_DATA_NOT_FOUND;
    FSections.reserve(*NumSections);
    for (uint32_t I = 0; I < *NumSections; ++I) {
      Byte S[40];
      if (!FFile.Read(Table + I * 40ull, S, sizeof S)) return ERROR_RESOURCE_DATA_NOT_FOUND;
      auto At = [&S](int O) {
        return uint32_t(S[O]) | uint32_t(S[O + 1]) << 8 | uint32_t(S[O + 2]) << 16 | uint32_t(S[O + 3]) << 24;
      };
      FSections.push_back({At(12), At(8), At(16), At(20)});
    }
    return ERROR_SUCCESS;
  }

  // The file offset of Len bytes at Rva, when they all lie in one section's data in the file.
  std::optional<uint64_t> RvaToOffset(uint32_t Rva, uint64_t Len) const {
    for (const TSection& S : FSections) {
      uint64_t Extent = std::max(S.VirtualSize, S.RawSize);
      if (Rva < S.VirtualAddress || Rva - S.VirtualAddress >= Extent) continue;
      uint64_t Into = Rva - S.VirtualAddress;
      if (Into + Len > S.RawSize) return std::nullopt;
      uint64_t Off = uint64_t(S.RawOffset) + Into;
      if (Off + Len > FFile.Size) return std::nullopt;
      return Off;
    }
    return std::nullopt;
  }

  // A 32-bit word at an offset from the start of the resource table.
  std::optional<uint32_t> U32Res(uint64_t ResOffset) {
    auto R = FFile.U32(FResBase + ResOffset);
    if (!R) FError = ERROR_RESOURCE_DATA_NOT_FOUND;
    return R;
  }

  // The entries of the directory at DirOffset, read in one piece: eight bytes each, names first.
  bool ReadDir(uint32_t DirOffset, std::vector<Byte>& Entries, uint32_t& Named) {
    auto N = FFile.U16(FResBase + DirOffset + 12), Ids = FFile.U16(FResBase + DirOffset + 14);
    if (!N || !Ids) {
      FError = ERROR_RESOURCE_DATA_NOT_FOUND;
      return false;
    }
    Named = *N;
    Entries.resize((size_t(*N) + *Ids) * 8);
    if (!FFile.Read(FResBase + DirOffset + 16, Entries.data(), Entries.size())) {
      FError = ERROR_RESOURCE_DATA_NOT_FOUND;
      return false;
    }
    return true;
  }

  static uint32_t At(const std::vector<Byte>& E, size_t O) {
    return uint32_t(E[O]) | uint32_t(E[O + 1]) << 8 | uint32_t(E[O + 2]) << 16 | uint32_t(E[O + 3]) << 24;
  }

  // The data word of the entry whose id is Id.
  std::optional<uint32_t> FindEntry(uint32_t DirOffset, uint32_t Id) {
    std::vector<Byte> E;
    uint32_t Named = 0;
    if (!ReadDir(DirOffset, E, Named)) return std::nullopt;
    for (size_t O = size_t(Named) * 8; O < E.size(); O += 8)
      if (At(E, O) == Id) return At(E, O + 4);
    return std::nullopt;
  }

  std::optional<uint32_t> FirstEntry(uint32_t DirOffset) {
    std::vector<Byte> E;
    uint32_t Named = 0;
    if (!ReadDir(DirOffset, E, Named) || E.empty()) return std::nullopt;
    return At(E, 4);
  }

  const TFile& FFile;
  std::vector<TSection> FSections;
  uint64_t FResBase = 0;
  DWORD FError = ERROR_SUCCESS;
};

// Opens FileName and finds its version resource; the error (also set as the last error) on failure.
TLocation Locate(const char* FileName, TFile& F) {
  TLocation L;
  if (!FileName) {
    L.Error = ERROR_INVALID_PARAMETER;
  } else {
    F.Fd = open(FileNameToOS(FileName).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat St;
    if (F.Fd < 0) {
      L.Error = VyxErrnoToWin32(errno);
    } else if (fstat(F.Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
      L.Error = ERROR_ACCESS_DENIED;  // as opening a folder as a file does
    } else {
      F.Size = uint64_t(St.st_size);
      L = TImage(F).FindVersion();
    }
  }
  if (L.Error) SetLastError(L.Error);
  return L;
}

uint16_t Get16(const Byte* P) { return uint16_t(P[0] | P[1] << 8); }
size_t Align4(size_t N) { return (N + 3) & ~size_t(3); }

// One block of a version resource: wLength, wValueLength, wType, the key, the value, the children.
struct TBlock {
  size_t Start = 0, End = 0;  // offsets in the resource
  WideString Key;
  size_t ValueAt = 0, ValueBytes = 0;
  bool Text = false;
  size_t ChildrenAt = 0;
};

// Reads the block at Start, which must end by Limit; false when it is damaged.
bool ReadBlock(const Byte* Res, size_t Start, size_t Limit, TBlock& B) {
  if (Start + 6 > Limit) return false;
  size_t Len = Get16(Res + Start);
  if (Len < 6 || Start + Len > Limit) return false;
  B.Start = Start;
  B.End = Start + Len;
  size_t ValueLen = Get16(Res + Start + 2);
  B.Text = Get16(Res + Start + 4) == 1;
  B.Key.clear();
  size_t P = Start + 6;
  for (;; P += 2) {
    if (P + 2 > B.End) return false;
    WideChar C = WideChar(Get16(Res + P));
    if (C == 0) break;
    B.Key += C;
  }
  B.ValueAt = std::min(Align4(P + 2), B.End);
  size_t Room = B.End - B.ValueAt;
  // Texts count characters; some writers count bytes, so a text is only cut at its block's end.
  B.ValueBytes = B.Text ? std::min(ValueLen * 2, Room & ~size_t(1)) : ValueLen;
  if (B.ValueBytes > Room) return false;
  B.ChildrenAt = std::min(Align4(B.ValueAt + B.ValueBytes), B.End);
  return true;
}

bool FindChild(const Byte* Res, const TBlock& Parent, const String& Name, TBlock& Found) {
  size_t P = Parent.ChildrenAt;
  while (P + 6 <= Parent.End) {
    TBlock C;
    if (!ReadBlock(Res, P, Parent.End, C)) return false;
    if (SameText(WideToAnsi(C.Key), Name)) {
      Found = C;
      return true;
    }
    P = Align4(C.End);  // each child takes at least six bytes, so the walk ends
  }
  return false;
}

}  // namespace

DWORD GetFileVersionInfoSize(const char* FileName, DWORD* Handle) {
  if (Handle) *Handle = 0;
  TFile F;
  TLocation L = Locate(FileName, F);
  if (L.Error) return 0;
  return L.Size * 2 + sizeof ScratchTag;
}

BOOL GetFileVersionInfo(const char* FileName, DWORD, DWORD Len, void* Data) {
  if (!Data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TFile F;
  TLocation L = Locate(FileName, F);
  if (L.Error) return FALSE;
  if (Len < L.Size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* Out = static_cast<Byte*>(Data);
  if (!F.Read(L.Offset, Out, L.Size)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  // The root block's length says where the scratch half starts; mark it when the buffer has room.
  size_t Root = Get16(Out);
  if (Root < 6 || Root > L.Size) {  // the file changed since it was looked at
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  if (uint64_t(Len) >= Root * 2 + sizeof ScratchTag) std::memcpy(Out + Root, ScratchTag, sizeof ScratchTag);
  return TRUE;
}

BOOL VerQueryValue(const void* Block, const char* SubBlock, void** Buffer, UINT* Len) {
  if (Buffer) *Buffer = nullptr;
  if (Len) *Len = 0;
  if (!Block || !SubBlock || !Buffer || !Len) return FALSE;
  auto* Res = static_cast<Byte*>(const_cast<void*>(Block));
  size_t Size = Get16(Res);
  TBlock Cur;
  if (!ReadBlock(Res, 0, Size, Cur)) return FALSE;
  String Path = SubBlock;
  size_t P = 0;
  bool Root = true;
  while (P < Path.size()) {
    size_t Next = Path.find('\\', P);
    if (Next == String::npos) Next = Path.size();
    if (Next > P) {
      TBlock Child;
      if (!FindChild(Res, Cur, Path.substr(P, Next - P), Child)) return FALSE;
      Cur = Child;
      Root = false;
    }
    P = Next + 1;
  }
  if (Root) {
    VS_FIXEDFILEINFO Info;
    if (Cur.ValueBytes < sizeof Info) return FALSE;
    std::memcpy(&Info, Res + Cur.ValueAt, sizeof Info);
    if (Info.dwSignature != VS_FFI_SIGNATURE) return FALSE;
    *Buffer = Res + Cur.ValueAt;
    *Len = UINT(sizeof Info);
    return TRUE;
  }
  if (!Cur.Text) {
    *Buffer = Res + Cur.ValueAt;
    *Len = UINT(Cur.ValueBytes);
    return TRUE;
  }
  // A text goes to the scratch half, at the same offset as in the resource: its code-page form
  // (one byte a character, with the NUL) never takes more room than its UTF-16 form.
  if (std::memcmp(Res + Size, ScratchTag, sizeof ScratchTag) != 0) return FALSE;
  WideString Text;
  if (Cur.ValueBytes == 0) {
    static char Empty[1] = {0};
    *Buffer = Empty;
    return TRUE;
  }
  for (size_t I = 0; I + 2 <= Cur.ValueBytes; I += 2) {
    WideChar C = WideChar(Get16(Res + Cur.ValueAt + I));
    if (C == 0) break;
    Text += C;
  }
  String Ansi = WideToAnsi(Text);
  Byte* Out = Res + Size + sizeof ScratchTag + Cur.ValueAt;
  std::memcpy(Out, Ansi.data(), Ansi.size());
  Out[Ansi.size()] = 0;
  *Buffer = Out;
  *Len = UINT(Ansi.size() + 1);
  return TRUE;
}
