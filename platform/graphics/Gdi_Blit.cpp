// BitBlt, StretchBlt, PatBlt, MaskBlt, TransparentBlt, AlphaBlend and the DIB-to-device copies.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "GdiInternal.h"

bool VyxDibView(const BITMAPINFO* Info, const void* Bits, HBITMAP__& View);
void VyxPatternAt(HDC__* DC, int X, int Y, uint32_t& Out, bool& Has);

namespace {

// Row copies with plain vector moves: the C library's memmove takes the "rep movsb" road for rows
// of this size, which is several times slower on some machines.
inline void CopyPixels(uint32_t* D, const uint32_t* S, size_t N) {
#if defined(__SSE2__)
  size_t i = 0;
  for (; i + 16 <= N; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i + 4));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i + 8));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S + i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i + 4), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i + 8), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i + 12), d);
  }
  for (; i < N; ++i) D[i] = S[i];
#else
  std::memmove(D, S, N * 4);
#endif
}

inline uint32_t Rop3(uint8_t Code, uint32_t P, uint32_t S, uint32_t D) {
  switch (Code) {
    case 0xCC: return S;
    case 0xEE: return S | D;
    case 0x88: return S & D;
    case 0x66: return S ^ D;
    case 0x44: return S & ~D;
    case 0x33: return ~S;
    case 0x11: return ~(S | D);
    case 0xC0: return P & S;
    case 0xBB: return ~S | D;
    case 0xF0: return P;
    case 0xFB: return P | ~S | D;
    case 0x5A: return P ^ D;
    case 0x55: return ~D;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFF;
    case 0xAA: return D;
    case 0xB8: return (P & ~S) | (S & D);  // the pattern shows where the source is black
    case 0xE2: return (D & ~S) | (P & S);
    default: {
      uint32_t r = 0;
      for (int k = 0; k < 8; ++k)
        if ((Code >> k) & 1) r |= ((k & 4) ? P : ~P) & ((k & 2) ? S : ~S) & ((k & 1) ? D : ~D);
      return r;
    }
  }
}

inline bool UsesSource(uint8_t C) { return ((C >> 2) ^ C) & 0x33; }
inline bool UsesPattern(uint8_t C) { return ((C >> 4) ^ C) & 0x0F; }

int MonoBit(const HBITMAP__* B, int X, int Y) {
  const uint8_t* row = B->Row(Y);
  int idx = (row[X >> 3] >> (7 - (X & 7))) & 1;
  // A palette whose entry 1 is darker than entry 0 swaps the meaning, as the colours say.
  if (B->Palette.size() == 2) {
    const RGBQUAD& a = B->Palette[0];
    const RGBQUAD& b = B->Palette[1];
    if (a.rgbRed + a.rgbGreen + a.rgbBlue > b.rgbRed + b.rgbGreen + b.rgbBlue) idx ^= 1;
  }
  return idx;
}

// The source index that destination index I of N shows, out of Src: an enlarged copy samples the
// middle of each destination pixel, a reduced one the last source pixel of the run that shrinks
// into it (the runs end at floor((I + 1) * Src / N - 1/2)).
int VyxStretchIndex(int I, int Src, int N) {
  if (Src == N) return I;
  if (Src < N) return int((int64_t(2 * I + 1) * Src - 1) / (2 * int64_t(N)));
  return int((int64_t(2 * I + 2) * Src - N) / (2 * int64_t(N)));
}

enum TBlitKind { bkRop, bkTransparent, bkAlpha, bkMask };

struct TBlit {
  HDC__* Dst = nullptr;
  int X = 0, Y = 0, W = 0, H = 0;  // destination, surface coordinates (W, H may be negative: mirror)
  const HBITMAP__* Src = nullptr;
  int SX = 0, SY = 0, SW = 0, SH = 0;  // source, source surface coordinates
  COLORREF SrcBk = 0xFFFFFF;           // the source DC's background colour (colour to monochrome)
  TBlitKind Kind = bkRop;
  DWORD Rop = SRCCOPY;
  UINT Key = 0;
  BLENDFUNCTION Blend{};
  const HBITMAP__* Mask = nullptr;
  int MX = 0, MY = 0;
};

