// Pixel buffers in every DIB format, bitmap creation and the DIB transfer functions.
#include <algorithm>
#include <climits>
#include <cstring>

#include "GdiInternal.h"

namespace {

// VyxNewBitmap and VyxDibView compare a 64-bit product with this limit, so a large width times a
// large height cannot wrap around and pass.
constexpr int64_t MaxPixels = int64_t(1) << 28;  // 256 M pixels: 1 GB at 32 bits

// Rounds the row up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
// units, so 12 bytes. The arithmetic is in int, so Width must be small enough for Width * BitCount
// + 31 to fit.
int StrideOf(int Width, int BitCount) { return ((Width * BitCount + 31) / 32) * 4; }

// Repeating the top bits in the low ones maps the full range onto 0..255: 31 gives 248 | 7 = 255
// and 16 gives 128 | 4 = 132. A plain shift would leave white at 248.
inline uint32_t Expand5(uint32_t V) { return (V << 3) | (V >> 2); }
inline uint32_t Expand6(uint32_t V) { return (V << 2) | (V >> 4); }

uint32_t QuadPix(const RGBQUAD& Q) { return (uint32_t(Q.rgbRed) << 16) | (uint32_t(Q.rgbGreen) << 8) | Q.rgbBlue; }

// The green mask alone tells 565 from 555; a 16-bit bitmap without bit fields counts as 555.
bool Is565(const HBITMAP__& B) { return B.BitFields && B.Masks[1] == 0x07E0; }

}  // namespace

// Depths above 8 bits get an empty table, which is also how the colour table functions come to
// report 0 entries for them.
std::vector<RGBQUAD> VyxDefaultPalette(int BitCount) {
  std::vector<RGBQUAD> p;
  // RGBQUAD stores blue first, so the arguments are turned round here and the tables below can
  // stay in red, green, blue order.
  auto add = [&](BYTE R, BYTE G, BYTE B) { p.push_back(RGBQUAD{B, G, R, 0}); };
  if (BitCount == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
  } else if (BitCount == 4 || BitCount == 8) {
    // The 16 colours of the VGA in the Windows order.
    static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    if (BitCount == 4) {
      for (auto& c : vga) add(c[0], c[1], c[2]);
    } else {
      // The 20 static colours first (money green, sky blue, cream, medium grey among them), then a
      // 6 x 6 x 6 colour cube and a grey ramp.
      for (int i = 0; i < 8; ++i) add(vga[i][0], vga[i][1], vga[i][2]);
      add(192, 220, 192);
      add(166, 202, 240);
      add(255, 251, 240);
      add(160, 160, 164);
      for (int i = 8; i < 16; ++i) add(vga[i][0], vga[i][1], vga[i][2]);
      // Steps of 51 run from 0 to 255. The cube follows the 20 static colours, with blue changing
      // fastest, so colour (r, g, b) has index 20 + 36r + 6g + b.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b) add(BYTE(r * 51), BYTE(g * 51), BYTE(b * 51));
      // 20 + 216 = 236 entries exist by now; the last 20 are greys from 8 to 198 in steps of 10,
      // which fills the table to exactly 256.
      while (p.size() < 256) {
        BYTE v = BYTE(8 + (p.size() - 236) * 10);
        add(v, v, v);
      }
    }
  }
  return p;
}

std::shared_ptr<HBITMAP__> VyxNewBitmap(int Width, int Height, int BitCount, bool IsDIB, bool TopDown) {
  if (Width < 0 || Height < 0) return nullptr;
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 && BitCount != 32)
    return nullptr;
  // The width has its own limit because a height of 0 makes any product pass; it keeps Width * 32
  // + 31 within int for StrideOf at the deepest format.
  if (int64_t(Width) * Height > MaxPixels || Width > (INT_MAX - 31) / 32) return nullptr;
  auto b = std::make_shared<HBITMAP__>();
  b->Width = Width;
  b->Height = Height;
  b->BitCount = BitCount;
  b->IsDIB = IsDIB;
  b->TopDown = TopDown;
  b->Stride = StrideOf(Width, BitCount);
  b->Storage.assign(size_t(b->Stride) * size_t(Height) + 4, 0);  // never empty, so Bits is valid
  // Bits points into the object's own Storage, so Storage must not be resized afterwards, and a
  // copy of the object would still point at this one's pixels.
  b->Bits = b->Storage.data();
  if (BitCount <= 8) b->Palette = VyxDefaultPalette(BitCount);
  return b;
}

