// Painting: PaintTo and WM_PAINT / WM_ERASEBKGND into a DC of someone else's, window surfaces and
// update regions.
#include "ControlsTestUtil.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "VyxImageTest.h"

using namespace ctltest;

namespace {

// A panel with two graphic children: a red box that paints far beyond its bounds (so clipping
// shows) and a hidden blue one.
struct PanelScene {
  TPanel* Panel;
  TPaintBox* Red;
  TPaintBox* Hidden;
  PanelScene() {
    Panel = new TPanel(nullptr);
    Panel->SetBevelOuter(bvNone);
    Panel->SetColor(clYellow);
    Panel->SetBounds(0, 0, 60, 40);
    Red = Fill(TRect(10, 5, 30, 15), clRed);
    Hidden = Fill(TRect(30, 20, 40, 30), clBlue);
    Hidden->SetVisible(false);
  }
  // The paint boxes were created with Panel as their owner, so deleting it frees them too, and the
  // scene has nothing else to release.
  ~PanelScene() { delete Panel; }
  TPaintBox* Fill(TRect R, TColor C) {
    auto* p = new TPaintBox(Panel);
    p->SetParent(Panel);
    p->SetBoundsRect(R);
    // Both captures are by value because the handler runs long after Fill has returned.
    p->OnPaint = [p, C](TObject*) {
      p->Canvas()->GetBrush()->SetColor(C);
      // The rectangle overshoots the 20 by 10 red box on every side, so only the clip set for the
      // child keeps the yellow around it intact.
      p->Canvas()->FillRect(TRect(-50, -50, 200, 200));
    };
    return p;
  }
};

struct PixelCase {
  int X, Y;
  TColor Color;
};

// Device pixels with the panel's origin at (10, 13).
const PixelCase kPanelPixels[] = {
    {10, 13, clYellow}, {9, 13, clWhite},  {10, 12, clWhite},  {69, 52, clYellow}, {70, 13, clWhite},
    {10, 53, clWhite},  {20, 18, clRed},   {39, 27, clRed},    {19, 18, clYellow}, {40, 18, clYellow},
    {20, 17, clYellow}, {20, 28, clYellow}, {40, 33, clYellow}, {49, 42, clYellow},
};

// The table probes both sides of each edge. The red box (10,5)-(30,15) lands on device
// (20,18)-(40,28), right and bottom exclusive, so (39,27) is its last red pixel while (40,18) and
// (20,28) are yellow again. (40,33) is the corner of the hidden box and has to stay yellow.
void ExpectPanelPixels(TBitmap* B) {
  for (const auto& c : kPanelPixels) {
    SCOPED_TRACE(::testing::Message() << "pixel " << c.X << "," << c.Y);
    EXPECT_EQ(PixelAt(B, c.X, c.Y), RGBOf(c.Color));
  }
}

}  // namespace

TEST(Painting, PaintToDrawsThePanelAndItsGraphicChildrenAtTheWindowOrigin) {
  PanelScene scene;
  auto bmp = FilledBitmap(100, 80, clWhite);
  HDC dc = bmp->GetCanvas()->GetHandle();
  // With a window origin of (-7,-9), logical (0,0) falls on device (7,9), so PaintTo at (3,4) puts
  // the panel at device (10,13), where the table expects it. A PaintTo that replaced the caller's
  // origin instead of adding to it would miss by (7,9).
  SetWindowOrgEx(dc, -7, -9, nullptr);
  scene.Panel->PaintTo(dc, 3, 4);
  POINT org;
  GetWindowOrgEx(dc, &org);
  EXPECT_EQ(org, (TPoint{-7, -9})) << "PaintTo leaves the DC as it found it";
  ExpectPanelPixels(bmp.get());
}

