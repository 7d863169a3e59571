// TIcon (the ICO format) and TPicture with its registry of file formats.
#include <algorithm>
#include <cstring>

#include "Classes_Streaming.h"
#include "GdiInternal.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "PngImage.h"

// Loads, saves and converts icons, and holds one graphic of whatever class fits the data it is
// given. An icon keeps its picture as a single 32-bit bitmap with alpha: loading picks one
// directory entry and decodes it as PNG or DIB, saving writes one 32-bit entry. A picture finds a
// graphic class by file extension, leading bytes or stored class name, creates an instance, loads
// it and only then swaps it in, so a failed load leaves the old graphic in place. Lookups by
// extension and class name share one format table that can change at run time.
VYX_IMPLEMENT_CLASS(TIcon)
VYX_IMPLEMENT_CLASS(TPicture)

// ---- TIcon ----

namespace {

[[noreturn]] void BadIcon() { throw EInvalidGraphic("Icon image is not valid"); }

// Assembles the value byte by byte, so P needs no alignment, but four readable bytes must be
// there.
uint32_t Get32(const uint8_t* P) { return uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) | (uint32_t(P[3]) << 24); }
uint16_t Get16(const uint8_t* P) { return uint16_t(P[0] | (P[1] << 8)); }

// One icon image (a BITMAPINFOHEADER with doubled height, colours, XOR bits and AND mask) into B.
void DecodeDibEntry(const uint8_t* P, size_t N, TBitmap* B) {
  // The length test comes first so that Get32 has bytes to read; after this line every fixed
  // header field lies inside the entry.
  if (N < 40 || Get32(P) < 40 || Get32(P) > N) BadIcon();
  uint32_t hs = Get32(P);
  int w = int32_t(Get32(P + 4)), h2 = int32_t(Get32(P + 8));
  int bc = Get16(P + 14);
  uint32_t comp = Get32(P + 16), used = Get32(P + 32);
  // The stored height counts the XOR and AND rows together: a 32-pixel-high icon stores 64.
  int h = h2 / 2;
  if (w <= 0 || w > 1024 || h <= 0 || h > 1024 || comp != BI_RGB) BadIcon();
  if (bc != 1 && bc != 4 && bc != 8 && bc != 24 && bc != 32) BadIcon();
  // A colour count of zero means the full palette for the depth, 16 colours at 4 bits, and a
  // larger count is capped to that.
  size_t colors = bc <= 8 ? (used ? std::min<size_t>(used, size_t(1) << bc) : size_t(1) << bc) : 0;
  // Rows are padded to four bytes: at width 17 and 24 bits, 408 bits become 13 words or 52 bytes,
  // and the mask row takes 4.
  size_t xorStride = size_t(((w * bc + 31) / 32) * 4), andStride = size_t(((w + 31) / 32) * 4);
  size_t off = hs + colors * 4;
  if (off + xorStride * size_t(h) > N) BadIcon();
  const uint8_t* pal = P + hs;
  const uint8_t* xorBits = P + off;
  // A cut-off AND mask is not an error: the pointer stays null and the second pass treats the
  // pixels as opaque.
  const uint8_t* andBits = off + xorStride * size_t(h) + andStride * size_t(h) <= N ? xorBits + xorStride * size_t(h) : nullptr;
  B->SetPixelFormat(pf32bit);
  B->SetSize(w, h);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom up, so row 0 of the bitmap comes from the last stored row.
    const uint8_t* row = xorBits + size_t(h - 1 - y) * xorStride;
    auto* d = static_cast<uint32_t*>(B->ScanLine(y));
    for (int x = 0; x < w; ++x) {
      uint32_t p;
      if (bc == 32) {
        p = Get32(row + 4 * x);
        // One nonzero alpha byte makes the alpha channel count for the whole image; if all are
        // zero, the AND mask decides, or the icon would be invisible.
        if (p >> 24) anyAlpha = true;
      } else if (bc == 24) {
        p = uint32_t(row[3 * x]) | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x + 2]) << 16);
      } else {
        // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 reads byte 1 shifted right
        // by 5.
        size_t idx = bc == 8 ? row[x] : bc == 4 ? ((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF) : ((row[x >> 3] >> (7 - (x & 7))) & 1);
        // An index past a shortened palette gives black instead of a read beyond the colours.
        p = idx < colors ? (Get32(pal + 4 * idx) & 0xFFFFFF) : 0;
      }
      d[x] = p;
    }
  }
  // Without alpha of its own the AND mask says what is transparent.
  for (int y = 0; y < h; ++y) {
    auto* d = static_cast<uint32_t*>(B->ScanLine(y));
    const uint8_t* m = andBits ? andBits + size_t(h - 1 - y) * andStride : nullptr;
    for (int x = 0; x < w; ++x) {
      if (anyAlpha) continue;
      bool transparent = m && ((m[x >> 3] >> (7 - (x & 7))) & 1);
      d[x] = (d[x] & 0xFFFFFF) | (transparent ? 0 : 0xFF000000u);
    }
  }
  B->SetAlphaFormat(afDefined);
}

}  // namespace

