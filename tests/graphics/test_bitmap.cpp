/*
 * Checks a bitmap class by drawing through its canvas, then reading the result back as pixels, raw
 * scan lines or GDI object data. File input comes from three sources: a save and reload in a
 * memory stream, run once per TFormatCase; byte arrays assembled by Bmp for layouts made by hand;
 * and a directory of broken files on disk. Each test builds its own bitmaps, so the tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Graphics.h"
#include "GraphicsTestUtil.h"

namespace {

TEST(Bitmap, NewBitmapIsDeviceDependent) {
  TBitmap b;
  EXPECT_TRUE(b.GetEmpty());
  b.SetSize(4, 4);
  EXPECT_EQ(b.GetHandleType(), bmDDB);
  EXPECT_EQ(b.GetPixelFormat(), pfDevice);
  BITMAP bm{};
  GetObject(b.GetHandle(), sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // A device-dependent bitmap has no memory the program can address, so GDI reports a null bits
  // pointer; a DIB section would give a real one.
  EXPECT_EQ(bm.bmBits, nullptr);
}

TEST(Bitmap, ScanLinesAreBottomUp) {
  TBitmap b;
  b.SetPixelFormat(pf32bit);
  b.SetSize(3, 4);
  EXPECT_EQ(b.GetHandleType(), bmDIB);
  auto* r0 = static_cast<uint8_t*>(b.ScanLine(0));
  auto* r1 = static_cast<uint8_t*>(b.ScanLine(1));
  // Row 0 lies above row 1 in memory by one stride: 3 pixels * 4 bytes = 12.
  EXPECT_EQ(r0 - r1, 12);
  // The two sides order channels differently. The raw pixel is 0x00RRGGBB, so this is red 0x11,
  // green 0x22, blue 0x33, while TColor is 0x00BBGGRR and reads back as 0x332211.
  static_cast<uint32_t*>(b.ScanLine(2))[1] = 0x00112233;
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 2), TColor(0x332211));
  EXPECT_THROW(b.ScanLine(4), EInvalidGraphicOperation);
  DIBSECTION ds{};
  GetObject(b.GetHandle(), sizeof(ds), &ds);
  // A positive height marks the DIB as bottom-up, so bmBits, the lowest address, must be the last
  // row, 3.
  EXPECT_GT(ds.dsBmih.biHeight, 0);
  EXPECT_EQ(static_cast<uint8_t*>(ds.dsBm.bmBits), static_cast<uint8_t*>(b.ScanLine(3)));
}

TEST(Bitmap, ScanLineTurnsADDBIntoADIB) {
  TBitmap b(2, 2);
  // Called only for its side effect: asking for a row address forces the conversion.
  b.ScanLine(0);
  EXPECT_EQ(b.GetHandleType(), bmDIB);
  EXPECT_EQ(b.GetPixelFormat(), pf32bit);
}

// Bits is the depth expected in the file header, not the number in the format's name: pf15bit is
// stored as 16. Id becomes the test name suffix, so it must be unique and alphanumeric.
struct TFormatCase {
  const char* Id;
  TPixelFormat Format;
  int Bits;
};

class BitmapFormatTest : public ::testing::TestWithParam<TFormatCase> {};

// Every format keeps black, white and (except 1 bit) pure red through a BMP round trip.
TEST_P(BitmapFormatTest, BmpRoundTrip) {
  TBitmap b;
  b.SetPixelFormat(GetParam().Format);
  b.SetSize(5, 3);
  TCanvas* c = b.GetCanvas();
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, 5, 3));
  c->SetPixels(0, 0, clBlack);
  if (GetParam().Bits > 1) c->SetPixels(4, 2, clRed);
  TMemoryStream m;
  b.SaveToStream(&m);
  auto* bytes = static_cast<uint8_t*>(m.Memory());
  EXPECT_EQ(bytes[0], 'B');
  // Offset 28 is the low byte of biBitCount: 14 bytes of file header plus 14 into the info header.
  EXPECT_EQ(bytes[28], GetParam().Bits);
  m.SetPosition(0);
  TBitmap r;
  r.LoadFromStream(&m);
  EXPECT_EQ(r.GetWidth(), 5);
  EXPECT_EQ(r.GetHeight(), 3);
  // pf15bit and pf16bit both write 16 in the header, so this is the check that tells them apart
  // after loading.
  EXPECT_EQ(r.GetPixelFormat(), GetParam().Format);
  EXPECT_EQ(r.GetCanvas()->GetPixels(0, 0), clBlack);
  EXPECT_EQ(r.GetCanvas()->GetPixels(1, 1), clWhite);
  if (GetParam().Bits > 1) {
    EXPECT_EQ(r.GetCanvas()->GetPixels(4, 2), clRed);
  }
  EXPECT_EQ(m.GetPosition(), m.GetSize());  // read exactly the bitmap
}

INSTANTIATE_TEST_SUITE_P(Bitmap, BitmapFormatTest,
                         ::testing::Values(TFormatCase{"pf1bit", pf1bit, 1}, TFormatCase{"pf4bit", pf4bit, 4},
                                           TFormatCase{"pf8bit", pf8bit, 8}, TFormatCase{"pf15bit", pf15bit, 16},
                                           TFormatCase{"pf16bit", pf16bit, 16}, TFormatCase{"pf24bit", pf24bit, 24},
                                           TFormatCase{"pf32bit", pf32bit, 32}),
                         [](const auto& I) { return std::string(I.param.Id); });

// A hand-made 4 x 2 RLE8 bitmap and a top-down 24-bit one, as other programs write them.
std::vector<uint8_t> Bmp(int W, int H, int Bits, uint32_t Comp, const std::vector<uint8_t>& Palette,
                         const std::vector<uint8_t>& Data) {
  // Palette holds 4-byte blue, green, red, zero entries, and Data must already be padded or
  // encoded, since both are appended as they are. Numbers are written low byte first.
  std::vector<uint8_t> v;
  auto p16 = [&](uint32_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); };
  auto p32 = [&](uint32_t x) { p16(x & 0xFFFF); p16(x >> 16); };
  // Pixel data starts after both headers and the palette; with the two-colour palette of the RLE8
  // test that is 14 + 40 + 8 = 62.
  uint32_t off = 14 + 40 + uint32_t(Palette.size());
  v.push_back('B'); v.push_back('M');
  p32(off + uint32_t(Data.size())); p32(0); p32(off);
  p32(40); p32(uint32_t(W)); p32(uint32_t(H)); p16(1); p16(uint32_t(Bits)); p32(Comp); p32(uint32_t(Data.size()));
  p32(0); p32(0); p32(uint32_t(Palette.size() / 4)); p32(0);
  v.insert(v.end(), Palette.begin(), Palette.end());
  v.insert(v.end(), Data.begin(), Data.end());
  return v;
}

TEST(Bitmap, ReadsRle8) {
  // Palette: 0 black, 1 red. Bottom row: 4 x red; top row: black, red, then end of bitmap.
  std::vector<uint8_t> pal = {0, 0, 0, 0, 0, 0, 255, 0};
  // Pairs are count then palette index, and a zero count is an escape: 0,0 ends the row and 0,1
  // ends the bitmap. Decoding starts at the bottom, so the run 4,1 fills y = 1. The top row stops
  // after two pixels, and the rest of it is left unchecked.
  std::vector<uint8_t> data = {4, 1, 0, 0, 1, 0, 1, 1, 0, 1};
  auto bytes = Bmp(4, 2, 8, BI_RLE8, pal, data);
  TCustomMemoryStream ms(bytes.data(), Int64(bytes.size()));
  TBitmap b;
  b.LoadFromStream(&ms);
  EXPECT_EQ(b.GetCanvas()->GetPixels(3, 1), clRed);
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clBlack);
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 0), clRed);
}

TEST(Bitmap, ReadsTopDown) {
  std::vector<uint8_t> data = {255, 0, 0, 0, 0, 0, 0, 0};  // first row (the top) blue, 1 pixel padded to 4 bytes
  data.resize(8);
  auto bytes = Bmp(1, 2, 24, BI_RGB, {}, data);
  // Bytes 22 to 25 are biHeight, low byte first, giving 0xFFFFFFFE. The negative sign makes the
  // first stored row the top one; if it were ignored, blue would land at y = 1.
  bytes[22] = 0xFE;  // height -2
  bytes[23] = bytes[24] = bytes[25] = 0xFF;
  TCustomMemoryStream ms(bytes.data(), Int64(bytes.size()));
  TBitmap b;
  b.LoadFromStream(&ms);
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clBlue);
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 1), clBlack);
}

TEST(Bitmap, BrokenFilesRaiseInvalidGraphic) {
  std::filesystem::path dir = std::filesystem::path(VYX_TEST_SOURCE_DIR) / "bad";
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".bmp") continue;
    SCOPED_TRACE(e.path().filename().string());
    std::ifstream f(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    TCustomMemoryStream ms(bytes.data(), Int64(bytes.size()));
    TBitmap b;
    EXPECT_THROW(b.LoadFromStream(&ms), EInvalidGraphic);
    ++n;
  }
  // Without a minimum count, the test would pass on a directory holding no .bmp files.
  EXPECT_GE(n, 5);
}

TEST(Bitmap, TransparentColorIsTheBottomLeftPixelUntilFixed) {
  TBitmap b(3, 3);
  b.GetCanvas()->GetBrush()->SetColor(clLime);
  b.GetCanvas()->FillRect(TRect(0, 0, 3, 3));
  b.GetCanvas()->SetPixels(0, 2, clFuchsia);
  EXPECT_EQ(b.GetTransparentMode(), tmAuto);
  // In tmAuto the colour is read from pixel (0, height - 1), here (0, 2). Setting a colour
  // switches to tmFixed, and going back to tmAuto reads the pixel again.
  EXPECT_EQ(b.GetTransparentColor(), clFuchsia);
  b.SetTransparentColor(clLime);
  EXPECT_EQ(b.GetTransparentMode(), tmFixed);
  EXPECT_EQ(b.GetTransparentColor(), clLime);
  b.SetTransparentMode(tmAuto);
  EXPECT_EQ(b.GetTransparentColor(), clFuchsia);
}

TEST(Bitmap, TransparentDrawSkipsTheKeyColour) {
  TBitmap src(2, 1), dst(2, 1);
  src.GetCanvas()->SetPixels(0, 0, clRed);
  src.GetCanvas()->SetPixels(1, 0, clFuchsia);
  src.SetTransparentColor(clFuchsia);
  src.SetTransparent(true);
  dst.GetCanvas()->GetBrush()->SetColor(clBlue);
  dst.GetCanvas()->FillRect(TRect(0, 0, 2, 1));
  dst.GetCanvas()->Draw(0, 0, &src);
  EXPECT_EQ(dst.GetCanvas()->GetPixels(0, 0), clRed);
  EXPECT_EQ(dst.GetCanvas()->GetPixels(1, 0), clBlue);
}

TEST(Bitmap, MaskMarksTheTransparentColourWhite) {
  TBitmap b(2, 1);
  b.GetCanvas()->SetPixels(0, 0, clRed);
  b.GetCanvas()->SetPixels(1, 0, clLime);
  // Works in place: the bitmap itself becomes the monochrome mask and its colours are gone.
  b.Mask(clLime);
  EXPECT_TRUE(b.GetMonochrome());
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clBlack);
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 0), clWhite);
}

TEST(Bitmap, AssignIsADeepCopyAndNotifies) {
  TBitmap a(2, 2), b;
  a.GetCanvas()->SetPixels(1, 1, clRed);
  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  b.Assign(&a);
  EXPECT_GE(changes, 1);
  // Painting the source after the copy would turn b blue too if they shared pixels.
  a.GetCanvas()->SetPixels(1, 1, clBlue);
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 1), clRed);
  EXPECT_NE(a.GetHandle(), b.GetHandle());
}

TEST(Bitmap, ResizeKeepsTheTopLeft) {
  TBitmap b(2, 2);
  b.GetCanvas()->SetPixels(1, 1, clRed);
  b.SetSize(4, 3);
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 1), clRed);
  EXPECT_EQ(b.GetCanvas()->GetPixels(3, 2), clBlack);
}

TEST(Bitmap, PixelFormatConversionKeepsColours) {
  TBitmap b(2, 1);
  b.GetCanvas()->SetPixels(0, 0, clRed);
  b.GetCanvas()->SetPixels(1, 0, clWhite);
  b.SetPixelFormat(pf8bit);
  EXPECT_EQ(b.GetPixelFormat(), pf8bit);
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clRed);
  b.SetPixelFormat(pf24bit);
  EXPECT_EQ(b.GetCanvas()->GetPixels(1, 0), clWhite);
  // Leaving the DIB form drops the explicit format, hence pfDevice, but the picture must survive.
  b.SetHandleType(bmDDB);
  EXPECT_EQ(b.GetPixelFormat(), pfDevice);
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clRed);
}

TEST(Bitmap, ReleaseHandleGivesItAway) {
  TBitmap b(2, 2);
  b.GetCanvas()->SetPixels(0, 0, clRed);
  HBITMAP h = b.ReleaseHandle();
  // The bitmap still shows its picture through a different handle. The released one is still alive
  // here, so its value cannot have been reused, and the caller must delete it.
  EXPECT_NE(b.GetHandle(), h);
  EXPECT_EQ(b.GetCanvas()->GetPixels(0, 0), clRed);
  EXPECT_TRUE(DeleteObject(h));
}

TEST(Bitmap, ResourcesAreNotFound) {
  TBitmap b;
  EXPECT_THROW(b.LoadFromResourceName(0, "NOPE"), EResNotFound);
}

}  // namespace