TEST(Painting, WMPaintWithAForeignDCPaintsLikePaintTo) {
  PanelScene scene;
  auto viaPaintTo = FilledBitmap(100, 80, clWhite);
  scene.Panel->PaintTo(viaPaintTo->GetCanvas()->GetHandle(), 10, 13);

  auto viaMessages = FilledBitmap(100, 80, clWhite);
  HDC dc = viaMessages->GetCanvas()->GetHandle();
  // The messages carry no position, so the DC's origin has to place the panel at (10,13).
  SetWindowOrgEx(dc, -10, -13, nullptr);
  // IntersectClipRect takes logical coordinates, so it follows the origin change: the clip then
  // covers device (10,13)-(70,53), exactly the panel.
  IntersectClipRect(dc, 0, 0, 60, 40);
  // Erasing comes first, since the background would otherwise cover what WM_PAINT draws. The
  // result 1 says that the panel filled the background itself.
  EXPECT_EQ(scene.Panel->Perform(WM_ERASEBKGND, WPARAM(dc), 0), 1);
  scene.Panel->Perform(WM_PAINT, WPARAM(dc), 0);

  ExpectPanelPixels(viaMessages.get());
  auto diff = vyxtest::CompareImages(viaMessages.get(), viaPaintTo.get());
  // Comparing whole bitmaps also catches differences at pixels the table doesn't probe.
  EXPECT_EQ(diff.Differing, 0);
}

TEST(Painting, PaintToIncludesWindowedChildrenAtTheirPlace) {
  PanelScene scene;
  auto* inner = new TPanel(scene.Panel);
  inner->SetParent(scene.Panel);
  inner->SetBevelOuter(bvNone);
  inner->SetColor(clLime);
  // Added to the panel's place at (10,13), this covers device (50,15)-(65,25). So (64,24) is the
  // last lime pixel and (65,24) is already the outer panel. The bevel is off because it would
  // recolour these edge pixels.
  inner->SetBounds(40, 2, 15, 10);
  auto bmp = FilledBitmap(100, 80, clWhite);
  scene.Panel->PaintTo(bmp->GetCanvas()->GetHandle(), 10, 13);
  EXPECT_EQ(PixelAt(bmp.get(), 50, 15), RGBOf(clLime));
  EXPECT_EQ(PixelAt(bmp.get(), 64, 24), RGBOf(clLime));
  EXPECT_EQ(PixelAt(bmp.get(), 65, 24), RGBOf(clYellow));
  EXPECT_EQ(PixelAt(bmp.get(), 20, 18), RGBOf(clRed));
}

// A suite name of its own is needed, as googletest doesn't let TEST and TEST_F share one.
class PaintingOnScreen : public ControlsTest {};

TEST_F(PaintingOnScreen, AShownFormsSurfaceMatchesPaintTo) {
  auto form = ShownForm(160, 100);
  form->SetColor(clTeal);
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(8, 8, 100, 50);
  panel->SetCaption("");
  auto* box = new TPaintBox(form.get());
  box->SetParent(panel);
  box->SetBounds(5, 5, 20, 20);
  box->OnPaint = [box](TObject*) {
    box->Canvas()->GetBrush()->SetColor(clRed);
    box->Canvas()->FillRect(box->GetClientRect());
  };
  auto* inner = new TPanel(form.get());
  inner->SetParent(panel);
  inner->SetBounds(60, 10, 30, 30);
  inner->SetColor(clNavy);
  form->Show();
  // Delivers the pending paint messages; the snapshot reads the window's surface, which is filled
  // only once they have been handled.
  Application()->ProcessMessages();

  std::unique_ptr<TBitmap> snap(VyxWindowSnapshot(form->Handle()));
  ASSERT_TRUE(snap);
  auto drawn = FilledBitmap(160, 100, clWhite);
  form->PaintTo(drawn->GetCanvas()->GetHandle(), 0, 0);
  auto diff = vyxtest::CompareImages(snap.get(), drawn.get());
  EXPECT_TRUE(diff.SizeMatches);
  EXPECT_EQ(diff.Differing, 0);
  EXPECT_EQ(PixelAt(snap.get(), 8 + 5, 8 + 5), RGBOf(clRed));
  // The inner panel keeps its default bevel, so the probe goes one pixel further in to hit the
  // navy face.
  EXPECT_EQ(PixelAt(snap.get(), 8 + 60 + 1, 8 + 10 + 1), RGBOf(clNavy));
  EXPECT_EQ(PixelAt(snap.get(), 2, 2), RGBOf(clTeal));

  // A moved child repaints where it went and uncovers what it left.
  inner->SetLeft(20);
  Application()->ProcessMessages();
  snap.reset(VyxWindowSnapshot(form->Handle()));
  EXPECT_EQ(PixelAt(snap.get(), 8 + 20 + 1, 8 + 10 + 1), RGBOf(clNavy));
  // Panel point (85,35) lay inside the inner panel at its old place, x 60 to 90, but not at the
  // new one, x 20 to 50. Navy here would mean that the uncovered area wasn't repainted.
  EXPECT_EQ(PixelAt(snap.get(), 8 + 85, 8 + 35), RGBOf(clBtnFace));
}

