/*
 * Supplies the storage package's low-level conversions: word splitting, folder creation, Base64
 * and hex text, property lists and block compression. The two Base64 decoders share one routine
 * and differ in how they treat characters outside the alphabet. The component writer emits a name
 * followed by property lists, and the reader uses such a name to find its target. Compression
 * works on independent blocks of at most 32767 source bytes. The stream functions cut data into
 * such blocks, put a length before each and a total before them all, and the loader checks both
 * before it expands a block.
 */
#include "VyxStorCommon.h"

#include <algorithm>
#include <cstring>

VYX_IMPLEMENT_CLASS(TSafeWord)
VYX_IMPLEMENT_CLASS(TVyxOSWriter)
VYX_IMPLEMENT_CLASS(TVyxOSReader)

// ---- string helpers ---------------------------------------------------------------------------

Integer ReplaceChar(String& S, Char OldChar, Char NewChar) {
  Integer n = 0;
  for (Char& c : S)
    if (c == OldChar) {
      c = NewChar;
      ++n;
    }
  return n;
}

String DelChar(const String& S, Char C) {
  String r;
  r.reserve(S.size());
  for (Char c : S)
    if (c != C) r += c;
  return r;
}

// With a comma as delimiter, N = 2 in "ab,cd" counts "ab", skips the comma and returns 4. An N of
// zero or below returns 0.
Integer WordPosition(Integer N, const String& S, const TSysCharSet& WordDelims) {
  Integer count = 0;
  size_t i = 0;
  while (i < S.size() && count != N) {
    while (i < S.size() && WordDelims.Contains(S[i])) ++i;
    if (i < S.size()) {
      if (++count == N) return Integer(i + 1);
      while (i < S.size() && !WordDelims.Contains(S[i])) ++i;
    }
  }
  return 0;
}

String ExtractWord(Integer N, const String& S, const TSysCharSet& WordDelims) {
  Integer p = WordPosition(N, S, WordDelims);
  if (p == 0) return String();
  size_t i = size_t(p - 1), j = i;
  while (j < S.size() && !WordDelims.Contains(S[j])) ++j;
  return S.substr(i, j - i);
}

// Path is taken by value so that a closing delimiter can be added; without it the last folder
// would be missed. With '/' as delimiter, "/a/b" tries "/a/" and then "/a/b/".
void CreateDirs(String Path) {
  if (Path.empty()) return;
  if (Path.back() != PathDelim) Path += PathDelim;
  // The root itself is never created; every later delimiter ends one folder.
  for (size_t i = 1; i < Path.size(); ++i) {
    if (Path[i] != PathDelim) continue;
    String dir = Path.substr(0, i + 1);
    if (!DirectoryExists(dir)) CreateDir(dir);
  }
}

// ---- Base64 and hexadecimal ---------------------------------------------------------------------

namespace {
const char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int B64Value(Char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Both callers pass a length that is a multiple of four. Four characters pack into 24 bits and
// come out as three bytes, then one byte is cut for each trailing '='. "QQ==" therefore decodes to
// three bytes and keeps the first, "A".
String Base64DecodeWith(const String& S, bool Strict, bool& Ok) {
  Ok = true;
  size_t pads = 0;
  while (pads < S.size() && S[S.size() - 1 - pads] == '=') ++pads;
  String r;
  r.reserve(S.size() / 4 * 3);
  for (size_t i = 0; i + 3 < S.size(); i += 4) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int d = B64Value(S[i + k]);
      if (d < 0) {
        // '=' is padding only at the very end.
        if (Strict && !(S[i + k] == '=' && i + k >= S.size() - pads)) Ok = false;
        d = 61;
      }
      v = (v << 6) | uint32_t(d);
    }
    r += Char(v >> 16);
    r += Char(v >> 8);
    r += Char(v);
  }
  // Three pads must pass, because Base64Encode writes an empty string as "A===", which decodes
  // back to nothing.
  if (Strict && pads > 3) Ok = false;
  r.resize(pads > r.size() ? 0 : r.size() - pads);
  return r;
}
}  // namespace

String Base64Encode(const String& S) {
  String in = S;
  size_t added = 0;
  // Counts the NULs added so that as many output characters can become '='. "A" gains two, encodes
  // as "QQAA" and ends as "QQ==".
  while (in.size() < 3 || in.size() % 3 != 0) {
    in += '\0';
    ++added;
  }
  String r;
  r.reserve(in.size() / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = (uint32_t(Byte(in[i])) << 16) | (uint32_t(Byte(in[i + 1])) << 8) | Byte(in[i + 2]);
    r += B64[(v >> 18) & 63];
    r += B64[(v >> 12) & 63];
    r += B64[(v >> 6) & 63];
    r += B64[v & 63];
  }
  for (size_t k = 0; k < added; ++k) r[r.size() - 1 - k] = '=';
  return r;
}

