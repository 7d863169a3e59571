// A table of small GDI drawing cases. The same source builds as a Win32 program (gdi_cases_win.cpp,
// run by make_fixtures.sh) and into the graphics tests, so the pixels drawn here can be compared with
// what Windows draws. Each case draws on a fresh 64 x 64 32-bit top-down DIB that is white with alpha 0;
// it may also record numbers (return values, rectangles) in Vals.
//
// Only brace-initialised POINT and RECT are used and fields are read through the accessors below, since
// the Win32 records spell their fields in lower case.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
inline long RcL(const RECT& R) { return R.left; }
inline long RcT(const RECT& R) { return R.top; }
inline long RcR(const RECT& R) { return R.right; }
inline long RcB(const RECT& R) { return R.bottom; }
#else
#include "WinGDI.h"
inline long RcL(const RECT& R) { return R.Left; }
inline long RcT(const RECT& R) { return R.Top; }
inline long RcR(const RECT& R) { return R.Right; }
inline long RcB(const RECT& R) { return R.Bottom; }
#endif

namespace gdicases {

// Helpers and cases also write 64 out as a literal, so this cannot be changed on its own.
constexpr int kSize = 64;

// The system colours both sides draw with (the classic scheme); the Win32 program sets them first.
inline const COLORREF kSysColors[31] = {
    0xC0C0C0, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0,
    0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000,
    0xC0C0C0, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xD08410, 0xB5B5B5, 0x800000, 0xC0C0C0};

// What a case is given: the DC to draw on, direct access to its pixels, and a list for numbers.
// The numbers carry no labels, so the order of the Val and Rect calls is part of what is compared.
struct Ctx {
  HDC dc;
  uint32_t* bits;
  std::vector<long> vals;
  void Val(long V) { vals.push_back(V); }
  void Rect(const RECT& R) {
    Val(RcL(R));
    Val(RcT(R));
    Val(RcR(R));
    Val(RcB(R));
  }
};

// A fresh kSize x kSize 32-bit top-down DIB section, white, selected into its own memory DC: what
// every case draws on, on both sides.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  Surface() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kSize;
    // A negative height makes the rows run from the top, so pixel (x, y) is bits[y * kSize + x].
    bi.bmiHeader.biHeight = -kSize;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    old = SelectObject(dc, bmp);
    bits = static_cast<uint32_t*>(p);
    for (int i = 0; i < kSize * kSize; ++i) bits[i] = 0x00FFFFFF;
  }
  ~Surface() {
    // The bitmap has to leave the DC before it can be deleted, so the original one is selected
    // back first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // A copy would release the same DC and bitmap a second time.
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

enum Kind : int { kRgb = 0, kRgba = 1, kNumbers = 2 };

struct Case {
  std::string name;
  int kind;  // what is compared: RGB, all 32 bits, or only the numbers recorded (text layout)
  std::function<void(Ctx&)> draw;
};

// ---- Helpers ----

inline void Fill(HDC Dc, int L, int T, int R, int B, COLORREF C) {
  // R and B are exclusive, as usual with GDI rectangles: (0, 0, 64, 16) fills rows 0 to 15.
  HBRUSH b = CreateSolidBrush(C);
  RECT rc{L, T, R, B};
  FillRect(Dc, &rc, b);
  DeleteObject(b);
}

// Coloured bands under the shape, so that raster operations show.
inline void Bands(HDC Dc) {
  // Only three bands are painted. Rows 48 to 63 keep the white of the fresh surface and serve as
  // the fourth.
  Fill(Dc, 0, 0, 64, 16, RGB(0, 0, 0));
  Fill(Dc, 0, 16, 64, 32, RGB(255, 0, 0));
  Fill(Dc, 0, 32, 64, 48, RGB(0x33, 0x99, 0xCC));
}

// A 64 x 64 32-bit memory DC with a pattern in every channel, alpha included.
struct Source {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  // Kind chooses the pattern: 0 a gradient with varying alpha, 1 black and white, anything else
  // coloured checks. The last two have alpha 0.
  explicit Source(int W = 64, int H = 64, int Kind = 0) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = W;
    bi.bmiHeader.biHeight = -H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bmp);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        uint32_t v;
        // At x 3, y 5 this gives blue 12, green 20, red 48 (3 ^ 5 is 6, times 8) and alpha 16, so
        // the pixel is 0x1030140C. Each channel depends on the position differently, so a shifted
        // or swapped channel shows.
        if (Kind == 0)
          v = uint32_t((x * 4) & 255) | uint32_t((y * 4) & 255) << 8 | uint32_t(((x ^ y) * 8) & 255) << 16 |
              uint32_t(((x + y) * 2) & 255) << 24;
        else if (Kind == 1)  // black and white lines and dots, for the stretch modes
          v = ((x % 3 == 0) || (y % 4 == 1) || ((x + y) % 7 == 0)) ? 0x00000000u : 0x00FFFFFFu;
        else  // coloured checks
          v = ((x / 2 + y / 2) % 2) ? 0x00FF8000u : 0x000040C0u;
        bits[y * W + x] = v;
      }
  }
  ~Source() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

inline HBITMAP PatternBitmap() {
  // CreateBitmap expects each row padded to 16 bits, so a row of 8 one-bit pixels takes a whole
  // WORD.
  static const WORD rows[8] = {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78};
  return CreateBitmap(8, 8, 1, 1, rows);
}