TEST_F(PaintingOnScreen, UpdateRegionsCollectAndBeginPaintValidates) {
  auto form = ShownForm(100, 80);
  form->Show();
  Application()->ProcessMessages();
  HWND h = form->Handle();
  RECT r;
  // Once its messages are handled the window has nothing left to paint, so the rectangles below
  // are the whole update region.
  EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
  RECT a{5, 5, 10, 10}, b{20, 30, 25, 40};
  InvalidateRect(h, &a, FALSE);
  InvalidateRect(h, &b, FALSE);
  ASSERT_TRUE(GetUpdateRect(h, &r, FALSE));
  // GetUpdateRect reports the bounding box of the region: left and top come from a, right and
  // bottom from b.
  EXPECT_EQ(r, (TRect{5, 5, 25, 40}));
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ps.rcPaint, (TRect{5, 5, 25, 40}));
  EXPECT_TRUE(RectVisible(dc, &a));
  RECT outside{40, 0, 50, 10};
  EXPECT_FALSE(RectVisible(dc, &outside)) << "BeginPaint clips to the update region";
  EndPaint(h, &ps);
  // Nothing was drawn between BeginPaint and EndPaint; the pair alone empties the update region.
  EXPECT_FALSE(GetUpdateRect(h, &r, FALSE));
}

TEST_F(PaintingOnScreen, HiddenWindowsPaintNothing) {
  auto form = ShownForm(50, 50);
  form->SetColor(clRed);
  form->Show();
  Application()->ProcessMessages();
  form->Hide();
  // A hidden window still hands out a DC, but with an empty visible region, so drawing through it
  // has no effect.
  HDC dc = GetDC(form->Handle());
  RECT all{0, 0, 50, 50};
  EXPECT_FALSE(RectVisible(dc, &all));
  ReleaseDC(form->Handle(), dc);
}

TEST_F(PaintingOnScreen, AWindowRegionLimitsPaintingAndHitTests) {
  auto form = ShownForm(100, 100);
  form->SetColor(clRed);
  form->Show();
  Application()->ProcessMessages();
  // Only the left half belongs to the window from here on.
  SetWindowRgn(form->Handle(), CreateRectRgn(0, 0, 50, 100), TRUE);
  // The form's corner is at screen (100,100). The first point is 10 pixels in and hits it; the
  // next is 60 in, past the region's right edge at 50.
  EXPECT_EQ(WindowFromPoint(TPoint{100 + 10, 100 + 10}), form->Handle());
  EXPECT_NE(WindowFromPoint(TPoint{100 + 60, 100 + 10}), form->Handle());
  // GetWindowRgn copies into a region that must already exist, hence the empty one. The copy
  // belongs to the test and is deleted below, whereas the region given to SetWindowRgn belongs to
  // the system from then on.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(form->Handle(), copy), SIMPLEREGION);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box, (TRect{0, 0, 50, 100}));
  DeleteObject(copy);
  HDC dc = GetDC(form->Handle());
  RECT right{60, 0, 100, 100};
  EXPECT_FALSE(RectVisible(dc, &right));
  ReleaseDC(form->Handle(), dc);
  // A null region lifts the limit, so the point that missed before hits the form again.
  SetWindowRgn(form->Handle(), 0, TRUE);
  EXPECT_EQ(WindowFromPoint(TPoint{100 + 60, 100 + 10}), form->Handle());
}