String Base64Decode(const String& S) {
  if (S.size() <= 3 || S.size() % 4 != 0) throw Exception("Base64ToStr: illegal input length!");
  bool ok;
  return Base64DecodeWith(S, false, ok);
}

// Result is assigned only on success; a refused text leaves the caller's value as it was.
bool VyxStorTryBase64Decode(const String& S, String& Result) {
  if (S.size() <= 3 || S.size() % 4 != 0) return false;
  bool ok;
  String r = Base64DecodeWith(S, true, ok);
  if (ok) Result = std::move(r);
  return ok;
}

String VyxStorBinToHex(const void* Buffer, size_t Size) {
  static const char H[] = "0123456789ABCDEF";
  const auto* p = static_cast<const Byte*>(Buffer);
  String r(Size * 2, '0');
  for (size_t i = 0; i < Size; ++i) {
    r[2 * i] = H[p[i] >> 4];
    r[2 * i + 1] = H[p[i] & 15];
  }
  return r;
}

// Result changes only after every digit pair has been accepted. Empty text is valid and gives an
// empty result.
bool VyxStorHexToBin(const String& Hex, String& Result) {
  auto nib = [](Char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (Hex.size() % 2 != 0) return false;
  String r(Hex.size() / 2, '\0');
  for (size_t i = 0; i < r.size(); ++i) {
    int h = nib(Hex[2 * i]), l = nib(Hex[2 * i + 1]);
    if (h < 0 || l < 0) return false;
    r[i] = Char((h << 4) | l);
  }
  Result = std::move(r);
  return true;
}

// ---- filers -------------------------------------------------------------------------------------

void TVyxOSWriter::WritePropertyLists(TPersistent* Instance) {
  // A property that is not stored still gets an empty list, so the lists match the published
  // properties in number and order.
  for (PPropInfo p : GetPropList(Instance)) {
    WriteListBegin();
    if (IsStoredProp(Instance, p)) WriteProperty(Instance, p);
    WriteListEnd();
  }
}

void TVyxOSWriter::VyxWriteComponent(TComponent* Component) {
  if (!Component) return;
  WriteString(Component->Name());
  WritePropertyLists(Component);
}

void TVyxOSWriter::VyxWriteObject(TPersistent* Instance, const String& Name) {
  if (!Instance) return;
  WriteString(Name);
  WritePropertyLists(Instance);
}

void TVyxOSReader::ReadPropertyList(TPersistent* Instance) {
  // NextValue only looks ahead, so the null marker has to be consumed with ReadValue before
  // returning.
  if (NextValue() == vaNull) {
    ReadValue();
    return;
  }
  ReadListBegin();
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
}

void TVyxOSReader::VyxReadProperty() {
  if (!Root()) throw EReadError("Reader has no root component");
  String name = ReadString();
  // The root is compared first because FindComponent searches the components it owns, not the root
  // itself.
  TComponent* c = SameText(name, Root()->Name()) ? Root() : Root()->FindComponent(name);
  if (!c) throw EReadError("Can't find component " + name);
  ReadPropertyList(c);
}

void TVyxOSReader::VyxReadObject(TPersistent* Instance) {
  if (!Root()) throw EReadError("Reader has no root component");
  // The name is read only to move past it; the caller has already chosen the target.
  ReadString();
  ReadPropertyList(Instance);
}

// ---- LZRW1-KH -----------------------------------------------------------------------------------

namespace {
constexpr Byte FlagCompressed = 0x40;
constexpr Byte FlagStored = 0x80;

[[noreturn]] void DamagedBlock(const char* Why) { throw EReadError("Damaged compressed block: %s", {Why}); }
[[noreturn]] void DamagedStream(const char* Why) { throw EReadError("Damaged compressed stream: %s", {Why}); }
}  // namespace

// A compressed block is a flag byte followed by groups of one control word, high byte first, and
// up to 16 items. Control bits are used from the top down: 0 marks a literal byte, 1 a run or a
// copy. A source longer than the limit is cut to it.
Word VyxLZRWCompress(const Byte* Source, Byte* Dest, Word SourceSize) {
  if (SourceSize > VyxLZRWMaxSource) SourceSize = VyxLZRWMaxSource;
  // Holds the latest position seen for each three-byte hash, -1 for none. Different bytes can
  // share a slot, so a hit is only a candidate and is compared below.
  Integer table[4096];
  for (Integer& t : table) t = -1;
  const Integer size = SourceSize;
  Dest[0] = FlagCompressed;
  Integer ctrlPos = 1, y = 3, x = 0, items = 0;
  Word control = 0;
  // Stops once the output outgrows the source, since the stored form is then used. One pass adds
  // at most six bytes, a control word and a run, so y ends no higher than 32773 and stays inside
  // the buffer.
  while (x < size && y <= size) {
    if (items == 16) {
      Dest[ctrlPos] = Byte(control >> 8);
      Dest[ctrlPos + 1] = Byte(control);
      ctrlPos = y;
      y += 2;
      items = 0;
    }
    Integer run = 1;
    while (run < 4095 && x + run < size && Source[x + run] == Source[x]) ++run;
    if (run >= 16) {
      // The cap of 4095 keeps n below 4096, so the top 12 bits of the item are zero, which marks
      // it as a run. For 300 equal bytes n is 284, written as 00 01 1C and then the byte.
      Word n = Word(run - 16);
      Dest[y] = 0;
      Dest[y + 1] = Byte(n >> 8);
      Dest[y + 2] = Byte(n);
      Dest[y + 3] = Source[x];
      y += 4;
      x += run;
      control = Word((control << 1) | 1);
    } else {
      Integer len = 0, dist = 0;
      // A copy needs three bytes; near the end no hash is formed, so nothing past the data is read.
      if (x + 2 < size) {
        uint32_t h = ((((uint32_t(Source[x]) << 4) ^ Source[x + 1]) << 4) ^ Source[x + 2]);
        h = ((h * 40543u) >> 4) & 0xFFF;
        Integer p = table[h];
        if (p >= 0 && x - p < 4096) {
          // The length field has four bits and starts at 3, so 18 is the longest copy; the rest of
          // the source may limit it further.
          const Integer most = std::min<Integer>(18, size - x);
          // Eight bytes at a time while both sides have them inside the data.
          while (len + 8 <= most) {
            uint64_t a, b;
            std::memcpy(&a, Source + p + len, 8);
            std::memcpy(&b, Source + x + len, 8);
            if (a != b) {
              // On a little-endian machine the lowest differing bit lies in the first differing
              // byte. If that is byte 2, the bit number is 16 to 23 and the shift gives 2.
              len += Integer(__builtin_ctzll(a ^ b) >> 3);
              break;
            }
            len += 8;
          }
          if (len + 8 > most)
            while (len < most && Source[p + len] == Source[x + len]) ++len;
          dist = x - p;
        }
        table[h] = x;
      }
      if (len >= 3) {
        // Twelve bits of distance and four of length. Distance 100 and length 5 give 1602, bytes
        // 06 42. The distance is at least 1 because the table holds earlier positions only, so a
        // copy never looks like a run.
        Word w = Word(dist * 16 + (len - 3));
        Dest[y] = Byte(w >> 8);
        Dest[y + 1] = Byte(w);
        y += 2;
        x += len;
        control = Word((control << 1) | 1);
      } else {
        Dest[y++] = Source[x++];
        control = Word(control << 1);
      }
    }
    ++items;
  }
  // Moves the last group's bits to the top, where the decoder starts. Bits left from the previous
  // group are pushed out by the same shift, which is why control is not cleared between groups.
  control = Word(uint32_t(control) << (16 - items));
  Dest[ctrlPos] = Byte(control >> 8);
  Dest[ctrlPos + 1] = Byte(control);
  // The stored form caps a block at one byte more than its source. An empty source also ends here
  // and gives the flag byte alone.
  if (y > size) {
    Dest[0] = FlagStored;
    if (size > 0) std::memcpy(Dest + 1, Source, size_t(size));
    return Word(size + 1);
  }
  return Word(y);
}

Word VyxLZRWDecompress(const Byte* Source, Byte* Dest, Word SourceSize) {
  const Integer size = SourceSize;
  if (size < 1) DamagedBlock("empty block");
  if (Source[0] == FlagStored) {
    if (size - 1 > VyxLZRWMaxSource) DamagedBlock("stored block too long");
    std::memcpy(Dest, Source + 1, size_t(size - 1));
    return Word(size - 1);
  }
  if (size < 3) DamagedBlock("block shorter than its control word");
  // The compressor writes a control word only when an item follows it.
  if (size == 3) DamagedBlock("control word without an item");
  Word control = Word((Source[1] << 8) | Source[2]);
  Integer pos = 3, out = 0, items = 0;
  while (pos < size) {
    if (items == 16) {
      if (pos + 2 > size) DamagedBlock("control word cut off");
      control = Word((Source[pos] << 8) | Source[pos + 1]);
      pos += 2;
      items = 0;
      if (pos >= size) DamagedBlock("control word without an item");
    }
    bool isCopy = (control & 0x8000) != 0;
    control = Word(control << 1);
    ++items;
    if (!isCopy) {
      if (out >= VyxLZRWMaxSource) DamagedBlock("output beyond the block limit");
      Dest[out++] = Source[pos++];
      continue;
    }
    if (pos + 2 > size) DamagedBlock("item cut off");
    Byte b0 = Source[pos], b1 = Source[pos + 1];
    // Twelve zero bits would mean a copy distance of zero, which the compressor does not produce,
    // so they select the run form.
    if (b0 == 0 && (b1 >> 4) == 0) {
      if (pos + 4 > size) DamagedBlock("run cut off");
      Integer n = ((Integer(b1) << 8) | Source[pos + 2]) + 16;
      if (n > VyxLZRWMaxSource - out) DamagedBlock("output beyond the block limit");
      std::memset(Dest + out, Source[pos + 3], size_t(n));
      out += n;
      pos += 4;
    } else {
      Integer dist = Integer(b0) * 16 + (b1 >> 4);
      Integer len = (b1 & 15) + 3;
      if (dist > out) DamagedBlock("copy from before the start");
      if (len > VyxLZRWMaxSource - out) DamagedBlock("output beyond the block limit");
      // A distance of eight or more means each word read is already complete. The longest copy, 18
      // bytes, takes three words, hence the room for 24.
      if (dist >= 8 && out + 24 <= VyxLZRWBufferSize) {
        // Eight bytes at a time; the last word may run past the copy's end, never past the buffer,
        // and what it writes there is overwritten by the items that follow.
        for (Integer k = 0; k < len; k += 8) std::memcpy(Dest + out + k, Dest + out + k - dist, 8);
        out += len;
      } else {
        // A short distance repeats fresh output: after "ab", distance 2 and length 5 append
        // "ababa".
        for (Integer k = 0; k < len; ++k, ++out) Dest[out] = Dest[out - dist];  // overlaps run byte by byte
      }
      pos += 2;
    }
  }
  return Word(out);
}

void VyxStorSaveCompressedStream(TStream* Source, TStream* Dest, Integer Count) {
  Int64 start = Dest->Position();
  uint32_t total = 0;
  // Holds the place of the total, which is known only after the last chunk, so Dest must be able
  // to seek back.
  Dest->WriteBufferData(total);
  std::vector<Byte> src(VyxLZRWBufferSize), dst(VyxLZRWBufferSize);
  while (Count > 0) {
    Integer want = Count < VyxLZRWMaxSource ? Count : VyxLZRWMaxSource;
    Integer got = Integer(Source->Read(src.data(), want));
    if (got <= 0) throw EReadError("Stream read error");
    Word len = VyxLZRWCompress(src.data(), dst.data(), Word(got));
    uint32_t l32 = len;
    Dest->WriteBufferData(l32);
    Dest->WriteBuffer(dst.data(), len);
    // The total includes each chunk's 4-byte length but not its own four bytes. If 40000 bytes do
    // not compress, the chunks are 32768 and 7234 long and the total is 40010.
    total += l32 + 4;
    Count -= got;
  }
  Int64 end = Dest->Position();
  Dest->Seek(start, soBeginning);
  Dest->WriteBufferData(total);
  Dest->Seek(end, soBeginning);
}

void VyxStorLoadCompressedStream(TStream* Source, TStream* Dest) {
  Int64 avail = Source->Size() - Source->Position();
  if (avail < 4) return;
  uint32_t total = Source->ReadValue<uint32_t>();
  if (Int64(total) > avail - 4) DamagedStream("total beyond the end of the data");
  std::vector<Byte> src(VyxLZRWBufferSize), dst(VyxLZRWBufferSize);
  Int64 left = total;
  while (left > 0) {
    if (left < 4) DamagedStream("total does not match its chunks");
    uint32_t len = Source->ReadValue<uint32_t>();
    if (len == 0 || len > uint32_t(VyxLZRWMaxBlock)) DamagedStream("chunk length out of range");
    // Checked before reading, so a chunk cannot reach past the total into whatever follows the
    // stream.
    if (Int64(len) + 4 > left) DamagedStream("total does not match its chunks");
    Source->ReadBuffer(src.data(), len);
    Word n = VyxLZRWDecompress(src.data(), dst.data(), Word(len));
    // Chunks are written as they are expanded, so Dest keeps the earlier ones when a later chunk
    // raises an error.
    Dest->WriteBuffer(dst.data(), n);
    left -= Int64(len) + 4;
  }
}