// FImage is set here and later only exchanged for another bitmap, so the methods use it without a
// null check.
TIcon::TIcon() : FImage(new TBitmap) {
  FImage->SetPixelFormat(pf32bit);
  FImage->SetAlphaFormat(afDefined);
  FTransparent = true;
}

TIcon::~TIcon() { delete FImage; }

void TIcon::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TIcon*>(Source)) {
    FImage->Assign(i->FImage);
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    // The bitmap's transparent colour becomes the icon's transparency.
    TColor key = b->GetTransparentColor();
    FImage->Assign(b);
    FImage->SetPixelFormat(pf32bit);
    // The test looks at the source because FImage has just been converted to 32 bits; a bitmap
    // with its own alpha keeps it and skips the colour key.
    if (b->GetAlphaFormat() != afIgnored && b->GetPixelFormat() == pf32bit) {
      FImage->SetAlphaFormat(afDefined);
      Changed(this);
      return;
    }
    uint32_t k = VyxPixelOf(COLORREF(ColorToRGB(key)));
    for (int y = 0; y < FImage->GetHeight(); ++y) {
      auto* d = static_cast<uint32_t*>(FImage->ScanLine(y));
      for (int x = 0; x < FImage->GetWidth(); ++x) {
        uint32_t p = d[x] & 0xFFFFFF;
        // Key pixels keep their colour with alpha 0 and the others become opaque; a bitmap that is
        // not transparent becomes opaque throughout.
        d[x] = (b->GetTransparent() && p == k) ? p : p | 0xFF000000u;
      }
    }
    FImage->SetAlphaFormat(afDefined);
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TIcon::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    b->Assign(FImage);
    return;
  }
  inherited::AssignTo(Dest);
}

// Flattens the icon onto a solid colour. The 24-bit target has no alpha, so the background must be
// filled before the icon is drawn over it.
void TIcon::AssignToBitmap(TBitmap* Dest, TColor Background) {
  Dest->SetPixelFormat(pf24bit);
  Dest->SetSize(FImage->GetWidth(), FImage->GetHeight());
  Dest->GetCanvas()->GetBrush()->SetColor(Background);
  Dest->GetCanvas()->FillRect(TRect{0, 0, Dest->GetWidth(), Dest->GetHeight()});
  Dest->GetCanvas()->Draw(0, 0, this);
}

void TIcon::DoSetWidth(Integer) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::DoSetHeight(Integer) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

// Reads the directory, then all data up to the end of the farthest entry, and decodes only the
// best entry. FImage is replaced after decoding succeeds, so an exception leaves the icon as it
// was.
void TIcon::LoadFromStream(TStream* Stream) {
  uint8_t dir[6];
  if (Stream->Read(dir, 6) != 6) BadIcon();
  int count = Get16(dir + 4);
  // Type 1 is an icon and type 2 a cursor; both are accepted.
  if (Get16(dir) != 0 || (Get16(dir + 2) != 1 && Get16(dir + 2) != 2) || count == 0 || count > 256) BadIcon();
  std::vector<uint8_t> entries(size_t(count) * 16);
  if (Stream->Read(entries.data(), Int64(entries.size())) != Int64(entries.size())) BadIcon();
  size_t headerEnd = 6 + entries.size(), end = headerEnd;
  int best = -1;
  long bestScore = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = entries.data() + 16 * i;
    uint32_t size = Get32(e + 8), off = Get32(e + 12);
    // An offset inside the directory would wrap below zero when headerEnd is subtracted later. The
    // upper limits bound the buffer allocated for the data.
    if (off < headerEnd || size == 0 || size > (1u << 24) || off > (1u << 24)) BadIcon();
    end = std::max<size_t>(end, size_t(off) + size);
    long w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // Area counts before depth at the usual depths: 32x32 scores 65568 at 32 bits and 65540 at 4
    // bits, 16x16 at 32 bits only 16416. Equal scores keep the earlier entry.
    long score = w * h * 64 + Get16(e + 6);
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  std::vector<uint8_t> data(end - headerEnd);
  if (Stream->Read(data.data(), Int64(data.size())) != Int64(data.size())) BadIcon();
  const uint8_t* e = entries.data() + 16 * best;
  // Stored offsets count from the start of the directory, but data starts after it: with one
  // entry, offset 22 becomes 0.
  size_t off = Get32(e + 12) - headerEnd, size = Get32(e + 8);
  const uint8_t* p = data.data() + off;
  auto* img = new TBitmap;
  try {
    // An entry may hold a complete PNG file instead of a DIB; its signature tells them apart.
    if (size >= 8 && std::memcmp(p, "\x89PNG", 4) == 0) {
      TCustomMemoryStream ms(p, Int64(size));
      TPngImage png;
      png.LoadFromStream(&ms);
      img->Assign(png.GetBitmap());
      img->SetAlphaFormat(afDefined);
    } else {
      DecodeDibEntry(p, size, img);
    }
  } catch (EInvalidGraphic&) {
    // Invalid-graphic errors from the PNG reader also end up as the icon error; other exceptions
    // pass through unchanged.
    delete img;
    BadIcon();
  } catch (...) {
    delete img;
    throw;
  }
  delete FImage;
  FImage = img;
  Changed(this);
}