bool Run(const TBlit& B) {
  HDC__* dc = B.Dst;
  HBITMAP__* dst = dc->Surface();
  if (!dst) return false;
  uint8_t fore = uint8_t(B.Rop >> 16), back = uint8_t(B.Rop >> 24);
  bool needSrc = B.Kind == bkTransparent || B.Kind == bkAlpha || UsesSource(fore) || (B.Kind == bkMask && UsesSource(back));
  if (needSrc && !B.Src) return false;
  int w = std::abs(B.W), h = std::abs(B.H);
  if (w == 0 || h == 0) return true;
  bool mirrorX = (B.W < 0) != (B.SW < 0), mirrorY = (B.H < 0) != (B.SH < 0);
  int x0 = B.W < 0 ? B.X + B.W + 1 : B.X, y0 = B.H < 0 ? B.Y + B.H + 1 : B.Y;
  int sw = std::abs(B.SW), sh = std::abs(B.SH);
  int sx0 = B.SW < 0 ? B.SX + B.SW + 1 : B.SX, sy0 = B.SH < 0 ? B.SY + B.SH + 1 : B.SY;
  if (needSrc && (sw == 0 || sh == 0)) return true;

  // Source column and row for each destination column and row (nearest neighbour).
  std::vector<int> mapX(static_cast<size_t>(w)), mapY(static_cast<size_t>(h));
  for (int i = 0; i < w; ++i) {
    int k = VyxStretchIndex(i, sw, w);
    mapX[size_t(i)] = sx0 + (mirrorX ? sw - 1 - k : k);
  }
  for (int j = 0; j < h; ++j) {
    int k = VyxStretchIndex(j, sh, h);
    mapY[size_t(j)] = sy0 + (mirrorY ? sh - 1 - k : k);
  }

  const HBITMAP__* src = needSrc ? B.Src : nullptr;
  bool srcMono = src && src->BitCount == 1, dstMono = dst->BitCount == 1;
  uint32_t fg = VyxPixelOf(dc->S.TextColor & 0xFFFFFF), bg = VyxPixelOf(dc->S.BkColor & 0xFFFFFF);
  uint32_t srcBk = VyxPixelOf(B.SrcBk & 0xFFFFFF);
  uint32_t key = VyxPixelOf(B.Key & 0xFFFFFF);
  bool raw32 = B.Kind == bkRop && fore == 0xCC && src && src->BitCount == 32 && dst->BitCount == 32;
  bool identityX = !mirrorX && sw == w;

  std::vector<uint32_t> srow(static_cast<size_t>(std::max(src ? src->Width : 1, 1))), drow(static_cast<size_t>(w));
  // A blit within one surface onto rows below its source runs bottom-up, so that no row is
  // overwritten before it is read.
  bool upward = src == dst && mapY[0] < y0;
  const auto& clips = dc->ClipRects();
  for (size_t ci = 0; ci < clips.size(); ++ci) {
    const TRect& c = clips[upward ? clips.size() - 1 - ci : ci];
    int cx0 = std::max(x0, c.Left), cx1 = std::min(x0 + w, c.Right);
    int cy0 = std::max(y0, c.Top), cy1 = std::min(y0 + h, c.Bottom);
    if (cx1 <= cx0 || cy1 <= cy0) continue;
    int n = cx1 - cx0;
    // Source columns of the span, and whether they all lie inside the source.
    const int* mxs = mapX.data() + (cx0 - x0);
    bool colsOk = true;
    if (src)
      for (int k = 0; k < n && colsOk; ++k) colsOk = unsigned(mxs[k]) < unsigned(src->Width);
    int prevSy = -1, prevY = 0;
    for (int step = 0; step < cy1 - cy0; ++step) {
      int y = upward ? cy1 - 1 - step : cy0 + step;
      int j = y - y0;
      int sy = mapY[size_t(j)];
      // A stretched copy repeats rows: copy the row just written.
      if (raw32 && colsOk && sy == prevSy && src != dst) {
        CopyPixels(dst->Row32(y) + cx0, dst->Row32(prevY) + cx0, size_t(n));
        continue;
      }
      bool rowOk = !src || (sy >= 0 && sy < src->Height);
      if (src && !rowOk) continue;
      // Fast path: a straight 32-bit copy of one row.
      if (raw32 && identityX) {
        int i0 = cx0 - x0;
        int sxa = mapX[size_t(i0)], sxb = sxa + n;
        int a = std::max(sxa, 0), b = std::min(sxb, src->Width);
        if (b > a) {
          uint32_t* d = dst->Row32(y) + cx0 + (a - sxa);
          const uint32_t* sp = src->Row32(sy) + a;
          // The same surface may overlap itself: copy like memmove.
          if (src == dst && d > sp && d < sp + (b - a)) std::memmove(d, sp, size_t(b - a) * 4);
          else CopyPixels(d, sp, size_t(b - a));
        }
        continue;
      }
      if ((raw32 || (B.Kind == bkTransparent && src->BitCount == 32 && dst->BitCount == 32))) {
        const uint32_t* sr = src->Row32(sy);
        uint32_t* dr = dst->Row32(y) + cx0;
        const int* mx = mapX.data() + (cx0 - x0);
        if (raw32 && colsOk) {
          for (int k = 0; k < n; ++k) dr[k] = sr[mx[k]];
          prevSy = sy;
          prevY = y;
        } else if (raw32) {
          for (int k = 0; k < n; ++k)
            if (unsigned(mx[k]) < unsigned(src->Width)) dr[k] = sr[mx[k]];
        } else {
          for (int k = 0; k < n; ++k)
            if (unsigned(mx[k]) < unsigned(src->Width)) {
              uint32_t s = sr[mx[k]] & 0xFFFFFF;
              if (s != key) dr[k] = s;
            }
        }
        continue;
      }
      if (src) src->ReadRow(sy, 0, src->Width, srow.data());
      dst->ReadRow(y, cx0, n, drow.data());
      for (int k = 0; k < n; ++k) {
        int i = cx0 - x0 + k;
        uint32_t s = 0;
        if (src) {
          int sx = mapX[size_t(i)];
          if (sx < 0 || sx >= src->Width) continue;
          if (srcMono && !dstMono) s = MonoBit(src, sx, sy) ? bg : fg;
          else if (!srcMono && dstMono) s = (srow[size_t(sx)] & 0xFFFFFF) == srcBk ? 0xFFFFFF : 0;
          else s = srow[size_t(sx)];
        }
        uint32_t& d = drow[size_t(k)];
        switch (B.Kind) {
          case bkTransparent:
            if ((s & 0xFFFFFF) != key) d = s & 0xFFFFFF;
            break;
          case bkAlpha: {
            uint32_t ca = B.Blend.SourceConstantAlpha;
            uint32_t sa = (B.Blend.AlphaFormat & AC_SRC_ALPHA) ? (s >> 24) : 255;
            uint32_t r = 0;
            for (int sh8 = 0; sh8 < 32; sh8 += 8) {
              uint32_t sc = (s >> sh8) & 0xFF, dcv = (d >> sh8) & 0xFF;
              if (sh8 == 24) sc = sa;
              uint32_t out;
              if (B.Blend.AlphaFormat & AC_SRC_ALPHA) {
                uint32_t scaled = (sc * ca + 127) / 255;
                uint32_t a2 = (sa * ca + 127) / 255;
                out = std::min<uint32_t>(255, scaled + (dcv * (255 - a2) + 127) / 255);
              } else {
                out = (sc * ca + dcv * (255 - ca) + 127) / 255;
              }
              r |= out << sh8;
            }
            d = dst->BitCount == 32 ? r : (r & 0xFFFFFF);
            break;
          }
          default: {
            uint8_t code = fore;
            if (B.Kind == bkMask && B.Mask) {
              int mx = B.MX + i, my = B.MY + j;
              bool bit = mx >= 0 && my >= 0 && mx < B.Mask->Width && my < B.Mask->Height && MonoBit(B.Mask, mx, my);
              code = bit ? fore : back;
            }
            if (code == 0xCC && raw32) { d = s; break; }
            uint32_t p = 0;
            if (UsesPattern(code)) {
              bool has;
              VyxPatternAt(dc, cx0 + k, y, p, has);
              if (!has) p = 0;
            }
            // On a 32-bit surface the operation takes all 32 bits, as in Windows: the pattern's and a
            // 24-bit or monochrome source's alpha byte is 0.
            d = Rop3(code, p & 0xFFFFFF, s, d);
            if (dst->BitCount != 32) d &= 0xFFFFFF;
          }
        }
      }
      dst->WriteRow(y, cx0, n, drow.data());
    }
  }
  return true;
}