// Picks the smallest squared RGB distance. On a tie the lower index wins, and an empty palette
// gives 0. With the default 1-bit palette 0x808080 is 49152 from black and 48387 from white, so it
// becomes white, while 0x7F7F7F becomes black.
int HBITMAP__::NearestIndex(uint32_t P) const {
  int r = (P >> 16) & 0xFF, g = (P >> 8) & 0xFF, bl = P & 0xFF;
  int best = 0;
  long bestD = LONG_MAX;
  for (size_t i = 0; i < Palette.size(); ++i) {
    const RGBQUAD& q = Palette[i];
    long dr = r - q.rgbRed, dg = g - q.rgbGreen, db = bl - q.rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = int(i);
      if (d == 0) break;
    }
  }
  return best;
}

// Nothing is clipped here or in WriteRow: the caller must keep Y inside the bitmap and X to X +
// Count inside the row.
void HBITMAP__::ReadRow(int Y, int X, int Count, uint32_t* Out) const {
  const uint8_t* row = Row(Y);
  switch (BitCount) {
    case 32: std::memcpy(Out, row + size_t(X) * 4, size_t(Count) * 4); break;
    case 24:
      for (int i = 0; i < Count; ++i) {
        const uint8_t* p = row + size_t(X + i) * 3;
        Out[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
      }
      break;
    case 16: {
      bool m565 = Is565(*this);
      for (int i = 0; i < Count; ++i) {
        const uint8_t* p = row + size_t(X + i) * 2;
        uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        uint32_t r, g, b;
        // In 565 red is the top five bits, so 0xF800 reads as 0xFF0000. In 555 the top bit is
        // unused and masked off, and pure red is 0x7C00.
        if (m565) { r = Expand5(v >> 11); g = Expand6((v >> 5) & 0x3F); b = Expand5(v & 0x1F); }
        else { r = Expand5((v >> 10) & 0x1F); g = Expand5((v >> 5) & 0x1F); b = Expand5(v & 0x1F); }
        Out[i] = (r << 16) | (g << 8) | b;
      }
      break;
    }
    default: {
      int n = int(Palette.size());
      for (int i = 0; i < Count; ++i) {
        int x = X + i, idx;
        if (BitCount == 8) idx = row[x];
        else if (BitCount == 4) idx = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        else idx = (row[x >> 3] >> (7 - (x & 7))) & 1;
        // A colour table may be shorter than the depth allows, since VyxDibView honours biClrUsed;
        // indices past its end read as black.
        Out[i] = idx < n ? QuadPix(Palette[size_t(idx)]) : 0;
      }
    }
  }
}

void HBITMAP__::WriteRow(int Y, int X, int Count, const uint32_t* In) {
  uint8_t* row = Row(Y);
  switch (BitCount) {
    case 32: std::memcpy(row + size_t(X) * 4, In, size_t(Count) * 4); break;
    case 24:
      for (int i = 0; i < Count; ++i) {
        uint8_t* p = row + size_t(X + i) * 3;
        p[0] = uint8_t(In[i]);
        p[1] = uint8_t(In[i] >> 8);
        p[2] = uint8_t(In[i] >> 16);
      }
      break;
    case 16: {
      bool m565 = Is565(*this);
      for (int i = 0; i < Count; ++i) {
        uint32_t r = (In[i] >> 16) & 0xFF, g = (In[i] >> 8) & 0xFF, b = In[i] & 0xFF;
        // The low bits are cut off, not rounded. Reading back expands them again, so 0x80 returns
        // as 0x84, and 0x84 then stays the same on further round trips.
        uint32_t v = m565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3) : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        uint8_t* p = row + size_t(X + i) * 2;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
      }
      break;
    }
    default: {
      // Remembers the last colour so that a run of equal pixels searches the palette once. The
      // start value has its top byte set, which a masked pixel cannot have, so the first pixel is
      // looked up.
      uint32_t lastP = 0xFFFFFFFF;
      int lastI = 0;
      for (int i = 0; i < Count; ++i) {
        uint32_t p = In[i] & 0xFFFFFF;
        if (p != lastP) { lastP = p; lastI = NearestIndex(p); }
        int x = X + i;
        if (BitCount == 8) row[x] = uint8_t(lastI);
        else if (BitCount == 4) {
          uint8_t& b = row[x >> 1];
          // Two pixels share the byte, so the neighbour's nibble is kept; the 1-bit case below
          // does the same for the other seven bits.
          b = (x & 1) ? uint8_t((b & 0xF0) | lastI) : uint8_t((b & 0x0F) | (lastI << 4));
        } else {
          uint8_t& b = row[x >> 3];
          uint8_t bit = uint8_t(0x80 >> (x & 7));
          b = lastI ? uint8_t(b | bit) : uint8_t(b & ~bit);
        }
      }
    }
  }
}