// Builds a one-entry icon file in memory and writes it in one go. An empty icon writes nothing at
// all.
void TIcon::SaveToStream(TStream* Stream) {
  if (GetEmpty()) return;
  int w = FImage->GetWidth(), h = FImage->GetHeight();
  size_t xorSize = size_t(w) * 4 * size_t(h), andStride = size_t(((w + 31) / 32) * 4);
  // For 32x32 this is 40 + 4096 + 128 = 4264 bytes: header, colours and mask.
  size_t imgSize = 40 + xorSize + andStride * size_t(h);
  std::vector<uint8_t> out;
  auto p16 = [&](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
  auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
  p16(0);
  p16(1);
  p16(1);
  // The size fields are single bytes, in which 0 stands for 256.
  out.push_back(uint8_t(w >= 256 ? 0 : w));
  out.push_back(uint8_t(h >= 256 ? 0 : h));
  out.push_back(0);
  out.push_back(0);
  p16(1);
  p16(32);
  p32(uint32_t(imgSize));
  // The image follows the 6-byte directory header and its one 16-byte entry, hence offset 22.
  p32(22);
  p32(40);
  p32(uint32_t(w));
  p32(uint32_t(h * 2));
  p16(1);
  p16(32);
  p32(BI_RGB);
  p32(uint32_t(xorSize + andStride * size_t(h)));
  p32(0);
  p32(0);
  p32(0);
  p32(0);
  for (int y = h - 1; y >= 0; --y) {
    auto* r = static_cast<uint32_t*>(FImage->ScanLine(y));
    for (int x = 0; x < w; ++x) p32(r[x]);
  }
  // The mask is derived from alpha, with a set bit where alpha is below 128; x = 10 sets 0x20 in
  // byte 1.
  for (int y = h - 1; y >= 0; --y) {
    auto* r = static_cast<uint32_t*>(FImage->ScanLine(y));
    std::vector<uint8_t> m(andStride);
    for (int x = 0; x < w; ++x)
      if ((r[x] >> 24) < 128) m[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    out.insert(out.end(), m.begin(), m.end());
  }
  VyxWriteAll(Stream, out.data(), out.size());
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (GetEmpty()) return;
  FImage->Draw(ACanvas, Rect);
}

// ---- File formats ----

namespace {

struct TFormat {
  String Ext;  // lower case, no dot
  String Description;
  TGraphicClass Class;
};

// The table is built on first call, so it is ready even for registrations made during static
// initialisation. Its order matters: GraphicExtension returns the first match, "jpg" rather than
// "jpeg" for TJPEGImage.
std::vector<TFormat>& Formats() {
  static std::vector<TFormat> f = {
      {"bmp", "Bitmaps", TBitmap::StaticClass()},
      {"ico", "Icons", TIcon::StaticClass()},
      {"jpg", "JPEG Image File", TJPEGImage::StaticClass()},
      {"jpeg", "JPEG Image File", TJPEGImage::StaticClass()},
      {"png", "Portable Network Graphics", TPngImage::StaticClass()},
  };
  return f;
}

// The caller owns the result. A null class, or one whose objects are not graphics, throws, and the
// stray object is freed first.
TGraphic* NewGraphic(TGraphicClass C) {
  TObject* o = C ? C->Create() : nullptr;
  auto* g = dynamic_cast<TGraphic*>(o);
  if (!g) {
    delete o;
    throw EInvalidGraphic("Invalid graphic class");
  }
  return g;
}

}  // namespace

// Extensions are stored in lower case without the dot, so ".BMP" finds "bmp". Registering a known
// extension overwrites its entry in place, which keeps extensions unique.
void TPicture::RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass) {
  String ext = LowerCase(Extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  auto& f = Formats();
  for (auto& e : f)
    if (e.Ext == ext) {
      e.Description = Description;
      e.Class = GraphicClass;
      return;
    }
  f.push_back({ext, Description, GraphicClass});
}

// Removes every extension of exactly this class; entries of descendant classes stay.
void TPicture::UnregisterGraphicClass(TGraphicClass GraphicClass) {
  auto& f = Formats();
  f.erase(std::remove_if(f.begin(), f.end(), [&](const TFormat& e) { return e.Class == GraphicClass; }), f.end());
}

TGraphicClass TPicture::FindGraphicClass(const String& Extension) {
  String ext = LowerCase(Extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (auto& e : Formats())
    if (e.Ext == ext) return e.Class;
  return nullptr;
}

String GraphicFileMask(TGraphicClass GraphicClass) {
  String s;
  for (auto& e : Formats())
    if (e.Class && e.Class->InheritsFrom(GraphicClass)) {
      if (!s.empty()) s += ";";
      s += "*." + e.Ext;
    }
  return s;
}

// Descendants of the class are included. With only the built-in formats, TIcon gives "All
// (*.ico)|*.ico|Icons (*.ico)|*.ico".
String GraphicFilter(TGraphicClass GraphicClass) {
  String all = GraphicFileMask(GraphicClass);
  String s = "All (" + all + ")|" + all;
  for (auto& e : Formats())
    if (e.Class && e.Class->InheritsFrom(GraphicClass))
      s += "|" + e.Description + " (*." + e.Ext + ")|*." + e.Ext;
  return s;
}

String GraphicExtension(TGraphicClass GraphicClass) {
  for (auto& e : Formats())
    if (e.Class == GraphicClass) return e.Ext;
  return "";
}

// Each test checks the length before it touches the bytes, so short or empty data is allowed and
// falls through to nullptr.
TGraphicClass VyxGraphicClassOfData(const uint8_t* B, size_t N) {
  if (N >= 2 && B[0] == 'B' && B[1] == 'M') return TBitmap::StaticClass();
  if (N >= 4 && B[0] == 0 && B[1] == 0 && (B[2] == 1 || B[2] == 2) && B[3] == 0) return TIcon::StaticClass();
  if (N >= 3 && B[0] == 0xFF && B[1] == 0xD8 && B[2] == 0xFF) return TJPEGImage::StaticClass();
  if (N >= 8 && std::memcmp(B, "\x89PNG\r\n\x1a\n", 8) == 0) return TPngImage::StaticClass();
  return nullptr;
}

// ---- TPicture ----

TPicture::~TPicture() { delete FGraphic; }

void TPicture::Changed(TObject*) { OnChange(this); }

// Takes ownership of Value, which must not be the current graphic, since that one is deleted here.
// The new graphic is in place before the old one goes, so FGraphic never points at a deleted
// object.
void TPicture::SetGraphicOwned(TGraphic* Value) {
  TGraphic* old = FGraphic;
  FGraphic = Value;
  if (FGraphic) FGraphic->OnChange = TNotifyEvent::Bind<&TPicture::GraphicChanged>(this);
  delete old;
  Changed(this);
}

// Stores a copy of the same class, so the caller keeps its own graphic. If copying throws, the
// present graphic stays.
void TPicture::SetGraphic(TGraphic* Value) {
  if (!Value) {
    SetGraphicOwned(nullptr);
    return;
  }
  if (Value == FGraphic) return;
  TGraphic* g = NewGraphic(Value->ClassType());
  try {
    g->Assign(Value);
  } catch (...) {
    delete g;
    throw;
  }
  SetGraphicOwned(g);
}

// Not a plain getter: a graphic of another class is discarded for an empty bitmap, and change
// handlers run. The picture keeps ownership of the result.
TBitmap* TPicture::GetBitmap() {
  if (auto* b = dynamic_cast<TBitmap*>(FGraphic)) return b;
  SetGraphicOwned(new TBitmap);
  return static_cast<TBitmap*>(FGraphic);
}

TIcon* TPicture::GetIcon() {
  if (auto* i = dynamic_cast<TIcon*>(FGraphic)) return i;
  SetGraphicOwned(new TIcon);
  return static_cast<TIcon*>(FGraphic);
}

Integer TPicture::GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
Integer TPicture::GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
    // Passing on a null graphic clears this picture too.
    if (p != this) SetGraphic(p->FGraphic);
  } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(g);
  } else {
    inherited::Assign(Source);
  }
}