// The stretch modes other than COLORONCOLOR keep what a reduction drops: BLACKONWHITE ANDs each
// run of source pixels that shrinks into one, WHITEONBLACK ORs them, HALFTONE averages them. The
// source is reduced here to the destination's size on the axes that shrink, and B is pointed at the
// reduced copy; COLORONCOLOR, a monochrome source and a source rectangle that reaches outside its
// bitmap keep the plain sampling.
std::shared_ptr<HBITMAP__> Reduce(TBlit& B, int Mode) {
  if (Mode == COLORONCOLOR || B.Src->BitCount == 1) return nullptr;
  int w = std::abs(B.W), h = std::abs(B.H), sw = std::abs(B.SW), sh = std::abs(B.SH);
  if (w == 0 || h == 0 || (sw <= w && sh <= h)) return nullptr;
  int sx0 = B.SW < 0 ? B.SX + B.SW + 1 : B.SX, sy0 = B.SH < 0 ? B.SY + B.SH + 1 : B.SY;
  if (sx0 < 0 || sy0 < 0 || sx0 + sw > B.Src->Width || sy0 + sh > B.Src->Height) return nullptr;
  int rw = std::min(sw, w), rh = std::min(sh, h);
  auto red = VyxNewBitmap(rw, rh, 32, true, true);
  if (!red) return nullptr;
  // The first source index of each reduced index's run (one more entry for the end).
  auto runs = [](int Src, int N) {
    std::vector<int> start(size_t(N) + 1);
    for (int i = 0; i < N; ++i) start[size_t(i) + 1] = Src <= N ? i + 1 : VyxStretchIndex(i, Src, N) + 1;
    start[size_t(N)] = Src;
    return start;
  };
  std::vector<int> cx = runs(sw, rw), cy = runs(sh, rh);
  std::vector<uint32_t> row(static_cast<size_t>(sw));
  std::vector<uint32_t> acc(static_cast<size_t>(rw));
  std::vector<uint64_t> sum(size_t(rw) * 4);
  for (int j = 0; j < rh; ++j) {
    std::fill(acc.begin(), acc.end(), Mode == WHITEONBLACK ? 0u : 0xFFFFFFFFu);
    std::fill(sum.begin(), sum.end(), 0);
    for (int y = cy[size_t(j)]; y < cy[size_t(j) + 1]; ++y) {
      B.Src->ReadRow(sy0 + y, sx0, sw, row.data());
      for (int i = 0; i < rw; ++i)
        for (int x = cx[size_t(i)]; x < cx[size_t(i) + 1]; ++x) {
          uint32_t p = row[size_t(x)];
          if (Mode == WHITEONBLACK) acc[size_t(i)] |= p;
          else if (Mode == HALFTONE)
            for (int c = 0; c < 4; ++c) sum[size_t(i) * 4 + size_t(c)] += (p >> (8 * c)) & 0xFF;
          else acc[size_t(i)] &= p;
        }
    }
    uint32_t* out = red->Row32(j);
    for (int i = 0; i < rw; ++i) {
      if (Mode != HALFTONE) {
        out[i] = acc[size_t(i)];
        continue;
      }
      uint64_t n = uint64_t(cx[size_t(i) + 1] - cx[size_t(i)]) * uint64_t(cy[size_t(j) + 1] - cy[size_t(j)]);
      uint32_t v = 0;
      for (int c = 0; c < 4; ++c) v |= uint32_t((sum[size_t(i) * 4 + size_t(c)] + n / 2) / n) << (8 * c);
      out[i] = v;
    }
  }
  if (B.Src->BitCount != 32)
    for (int j = 0; j < rh; ++j)
      for (int i = 0; i < rw; ++i) red->Row32(j)[i] &= 0xFFFFFF;
  B.Src = red.get();
  B.SX = B.SW < 0 ? rw - 1 : 0;
  B.SY = B.SH < 0 ? rh - 1 : 0;
  B.SW = B.SW < 0 ? -rw : rw;
  B.SH = B.SH < 0 ? -rh : rh;
  return red;
}