uint32_t HBITMAP__::GetPix(int X, int Y) const {
  uint32_t p;
  ReadRow(Y, X, 1, &p);
  return p;
}

void HBITMAP__::SetPix(int X, int Y, uint32_t P) { WriteRow(Y, X, 1, &P); }

// ---- DIB descriptions ----

// A view of caller memory in the format Info describes; false for what the engine cannot address.
bool VyxDibView(const BITMAPINFO* Info, const void* Bits, HBITMAP__& View) {
  // The view owns no pixels: Storage stays empty and Bits is the caller's memory, which must
  // outlive it. Bits may be null when only the format is wanted, as in CreateDIBSection. After a
  // false return View may be partly filled.
  if (!Info) return false;
  const BITMAPINFOHEADER& h = Info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) - 0 && h.biSize != sizeof(BITMAPINFOHEADER)) return false;
  int bc = h.biBitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) return false;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
  // A negative height marks top-down rows and is negated below; INT_MIN has no positive
  // counterpart in int, so it is refused first.
  if (h.biWidth < 0 || h.biHeight == INT_MIN) return false;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (int64_t(h.biWidth) * height > MaxPixels) return false;
  View.Width = h.biWidth;
  View.Height = height;
  View.BitCount = bc;
  View.TopDown = h.biHeight < 0;
  View.IsDIB = true;
  View.Stride = StrideOf(h.biWidth, bc);
  View.Bits = static_cast<uint8_t*>(const_cast<void*>(Bits));
  // The colour table or the masks start biSize bytes into Info, so a header longer than
  // BITMAPINFOHEADER is stepped over.
  const uint8_t* after = reinterpret_cast<const uint8_t*>(Info) + h.biSize;
  if (bc <= 8) {
    // Zero means a full table, 256 entries at 8 bits. A larger count than the depth can index is
    // cut down to that size.
    size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t(1) << bc) : size_t(1) << bc;
    const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(after);
    View.Palette.assign(q, q + n);
  } else if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(View.Masks, after, sizeof(View.Masks));
    View.BitFields = true;
    // ReadRow and WriteRow know only the 565 and 555 layouts, told apart by green, so other 16-bit
    // masks are refused.
    if (bc == 16 && View.Masks[1] != 0x07E0 && View.Masks[1] != 0x03E0) return false;
  }
  return true;
}

namespace {

void CopyRows(const HBITMAP__& Src, int SrcY0, HBITMAP__& Dst, int DstY0, int Rows, int Width) {
  // At least one element, so a bitmap of zero width still has a valid buffer.
  std::vector<uint32_t> tmp(static_cast<size_t>(std::max(Width, 1)));
  for (int i = 0; i < Rows; ++i) {
    Src.ReadRow(SrcY0 + i, 0, Width, tmp.data());
    // The top byte survives only between two 32-bit bitmaps. Rows are counted from the top on both
    // sides, so Src and Dst may differ in direction.
    if (Src.BitCount != 32 || Dst.BitCount != 32)
      for (auto& p : tmp) p &= 0xFFFFFF;
    Dst.WriteRow(DstY0 + i, 0, Width, tmp.data());
  }
}

}  // namespace