void TPicture::AssignTo(TPersistent* Dest) {
  if (auto* g = dynamic_cast<TGraphic*>(Dest); g && FGraphic) {
    g->Assign(FGraphic);
    return;
  }
  inherited::AssignTo(Dest);
}

// The extension alone selects the class; the contents are not examined here.
void TPicture::LoadFromFile(const String& FileName) {
  String ext = ExtractFileExt(FileName);
  if (!ext.empty()) ext.erase(0, 1);
  TGraphicClass c = FindGraphicClass(ext);
  if (!c) throw EInvalidGraphic("Unknown picture file extension (.%s)", {ext});
  TGraphic* g = NewGraphic(c);
  try {
    g->OnProgress = OnProgress;
    g->LoadFromFile(FileName);
  } catch (EInvalidGraphic&) {
    // This handler must precede the general one, which would otherwise wrap the exception again.
    delete g;
    throw;
  } catch (Exception& E) {
    // A file that cannot be opened or read is a picture that cannot be loaded.
    delete g;
    throw EInvalidGraphic(E.Message());
  } catch (...) {
    delete g;
    throw;
  }
  SetGraphicOwned(g);
}

void TPicture::SaveToFile(const String& FileName) {
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

// Looks at up to eight bytes to choose the class, then goes back so the loader sees the signature
// too. The stream must therefore be seekable.
void TPicture::LoadFromStream(TStream* Stream) {
  Int64 start = Stream->GetPosition();
  uint8_t sig[8] = {};
  Int64 n = Stream->Read(sig, 8);
  Stream->SetPosition(start);
  TGraphicClass c = VyxGraphicClassOfData(sig, size_t(std::max<Int64>(n, 0)));
  if (!c) throw EInvalidGraphic("Unknown picture format");
  TGraphic* g = NewGraphic(c);
  try {
    g->LoadFromStream(Stream);
  } catch (...) {
    delete g;
    throw;
  }
  SetGraphicOwned(g);
}

void TPicture::SaveToStream(TStream* Stream) {
  if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::DefineProperties(TFiler* Filer) {
  Filer->DefineBinaryProperty("Data", TStreamProc::Bind<&TPicture::ReadData>(this),
                              TStreamProc::Bind<&TPicture::WriteData>(this), FGraphic != nullptr);
}

// Writes a length byte, the class name, a 4-byte size and the graphic's own data; ReadData expects
// this order.
void TPicture::WriteData(TStream* Stream) {
  if (!FGraphic) return;
  String name = FGraphic->ClassName();
  Byte len = Byte(std::min<size_t>(name.size(), 255));
  Stream->WriteBuffer(&len, 1);
  Stream->WriteBuffer(name.data(), len);
  // The size goes before the data, so the graphic is saved to memory first to learn it.
  TMemoryStream m;
  FGraphic->SaveToStream(&m);
  int32_t size = int32_t(m.GetSize());
  Stream->WriteBuffer(&size, 4);
  Stream->WriteBuffer(m.Memory(), m.GetSize());
}

void TPicture::ReadData(TStream* Stream) {
  Byte len = 0;
  if (Stream->Read(&len, 1) != 1) throw EInvalidGraphic("Picture data is not valid");
  String name(len, '\0');
  if (len && Stream->Read(name.data(), len) != len) throw EInvalidGraphic("Picture data is not valid");
  if (len == 0) {
    SetGraphic(nullptr);
    return;
  }
  TGraphicClass c = nullptr;
  // Only classes in the format table can be read back; the name is compared without regard to
  // case.
  for (auto& e : Formats())
    if (e.Class && SameText(e.Class->ClassName(), name)) c = e.Class;
  if (!c) throw EInvalidGraphic("Unknown picture class %s", {name});
  std::vector<uint8_t> rest = VyxReadRest(Stream);
  size_t off = 0;
  if (rest.size() >= 4) {
    uint32_t size = Get32(rest.data());
    // The size field is optional. With 104 bytes left and a leading value of 100 it is skipped; if
    // the numbers do not match, the data is taken to start right after the name.
    if (size == rest.size() - 4) off = 4;
  }
  TCustomMemoryStream m(rest.data() + off, Int64(rest.size() - off));
  TGraphic* g = NewGraphic(c);
  try {
    g->LoadFromStream(&m);
  } catch (...) {
    delete g;
    throw;
  }
  SetGraphicOwned(g);
}