bool SetupSrc(TBlit& B, HDC Src, int XSrc, int YSrc, int SW, int SH) {
  if (!Src) return true;
  HDC__* s = VyxDC(Src);
  if (!s || !s->Surface()) return false;
  B.Src = s->Surface();
  B.SX = s->SX(XSrc);
  B.SY = s->SY(YSrc);
  B.SW = SW;
  B.SH = SH;
  B.SrcBk = s->S.BkColor;
  return true;
}

bool SetupDst(TBlit& B, HDC Dest, int X, int Y, int W, int H) {
  B.Dst = VyxDC(Dest);
  if (!B.Dst) return false;
  B.X = B.Dst->SX(X);
  B.Y = B.Dst->SY(Y);
  B.W = W;
  B.H = H;
  return true;
}

// A source DC's surface kept alive while a blit reads it, even if another thread deletes the DC.
struct THold {
  std::shared_ptr<TGdiObject> DC, Bmp;
};

THold Hold(HDC Src) {
  THold h;
  h.DC = VyxLookupObject(Src);
  if (HDC__* s = VyxDC(Src)) h.Bmp = s->S.Bitmap;
  return h;
}

}  // namespace

BOOL BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, DWORD Rop) {
  return StretchBlt(Dest, X, Y, Width, Height, Src, XSrc, YSrc, Width, Height, Rop);
}

