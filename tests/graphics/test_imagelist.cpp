/*
 * Checks TImageList with pictures small enough to follow by hand. Strip supplies two 4 x 4 images
 * side by side, and Ground a lime canvas on which painted and transparent pixels can be told
 * apart. Both return bitmaps that the caller owns, so the tests hold them in unique_ptr.
 */
#include <gtest/gtest.h>

#include "ImgList.h"

namespace {

// A strip of two 4 x 4 images: red with a fuchsia corner, and blue.
TBitmap* Strip() {
  auto* b = new TBitmap(8, 4);
  b->GetCanvas()->GetBrush()->SetColor(clRed);
  b->GetCanvas()->FillRect(TRect(0, 0, 4, 4));
  b->GetCanvas()->GetBrush()->SetColor(clBlue);
  b->GetCanvas()->FillRect(TRect(4, 0, 8, 4));
  b->GetCanvas()->SetPixels(0, 0, clFuchsia);
  return b;
}

TBitmap* Ground() {
  auto* b = new TBitmap(4, 4);
  b->GetCanvas()->GetBrush()->SetColor(clLime);
  b->GetCanvas()->FillRect(TRect(0, 0, 4, 4));
  return b;
}

TEST(ImageList, AddMaskedSplitsAStripAndKeysTheColour) {
  TImageList il(4, 4);
  std::unique_ptr<TBitmap> strip(Strip()), dst(Ground());
  int changes = 0;
  il.OnChange = [&](TObject*) { ++changes; };
  // The result is the index of the first image added. A strip 8 wide gives two images of width 4
  // but one change notice.
  EXPECT_EQ(il.AddMasked(strip.get(), clFuchsia), 0);
  EXPECT_EQ(il.GetCount(), 2);
  EXPECT_EQ(changes, 1);
  il.Draw(dst->GetCanvas(), 0, 0, 0);
  EXPECT_EQ(dst->GetCanvas()->GetPixels(0, 0), clLime);
  EXPECT_EQ(dst->GetCanvas()->GetPixels(1, 1), clRed);
  il.Draw(dst->GetCanvas(), 0, 0, 1);
  EXPECT_EQ(dst->GetCanvas()->GetPixels(0, 0), clBlue);
}

TEST(ImageList, OverlayAndDisabledLooks) {
  TImageList il(4, 4);
  std::unique_ptr<TBitmap> strip(Strip()), dst(Ground());
  il.AddMasked(strip.get(), clFuchsia);
  // Overlay slot 0 now refers to image 1, the blue one. Index 5 is refused because the list holds
  // two images.
  ASSERT_TRUE(il.Overlay(1, 0));
  EXPECT_FALSE(il.Overlay(5, 0));
  il.DrawOverlay(dst->GetCanvas(), 0, 0, 0, 0);
  EXPECT_EQ(dst->GetCanvas()->GetPixels(2, 2), clBlue);
  std::unique_ptr<TBitmap> dis(Ground());
  il.Draw(dis->GetCanvas(), 0, 0, 0, false);
  EXPECT_EQ(dis->GetCanvas()->GetPixels(1, 1), clGray);  // the shadow colour
  EXPECT_EQ(dis->GetCanvas()->GetPixels(0, 0), clLime);  // still transparent
}

TEST(ImageList, GetBitmapAndErrors) {
  TImageList il(4, 4);
  std::unique_ptr<TBitmap> strip(Strip());
  il.AddMasked(strip.get(), clFuchsia);
  TBitmap out;
  ASSERT_TRUE(il.GetBitmap(1, &out));
  EXPECT_EQ(out.GetWidth(), 4);
  EXPECT_EQ(out.GetCanvas()->GetPixels(3, 3), clBlue);
  EXPECT_FALSE(il.GetBitmap(2, &out));
  EXPECT_THROW(il.Delete(7), EInvalidOperation);
  // The refused Delete took nothing out, so this one brings the count from 2 to 1.
  il.Delete(0);
  EXPECT_EQ(il.GetCount(), 1);
  il.SetWidth(8);  // a new size clears the list
  EXPECT_EQ(il.GetCount(), 0);
}

TEST(ImageList, ChangeLinksAreToldAndForgetTheirList) {
  // A plain pointer, because the list has to die before the link does for the last check.
  auto* il = new TImageList(4, 4);
  TChangeLink link;
  int n = 0;
  link.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, il);
    ++n;
  };
  il->RegisterChanges(&link);
  std::unique_ptr<TBitmap> strip(Strip());
  // Notices are held back until EndUpdate, so two additions reach the link as one call.
  il->BeginUpdate();
  il->Add(strip.get(), nullptr);
  il->Add(strip.get(), nullptr);
  EXPECT_EQ(n, 0);
  il->EndUpdate();
  EXPECT_EQ(n, 1);
  delete il;
  EXPECT_EQ(link.GetSender(), nullptr);
}

}  // namespace
