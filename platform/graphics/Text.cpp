// The GDI text functions: output, extents, metrics, character spacing and font enumeration.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FontEngine.h"
#include "GdiInternal.h"
#include "SysUtils.h"

namespace {

// Implements the GDI text calls on top of the font engine. The output functions turn their text
// into code points and meet in VyxExtTextOut, which works out advances, alignment and rotation and
// then adds outlines to an open path or blends glyph coverage onto the surface. The extent
// functions take the same font from VyxDCFont and add the same CharExtra, so sizes follow the
// state of the DC. Enumerate builds a font description for each family or style and measures it by
// selecting a real font into a temporary DC. Current position, alignment, colours and spacing are
// read from DC->S.
constexpr double Pi = 3.14159265358979323846;

struct TVec {
  double X, Y;
};
TVec operator+(TVec A, TVec B) { return {A.X + B.X, A.Y + B.Y}; }
TVec operator*(double K, TVec A) { return {K * A.X, K * A.Y}; }

// Fills a convex quadrilateral (surface coordinates) by pixel centres, for rotated backgrounds and lines.
void FillQuad(HDC__* DC, const TVec (&P)[4], COLORREF Color, const TRect* Clip) {
  double x0 = P[0].X, x1 = P[0].X, y0 = P[0].Y, y1 = P[0].Y;
  for (const TVec& p : P) {
    x0 = std::min(x0, p.X);
    x1 = std::max(x1, p.X);
    y0 = std::min(y0, p.Y);
    y1 = std::max(y1, p.Y);
  }
  int l = int(std::floor(x0)), t = int(std::floor(y0)), r = int(std::ceil(x1)), b = int(std::ceil(y1));
  if (r <= l || b <= t || r - l > 1 << 15 || b - t > 1 << 15) return;
  int w = r - l, h = b - t;
  std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
  bool any = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double px = l + x + 0.5, py = t + y + 0.5;
      int pos = 0, neg = 0;
      for (int i = 0; i < 4; ++i) {
        const TVec& a = P[i];
        const TVec& c = P[(i + 1) % 4];
        // The cross product tells on which side of the edge the centre lies; its sign depends on
        // the direction in which the corners run.
        double cr = (c.X - a.X) * (py - a.Y) - (c.Y - a.Y) * (px - a.X);
        if (cr > 1e-9) ++pos;
        else if (cr < -1e-9) ++neg;
      }
      // Inside means not on both sides, so either winding works and a centre on an edge counts as
      // inside. For the corners (0,0), (2,0), (2,2), (0,2) the centre (0.5, 0.5) gives 1, 3, 3, 1,
      // all positive.
      if (pos == 0 || neg == 0) {
        mask[size_t(y) * size_t(w) + size_t(x)] = 255;
        any = true;
      }
    }
  if (any) VyxBlendCoverage(DC, l, t, w, h, mask.data(), w, Color, Clip);
}

void FillBand(HDC__* DC, TVec Origin, TVec D, TVec N, double From, double To, double Length, COLORREF Color,
              const TRect* Clip) {
  // The corners run around the band, near end first, because FillQuad needs neighbours in order;
  // From and To are distances from the baseline along N, negative above it.
  TVec q[4] = {Origin + From * N, Origin + From * N + Length * D, Origin + To * N + Length * D, Origin + To * N};
  FillQuad(DC, q, Color, Clip);
}

double EscapementOf(HDC__* DC) {
  LONG e = DC->S.Font ? DC->S.Font->Log.lfEscapement : 0;
  // Escapement is in tenths of a degree and a full turn drops out: 900 gives Pi / 2, and 3600
  // gives 0, so it is drawn as level text.
  e %= 3600;
  return e * Pi / 1800.0;
}

}  // namespace

