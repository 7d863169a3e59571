// DrawFrameControl: the classic buttons and glyphs, drawn with DrawEdge and small pixel glyphs.
#include <algorithm>
#include <cstring>

#include "GdiInternal.h"

namespace {

// Draws the classic Windows controls (push buttons, check boxes, radio buttons, caption and scroll
// buttons, menu marks) straight onto a device context. DrawFrameControl picks a branch by Type.
// Push, caption and scroll buttons get their face from Button, and the shrunken rectangle it
// returns is what a glyph or dither pattern is then fitted to, while check boxes and radio buttons
// work out their own square. Glyph scales a string table and paints its '#' cells through Fill.
// Nothing is kept between calls: colours come from GetSysColor, and brushes made on the way are
// deleted again.
void Fill(HDC DC, int L, int T, int R, int B, COLORREF C) {
  HBRUSH br = CreateSolidBrush(C);
  RECT r{L, T, R, B};
  FillRect(DC, &r, br);
  DeleteObject(br);
}

// A glyph as rows of '#', centred in R; each pixel is Scale x Scale device pixels.
void Glyph(HDC DC, const RECT& R, const char* const* Rows, int Count, COLORREF C, int DX = 0, int DY = 0) {
  // The width is taken from the first row alone, so the other rows must be at least as long, and
  // Count must match the number of rows in the table.
  int w = int(std::strlen(Rows[0])), h = Count;
  int side = std::min(R.Right - R.Left, R.Bottom - R.Top);
  // The scale grows by one for each 14 pixels of the shorter side and is at least 1: a side of 16
  // gives 1, a side of 28 gives 2. An 8-column glyph in a 28-pixel square is then 16 wide and
  // starts 6 pixels in.
  int scale = std::max(1, side / 14);
  int x0 = (R.Left + R.Right - w * scale) / 2 + DX, y0 = (R.Top + R.Bottom - h * scale) / 2 + DY;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Rows[y][x] == '#') Fill(DC, x0 + x * scale, y0 + y * scale, x0 + (x + 1) * scale, y0 + (y + 1) * scale, C);
}