BOOL StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int SrcWidth,
                int SrcHeight, DWORD Rop) {
  THold hold = Hold(Src);
  TBlit b;
  b.Rop = Rop & 0x00FFFFFF;
  if (!SetupDst(b, Dest, X, Y, Width, Height)) return FALSE;
  if (UsesSource(uint8_t(b.Rop >> 16)) && !SetupSrc(b, Src, XSrc, YSrc, SrcWidth, SrcHeight)) return FALSE;
  std::shared_ptr<HBITMAP__> reduced;
  if (b.Src) reduced = Reduce(b, b.Dst->S.StretchMode);
  return Run(b);
}

BOOL PatBlt(HDC DC, int X, int Y, int Width, int Height, DWORD Rop) {
  TBlit b;
  b.Rop = Rop & 0x00FFFFFF;
  if (UsesSource(uint8_t(b.Rop >> 16))) return FALSE;
  if (!SetupDst(b, DC, X, Y, Width, Height)) return FALSE;
  return Run(b);
}

BOOL MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, HBITMAP Mask, int XMask,
             int YMask, DWORD Rop) {
  THold hold = Hold(Src);
  auto mask = VyxLookup<HBITMAP__>(Mask);
  if (Mask && (!mask || mask->BitCount != 1)) return FALSE;
  TBlit b;
  b.Kind = mask ? bkMask : bkRop;
  b.Rop = mask ? Rop : (Rop & 0x00FFFFFF);
  b.Mask = mask.get();
  b.MX = XMask;
  b.MY = YMask;
  if (!SetupDst(b, Dest, X, Y, Width, Height)) return FALSE;
  bool needs = UsesSource(uint8_t(Rop >> 16)) || (mask && UsesSource(uint8_t(Rop >> 24)));
  if (needs && !SetupSrc(b, Src, XSrc, YSrc, Width, Height)) return FALSE;
  return Run(b);
}