BOOL VyxExtTextOut(HDC__* DC, int X, int Y, UINT Options, const RECT* Rect, const char32_t* Text, int Count,
                   const int* Dx, UINT Align, const TVyxTextDecor* Decor) {
  if (!DC || Count < 0 || (Count > 0 && !Text)) return FALSE;
  auto f = VyxDCFont(DC);
  std::vector<int> adv(static_cast<size_t>(Count));
  int width = 0;
  if (Dx) {
    for (int i = 0; i < Count; ++i) width += adv[size_t(i)] = Dx[i];
  } else {
    f->Advances(Text, Count, adv.data());
    for (int& a : adv) width += a += DC->S.CharExtra;
  }
  if (Align & TA_UPDATECP) {
    X = DC->S.CurPos.X;
    Y = DC->S.CurPos.Y;
  }
  double angle = EscapementOf(DC);
  bool rotated = std::fabs(angle) > 1e-9;
  // At 90 degrees d is (0, -1) and n is (1, 0): the text runs up the surface with its descent to
  // the right.
  TVec d{std::cos(angle), -std::sin(angle)};  // along the baseline, y downwards
  TVec n{std::sin(angle), std::cos(angle)};   // from the baseline towards the descent
  if (!rotated) d = {1, 0}, n = {0, 1};
  // Both alignments are fields of several bits, so each is masked and compared: TA_CENTER contains
  // the bits of TA_RIGHT, and TA_BASELINE those of TA_BOTTOM. A plain bit test would take centred
  // text for right-aligned.
  double hshift = (Align & TA_CENTER) == TA_CENTER ? -width / 2 : (Align & TA_CENTER) == TA_RIGHT ? -width : 0;
  // Distance from the reference point to the baseline: with Ascent 12 and Descent 3, top-aligned
  // text has it 12 below Y and bottom-aligned text 3 above.
  double vshift = (Align & TA_BASELINE) == TA_BASELINE ? 0 : (Align & TA_BASELINE) == TA_BOTTOM ? -f->Descent
                                                                                                 : f->Ascent;
  if (!rotated && (Align & TA_CENTER) == TA_CENTER) hshift = -(width / 2);  // whole pixels, as GDI
  const std::vector<int>* under = Decor ? Decor->Underlined : nullptr;
  // When painting, this leaves out glyphs, text background and the font's own lines; the
  // underlines listed in Decor are still drawn, and so is an ETO_OPAQUE rectangle.
  bool prefixOnly = Decor && Decor->PrefixOnly;

  if (DC->Path.Open) {
    // Outlines go into the path in logical coordinates; nothing is painted.
    TVec o = TVec{double(X), double(Y)} + hshift * d + vshift * n;
    double pen = 0;
    for (int i = 0; i < Count; ++i) {
      for (const TVyxContour& c : f->Outline(Text[i], rotated ? angle : 0)) {
        std::vector<TPoint> pts;
        for (auto& p : c) {
          TVec q = o + pen * d + TVec{p.first, p.second};
          TPoint tp{int(std::lround(q.X)), int(std::lround(q.Y))};
          // Rounding can give neighbouring points the same coordinates; repeats are dropped, and a
          // contour left with fewer than three points has no area to add.
          if (pts.empty() || !(pts.back() == tp)) pts.push_back(tp);
        }
        if (pts.size() > 2) VyxPathAddPolygon(DC, pts.data(), int(pts.size()));
      }
      pen += adv[size_t(i)];
    }
  } else {
    TRect clip;
    const TRect* extra = nullptr;
    if (Rect) {
      TRect r = DC->ToSurface(*Rect);
      if (Options & ETO_OPAQUE) VyxFillSurfaceRect(DC, r, DC->S.BkColor);
      if (Options & ETO_CLIPPED) {
        clip = r;
        extra = &clip;
      }
    }
    COLORREF fore = DC->S.TextColor;
    bool opaque = DC->S.BkMode == OPAQUE && !prefixOnly;
    if (!rotated) {
      int left = DC->SX(X) + int(hshift), base = DC->SY(Y) + int(vshift);
      // Painted for the whole run before any glyph, so that a glyph reaching into its neighbour's
      // cell is not cut off by a later background.
      if (opaque && width > 0)
        VyxFillSurfaceRect(DC, TRect{left, base - f->Ascent, left + width, base + f->Descent}, DC->S.BkColor, extra);
      int pen = left;
      for (int i = 0; i < Count && !prefixOnly; ++i) {
        const TVyxGlyph& g = f->Glyph(Text[i]);
        if (g.Width > 0 && g.Height > 0)
          VyxBlendCoverage(DC, pen + g.Left, base - g.Top, g.Width, g.Height, g.Coverage.data(), g.Width, fore, extra);
        pen += adv[size_t(i)];
      }
      if (!prefixOnly && f->Underline && width > 0)
        VyxFillSurfaceRect(DC, TRect{left, base + f->UnderlineOffset, left + width,
                                     base + f->UnderlineOffset + f->UnderlineThickness}, fore, extra);
      if (!prefixOnly && f->StrikeOut && width > 0)
        VyxFillSurfaceRect(DC, TRect{left, base - f->StrikeOffset, left + width,
                                     base - f->StrikeOffset + f->StrikeThickness}, fore, extra);
      if (under) {
        for (int i : *under) {
          if (i < 0 || i >= Count) continue;
          int x = left;
          for (int k = 0; k < i; ++k) x += adv[size_t(k)];
          // The line covers the character, not the extra space added behind it; with Dx the
          // advance never included CharExtra.
          int w = adv[size_t(i)] - (Dx ? 0 : DC->S.CharExtra);
          VyxFillSurfaceRect(DC, TRect{x, base + f->UnderlineOffset, x + w,
                                       base + f->UnderlineOffset + f->UnderlineThickness}, fore, extra);
        }
      }
    } else {
      TVec o = TVec{double(DC->SX(X)), double(DC->SY(Y))} + hshift * d + vshift * n;
      if (opaque && width > 0) FillBand(DC, o, d, n, -f->Ascent, f->Descent, width, DC->S.BkColor, extra);
      double pen = 0;
      for (int i = 0; i < Count && !prefixOnly; ++i) {
        TVec p = o + pen * d;
        // The whole part places the glyph and the fraction goes to RotatedGlyph; floor keeps the
        // fraction from being negative, as -2.25 splits into -3 and 0.75.
        double ix = std::floor(p.X), iy = std::floor(p.Y);
        TVyxGlyph g = f->RotatedGlyph(Text[i], angle, p.X - ix, p.Y - iy);
        if (g.Width > 0 && g.Height > 0)
          VyxBlendCoverage(DC, int(ix) + g.Left, int(iy) - g.Top, g.Width, g.Height, g.Coverage.data(), g.Width,
                           fore, extra);
        pen += adv[size_t(i)];
      }
      // Start and Length run along the baseline, and From is measured from it towards the descent,
      // so strike-out passes a negated offset.
      auto band = [&](double Start, double Length, double From, double Thick) {
        FillBand(DC, o + Start * d, d, n, From, From + Thick, Length, fore, extra);
      };
      if (!prefixOnly && f->Underline) band(0, width, f->UnderlineOffset, f->UnderlineThickness);
      if (!prefixOnly && f->StrikeOut) band(0, width, -f->StrikeOffset, f->StrikeThickness);
      if (under)
        for (int i : *under) {
          if (i < 0 || i >= Count) continue;
          double x = 0;
          for (int k = 0; k < i; ++k) x += adv[size_t(k)];
          band(x, adv[size_t(i)], f->UnderlineOffset, f->UnderlineThickness);
        }
    }
  }
  if (Align & TA_UPDATECP) {
    // Centred text leaves the position alone, right-aligned text moves it back by the width. A
    // left-aligned run of 40 at 90 degrees moves Y by -40.
    double move = (Align & TA_CENTER) == TA_CENTER ? 0 : (Align & TA_CENTER) == TA_RIGHT ? -width : width;
    DC->S.CurPos.X = X + int(std::lround(move * d.X));
    DC->S.CurPos.Y = Y + int(std::lround(move * d.Y));
  }
  return TRUE;
}