// Pens: 0 solid 1, 1 solid 3, 2 dash, 3 dot, 4 null.
inline const char* kPenNames[] = {"solid1", "solid3", "dash", "dot", "null"};
// K has to match the order of kPenNames, which supplies the case names. The coloured pens share
// one colour, so cases differ only in style and width.
inline HPEN MakePen(int K) {
  switch (K) {
    case 0: return CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
    case 1: return CreatePen(PS_SOLID, 3, RGB(0, 0, 128));
    case 2: return CreatePen(PS_DASH, 1, RGB(0, 0, 128));
    case 3: return CreatePen(PS_DOT, 1, RGB(0, 0, 128));
    default: return CreatePen(PS_NULL, 1, 0);
  }
}
// Brushes: 0 solid, 1..6 the hatches, 7 pattern, 8 null.
inline const char* kBrushNames[] = {"solid", "hhor", "hver", "hfdiag", "hbdiag", "hcross", "hdiagx", "pattern", "null"};
inline HBRUSH MakeBrush(int K) {
  if (K == 0) return CreateSolidBrush(RGB(0xC0, 0xE0, 0x40));
  // The hatch constants start at 0 while K starts at 1: K 5, named "hcross", becomes 4, which is
  // HS_CROSS.
  if (K >= 1 && K <= 6) return CreateHatchBrush(K - 1, RGB(200, 0, 0));
  if (K == 7) {
    HBITMAP b = PatternBitmap();
    HBRUSH r = CreatePatternBrush(b);
    // A pattern brush keeps its own copy of the bitmap, so the original can go at once.
    DeleteObject(b);
    return r;
  }
  // This is a stock object, unlike the other brushes. Selected deletes it all the same, which GDI
  // permits and ignores.
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

struct Selected {
  HDC dc;
  HGDIOBJ oldPen, oldBrush;
  HPEN pen;
  HBRUSH brush;
  // Creates the pen and brush and keeps them selected for the scope of the object, so a case
  // declares one before it draws.
  Selected(HDC Dc, int Pen, int Brush) : dc(Dc), pen(MakePen(Pen)), brush(MakeBrush(Brush)) {
    oldPen = SelectObject(dc, pen);
    oldBrush = SelectObject(dc, brush);
  }
  ~Selected() {
    // Both old objects go back before the deletes, because GDI objects must not be deleted while a
    // DC still has them selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
};

// Marks a case for comparing RGB, or all 32 bits with Alpha. Text cases are added the same way and
// then have the kind of the last entry overwritten.
inline void Add(std::vector<Case>& T, std::string Name, std::function<void(Ctx&)> F, bool Alpha = false) {
  T.push_back(Case{std::move(Name), Alpha ? kRgba : kRgb, std::move(F)});
}

// The rows of Bits that have ink (not white) from Top in bands of LineHeight: for each band its first
// and last inked column, or -1 -1; the line breaks of a drawn text, without its glyphs' pixels.
inline void InkBands(Ctx& C, int Top, int LineHeight, int Bands) {
  for (int b = 0; b < Bands; ++b) {
    int lo = -1, hi = -1;
    // Rows past the surface are left out: with Top 3 and a line height of 15, band 3 covers rows
    // 48 to 62 and band 4 would have only row 63. Two values are recorded even for a band without
    // ink, so the positions in the list stay fixed.
    for (int y = Top + b * LineHeight; y < Top + (b + 1) * LineHeight && y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (y >= 0 && (C.bits[y * kSize + x] & 0xFFFFFF) != 0xFFFFFF) {
          if (lo < 0 || x < lo) lo = x;
          if (x > hi) hi = x;
        }
    C.Val(lo);
    C.Val(hi);
  }
}

// Text layout: the cases select Liberation Sans, which make_fixtures.sh installs in Wine's prefix.
struct TextFont {
  HDC dc;
  HFONT font, old;
  TextFont(HDC Dc, int Height) : dc(Dc) {
    // A negative height asks for a character height rather than a cell height. Without
    // antialiasing there are no pale edge pixels, which InkBands would count as ink.
    font = CreateFont(Height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                      "Liberation Sans");
    old = static_cast<HFONT>(SelectObject(dc, font));
  }
  ~TextFont() {
    // Puts the previous font back first, so that the created one is no longer selected when it is
    // deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
};

// Kinds 3 and 4 are the same self-crossing polygon filled by the two different rules. The caller
// owns the region and has to delete it.
inline HRGN MakeRegion(int K) {
  switch (K) {
    case 0: return CreateRectRgn(8, 8, 40, 44);
    case 1: return CreateEllipticRgn(20, 14, 60, 58);
    case 2: return CreateRoundRectRgn(4, 26, 56, 54, 18, 14);
    default: {
      POINT p[] = {POINT{30, 2}, POINT{62, 40}, POINT{2, 50}, POINT{48, 12}, POINT{12, 30}};
      return CreatePolygonRgn(p, 5, K == 3 ? ALTERNATE : WINDING);
    }
  }
}

// ---- The table ----

inline std::vector<Case> BuildCases() {
  // The cases run only after this function has returned. Their lambdas therefore capture by value,
  // local arrays included, and otherwise refer only to static tables.
  std::vector<Case> t;
  // A scratch buffer for every name below. Add takes a std::string, so each name is copied before
  // the next snprintf overwrites it.
  char nm[128];

  // Every ROP2 mode with thin and wide pens, and a filled rectangle, over coloured bands.
  for (int mode = 1; mode <= 16; ++mode) {
    // A pen one pixel wide and one three pixels wide are drawn differently by GDI, so each drawing
    // mode is tried with both.
    for (int w : {1, 3}) {
      snprintf(nm, sizeof nm, "rop2/%d/line%d", mode, w);
      Add(t, nm, [mode, w](Ctx& c) {
        Bands(c.dc);
        HPEN p = CreatePen(PS_SOLID, w, RGB(0x40, 0xC0, 0x80));
        HGDIOBJ o = SelectObject(c.dc, p);
        SetROP2(c.dc, mode);
        // The horizontal line crosses both diagonals, so some pixels get the operation twice. With
        // an exclusive-or mode the second pass undoes the first there.
        MoveToEx(c.dc, 3, 5, nullptr);
        LineTo(c.dc, 60, 58);
        MoveToEx(c.dc, 60, 4, nullptr);
        LineTo(c.dc, 8, 40);
        MoveToEx(c.dc, 2, 30, nullptr);
        LineTo(c.dc, 62, 30);
        SelectObject(c.dc, o);
        DeleteObject(p);
      });
    }
    snprintf(nm, sizeof nm, "rop2/%d/rect", mode);
    Add(t, nm, [mode](Ctx& c) {
      Bands(c.dc);
      HPEN p = CreatePen(PS_SOLID, 1, RGB(0x40, 0xC0, 0x80));
      HBRUSH b = CreateSolidBrush(RGB(0x80, 0x20, 0xF0));
      HGDIOBJ op = SelectObject(c.dc, p), ob = SelectObject(c.dc, b);
      SetROP2(c.dc, mode);
      // Rows 6 to 57 touch all four bands, so both the outline and the interior are combined with
      // each background colour.
      Rectangle(c.dc, 10, 6, 54, 58);
      SelectObject(c.dc, op);
      SelectObject(c.dc, ob);
      DeleteObject(p);
      DeleteObject(b);
    });
  }

  // The shapes with every pen and brush.
  const char* shapes[] = {"rect", "ellipse", "roundrect", "pie", "chord"};
  // Five shapes, five pens and nine brushes make 225 cases. The switch below has to follow the
  // order of shapes, since the names come from there.
  for (int s = 0; s < 5; ++s)
    for (int p = 0; p < 5; ++p)
      for (int b = 0; b < 9; ++b) {
        snprintf(nm, sizeof nm, "shape/%s/%s/%s", shapes[s], kPenNames[p], kBrushNames[b]);
        Add(t, nm, [s, p, b](Ctx& c) {
          Selected sel(c.dc, p, b);
          switch (s) {
            case 0: Rectangle(c.dc, 5, 7, 58, 50); break;
            case 1: Ellipse(c.dc, 5, 7, 58, 50); break;
            case 2: RoundRect(c.dc, 5, 7, 58, 50, 20, 14); break;
            // In the default counterclockwise direction the pie runs from the upper right over the
            // top to the lower left. The chord has the two points swapped and so takes the
            // opposite part of the ellipse.
            case 3: Pie(c.dc, 5, 7, 58, 50, 60, 10, 2, 60); break;
            default: Chord(c.dc, 5, 7, 58, 50, 2, 60, 60, 10); break;
          }
        });
      }
  for (int p = 0; p < 5; ++p) {
    snprintf(nm, sizeof nm, "shape/arc/%s", kPenNames[p]);
    Add(t, nm, [p](Ctx& c) {
      // Brush 8 is the null brush; an arc has no interior to fill.
      Selected sel(c.dc, p, 8);
      Arc(c.dc, 5, 7, 58, 50, 60, 10, 2, 60);
    });
  }

  // Arcs, pies and chords in both directions.
  struct ArcPts {
    int xs, ys, xe, ye;
  };
  // The ellipse used has its centre at (32,30), and the points only give directions from there.
  // The third entry is a quarter counterclockwise and three quarters clockwise. The last has two
  // nearly equal directions, so it is almost the whole ellipse one way and a sliver the other.
  const ArcPts arcs[] = {{60, 10, 2, 60}, {2, 60, 60, 10}, {32, 0, 0, 28}, {0, 28, 32, 0}, {63, 28, 63, 30}};
  for (int k = 0; k < 3; ++k)
    for (int dir : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE})
      for (int a = 0; a < 5; ++a) {
        snprintf(nm, sizeof nm, "arcdir/%s/%s/%d", k == 0 ? "arc" : k == 1 ? "pie" : "chord",
                 dir == AD_CLOCKWISE ? "cw" : "ccw", a);
        Add(t, nm, [k, dir, a, arcs](Ctx& c) {
          Selected sel(c.dc, 0, 0);
          SetArcDirection(c.dc, dir);
          const ArcPts& q = arcs[a];
          if (k == 0) Arc(c.dc, 4, 6, 60, 54, q.xs, q.ys, q.xe, q.ye);
          else if (k == 1) Pie(c.dc, 4, 6, 60, 54, q.xs, q.ys, q.xe, q.ye);
          else Chord(c.dc, 4, 6, 60, 54, q.xs, q.ys, q.xe, q.ye);
        });
      }

  // Small ellipses and round rectangles, outlined and filled only.
  for (int n = 1; n <= 12; ++n)
    for (int p : {0, 4}) {
      snprintf(nm, sizeof nm, "small/ellipse/%d/%s", n, kPenNames[p]);
      Add(t, nm, [n, p](Ctx& c) {
        Selected sel(c.dc, p, 0);
        // Four ellipses n wide and n to n + 3 high, at x 2, 17, 32 and 47. With n at most 12 the
        // step of 15 keeps them apart, and the last one ends at x 59 and y 26, within the surface.
        for (int i = 0; i < 4; ++i) Ellipse(c.dc, 2 + i * 15, 2 + i * 3, 2 + i * 15 + n, 2 + i * 3 + n + i);
        // Four times as wide as high; at n 12 it spans x 4 to 52 and y 40 to 52.
        Ellipse(c.dc, 4, 40, 4 + n * 4, 40 + n);
      });
      snprintf(nm, sizeof nm, "small/roundrect/%d/%s", n, kPenNames[p]);
      Add(t, nm, [n, p](Ctx& c) {
        Selected sel(c.dc, p, 0);
        // The corner ellipses are half as wide and a third as high as this box. The next call
        // keeps its box fixed and lets only the corners grow.
        RoundRect(c.dc, 2, 2, 2 + n * 2, 2 + n * 3, n, n);
        RoundRect(c.dc, 30, 4, 60, 60, n * 2, n);
      });
    }
  // Ellipses of many sizes in one picture.
  for (int p : {0, 1, 4}) {
    snprintf(nm, sizeof nm, "ellipses/%s", kPenNames[p]);
    Add(t, nm, [p](Ctx& c) {
      Selected sel(c.dc, p, 0);
      Ellipse(c.dc, 1, 1, 63, 40);
      Ellipse(c.dc, 3, 42, 20, 62);
      Ellipse(c.dc, 22, 44, 61, 51);
      Ellipse(c.dc, 24, 53, 30, 63);
    });
  }

  // Thin lines in every direction, and their end points.
  for (int a = 0; a < 32; ++a) {
    // End points seen from the start (31,31). The first row has slopes of one in two in all eight
    // octants, where every other step falls exactly between two pixels and the rounding rule
    // shows. The second row has the horizontals, verticals and exact diagonals, and the others
    // uneven slopes.
    static const int ends[32][2] = {{51, 21}, {51, 41}, {11, 21}, {11, 41}, {41, 11}, {21, 11}, {41, 51}, {21, 51},
                                    {61, 31}, {1, 31},  {31, 1},  {31, 61}, {61, 1},  {1, 1},   {61, 61}, {1, 61},
                                    {60, 20}, {2, 44},  {45, 2},  {17, 60}, {58, 37}, {4, 25},  {36, 58}, {26, 4},
                                    {62, 30}, {0, 32},  {30, 0},  {32, 62}, {55, 19}, {7, 43},  {43, 7},  {19, 55}};
    snprintf(nm, sizeof nm, "line/%d_%d", ends[a][0], ends[a][1]);
    Add(t, nm, [a](Ctx& c) {
      MoveToEx(c.dc, 31, 31, nullptr);
      LineTo(c.dc, ends[a][0], ends[a][1]);
      POINT pt{0, 0};
      GetCurrentPositionEx(c.dc, &pt);
      SetPixel(c.dc, 0, 0, RGB(255, 0, 0));
    });
  }
  Add(t, "line/ends", [](Ctx& c) {
    // LineTo leaves out the end point, so {5, 5, 6, 5} is a single pixel and {15, 5, 15, 5} has no
    // length at all. The rest are short or nearly straight lines, where one wrong pixel is plain
    // to see.
    static const int segs[][4] = {{5, 5, 6, 5}, {10, 5, 10, 6}, {15, 5, 15, 5}, {20, 5, 22, 7},
                                  {30, 5, 27, 8}, {40, 9, 43, 8}, {5, 20, 40, 21}, {50, 10, 49, 30}};
    for (auto& s : segs) {
      MoveToEx(c.dc, s[0], s[1], nullptr);
      LineTo(c.dc, s[2], s[3]);
    }
  });
  for (int st : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
    snprintf(nm, sizeof nm, "dashes/%d", st);
    Add(t, nm, [st](Ctx& c) {
      HPEN p = CreatePen(st, 1, 0);
      HGDIOBJ o = SelectObject(c.dc, p);
      MoveToEx(c.dc, 2, 3, nullptr);
      // The three lines are chained without a MoveToEx between them, so the case also covers how
      // the dash pattern goes on at the corners.
      LineTo(c.dc, 62, 3);
      LineTo(c.dc, 62, 40);
      LineTo(c.dc, 5, 60);
      // The background mode is opaque by default, so from here the gaps of the dashes are filled
      // with yellow. Before this they were filled with white and could not be seen on the white
      // surface. After the switch to TRANSPARENT they are left alone.
      SetBkColor(c.dc, RGB(255, 255, 0));
      MoveToEx(c.dc, 2, 10, nullptr);
      LineTo(c.dc, 50, 10);
      SetBkMode(c.dc, TRANSPARENT);
      MoveToEx(c.dc, 2, 14, nullptr);
      LineTo(c.dc, 50, 14);
      Rectangle(c.dc, 10, 20, 40, 40);
      SelectObject(c.dc, o);
      DeleteObject(p);
    });
  }

  // Polygons in both fill modes.
  static const POINT polys[4][6] = {
      {POINT{10, 10}, POINT{50, 30}, POINT{20, 55}},
      {POINT{32, 2}, POINT{40, 60}, POINT{2, 20}, POINT{62, 22}, POINT{20, 62}},
      {POINT{5, 5}, POINT{60, 8}, POINT{8, 60}, POINT{59, 58}},
      {POINT{3, 30}, POINT{30, 3}, POINT{61, 30}, POINT{30, 61}, POINT{20, 30}, POINT{30, 20}},
  };
  // The rows of polys are padded to six points with zeros, and these counts keep the padding out.
  // Row 1 is a five-pointed star whose centre is filled with WINDING and left empty with
  // ALTERNATE.
  static const int polyCount[4] = {3, 5, 4, 6};
  for (int k = 0; k < 4; ++k)
    for (int fm : {ALTERNATE, WINDING})
      for (int p : {0, 4}) {
        snprintf(nm, sizeof nm, "polygon/%d/%s/%s", k, fm == ALTERNATE ? "alt" : "wind", kPenNames[p]);
        Add(t, nm, [k, fm, p](Ctx& c) {
          Selected sel(c.dc, p, 0);
          SetPolyFillMode(c.dc, fm);
          Polygon(c.dc, polys[k], polyCount[k]);
        });
      }
  for (int fm : {ALTERNATE, WINDING})
    for (int p : {0, 4}) {
      snprintf(nm, sizeof nm, "polypolygon/%s/%s", fm == ALTERNATE ? "alt" : "wind", kPenNames[p]);
      Add(t, nm, [fm, p](Ctx& c) {
        Selected sel(c.dc, p, 0);
        SetPolyFillMode(c.dc, fm);
        // The two squares overlap from 20 to 44 and run in the same direction, so ALTERNATE leaves
        // the overlap open and WINDING fills it.
        POINT pts[] = {POINT{4, 4},   POINT{44, 4},  POINT{44, 44}, POINT{4, 44},  POINT{20, 20},
                       POINT{60, 20}, POINT{60, 60}, POINT{20, 60}, POINT{10, 30}, POINT{30, 50}, POINT{5, 58}};
        // The counts divide the array in order and have to add up to its length: 4 + 4 + 3 is 11.
        int counts[] = {4, 4, 3};
        PolyPolygon(c.dc, pts, counts, 3);
      });
    }

  // BitBlt with the common and some unusual raster operations.
  static const DWORD rops[] = {SRCCOPY,  SRCPAINT, SRCAND,     SRCINVERT, SRCERASE,   NOTSRCCOPY, NOTSRCERASE,
                               MERGECOPY, MERGEPAINT, PATCOPY, PATPAINT, PATINVERT, DSTINVERT, BLACKNESS,
                               WHITENESS, 0x00B8074A, 0x00E20746, 0x006A01E9, 0x001D0000, 0x00A000C9, 0x00960169};
  for (DWORD rop : rops)
    for (int place = 0; place < 3; ++place) {
      snprintf(nm, sizeof nm, "bitblt/%06lX/%d", static_cast<unsigned long>(rop & 0xFFFFFF), place);
      Add(t, nm, [rop, place](Ctx& c) {
        Bands(c.dc);
        Source s;
        // The operation may combine source, destination and brush, so all three are given several
        // colours. The background colour set below fills the gaps of the hatch.
        HBRUSH b = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 200, 100));
        HGDIOBJ o = SelectObject(c.dc, b);
        SetBkColor(c.dc, RGB(250, 240, 10));
        // Place 0 lies inside both bitmaps. Place 2 runs over the top and right edges of the
        // surface and starts left of the source, ending below it.
        if (place == 0) BitBlt(c.dc, 6, 4, 50, 54, s.dc, 3, 5, rop);
        else if (place == 1) BitBlt(c.dc, -10, 20, 60, 60, s.dc, 30, -8, rop);  // both partly outside
        else BitBlt(c.dc, 40, -5, 40, 30, s.dc, -20, 50, rop);
        SelectObject(c.dc, o);
        DeleteObject(b);
      });
    }
  // Monochrome sources take the text and background colours.
  for (DWORD rop : {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT}) {
    snprintf(nm, sizeof nm, "bitblt/mono/%06lX", static_cast<unsigned long>(rop & 0xFFFFFF));
    Add(t, nm, [rop](Ctx& c) {
      Bands(c.dc);
      HDC m = CreateCompatibleDC(nullptr);
      HBITMAP pb = PatternBitmap();
      HGDIOBJ o = SelectObject(m, pb);
      // For a monochrome source GDI turns 0 bits into the destination's text colour and 1 bits
      // into its background colour.
      SetTextColor(c.dc, RGB(200, 0, 0));
      SetBkColor(c.dc, RGB(0, 0, 200));
      // Only every second 8 x 8 tile is drawn, like a chessboard, so the untouched bands stay
      // visible beside the result.
      for (int y = 0; y < 64; y += 8)
        for (int x = 0; x < 64; x += 8)
          if ((x + y) % 16 == 0) BitBlt(c.dc, x, y, 8, 8, m, 0, 0, rop);
      SelectObject(m, o);
      DeleteObject(pb);
      DeleteDC(m);
    });
  }

  // PatBlt with solid, hatched and pattern brushes.
  static const DWORD patRops[] = {PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, 0x000A0329, 0x00500325,
                                  0x00AF0229};
  for (DWORD rop : patRops)
    for (int b : {0, 2, 5, 7}) {
      snprintf(nm, sizeof nm, "patblt/%06lX/%s", static_cast<unsigned long>(rop & 0xFFFFFF), kBrushNames[b]);
      Add(t, nm, [rop, b](Ctx& c) {
        Bands(c.dc);
        // Tries a solid, a vertical, a crossed and a bitmap brush, so that the brush operand is
        // uniform in one case and varies from pixel to pixel in the others.
        HBRUSH br = MakeBrush(b);
        HGDIOBJ o = SelectObject(c.dc, br);
        PatBlt(c.dc, 4, 4, 40, 50, rop);
        PatBlt(c.dc, 60, 62, -20, -20, rop);  // negative extents
        SelectObject(c.dc, o);
        DeleteObject(br);
      });
    }
  for (int org = 0; org < 3; ++org) {
    snprintf(nm, sizeof nm, "hatch/origin/%d", org);
    Add(t, nm, [org](Ctx& c) {
      // Hatches repeat every 8 pixels, so the third origin, (6,10), has the same effect as (6,2).
      SetBrushOrgEx(c.dc, org * 3, org * 5, nullptr);
      for (int h = 0; h < 6; ++h) {
        HBRUSH br = CreateHatchBrush(h, RGB(0, 0, 0));
        // Three cells across and two down, with a pixel left free between them. For h 4 this is
        // column 1 and row 1, from (21,32) to (41,63).
        RECT rc{(h % 3) * 21, (h / 3) * 32, (h % 3) * 21 + 20, (h / 3) * 32 + 31};
        FillRect(c.dc, &rc, br);
        DeleteObject(br);
      }
    });
  }

  // StretchBlt in every mode.
  const char* modeNames[] = {"", "andscans", "orscans", "deletescans", "halftone"};
  struct Stretch {
    int x, y, w, h, sx, sy, sw, sh;
  };
  // In order: a reduction, an enlargement, a horizontal mirroring through a negative width, a
  // vertical one through a negative source height, and an enlargement so slight that only a few
  // rows and columns are repeated.
  const Stretch stretches[] = {{0, 0, 23, 29, 0, 0, 64, 64}, {2, 3, 60, 58, 5, 5, 16, 12},
                               {60, 2, -50, 40, 0, 0, 64, 64}, {4, 4, 40, 50, 10, 50, 30, -40},
                               {0, 0, 64, 64, 3, 3, 57, 61}};
  for (int mode = 1; mode <= 4; ++mode)
    for (int k = 0; k < 5; ++k)
      for (int src : {1, 2}) {
        // The stretch modes are numbered from 1 to 4, which is why modeNames starts with an empty
        // entry.
        snprintf(nm, sizeof nm, "stretch/%s/%d/src%d", modeNames[mode], k, src);
        Add(t, nm, [mode, k, src, stretches](Ctx& c) {
          // Source 1 has lines one pixel wide, which reveal the pixels that a reduction drops or
          // merges. Source 2 has checks of 2 x 2.
          Source s(64, 64, src);
          SetStretchBltMode(c.dc, mode);
          const Stretch& q = stretches[k];
          StretchBlt(c.dc, q.x, q.y, q.w, q.h, s.dc, q.sx, q.sy, q.sw, q.sh, SRCCOPY);
        });
      }
  for (DWORD rop : {SRCAND, SRCINVERT, NOTSRCCOPY}) {
    snprintf(nm, sizeof nm, "stretch/rop/%06lX", static_cast<unsigned long>(rop & 0xFFFFFF));
    Add(t, nm, [rop](Ctx& c) {
      Bands(c.dc);
      Source s(64, 64, 2);
      SetStretchBltMode(c.dc, COLORONCOLOR);
      StretchBlt(c.dc, 2, 2, 60, 60, s.dc, 0, 0, 20, 30, rop);
    });
  }

  // Regions: every combination mode over pairs of shapes, through every painter.
  const char* rgnModes[] = {"", "and", "or", "xor", "diff", "copy"};
  // Indices for MakeRegion. The last two pairs bring in the self-crossing polygon, once for each
  // fill rule. The modes run from 1 to 5, so rgnModes too has an unused first entry.
  const int pairs[][2] = {{0, 1}, {1, 2}, {3, 0}, {4, 1}};
  for (int m = 1; m <= 5; ++m)
    for (int pr = 0; pr < 4; ++pr)
      for (int painter = 0; painter < 4; ++painter) {
        static const char* painters[] = {"fill", "frame", "invert", "paint"};
        snprintf(nm, sizeof nm, "region/%s/%d/%s", rgnModes[m], pr, painters[painter]);
        Add(t, nm, [m, pr, painter, pairs](Ctx& c) {
          // Inverting plain white would only give black, so this painter gets the coloured bands.
          if (painter == 2) Bands(c.dc);
          // CombineRgn needs an existing region to write its result into. The empty one made here
          // is only that, and its old content is replaced.
          HRGN a = MakeRegion(pairs[pr][0]), b = MakeRegion(pairs[pr][1]), r = CreateRectRgn(0, 0, 0, 0);
          // Records the kind of region that results (empty, simple or complex), which the picture
          // alone does not tell. In copy mode b plays no part and the result equals a.
          c.Val(CombineRgn(r, a, b, m));
          RECT box{0, 0, 0, 0};
          c.Val(GetRgnBox(r, &box));
          c.Rect(box);
          HBRUSH br = CreateSolidBrush(RGB(0x20, 0x60, 0xE0));
          if (painter == 0) FillRgn(c.dc, r, br);
          else if (painter == 1) FrameRgn(c.dc, r, br, 2, 3);
          else if (painter == 2) InvertRgn(c.dc, r);
          else {
            // PaintRgn takes the brush selected in the DC, while FillRgn and FrameRgn are handed
            // theirs, so this branch has to select one.
            HBRUSH h = CreateHatchBrush(HS_CROSS, RGB(0x90, 0, 0x30));
            HGDIOBJ o = SelectObject(c.dc, h);
            PaintRgn(c.dc, r);
            SelectObject(c.dc, o);
            DeleteObject(h);
          }
          DeleteObject(br);
          DeleteObject(a);
          DeleteObject(b);
          DeleteObject(r);
        });
      }
  // Single regions and their boxes.
  struct RgnBox {
    // A kind of 0 is an ellipse, 1 a round rectangle and 2 a plain one. Only the round rectangle
    // uses w and h, the size of its corner ellipse.
    int kind, l, t, r, b, w, h;
  };
  // Includes ellipses one and two pixels across, one with its corners given in reverse, and a
  // round rectangle whose 80 x 80 corners are larger than its own 40 x 40 box.
  const RgnBox singles[] = {{0, 0, 0, 64, 64, 0, 0},    {0, 10, 10, 11, 11, 0, 0}, {0, 10, 10, 12, 12, 0, 0},
                            {0, 5, 5, 9, 8, 0, 0},      {0, 3, 4, 60, 13, 0, 0},   {0, 40, 2, 47, 61, 0, 0},
                            {0, 60, 50, 4, 10, 0, 0},   {1, 0, 0, 64, 64, 20, 20}, {1, 5, 5, 40, 30, 10, 6},
                            {1, 10, 10, 50, 50, 80, 80}, {1, 2, 2, 30, 60, 1, 1},  {1, 20, 20, 23, 23, 2, 2},
                            {2, 0, 0, 64, 64, 0, 0},    {2, 3, 3, 61, 29, 0, 0},   {2, 30, 30, 31, 40, 0, 0}};
  for (size_t i = 0; i < sizeof singles / sizeof singles[0]; ++i) {
    snprintf(nm, sizeof nm, "rgnshape/%zu", i);
    const RgnBox q = singles[i];
    Add(t, nm, [q](Ctx& c) {
      HRGN r = q.kind == 0   ? CreateEllipticRgn(q.l, q.t, q.r, q.b)
               : q.kind == 1 ? CreateRoundRectRgn(q.l, q.t, q.r, q.b, q.w, q.h)
                             : CreateRectRgn(q.l, q.t, q.r, q.b);
      RECT box{0, 0, 0, 0};
      c.Val(GetRgnBox(r, &box));
      c.Rect(box);
      // Tests the upper left corner of the box, which belongs to a plain rectangle but lies
      // outside a large ellipse.
      c.Val(PtInRegion(r, q.l, q.t));
      FillRgn(c.dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DeleteObject(r);
    });
  }
  for (int fm : {ALTERNATE, WINDING}) {
    snprintf(nm, sizeof nm, "rgnpoly/%s", fm == ALTERNATE ? "alt" : "wind");
    Add(t, nm, [fm](Ctx& c) {
      HRGN r = CreatePolygonRgn(polys[1], polyCount[1], fm);
      RECT box{0, 0, 0, 0};
      c.Val(GetRgnBox(r, &box));
      c.Rect(box);
      FillRgn(c.dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DeleteObject(r);
    });
  }

  // Clipping, with viewport and window origins.
  for (int k = 0; k < 8; ++k) {
    snprintf(nm, sizeof nm, "clip/%d", k);
    Add(t, nm, [k](Ctx& c) {
      // The bits of k are three independent switches: 1 for the viewport origin, 2 for the window
      // origin, 4 for an elliptic clip. So k 6 means a moved window origin with an ellipse.
      if (k & 1) SetViewportOrgEx(c.dc, 7, 3, nullptr);
      if (k & 2) SetWindowOrgEx(c.dc, -4, 9, nullptr);
      HRGN r = k & 4 ? CreateEllipticRgn(6, 6, 58, 50) : CreateRectRgn(10, 12, 50, 40);
      // The clip region is taken in device coordinates and copied, so it ignores the origins set
      // above and can be deleted at once. The two calls after it use logical coordinates: with k 1
      // the excluded square 20 to 30 lies at x 27 to 37 and y 23 to 33 of the surface.
      SelectClipRgn(c.dc, r);
      DeleteObject(r);
      IntersectClipRect(c.dc, 0, 0, 45, 64);
      ExcludeClipRect(c.dc, 20, 20, 30, 30);
      RECT box{0, 0, 0, 0};
      // GetClipBox answers in logical coordinates, so the recorded numbers depend on the origins
      // as well as on the clip.
      c.Val(GetClipBox(c.dc, &box));
      c.Rect(box);
      Selected sel(c.dc, 0, 0);
      Rectangle(c.dc, 0, 0, 64, 64);
      Ellipse(c.dc, 20, -10, 70, 60);
      MoveToEx(c.dc, 0, 63, nullptr);
      LineTo(c.dc, 63, 0);
    });
  }

  // The user32 rectangle painters on ordinary, reversed, empty and thin rectangles.
  const RECT prRects[] = {RECT{5, 6, 50, 40}, RECT{50, 40, 5, 6}, RECT{10, 10, 10, 30},
                          RECT{10, 20, 40, 21}, RECT{40, 6, 5, 50}};
  for (int f = 0; f < 4; ++f)
    for (int k = 0; k < 5; ++k) {
      static const char* fn[] = {"fillrect", "framerect", "invertrect", "focusrect"};
      snprintf(nm, sizeof nm, "%s/%d", fn[f], k);
      Add(t, nm, [f, k, prRects](Ctx& c) {
        Bands(c.dc);
        RECT r = prRects[k];
        HBRUSH b = CreateSolidBrush(RGB(0, 128, 255));
        long ret = 0;
        if (f == 0) ret = FillRect(c.dc, &r, b);
        else if (f == 1) ret = FrameRect(c.dc, &r, b);
        else if (f == 2) ret = InvertRect(c.dc, &r);
        else ret = DrawFocusRect(c.dc, &r);
        // Only success or failure is recorded, since a successful call may return any value other
        // than 0.
        c.Val(ret != 0);
        DeleteObject(b);
      });
    }
  Add(t, "fillrect/syscolor", [](Ctx& c) {
    RECT r{4, 4, 60, 60};
    // FillRect accepts a system colour index plus one in place of a brush. The one is added so
    // that index 0 is not taken for a null handle.
    FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_HIGHLIGHT + 1)));
  });

  // DrawEdge with every edge and flag.
  static const UINT edges[] = {BDR_RAISEDOUTER, BDR_SUNKENOUTER, BDR_RAISEDINNER, BDR_SUNKENINNER,
                               EDGE_RAISED,     EDGE_SUNKEN,     EDGE_ETCHED,     EDGE_BUMP};
  static const UINT edgeFlags[] = {BF_RECT,
                                   BF_LEFT,
                                   BF_TOP,
                                   BF_RIGHT,
                                   BF_BOTTOM,
                                   BF_LEFT | BF_TOP,
                                   BF_RIGHT | BF_BOTTOM,
                                   BF_RECT | BF_SOFT,
                                   BF_RECT | BF_FLAT,
                                   BF_RECT | BF_MONO,
                                   BF_RECT | BF_MIDDLE,
                                   BF_RECT | BF_ADJUST | BF_MIDDLE,
                                   BF_DIAGONAL | BF_TOPLEFT,
                                   BF_DIAGONAL | BF_BOTTOMRIGHT,
                                   BF_DIAGONAL | BF_TOPRIGHT,
                                   BF_DIAGONAL | BF_BOTTOMLEFT,
                                   BF_DIAGONAL | BF_RECT | BF_MIDDLE,
                                   BF_LEFT | BF_TOP | BF_SOFT | BF_MIDDLE};
  for (UINT e : edges)
    for (UINT f : edgeFlags) {
      snprintf(nm, sizeof nm, "edge/%X/%X", e, f);
      Add(t, nm, [e, f](Ctx& c) {
        RECT r{4, 5, 58, 57};
        c.Val(DrawEdge(c.dc, &r, e, f) != 0);
        // With BF_ADJUST the rectangle comes back reduced to the interior: a two-pixel edge such
        // as EDGE_RAISED turns {4, 5, 58, 57} into {6, 7, 56, 55}. Without the flag it has to come
        // back unchanged.
        c.Rect(r);
        // A second box, 12 by 7, shows the diagonals where width and height clearly differ.
        RECT s{40, 40, 52, 47};
        DrawEdge(c.dc, &s, e, f);
      });
    }

  // DrawFrameControl.
  struct Dfc {
    UINT type, state;
  };
  const Dfc dfcs[] = {{DFC_BUTTON, DFCS_BUTTONPUSH},
                      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
                      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED},
                      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_FLAT},
                      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_MONO},
                      {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT},
                      {DFC_BUTTON, DFCS_BUTTONCHECK},
                      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
                      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_INACTIVE},
                      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_PUSHED | DFCS_CHECKED},
                      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | DFCS_CHECKED},
                      {DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED},
                      {DFC_BUTTON, DFCS_BUTTONRADIO},
                      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
                      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_INACTIVE | DFCS_CHECKED},
                      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_FLAT},
                      {DFC_CAPTION, DFCS_CAPTIONCLOSE},
                      {DFC_CAPTION, DFCS_CAPTIONMIN},
                      {DFC_CAPTION, DFCS_CAPTIONMAX},
                      {DFC_CAPTION, DFCS_CAPTIONRESTORE},
                      {DFC_CAPTION, DFCS_CAPTIONHELP},
                      {DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_PUSHED},
                      {DFC_SCROLL, DFCS_SCROLLUP},
                      {DFC_SCROLL, DFCS_SCROLLDOWN},
                      {DFC_SCROLL, DFCS_SCROLLLEFT},
                      {DFC_SCROLL, DFCS_SCROLLRIGHT},
                      {DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
                      {DFC_SCROLL, DFCS_SCROLLUP | DFCS_INACTIVE},
                      {DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
                      {DFC_MENU, DFCS_MENUARROW},
                      {DFC_MENU, DFCS_MENUCHECK},
                      {DFC_MENU, DFCS_MENUBULLET}};
  for (const Dfc& d : dfcs)
    for (int sz = 0; sz < 2; ++sz) {
      snprintf(nm, sizeof nm, "framecontrol/%u/%X/%d", d.type, d.state, sz);
      Add(t, nm, [d, sz](Ctx& c) {
        // A 16 x 16 box, and a wide one of 52 x 32 that shows how a glyph is sized and placed when
        // the box is not square.
        RECT r = sz == 0 ? RECT{3, 4, 19, 20} : RECT{6, 8, 58, 40};
        c.Val(DrawFrameControl(c.dc, &r, d.type, d.state) != 0);
        // DFCS_ADJUSTRECT shrinks the rectangle to the inside of the button, so it is recorded
        // after the call.
        c.Rect(r);
      });
    }

  // SetPixel and GetPixel, in and out of the picture and the clip.
  Add(t, "pixel/setget", [](Ctx& c) {
    c.Val(static_cast<long>(SetPixel(c.dc, 3, 4, RGB(10, 20, 30))));
    c.Val(static_cast<long>(GetPixel(c.dc, 3, 4)));
    // Column 64 is just past the surface, and the next call uses column -1. GDI answers both with
    // CLR_INVALID instead of a colour.
    c.Val(static_cast<long>(GetPixel(c.dc, 64, 4)));
    c.Val(static_cast<long>(SetPixel(c.dc, -1, 4, RGB(10, 20, 30))));
    c.Val(SetPixelV(c.dc, 63, 63, RGB(1, 2, 3)));
    // An exclusive-or drawing mode is set first, so the picture shows whether SetPixel takes it
    // into account.
    SetROP2(c.dc, R2_XORPEN);
    SetPixel(c.dc, 10, 10, RGB(255, 0, 0));
    // From here logical (0,0) is the device pixel (5,5). The last read, at (-2,-2), is therefore
    // device pixel (3,3), which nothing has drawn on.
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    SetPixel(c.dc, 0, 0, RGB(0, 255, 0));
    c.Val(static_cast<long>(GetPixel(c.dc, -2, -2)));
  });

  // Paths.
  for (int op = 0; op < 4; ++op)
    for (int fig = 0; fig < 4; ++fig) {
      static const char* ops[] = {"fill", "stroke", "strokefill", "toregion"};
      snprintf(nm, sizeof nm, "path/%s/%d", ops[op], fig);
      Add(t, nm, [op, fig](Ctx& c) {
        Selected sel(c.dc, 0, 0);
        // Until EndPath the drawing calls only add to the path and leave the surface alone. The
        // operation chosen by op then uses the path up.
        BeginPath(c.dc);
        if (fig == 0) Rectangle(c.dc, 5, 7, 58, 50);
        else if (fig == 1) Ellipse(c.dc, 5, 7, 58, 50);
        else if (fig == 2) Polygon(c.dc, polys[0], 3);
        else {
          MoveToEx(c.dc, 10, 50, nullptr);
          LineTo(c.dc, 30, 5);
          LineTo(c.dc, 55, 50);
          // Joins the first figure back to (10,50). The second stays open on purpose of the
          // comparison: filling closes it with a straight line, while StrokePath leaves the gap.
          CloseFigure(c.dc);
          MoveToEx(c.dc, 5, 20, nullptr);
          LineTo(c.dc, 60, 25);
          LineTo(c.dc, 20, 60);
        }
        EndPath(c.dc);
        if (op == 0) FillPath(c.dc);
        else if (op == 1) StrokePath(c.dc);
        else if (op == 2) StrokeAndFillPath(c.dc);
        else {
          // The path becomes a new region that belongs to the case and is deleted below. Its box
          // is recorded beside the picture.
          HRGN r = PathToRegion(c.dc);
          RECT box{0, 0, 0, 0};
          c.Val(GetRgnBox(r, &box));
          c.Rect(box);
          FillRgn(c.dc, r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
          DeleteObject(r);
        }
      });
    }

  // DrawText's layout: line breaks and rectangles, compared as numbers.
  struct TextCase {
    const char* id;
    const char* text;
    int width, height;
    // With DT_TABSTOP the second byte of the format holds the tab width in characters, so 0x0400
    // sets a stop every 4.
    UINT format;
  };
  static const TextCase texts[] = {
      {"wrap_words", "The quick brown fox jumps over", 60, 64, DT_WORDBREAK},
      {"wrap_blank_fits", "abcd efgh ijkl", 40, 64, DT_WORDBREAK},
      {"wrap_two_blanks", "Hello  world again", 40, 64, DT_WORDBREAK},
      {"wrap_blank_run", "ab          cd", 30, 64, DT_WORDBREAK},
      {"wrap_hyphen", "well-known long-term", 40, 64, DT_WORDBREAK},
      {"wrap_long_word", "Supercalifragilistic word", 40, 64, DT_WORDBREAK},
      {"wrap_long_word_edit", "Supercalifragilistic word", 40, 64, DT_WORDBREAK | DT_EDITCONTROL},
      {"wrap_newlines", "one\ntwo\r\nthree four five", 50, 64, DT_WORDBREAK},
      {"wrap_center", "The quick brown fox jumps", 60, 64, DT_WORDBREAK | DT_CENTER},
      {"wrap_right", "The quick brown fox jumps", 60, 64, DT_WORDBREAK | DT_RIGHT},
      {"wrap_leading_blanks", "   lead and trail   ", 40, 64, DT_WORDBREAK},
      {"single_left", "Hello world", 60, 40, DT_SINGLELINE},
      {"single_center", "Hello", 60, 40, DT_SINGLELINE | DT_CENTER},
      {"single_right", "Hello", 60, 40, DT_SINGLELINE | DT_RIGHT},
      {"single_vcenter", "Hello", 60, 40, DT_SINGLELINE | DT_VCENTER},
      {"single_vcenter_odd", "Hello", 60, 41, DT_SINGLELINE | DT_VCENTER},
      {"single_vcenter_small", "Hello", 60, 10, DT_SINGLELINE | DT_VCENTER},
      {"single_bottom", "Hello", 60, 40, DT_SINGLELINE | DT_BOTTOM},
      {"prefix", "&File &&Edit", 60, 40, DT_SINGLELINE},
      {"noprefix", "&File &&Edit", 60, 40, DT_SINGLELINE | DT_NOPREFIX},
      {"end_ellipsis", "A rather long caption text", 50, 40, DT_SINGLELINE | DT_END_ELLIPSIS},
      {"end_ellipsis_fits", "Short", 50, 40, DT_SINGLELINE | DT_END_ELLIPSIS},
      {"path_ellipsis", "C:\\Program Files\\Vendor\\file.txt", 60, 40, DT_SINGLELINE | DT_PATH_ELLIPSIS},
      {"word_ellipsis", "Several words in a row", 50, 40, DT_SINGLELINE | DT_WORD_ELLIPSIS},
      {"tabs", "a\tb\tc", 64, 40, DT_EXPANDTABS},
      {"tabstop4", "a\tb\tc", 64, 40, DT_EXPANDTABS | DT_TABSTOP | 0x0400},
      {"tabstop3", "a\tb\tc", 64, 40, DT_EXPANDTABS | DT_TABSTOP | 0x0300},
      {"tabstop2_single", "a\tb\tc", 64, 40, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | 0x0200},
      {"empty", "", 60, 40, 0},
      {"external_leading", "one\ntwo", 60, 64, DT_EXTERNALLEADING},
  };
  for (const TextCase& tc : texts)
    for (int calc = 0; calc < 2; ++calc) {
      snprintf(nm, sizeof nm, "drawtext/%s/%s", tc.id, calc ? "calc" : "draw");
      Add(t, nm, [tc, calc](Ctx& c) {
        TextFont f(c.dc, -13);
        TEXTMETRIC tm;
        GetTextMetrics(c.dc, &tm);
        RECT r{2, 3, 2 + tc.width, 3 + tc.height};
        UINT fmt = tc.format | (calc ? UINT(DT_CALCRECT) : 0u);
        // DT_NOCLIP lies in the same byte as the tab width, so adding it to a tab stop case would
        // change the layout: 0x0400 would become 0x0500, a width of 5.
        if (calc && !(fmt & DT_TABSTOP)) fmt |= DT_NOCLIP;
        // The return value is the height of the text. The rectangle changes only with DT_CALCRECT,
        // so for the drawing cases it has to come back as it was.
        c.Val(DrawText(c.dc, tc.text, -1, &r, fmt));
        c.Rect(r);
        // Bands start at 3, the top of the rectangle, and are one line high, so each usually holds
        // one line of text. The calc cases draw nothing and skip this.
        if (!calc) InkBands(c, 3, tm.tmHeight, 4);
      });
      // Changes the case just added to compare numbers only, so small differences in glyph shapes
      // do not matter.
      t.back().kind = kNumbers;
    }
  // DT_MODIFYSTRING with an end ellipsis changes the buffer only when it cut the text.
  for (const char* text : {"A rather long caption text", "Short"}) {
    snprintf(nm, sizeof nm, "drawtext/modify/%s", text[0] == 'S' ? "fits" : "cut");
    Add(t, nm, [text](Ctx& c) {
      TextFont f(c.dc, -13);
      // DT_MODIFYSTRING may write the ellipsis into this buffer, so it is a writable copy with
      // ample room beyond the 26 characters of the longer text.
      char buf[64] = {0};
      snprintf(buf, sizeof buf, "%s", text);
      RECT r{2, 3, 52, 40};
      c.Val(DrawTextEx(c.dc, buf, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr));
      c.Val(long(strlen(buf)));
      // The buffer was zeroed, so the eight bytes are defined for short texts too: "Short" gives
      // its five letters and then three zeros.
      for (size_t i = 0; i < 8; ++i) c.Val(static_cast<unsigned char>(buf[i]));
    });
    t.back().kind = kNumbers;
  }

  // The alpha byte: drawing primitives leave it 0 in ours, blits follow the raster operation.
  Add(t, "alpha/bitblt_srccopy", [](Ctx& c) {
    Source s;
    BitBlt(c.dc, 0, 0, 64, 64, s.dc, 0, 0, SRCCOPY);
  }, true);
  Add(t, "alpha/stretch_srccopy", [](Ctx& c) {
    Source s;
    SetStretchBltMode(c.dc, COLORONCOLOR);
    // Doubles the upper left quarter of the source in both directions, so each source pixel with
    // its alpha should appear as a 2 x 2 block.
    StretchBlt(c.dc, 0, 0, 64, 64, s.dc, 0, 0, 32, 32, SRCCOPY);
  }, true);
  for (DWORD rop : {SRCPAINT, SRCAND, SRCINVERT, NOTSRCCOPY, DSTINVERT, BLACKNESS, WHITENESS, PATCOPY}) {
    snprintf(nm, sizeof nm, "alpha/bitblt/%06lX", static_cast<unsigned long>(rop & 0xFFFFFF));
    Add(t, nm, [rop](Ctx& c) {
      Source d;  // a destination with alpha in it
      // Copies the gradient onto the surface first. A fresh surface has alpha 0 everywhere and
      // would hide much of what an operation does to that byte.
      BitBlt(c.dc, 0, 0, 64, 64, d.dc, 0, 0, SRCCOPY);
      Source s(64, 64, 2);
      // The checks come with alpha 0, so a running value is added that repeats every four rows:
      // pixel (2,1) has index 66 and gets alpha 0x42.
      for (int i = 0; i < 64 * 64; ++i) s.bits[i] |= uint32_t(i & 0xFF) << 24;
      BitBlt(c.dc, 0, 0, 64, 64, s.dc, 0, 0, rop);
    }, true);
  }

  return t;
}

}  // namespace gdicases