const char* const CloseGlyph[] = {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"};
// The blank rows count towards the height when the glyph is centred, which is what places the bar
// low in the button.
const char* const MinGlyph[] = {"......", "......", "......", "......", "......", "######", "######"};
const char* const MaxGlyph[] = {"#########", "#########", "#.......#", "#.......#", "#.......#", "#.......#", "#########"};
const char* const RestoreGlyph[] = {"..######", "..######", "..#....#", "######.#", "######.#", "#....###", "#....#..", "######.."};
const char* const HelpGlyph[] = {".####.", "##..##", "....##", "...##.", "..##..", "......", "..##.."};
const char* const UpGlyph[] = {"...#...", "..###..", ".#####.", "#######"};
const char* const DownGlyph[] = {"#######", ".#####.", "..###..", "...#..."};
const char* const LeftGlyph[] = {"...#", "..##", ".###", "####", ".###", "..##", "...#"};
const char* const RightGlyph[] = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
const char* const CheckGlyph[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
const char* const GripGlyph[] = {"..........#", ".........##", "........#.#", ".......#..#", "......#...#",
                                 ".....#....#", "....#.....#", "...#......#", "..#.......#", ".#........#", "###########"};

void DrawGlyphed(HDC DC, const RECT& R, UINT State, const char* const* Rows, int Count) {
  bool pushed = State & DFCS_PUSHED;
  // A pressed button moves its glyph one pixel right and down, in step with the sunken edge.
  int d = pushed ? 1 : 0;
  if (State & DFCS_INACTIVE) {
    // The disabled look is an embossed glyph: the highlight copy goes first, one pixel further
    // right and down, and the shadow copy covers it. In the other order the highlight would eat
    // into the glyph.
    Glyph(DC, R, Rows, Count, GetSysColor(COLOR_BTNHIGHLIGHT), d + 1, d + 1);
    Glyph(DC, R, Rows, Count, GetSysColor(COLOR_BTNSHADOW), d, d);
  } else {
    Glyph(DC, R, Rows, Count, GetSysColor(COLOR_BTNTEXT), d, d);
  }
}

// A raised (or, pushed, sunken) button face; returns the face rectangle.
RECT Button(HDC DC, RECT R, UINT State, bool Soft = false) {
  UINT edge = (State & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED;
  // BF_ADJUST makes DrawEdge shrink R to the area inside the edge; R is a copy, so the caller's
  // rectangle is untouched.
  UINT flags = BF_RECT | BF_ADJUST | BF_MIDDLE;
  if (State & DFCS_FLAT) flags |= BF_FLAT;
  if (State & DFCS_MONO) flags |= BF_MONO;
  if (Soft && !(State & (DFCS_FLAT | DFCS_MONO))) flags |= BF_SOFT;
  DrawEdge(DC, &R, edge, flags);
  return R;
}

// A checked push button that is not pressed shows a face of alternate highlight and face pixels.
void DitherFace(HDC DC, const RECT& R) {
  COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT);
  // Parity is taken from the coordinates themselves, not from the corner of R, so the pattern
  // keeps its phase wherever the face starts.
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if ((x + y) & 1) SetPixelV(DC, x, y, hi);
}

}  // namespace

BOOL DrawFrameControl(HDC DC, RECT* Rect, UINT Type, UINT State) {
  if (!VyxDC(DC) || !Rect) return FALSE;
  RECT r = *Rect;
  switch (Type) {
    case DFC_BUTTON: {
      UINT kind = State & 0x1F;
      if (kind & DFCS_BUTTONPUSH) {
        // Push buttons have the soft look: the outer ring's top-left is the highlight.
        RECT face = Button(DC, r, State, true);
        // The dither goes over the face after the edge is drawn and stays inside it. Pressed, flat
        // and mono buttons keep the plain face.
        if ((State & DFCS_CHECKED) && !(State & DFCS_PUSHED) && !(State & (DFCS_FLAT | DFCS_MONO))) DitherFace(DC, face);
        if (State & DFCS_ADJUSTRECT) *Rect = face;
        return TRUE;
      }
      // Check boxes and radio buttons: the largest square that fits, centred in the rectangle.
      int size = std::min(r.Right - r.Left, r.Bottom - r.Top);
      // An empty or inverted rectangle counts as success with nothing drawn.
      if (size <= 0) return TRUE;
      // In a rectangle 20 wide and 13 high, size is 13 and the square starts 3 pixels from the
      // left and at the top.
      int bx = r.Left + (r.Right - r.Left - size) / 2, by = r.Top + (r.Bottom - r.Top - size) / 2;
      RECT box{bx, by, bx + size, by + size};
      bool checked = State & DFCS_CHECKED;
      COLORREF well = (State & (DFCS_INACTIVE | DFCS_PUSHED)) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
      COLORREF ink = (State & DFCS_INACTIVE) || (kind & DFCS_BUTTON3STATE) ? GetSysColor(COLOR_BTNSHADOW)
                                                                          : GetSysColor(COLOR_WINDOWTEXT);
      if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        HGDIOBJ oldPen = SelectObject(DC, GetStockObject(NULL_PEN));
        HBRUSH b1 = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)), b2 = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
        HBRUSH b3 = CreateSolidBrush(well), b4 = CreateSolidBrush(ink);
        // The mask variant is a single black disc over the full square; the other radio kinds
        // start with the highlight disc and build up from it.
        HGDIOBJ oldBrush = SelectObject(DC, (kind & DFCS_BUTTONRADIOMASK) ? GetStockObject(BLACK_BRUSH) : b2);
        // Without a pen an ellipse fills its whole box.
        Ellipse(DC, box.Left, box.Top, box.Right, box.Bottom);
        if (!(kind & DFCS_BUTTONRADIOMASK)) {
          SelectObject(DC, b1);
          // Each disc leaves part of the one below showing: this one, a pixel short at the right
          // and bottom, leaves a highlight rim there, and the well inset by 2 leaves a shadow
          // ring.
          Ellipse(DC, box.Left, box.Top, box.Right - 1, box.Bottom - 1);
          SelectObject(DC, b3);
          Ellipse(DC, box.Left + 2, box.Top + 2, box.Right - 2, box.Bottom - 2);
          if (checked) {
            SelectObject(DC, b4);
            // The dot is 4 pixels across at any size; for a size of 13, c is 6 and the dot spans
            // offsets 4 to 8.
            int c = size / 2;
            Ellipse(DC, box.Left + c - 2, box.Top + c - 2, box.Left + c + 2, box.Top + c + 2);
          }
        }
        // The old brush and pen go back first, so that the DC is not left with the handle of a
        // brush deleted just below.
        SelectObject(DC, oldBrush);
        SelectObject(DC, oldPen);
        for (HBRUSH b : {b1, b2, b3, b4}) DeleteObject(b);
        return TRUE;
      }
      RECT inner = box;
      DrawEdge(DC, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((State & DFCS_FLAT) ? UINT(BF_FLAT) : 0u));
      Fill(DC, inner.Left, inner.Top, inner.Right, inner.Bottom, well);
      if (checked) Glyph(DC, inner, CheckGlyph, 7, ink);
      return TRUE;
    }
    case DFC_CAPTION:
    case DFC_SCROLL: {
      RECT face = Button(DC, r, State);
      if (Type == DFC_CAPTION) {
        static const char* const* glyphs[] = {CloseGlyph, MinGlyph, MaxGlyph, RestoreGlyph, HelpGlyph};
        // Row counts run parallel to glyphs, and both are indexed by the DFCS_CAPTION value; the
        // restore glyph is the one with 8 rows. A value above DFCS_CAPTIONHELP gets a face without
        // a glyph.
        static const int counts[] = {7, 7, 7, 8, 7};
        UINT k = State & 0xF;
        if (k <= DFCS_CAPTIONHELP) DrawGlyphed(DC, face, State, glyphs[k], counts[k]);
      } else {
        switch (State & 0xF) {
          case DFCS_SCROLLUP: DrawGlyphed(DC, face, State, UpGlyph, 4); break;
          case DFCS_SCROLLDOWN: case DFCS_SCROLLCOMBOBOX: DrawGlyphed(DC, face, State, DownGlyph, 4); break;
          case DFCS_SCROLLLEFT: DrawGlyphed(DC, face, State, LeftGlyph, 7); break;
          case DFCS_SCROLLRIGHT: DrawGlyphed(DC, face, State, RightGlyph, 7); break;
          case DFCS_SCROLLSIZEGRIP: Glyph(DC, face, GripGlyph, 11, GetSysColor(COLOR_BTNSHADOW)); break;
          default: break;
        }
      }
      if (State & DFCS_ADJUSTRECT) *Rect = face;
      return TRUE;
    }
    case DFC_MENU: {
      COLORREF c = GetSysColor(COLOR_MENUTEXT);
      switch (State & 0xF) {
        case DFCS_MENUARROW: Glyph(DC, r, RightGlyph, 7, c); break;
        case DFCS_MENUCHECK: Glyph(DC, r, CheckGlyph, 7, c); break;
        // Other menu states get a 4 x 4 bullet at the centre. As with the arrow and the check,
        // only the mark is painted and the background stays.
        default: {
          int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
          Fill(DC, cx - 2, cy - 2, cx + 2, cy + 2, c);
        }
      }
      return TRUE;
    }
    default: return FALSE;
  }
}