BOOL TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int SrcWidth,
                    int SrcHeight, UINT Transparent) {
  if (Width < 0 || Height < 0 || SrcWidth < 0 || SrcHeight < 0) return FALSE;
  THold hold = Hold(Src);
  TBlit b;
  b.Kind = bkTransparent;
  b.Key = Transparent;
  if (!SetupDst(b, Dest, X, Y, Width, Height) || !SetupSrc(b, Src, XSrc, YSrc, SrcWidth, SrcHeight) || !b.Src)
    return FALSE;
  return Run(b);
}

BOOL AlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int SrcWidth,
                int SrcHeight, BLENDFUNCTION Blend) {
  if (Width < 0 || Height < 0 || SrcWidth < 0 || SrcHeight < 0 || Blend.BlendOp != AC_SRC_OVER) return FALSE;
  THold hold = Hold(Src);
  TBlit b;
  b.Kind = bkAlpha;
  b.Blend = Blend;
  if (!SetupDst(b, Dest, X, Y, Width, Height) || !SetupSrc(b, Src, XSrc, YSrc, SrcWidth, SrcHeight) || !b.Src)
    return FALSE;
  return Run(b);
}

int StretchDIBits(HDC DC, int XDest, int YDest, int DestWidth, int DestHeight, int XSrc, int YSrc, int SrcWidth,
                  int SrcHeight, const void* Bits, const BITMAPINFO* Info, UINT Usage, DWORD Rop) {
  HBITMAP__ view;
  if (!Bits || Usage != DIB_RGB_COLORS || !VyxDibView(Info, Bits, view)) return 0;
  TBlit b;
  b.Rop = Rop & 0x00FFFFFF;
  if (!SetupDst(b, DC, XDest, YDest, DestWidth, DestHeight)) return 0;
  b.Src = &view;
  // DIB source coordinates count from the bottom-left for a bottom-up DIB.
  b.SX = XSrc;
  b.SY = view.TopDown ? YSrc : view.Height - YSrc - std::abs(SrcHeight);
  b.SW = SrcWidth;
  b.SH = SrcHeight;
  return Run(b) ? std::abs(SrcHeight) : 0;
}

int SetDIBitsToDevice(HDC DC, int XDest, int YDest, DWORD Width, DWORD Height, int XSrc, int YSrc, UINT StartScan,
                      UINT Lines, const void* Bits, const BITMAPINFO* Info, UINT Usage) {
  HBITMAP__ view;
  if (!Bits || Usage != DIB_RGB_COLORS || !VyxDibView(Info, Bits, view)) return 0;
  // Bits holds Lines scan lines starting at StartScan; look at them as a band of the whole DIB.
  if (!view.TopDown) {
    int fullH = view.Height;
    HBITMAP__ band = view;
    band.Height = int(std::min<UINT>(Lines, UINT(fullH)));
    TBlit b;
    b.Rop = SRCCOPY;
    int top = fullH - int(StartScan) - band.Height;  // the band's first row in the whole DIB, from the top
    int sy = fullH - YSrc - int(Height);             // requested rows, from the top
    if (!SetupDst(b, DC, XDest, YDest + std::max(0, top - sy), int(Width), int(Height))) return 0;
    b.Src = &band;
    b.SX = XSrc;
    b.SY = std::max(0, sy - top);
    b.SW = int(Width);
    b.SH = int(Height);
    return Run(b) ? int(Lines) : 0;
  }
  TBlit b;
  b.Rop = SRCCOPY;
  if (!SetupDst(b, DC, XDest, YDest, int(Width), int(Height))) return 0;
  b.Src = &view;
  b.SX = XSrc;
  b.SY = YSrc - int(StartScan);
  b.SW = int(Width);
  b.SH = int(Height);
  return Run(b) ? int(Lines) : 0;
}

HGDIOBJ GetCurrentObject(HDC DC, UINT Type) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return nullptr;
  switch (Type) {
    case OBJ_BITMAP: return dc->S.BitmapHandle;
    case OBJ_PEN: return dc->S.PenHandle;
    case OBJ_BRUSH: return dc->S.BrushHandle;
    case OBJ_FONT: return dc->S.FontHandle;
    case OBJ_PAL: return dc->S.PaletteHandle ? dc->S.PaletteHandle : GetStockObject(DEFAULT_PALETTE);
    default: return nullptr;
  }
}