// ---- Creation ----

HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitCount, const void* Bits) {
  if (Planes != 1) return nullptr;
  // Device-dependent bitmaps come in two depths only: 0 and 1 give monochrome, anything else 32
  // bits.
  int bc = BitCount <= 1 ? 1 : 32;
  auto b = VyxNewBitmap(Width, Height, bc, false, true);
  if (!b) return nullptr;
  if (Bits) {
    // Device-dependent bits: rows padded to 16 bits, top-down, in the bitmap's depth.
    int src = ((Width * int(BitCount) + 15) / 16) * 2;
    const uint8_t* s = static_cast<const uint8_t*>(Bits);
    if (int(BitCount) == bc) {
      // The source rows are padded to 2 bytes and the bitmap's to 4, so they are copied one by
      // one: a 1-bit row of 10 pixels takes 2 bytes from the source and fills half of a 4-byte
      // stride.
      for (int y = 0; y < Height; ++y) std::memcpy(b->Row(y), s + size_t(y) * src, size_t(std::min(src, b->Stride)));
    }
  }
  return VyxHandle(b);
}

HBITMAP CreateCompatibleBitmap(HDC DC, int Width, int Height) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return nullptr;
  // A memory DC makes bitmaps like the one it holds (monochrome by default), as in Windows.
  int bc = 32;
  if (dc->ObjType == OBJ_MEMDC && dc->Surface() && dc->Surface()->BitCount == 1) bc = 1;
  auto b = VyxNewBitmap(Width, Height, bc, false, true);
  return b ? VyxHandle(b) : nullptr;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* Info, UINT Usage, void** Bits, void*, DWORD) {
  // Cleared first, so each failure below leaves the caller with a null pointer.
  if (Bits) *Bits = nullptr;
  if (Usage != DIB_RGB_COLORS) return nullptr;
  HBITMAP__ view;
  if (!VyxDibView(Info, nullptr, view)) return nullptr;
  auto b = VyxNewBitmap(view.Width, view.Height, view.BitCount, true, view.TopDown);
  if (!b) return nullptr;
  if (view.BitCount <= 8) b->Palette = view.Palette;
  if (view.BitFields) {
    b->BitFields = true;
    std::memcpy(b->Masks, view.Masks, sizeof(b->Masks));
  }
  // This memory belongs to the bitmap object and is valid only as long as that object lives.
  if (Bits) *Bits = b->Bits;
  return VyxHandle(b);
}

HBITMAP CreateDIBitmap(HDC DC, const BITMAPINFOHEADER* Header, DWORD Init, const void* Bits, const BITMAPINFO* Info,
                       UINT Usage) {
  if (!Header) return nullptr;
  int w = Header->biWidth, h = Header->biHeight < 0 ? -Header->biHeight : Header->biHeight;
  auto b = VyxNewBitmap(w, h, Header->biBitCount == 1 ? 1 : 32, false, true);
  if (!b) return nullptr;
  // SetDIBits finds its target by handle, so the bitmap must be registered before it can be
  // filled.
  HBITMAP hb = VyxHandle(b);
  if ((Init & CBM_INIT) && Bits && Info) SetDIBits(DC, hb, 0, UINT(h), Bits, Info, Usage);
  return hb;
}

// ---- Transfers ----