TEST_F(PaintingOnScreen, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
  auto form = ShownForm(60, 40);
  form->Show();
  Application()->ProcessMessages();
  HWND h = form->Handle();
  HDC dc = GetDC(h);
  RECT all{0, 0, 60, 40}, mark{0, 0, 10, 10};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  FillRect(dc, &mark, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(h, dc);
  // Empties the update region, so that what is read after the scroll comes from the scroll alone.
  ValidateRect(h, nullptr);
  ScrollWindow(h, 20, 5, nullptr, nullptr);
  RECT upd;
  ASSERT_TRUE(GetUpdateRect(h, &upd, FALSE));
  // The strips are 20 wide at the left and 5 high at the top; their bounding box is the full 60 by
  // 40.
  EXPECT_EQ(upd, (TRect{0, 0, 60, 40})) << "the uncovered strips span the window's left and top";
  ValidateRect(h, nullptr);
  std::unique_ptr<TBitmap> snap(VyxWindowSnapshot(h));
  // The 10 by 10 mark moved by (20,5) to (20,5)-(30,15), which makes (29,14) its last black pixel
  // and (30,15) white.
  EXPECT_EQ(PixelAt(snap.get(), 20, 5), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(snap.get(), 29, 14), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(snap.get(), 30, 15), RGB(255, 255, 255));
}

TEST(Coordinates, MapWindowPointsBetweenNestedWindows) {
  TForm form(nullptr);
  form.SetBounds(100, 50, 200, 150);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 20, 100, 80);
  auto* inner = new TPanel(&form);
  inner->SetParent(panel);
  inner->SetBounds(5, 6, 30, 30);
  POINT p{1, 2};
  MapWindowPoints(inner->Handle(), form.Handle(), &p, 1);
  // Each level adds its offset: 1+5+10 = 16 across and 2+6+20 = 28 down. The form's own (100,50)
  // then gives the screen point (116,78), and taking off the panel's screen corner (110,70) gives
  // (6,8).
  EXPECT_EQ(p, (TPoint{16, 28}));
  p = TPoint{1, 2};
  ClientToScreen(inner->Handle(), &p);
  EXPECT_EQ(p, (TPoint{116, 78}));
  EXPECT_EQ(inner->ClientToScreen({1, 2}), p);
  ScreenToClient(panel->Handle(), &p);
  EXPECT_EQ(p, (TPoint{6, 8}));
  EXPECT_EQ(inner->ClientToParent({1, 2}, &form), (TPoint{16, 28}));
}

TEST(ControlTree, FreeingAChildTakesItOutOfItsParent) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  // The handle is read before the delete, as the control can't be asked for it afterwards.
  HWND h = edit->Handle();
  ASSERT_EQ(form.ControlCount(), 2);
  delete edit;
  EXPECT_FALSE(IsWindow(h));
  ASSERT_EQ(form.ControlCount(), 1);
  EXPECT_EQ(form.Controls(0), label);
  delete label;
  EXPECT_EQ(form.ControlCount(), 0);
  // The children are owned by the form as well as parented to it. Each must leave both lists when
  // deleted, or the form's destructor would free it a second time.
  EXPECT_EQ(form.ComponentCount(), 0);
}

TEST(ControlTree, AControlCannotBecomeItsOwnAncestor) {
  TForm form(nullptr);
  auto* outer = new TPanel(&form);
  outer->SetParent(&form);
  auto* inner = new TPanel(&form);
  inner->SetParent(outer);
  // The move would close a loop, outer in inner in outer. It has to be refused before anything
  // changes, so outer still has the form as its parent.
  EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
  EXPECT_EQ(outer->Parent(), &form);
  inner->SetParent(&form);
  EXPECT_EQ(outer->ControlCount(), 0);
  EXPECT_EQ(form.ControlCount(), 2);
}