// ---- Output ----

BOOL ExtTextOut(HDC DC, int X, int Y, UINT Options, const RECT* Rect, const char* Text, UINT Count, const int* Dx) {
  HDC__* dc = VyxDC(DC);
  if (!dc || Count > 0x7FFFFFFF || (Count && !Text)) return FALSE;
  std::u32string t = VyxCodePoints(Text, int(Count));
  return VyxExtTextOut(dc, X, Y, Options, Rect, t.data(), int(t.size()), Dx, dc->S.TextAlign);
}

BOOL ExtTextOutW(HDC DC, int X, int Y, UINT Options, const RECT* Rect, const char16_t* Text, UINT Count,
                 const int* Dx) {
  HDC__* dc = VyxDC(DC);
  if (!dc || Count > 0x7FFFFFFF || (Count && !Text)) return FALSE;
  std::u32string t = VyxCodePointsW(Text, int(Count));
  // Dx counts UTF-16 units; a surrogate pair takes the sum of its two entries.
  std::vector<int> dx;
  // When the sizes agree no pair was joined and Dx can be used as it is. Units 'A', D83D, DE00
  // with distances 8, 10, 10 become two code points with 8 and 20.
  if (Dx && t.size() != Count) {
    for (UINT i = 0; i < Count; ++i) {
      bool pair = Text[i] >= 0xD800 && Text[i] < 0xDC00 && i + 1 < Count && Text[i + 1] >= 0xDC00 &&
                  Text[i + 1] < 0xE000;
      dx.push_back(Dx[i] + (pair ? Dx[i + 1] : 0));
      if (pair) ++i;
    }
    Dx = dx.data();
  }
  return VyxExtTextOut(dc, X, Y, Options, Rect, t.data(), int(t.size()), Dx, dc->S.TextAlign);
}