int GetDIBits(HDC DC, HBITMAP Bitmap, UINT StartScan, UINT Lines, void* Bits, BITMAPINFO* Info, UINT Usage) {
  (void)DC;
  auto b = VyxLookup<HBITMAP__>(Bitmap);
  if (!b || !Info || Usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = Info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // A query: without a buffer and with a bit count of 0, the header and the colour table or masks
  // are filled in from the bitmap. Info needs room for them after the header, 256 entries for an
  // 8-bit bitmap.
  if (!Bits && h.biBitCount == 0) {
    h.biWidth = b->Width;
    h.biHeight = b->Height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->BitCount);
    h.biCompression = b->BitFields ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = DWORD(b->Stride) * DWORD(b->Height);
    h.biClrUsed = 0;
    if (b->BitCount <= 8)
      std::copy(b->Palette.begin(), b->Palette.end(), Info->bmiColors);
    else if (b->BitFields)
      std::memcpy(Info->bmiColors, b->Masks, sizeof(b->Masks));
    return b->Height;
  }
  if (h.biWidth != b->Width) h.biWidth = b->Width;
  HBITMAP__ view;
  // The colour table of the requested format: the bitmap's own when the depth matches.
  if (h.biBitCount <= 8 && h.biBitCount > 0) {
    std::vector<RGBQUAD> pal = int(h.biBitCount) == b->BitCount ? b->Palette : VyxDefaultPalette(h.biBitCount);
    // The table is padded to its full size because biClrUsed is set to 0 below, which makes
    // VyxDibView read all 1 << biBitCount entries.
    pal.resize(size_t(1) << h.biBitCount, RGBQUAD{0, 0, 0, 0});
    std::copy(pal.begin(), pal.end(), Info->bmiColors);
    h.biClrUsed = 0;
  }
  // Must follow the writing of the colour table: the view takes its palette from Info, and
  // WriteRow matches pixels against that palette.
  if (!VyxDibView(Info, Bits, view)) return 0;
  h.biSizeImage = DWORD(view.Stride) * DWORD(view.Height);
  if (!Bits) return b->Height;
  int height = std::min(view.Height, b->Height);
  int copied = 0;
  std::vector<uint32_t> tmp(static_cast<size_t>(std::max(b->Width, 1)));
  for (UINT i = 0; i < Lines; ++i) {
    int r = int(StartScan + i);  // line in the caller's buffer, in its own order
    if (r >= height) break;
    int y = view.TopDown ? r : b->Height - 1 - r;
    b->ReadRow(y, 0, b->Width, tmp.data());
    if (b->BitCount != 32) for (auto& p : tmp) p &= 0xFFFFFF;
    uint8_t* dst = static_cast<uint8_t*>(Bits) + size_t(i) * view.Stride;
    // A one-row, top-down copy of the view makes Row(0) equal dst in either direction. The copy
    // holds no pixels, only the format and palette.
    HBITMAP__ line = view;
    line.Height = 1;
    line.TopDown = true;
    line.Bits = dst;
    line.WriteRow(0, 0, b->Width, tmp.data());
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC DC, HBITMAP Bitmap, UINT StartScan, UINT Lines, const void* Bits, const BITMAPINFO* Info,
              UINT Usage) {
  (void)DC;
  auto b = VyxLookup<HBITMAP__>(Bitmap);
  HBITMAP__ view;
  if (!b || !Bits || Usage != DIB_RGB_COLORS || !VyxDibView(Info, Bits, view)) return 0;
  int width = std::min(view.Width, b->Width);
  std::vector<uint32_t> tmp(static_cast<size_t>(std::max(view.Width, 1)));
  int copied = 0;
  for (UINT i = 0; i < Lines; ++i) {
    int r = int(StartScan + i);
    if (r >= view.Height) break;
    // Bottom-up lines are counted from the bitmap's own bottom edge, so a 4-row image put into a
    // 10-row bitmap fills rows 9 down to 6.
    int y = view.TopDown ? r : b->Height - 1 - r;
    // Lines that fall outside a shorter bitmap are passed over and not counted. The loop goes on,
    // because in a bottom-up image or a top-down one the end is set by view.Height.
    if (y < 0 || y >= b->Height) continue;
    HBITMAP__ line = view;
    line.Height = 1;
    line.TopDown = true;
    line.Bits = static_cast<uint8_t*>(const_cast<void*>(Bits)) + size_t(i) * view.Stride;
    line.ReadRow(0, 0, width, tmp.data());
    if (view.BitCount != 32 || b->BitCount != 32) for (auto& p : tmp) p &= 0xFFFFFF;
    b->WriteRow(y, 0, width, tmp.data());
    ++copied;
  }
  return copied;
}

LONG GetBitmapBits(HBITMAP Bitmap, LONG Count, void* Bits) {
  auto b = VyxLookup<HBITMAP__>(Bitmap);
  if (!b || !Bits || Count <= 0) return 0;
  int src = ((b->Width * b->BitCount + 15) / 16) * 2;
  LONG done = 0;
  for (int y = 0; y < b->Height && done < Count; ++y) {
    // Count may end inside a row: 1-bit rows of 10 pixels take 2 bytes each, so a Count of 5
    // copies 2, 2 and 1. Rows go out from the top, whatever the bitmap's direction.
    LONG n = std::min<LONG>(src, Count - done);
    std::memcpy(static_cast<uint8_t*>(Bits) + done, b->Row(y), size_t(std::min<LONG>(n, b->Stride)));
    done += n;
  }
  return done;
}

LONG SetBitmapBits(HBITMAP Bitmap, DWORD Count, const void* Bits) {
  auto b = VyxLookup<HBITMAP__>(Bitmap);
  if (!b || !Bits) return 0;
  int src = ((b->Width * b->BitCount + 15) / 16) * 2;
  DWORD done = 0;
  for (int y = 0; y < b->Height && done < Count; ++y) {
    // The mirror of GetBitmapBits, with the same 2-byte row padding; when Count runs out, the
    // remaining pixels keep their old values.
    DWORD n = std::min<DWORD>(DWORD(src), Count - done);
    std::memcpy(b->Row(y), static_cast<const uint8_t*>(Bits) + done, std::min<size_t>(n, size_t(b->Stride)));
    done += n;
  }
  return LONG(done);
}

BOOL GetBitmapDimensionEx(HBITMAP Bitmap, SIZE* Size) {
  // HBITMAP__ stores no such dimensions, so every valid bitmap reports 0 by 0.
  if (!VyxLookup<HBITMAP__>(Bitmap) || !Size) return FALSE;
  *Size = TSize{0, 0};
  return TRUE;
}

UINT GetDIBColorTable(HDC DC, UINT Start, UINT Entries, RGBQUAD* Colors) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Surface() || !Colors) return 0;
  auto& pal = dc->Surface()->Palette;
  UINT n = 0;
  // Returns how many entries were copied, fewer than asked when the table ends first and 0 when
  // Start lies past its end.
  for (UINT i = Start; i < pal.size() && n < Entries; ++i) Colors[n++] = pal[i];
  return n;
}

