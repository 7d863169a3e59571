/*
 * Tests the font, pen, brush and canvas wrappers against the GDI objects behind them. Properties
 * are set on a wrapper, then its handle is read back with GetObject to see what GDI received.
 * Canvas tests draw on bitmaps of a few pixels and check single pixels, so the expected values can
 * be worked out by hand. Each test builds its own objects.
 */
#include <gtest/gtest.h>

#include "Graphics.h"

namespace {

struct TSizeCase {
  int Size;
  int Height;
};

TEST(Font, SizeAndHeightAt96Dpi) {
  TFont f;
  EXPECT_EQ(f.GetHeight(), -11);
  EXPECT_EQ(f.GetSize(), 8);
  // Height is minus size * 96 / 72, rounded: 10 gives 13.33, so -13. Going back, 13 * 72 / 96 is
  // 9.75, which rounds to 10, so these sizes survive the round trip.
  for (TSizeCase c : {TSizeCase{8, -11}, TSizeCase{10, -13}, TSizeCase{12, -16}, TSizeCase{9, -12}}) {
    SCOPED_TRACE(c.Size);
    f.SetSize(c.Size);
    EXPECT_EQ(f.GetHeight(), c.Height);
    EXPECT_EQ(f.GetSize(), c.Size);
  }
}

TEST(Font, HandleCarriesTheLogFont) {
  TFont f;
  f.SetName("Arial");
  f.SetStyle({fsBold, fsUnderline});
  f.SetOrientation(900);
  f.SetQuality(fqNonAntialiased);
  LOGFONTA lf{};
  ASSERT_EQ(GetObject(f.GetHandle(), sizeof(lf), &lf), int(sizeof(lf)));
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfItalic, 0);
  // Orientation reaches the escapement field in tenths of a degree, so 900 is a quarter turn.
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfQuality, NONANTIALIASED_QUALITY);
  HFONT h = f.GetHandle();
  f.SetColor(clRed);  // the colour is not in the font object
  EXPECT_EQ(f.GetHandle(), h);
  f.SetSize(20);
  // No new handle was requested after SetSize, so the setter itself frees the old one. Code that
  // keeps a font handle across such a change is left with a dead handle.
  EXPECT_EQ(GetObjectType(h), 0u);  // the old handle was freed
}

TEST(Font, ChangesNotifyAndAssignCopies) {
  TFont a, b;
  int n = 0;
  a.OnChange = [&](TObject*) { ++n; };
  a.SetName("Verdana");
  a.SetName("Verdana");
  a.SetSize(12);
  a.SetStyle({fsItalic});
  // Four setters ran, but the second SetName changed nothing and sent no notification.
  EXPECT_EQ(n, 3);
  b.Assign(&a);
  EXPECT_EQ(b.GetName(), "Verdana");
  EXPECT_EQ(b.GetSize(), 12);
  EXPECT_TRUE(b.GetStyle().Contains(fsItalic));
  TPen p;
  EXPECT_THROW(b.Assign(&p), EConvertError);
}

TEST(Font, PublishedPropertiesAreStreamable) {
  TFont f;
  f.SetStyle({fsBold, fsStrikeOut});
  EXPECT_EQ(GetSetProp(&f, "Style"), "fsBold,fsStrikeOut");
  // Replaces the whole set instead of adding to it: bold and strikeout are gone afterwards.
  SetSetProp(&f, "Style", "fsItalic");
  EXPECT_EQ(f.GetStyle(), (TFontStyles{fsItalic}));
  EXPECT_EQ(GetStrProp(&f, "Name"), "MS Sans Serif");
  EXPECT_EQ(GetOrdProp(&f, "Color"), clWindowText);
  EXPECT_FALSE(IsStoredProp(&f, "Size"));
  EXPECT_EQ(PropType(&f, "Color")->Name, "TColor");
}

TEST(Pen, HandleFollowsStyleAndWidth) {
  TPen p;
  p.SetColor(clBtnShadow);
  p.SetWidth(3);
  p.SetStyle(psInsideFrame);
  LOGPEN lp{};
  GetObject(p.GetHandle(), sizeof(lp), &lp);
  EXPECT_EQ(lp.lopnStyle, UINT(PS_INSIDEFRAME));
  EXPECT_EQ(lp.lopnWidth.X, 3);
  // The system colour is resolved to RGB before it reaches the pen; the flagged value would not
  // match here.
  EXPECT_EQ(lp.lopnColor, 0x808080u);
  EXPECT_EQ(PenModeToROP2(pmXor), R2_XORPEN);
  EXPECT_EQ(PenModeToROP2(pmNotXor), R2_NOTXORPEN);
  EXPECT_EQ(PenModeToROP2(pmNot), R2_NOT);
}