BOOL TextOut(HDC DC, int X, int Y, const char* Text, int Count) {
  if (Count < 0) return FALSE;
  return ExtTextOut(DC, X, Y, 0, nullptr, Text, UINT(Count), nullptr);
}

BOOL TextOutW(HDC DC, int X, int Y, const char16_t* Text, int Count) {
  if (Count < 0) return FALSE;
  return ExtTextOutW(DC, X, Y, 0, nullptr, Text, UINT(Count), nullptr);
}

// ---- Measuring ----

namespace {

BOOL Extent(HDC DC, const std::u32string& T, SIZE* Size) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !Size) return FALSE;
  auto f = VyxDCFont(dc);
  Size->cx = f->Extent(T.data(), int(T.size())) + dc->S.CharExtra * int(T.size());
  Size->cy = f->Height;
  return TRUE;
}

}  // namespace

BOOL GetTextExtentPoint32(HDC DC, const char* Text, int Count, SIZE* Size) {
  if (Count < 0 || (Count && !Text)) return FALSE;
  HDC__* dc = VyxDC(DC);
  if (!dc || !Size) return FALSE;
  auto f = VyxDCFont(dc);
  Size->cx = f->ExtentAnsi(Text, Count) + dc->S.CharExtra * Count;
  Size->cy = f->Height;
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC DC, const char16_t* Text, int Count, SIZE* Size) {
  if (Count < 0 || (Count && !Text)) return FALSE;
  return Extent(DC, VyxCodePointsW(Text, Count), Size);
}

BOOL GetTextExtentExPoint(HDC DC, const char* Text, int Count, int MaxExtent, int* Fit, int* Dx, SIZE* Size) {
  HDC__* dc = VyxDC(DC);
  if (!dc || Count < 0 || (Count && !Text) || !Size) return FALSE;
  auto f = VyxDCFont(dc);
  std::vector<int> adv(static_cast<size_t>(Count));
  f->AdvancesAnsi(Text, Count, adv.data());
  int sum = 0, fit = 0;
  for (int i = 0; i < Count; ++i) {
    sum += adv[size_t(i)] + dc->S.CharExtra;
    if (Dx) Dx[i] = sum;
    // fit == i lets the count grow only while every shorter prefix fitted, so a negative advance
    // later on can't bring it back. With advances of 10, 10, 10 and a MaxExtent of 25, Fit is 2
    // and Dx holds 10, 20, 30.
    if (sum <= MaxExtent && fit == i) fit = i + 1;
  }
  if (Fit) *Fit = fit;
  Size->cx = sum;
  Size->cy = f->Height;
  return TRUE;
}

BOOL GetTextMetrics(HDC DC, TEXTMETRICA* M) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !M) return FALSE;
  auto f = VyxDCFont(dc);
  *M = TEXTMETRICA{};
  M->tmHeight = f->Height;
  M->tmAscent = f->Ascent;
  M->tmDescent = f->Descent;
  M->tmInternalLeading = f->InternalLeading;
  M->tmExternalLeading = f->ExternalLeading;
  M->tmAveCharWidth = f->AveCharWidth;
  M->tmMaxCharWidth = f->MaxCharWidth;
  M->tmWeight = f->Weight;
  M->tmOverhang = 0;
  M->tmDigitizedAspectX = 96;
  M->tmDigitizedAspectY = 96;
  M->tmFirstChar = char(0x1E);
  M->tmLastChar = char(0xFF);
  M->tmDefaultChar = char(0x1F);
  M->tmBreakChar = ' ';
  M->tmItalic = f->Italic;
  M->tmUnderlined = f->Underline;
  M->tmStruckOut = f->StrikeOut;
  // As in GDI, TMPF_FIXED_PITCH set means a variable-pitch font.
  M->tmPitchAndFamily = BYTE(TMPF_TRUETYPE | TMPF_VECTOR | (f->FixedPitch ? 0 : TMPF_FIXED_PITCH) | f->Family);
  M->tmCharSet = BYTE(f->CharSet);
  return TRUE;
}

int GetTextFace(HDC DC, int Count, char* FaceName) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return 0;
  auto f = VyxDCFont(dc);
  const String& name = f->FaceName;
  if (!FaceName) return int(name.size()) + 1;
  if (Count <= 0) return 0;
  // Room is kept for the zero: "Arial" into 4 bytes gives "Ari" and returns 4.
  int n = std::min<int>(Count - 1, int(name.size()));
  std::memcpy(FaceName, name.data(), size_t(n));
  FaceName[n] = 0;
  return n + 1;
}