UINT SetDIBColorTable(HDC DC, UINT Start, UINT Entries, const RGBQUAD* Colors) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Surface() || !Colors) return 0;
  auto& pal = dc->Surface()->Palette;
  UINT n = 0;
  // Replaces entries in place and never lengthens the table. The pixels keep their indices, so
  // what is already drawn with an entry takes on its new colour.
  for (UINT i = Start; i < pal.size() && n < Entries; ++i) pal[i] = Colors[n++];
  return n;
}

// Used by the blit code: a whole-bitmap copy in another format.
std::shared_ptr<HBITMAP__> VyxConvertBitmap(const HBITMAP__& Src, int BitCount, bool IsDIB,
                                            const std::vector<RGBQUAD>* Palette, bool BitFields565) {
  auto b = VyxNewBitmap(Src.Width, Src.Height, BitCount, IsDIB, false);
  if (!b) return nullptr;
  // Palette and masks must be in place before CopyRows, since WriteRow uses them to encode each
  // pixel. Without a palette given, the default one for the depth stays.
  if (BitCount <= 8 && Palette && !Palette->empty()) b->Palette = *Palette;
  if (BitCount == 16 && BitFields565) {
    b->BitFields = true;
    b->Masks[0] = 0xF800;
    b->Masks[1] = 0x07E0;
    b->Masks[2] = 0x001F;
  }
  CopyRows(Src, 0, *b, 0, Src.Height, Src.Width);
  return b;
}
