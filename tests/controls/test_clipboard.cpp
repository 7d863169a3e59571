// The in-process clipboard: text, raw formats, bitmaps.
#include <gtest/gtest.h>

#include "Clipbrd.h"
#include "ControlsTestUtil.h"

using namespace ctltest;

TEST(Clipboard, TextReplacesWhatWasThereAndStopsAtANul) {
  TClipboard cb;
  const uint8_t raw[] = {1, 2, 3};
  UINT custom = RegisterClipboardFormat("Vyx Records");
  // Registered format names compare without regard to case, so both spellings share one id.
  EXPECT_EQ(custom, RegisterClipboardFormat("VYX RECORDS"));
  EXPECT_GE(custom, 0xC000u);
  cb.SetBuffer(Word(custom), raw, 3);
  EXPECT_TRUE(cb.HasFormat(Word(custom)));
  // The length of 5 carries the NUL into the string; GetAsText then ends at it and gives "ab".
  cb.SetAsText(String("ab\0cd", 5));
  EXPECT_EQ(cb.GetAsText(), "ab");
  EXPECT_FALSE(cb.HasFormat(Word(custom))) << "setting text empties the clipboard first";
  char buf[2];
  // The size counts the terminator: 2 bytes hold "a" and a NUL, so 1 is returned.
  EXPECT_EQ(cb.GetTextBuf(buf, 2), 1);
  EXPECT_STREQ(buf, "a");
  cb.Clear();
  EXPECT_EQ(cb.GetFormatCount(), 0);
  EXPECT_EQ(cb.GetAsText(), "");
}

TEST(Clipboard, BitmapsGoInAsCopies) {
  TClipboard cb;
  auto red = FilledBitmap(4, 3, clRed);
  cb.Assign(red.get());
  EXPECT_TRUE(cb.HasFormat(CF_BITMAP));
  // Painting the source after Assign would turn out's pixel blue if the clipboard shared it.
  red->GetCanvas()->GetBrush()->SetColor(clBlue);
  red->GetCanvas()->FillRect(TRect(0, 0, 4, 3));
  TBitmap out;
  out.Assign(&cb);
  ASSERT_EQ(out.GetWidth(), 4);
  EXPECT_EQ(out.GetCanvas()->GetPixels(1, 1), clRed);
  cb.SetAsText("x");
  TBitmap none;
  EXPECT_THROW(none.Assign(&cb), EInvalidGraphic);
}

TEST(Clipboard, TheDefaultCanBeSwappedForATestsOwn) {
  TClipboard mine;
  TClipboard* old = SetClipboard(&mine);
  Clipboard()->SetAsText("only here");
  EXPECT_EQ(mine.GetAsText(), "only here");
  // The old clipboard goes back before mine leaves scope, or Clipboard() would refer to a dead
  // local.
  SetClipboard(old);
  EXPECT_NE(Clipboard(), &mine);
}