int SetTextCharacterExtra(HDC DC, int Extra) {
  HDC__* dc = VyxDC(DC);
  if (!dc) return int(0x80000000u);
  int old = dc->S.CharExtra;
  dc->S.CharExtra = Extra;
  return old;
}

int GetTextCharacterExtra(HDC DC) {
  HDC__* dc = VyxDC(DC);
  return dc ? dc->S.CharExtra : int(0x80000000u);
}

// ---- Enumeration ----

namespace {

// Calls Proc for each family (Family empty) or each style of Family; returns the last answer.
int Enumerate(HDC DC, const String& Family, BYTE CharSet, FONTENUMPROCA Proc, LPARAM Data) {
  if (!Proc) return 0;
  std::vector<TVyxFontStyle> list;
  if (Family.empty()) {
    for (const String& fam : VyxFontFamilies()) {
      auto styles = VyxFontStyles(fam);
      // The regular style stands for the family.
      auto it = std::find_if(styles.begin(), styles.end(),
                             [](const TVyxFontStyle& S) { return !S.Italic && S.Weight == FW_NORMAL; });
      // A family without a regular style is represented by its first one, and one without styles
      // is left out.
      if (it != styles.end()) list.push_back(*it);
      else if (!styles.empty()) list.push_back(styles.front());
    }
  } else {
    list = VyxFontStyles(Family);
  }
  int result = 1;
  for (const TVyxFontStyle& s : list) {
    ENUMLOGFONTEXA elf{};
    NEWTEXTMETRICEXA ntm{};
    LOGFONTA& lf = elf.elfLogFont;
    // The name asked for is the name reported, so that a mapped Windows face enumerates as itself.
    String face = Family.empty() ? s.Family : Family;
    // The structs start zeroed and each copy stops one byte short, so a name cut off at the limit
    // still ends in a zero.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    lf.lfHeight = -16;
    lf.lfWeight = s.Weight;
    lf.lfItalic = s.Italic;
    lf.lfCharSet = CharSet == DEFAULT_CHARSET ? BYTE(ANSI_CHARSET) : CharSet;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = BYTE((s.FixedPitch ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS));
    std::strncpy(elf.elfFullName, (s.Family + " " + s.Style).c_str(), sizeof(elf.elfFullName) - 1);
    std::strncpy(elf.elfStyle, s.Style.c_str(), LF_FACESIZE - 1);
    std::strncpy(elf.elfScript, "Western", LF_FACESIZE - 1);
    // Metrics of the style at the reported height.
    HFONT font = CreateFontIndirect(&lf);
    HDC mem = CreateCompatibleDC(DC);
    HGDIOBJ old = SelectObject(mem, font);
    GetTextMetrics(mem, &ntm.ntmTm.tm);
    // The font must leave the DC before it is deleted; GDI does not delete an object that is still
    // selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(font);
    ntm.ntmTm.ntmSizeEM = 2048;
    ntm.ntmTm.ntmCellHeight = UINT(ntm.ntmTm.tm.tmHeight);
    ntm.ntmTm.ntmAvgWidth = UINT(ntm.ntmTm.tm.tmAveCharWidth);
    ntm.ntmFontSig.fsCsb[0] = 1;  // Latin 1
    // elf and ntm live in this loop only, so Proc has to copy what it wants to keep.
    result = Proc(&elf.elfLogFont, &ntm.ntmTm.tm, TRUETYPE_FONTTYPE, Data);
    if (result == 0) break;
  }
  return result;
}

}  // namespace

int EnumFontFamilies(HDC DC, const char* Family, FONTENUMPROCA Proc, LPARAM Data) {
  return Enumerate(DC, Family ? String(Family) : String(), DEFAULT_CHARSET, Proc, Data);
}

int EnumFontFamiliesEx(HDC DC, LOGFONTA* Font, FONTENUMPROCA Proc, LPARAM Data, DWORD) {
  if (!Font) return 0;
  char name[LF_FACESIZE + 1] = {};
  // lfFaceName may fill all its bytes without a zero; the extra zeroed byte in name ends it. An
  // empty name lists the families.
  std::memcpy(name, Font->lfFaceName, LF_FACESIZE);
  return Enumerate(DC, name, Font->lfCharSet, Proc, Data);
}