TEST(Brush, StylesMapToBrushKinds) {
  TBrush b;
  LOGBRUSH lb{};
  b.SetStyle(bsClear);
  GetObject(b.GetHandle(), sizeof(lb), &lb);
  EXPECT_EQ(lb.lbStyle, UINT(BS_NULL));
  b.SetColor(clRed);  // a colour makes a clear brush solid
  EXPECT_EQ(b.GetStyle(), bsSolid);
  b.SetStyle(bsDiagCross);
  // The handle is requested again after the style change instead of reusing the earlier one, which
  // described the clear brush.
  GetObject(b.GetHandle(), sizeof(lb), &lb);
  EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, uintptr_t(HS_DIAGCROSS));
}

TEST(Canvas, KeepsItsObjectsBetweenCalls) {
  TBitmap b(4, 4);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clRed);
  c->FillRect(TRect(0, 0, 4, 4));
  c->GetPen()->SetColor(clBlue);
  c->MoveTo(0, 1);
  c->LineTo(4, 1);
  EXPECT_EQ(c->GetPixels(2, 1), clBlue);
  EXPECT_EQ(c->GetPixels(2, 2), clRed);
  // LineTo leaves out its end point but still moves the pen there, so the position may lie outside
  // the 4 pixel wide bitmap.
  EXPECT_EQ(c->GetPenPos(), TPoint(4, 1));
  EXPECT_EQ(c->GetBrush()->GetColor(), clRed);
  EXPECT_EQ(c->GetClipRect(), TRect(0, 0, 4, 4));
  int changes = 0;
  // Attached after the earlier drawing, so the count covers Rectangle alone: filling and outlining
  // together notify once.
  c->OnChange = [&](TObject*) { ++changes; };
  c->Rectangle(0, 0, 2, 2);
  EXPECT_EQ(changes, 1);
}

TEST(Canvas, XorPenModeTwiceRestores) {
  TBitmap b(5, 1);
  b.GetCanvas()->GetBrush()->SetColor(clYellow);
  b.GetCanvas()->FillRect(TRect(0, 0, 5, 1));
  TCanvas* c = b.GetCanvas();
  c->GetPen()->SetMode(pmXor);
  c->GetPen()->SetColor(clWhite);
  for (int i = 0; i < 2; ++i) {
    c->MoveTo(0, 0);
    c->LineTo(5, 0);
    // Yellow 0x00FFFF xor white 0xFFFFFF is 0xFF0000, blue; the second pass turns that back into
    // yellow.
    EXPECT_EQ(c->GetPixels(2, 0), i == 0 ? TColor(clBlue) : TColor(clYellow));
  }
}

TEST(Canvas, CopyRectAndStretchDraw) {
  TBitmap a(2, 2), b(4, 4);
  a.GetCanvas()->SetPixels(1, 1, clRed);
  b.GetCanvas()->CopyRect(TRect(0, 0, 4, 4), a.GetCanvas(), TRect(0, 0, 2, 2));
  // Doubling maps source pixel (1, 1) to columns and rows 2 and 3, while (1, 1) here still comes
  // from the black source pixel (0, 0).
  EXPECT_EQ(b.GetCanvas()->GetPixels(3, 3), clRed);
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 1), clBlack);
  b.GetCanvas()->StretchDraw(TRect(0, 0, 2, 2), &a);
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 1), clRed);
}

TEST(Canvas, BrushCopyReplacesTheColourWithTheBrush) {
  TBitmap src(2, 1), dst(2, 1);
  src.GetCanvas()->SetPixels(0, 0, clLime);
  src.GetCanvas()->SetPixels(1, 0, clRed);
  dst.GetCanvas()->GetBrush()->SetColor(clBlue);
  // Lime is the colour to replace: the left pixel takes the blue brush and the red one is copied
  // as it is.
  dst.GetCanvas()->BrushCopy(TRect(0, 0, 2, 1), &src, TRect(0, 0, 2, 1), clLime);
  EXPECT_EQ(dst.GetCanvas()->GetPixels(0, 0), clBlue);
  EXPECT_EQ(dst.GetCanvas()->GetPixels(1, 0), clRed);
}

TEST(Canvas, FloodFillSurface) {
  TBitmap b(5, 5);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, 5, 5));
  c->GetPen()->SetColor(clBlack);
  // With a clear brush Rectangle draws just its outline and keeps the white inside, which the
  // flood fill needs as its surface.
  c->GetBrush()->SetStyle(bsClear);
  c->Rectangle(0, 0, 5, 5);
  // Setting a colour also makes the clear brush solid again, so the fill has something to paint
  // with. It spreads over connected white pixels and stops at the black outline.
  c->GetBrush()->SetColor(clRed);
  c->FloodFill(2, 2, clWhite, fsSurface);
  EXPECT_EQ(c->GetPixels(1, 1), clRed);
  EXPECT_EQ(c->GetPixels(0, 0), clBlack);
}

}  // namespace
