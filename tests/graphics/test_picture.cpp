/*
 * Checks that pictures survive being saved and loaded as PNG, JPEG and icon, and that TPicture
 * picks the right graphic class by file extension or by content. The round trips write to a
 * TMemoryStream, rewind it and load into a second object, so nothing of the first can leak into
 * the result. Paint supplies a small picture whose pixel values can be worked out from their
 * position. File-based tests use a TempDir, and the failure test also checks that a refused load
 * leaves the earlier picture in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Graphics.h"
#include "Jpeg.h"
#include "PngImage.h"

namespace {

// Owns a fresh directory and removes it with its contents at the end of the scope. Declare it
// before streams on its files, so that they are closed first.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vyx-graphics-XXXXXX";
    FPath = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(FPath); }
  std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  std::string FPath;
};

// The stream is a temporary: it is flushed and closed at the end of the statement, so the bytes
// are on disk when the caller opens the file.
void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

// A 4 x 3 picture: red top-left, the rest a green gradient.
void Paint(TBitmap* B) {
  B->SetPixelFormat(pf24bit);
  B->SetSize(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) B->GetCanvas()->SetPixels(x, y, RGB(0, BYTE(60 * x), BYTE(80 * y)));
  // Set after the loop, which has just painted this corner black. The opposite corner (3, 2) is
  // RGB(0, 180, 160), the value the tests below look for.
  B->GetCanvas()->SetPixels(0, 0, clRed);
}

TEST(Picture, PngRoundTripKeepsPixelsAndAlpha) {
  TBitmap src;
  Paint(&src);
  TPngImage png;
  png.Assign(&src);
  TMemoryStream m;
  png.SaveToStream(&m);
  // Saving leaves the position at the end, so without the rewind the load would find no data.
  m.SetPosition(0);
  TPngImage back;
  back.LoadFromStream(&m);
  ASSERT_EQ(back.GetWidth(), 4);
  TBitmap* b = back.GetBitmap();
  // Pixels read as $AARRGGBB here. The 24-bit source had no alpha, and the loaded picture has to
  // report it as $FF.
  EXPECT_EQ(static_cast<uint32_t*>(b->ScanLine(0))[0], 0xFFFF0000u);  // opaque red
  EXPECT_EQ(b->GetCanvas()->GetPixels(3, 2), TColor(RGB(0, 180, 160)));

  // A half-transparent pixel survives.
  static_cast<uint32_t*>(png.GetBitmap()->ScanLine(1))[1] = 0x80102030;
  // Declares the alpha bytes meaningful before saving. The colour $102030 is darker than the alpha
  // $80, so it would show up any premultiplying or dividing on the way.
  png.GetBitmap()->SetAlphaFormat(afDefined);
  TMemoryStream m2;
  png.SaveToStream(&m2);
  m2.SetPosition(0);
  back.LoadFromStream(&m2);
  EXPECT_TRUE(back.GetHasAlpha());
  EXPECT_EQ(static_cast<uint32_t*>(back.GetBitmap()->ScanLine(1))[1], 0x80102030u);
}

// Every compression level, the fast ones with their single filter included, gives back every pixel
// of a noisy picture, with and without alpha.
struct TPngLevelCase {
  const char* Name;
  int Level;
  bool Alpha;
};

class PngLevelTest : public ::testing::TestWithParam<TPngLevelCase> {};

TEST_P(PngLevelTest, RoundTripsEveryPixel) {
  const int w = 37, h = 23;
  TPngImage png;
  TBitmap src;
  src.SetPixelFormat(pf32bit);
  src.SetSize(w, h);
  // Gives png its size and format only; the loop below overwrites the pixels in place.
  png.Assign(&src);
  uint32_t seed = 99;
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<uint32_t*>(png.GetBitmap()->ScanLine(y));
    for (int x = 0; x < w; ++x) {
      // A fixed seed and wrapping unsigned arithmetic give the same noise on every run, so a
      // failure can be repeated.
      seed = seed * 1664525u + 1013904223u;
      // Runs of one colour beside noise, as screen pictures have.
      row[x] = x < 10 ? 0xFF336699u : (GetParam().Alpha ? seed : seed | 0xFF000000u);
    }
  }
  png.GetBitmap()->SetAlphaFormat(GetParam().Alpha ? afDefined : afIgnored);
  png.SetCompressionLevel(GetParam().Level);
  TMemoryStream m;
  png.SaveToStream(&m);
  m.SetPosition(0);
  TPngImage back;
  back.LoadFromStream(&m);
  ASSERT_EQ(back.GetWidth(), w);
  ASSERT_EQ(back.GetHeight(), h);
  // An opaque picture must come back without alpha, not merely with alpha bytes of $FF.
  EXPECT_EQ(back.GetHasAlpha(), GetParam().Alpha);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t want = static_cast<uint32_t*>(png.GetBitmap()->ScanLine(y))[x];
      if (!GetParam().Alpha) want |= 0xFF000000u;
      ASSERT_EQ(static_cast<uint32_t*>(back.GetBitmap()->ScanLine(y))[x], want) << x << "," << y;
    }
}

// The names become part of the test names, where gtest accepts letters, digits and underscores, so
// each case carries its own.
INSTANTIATE_TEST_SUITE_P(Picture, PngLevelTest,
                         ::testing::Values(TPngLevelCase{"Store", 0, false}, TPngLevelCase{"Fast", 1, false},
                                           TPngLevelCase{"FastAlpha", 1, true}, TPngLevelCase{"Three", 3, true},
                                           TPngLevelCase{"Default", 6, false}, TPngLevelCase{"Best", 9, true}),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST(Picture, JpegRoundTripIsClose) {
  TBitmap src;
  src.SetPixelFormat(pf24bit);
  src.SetSize(16, 16);
  src.GetCanvas()->GetBrush()->SetColor(TColor(RGB(200, 100, 50)));
  src.GetCanvas()->FillRect(TRect(0, 0, 16, 16));
  TJPEGImage jpg;
  jpg.Assign(&src);
  jpg.SetCompressionQuality(95);
  TMemoryStream m;
  jpg.SaveToStream(&m);
  m.SetPosition(0);
  TJPEGImage back;
  back.LoadFromStream(&m);
  EXPECT_EQ(back.GetWidth(), 16);
  // The decoder has to leave the stream at the end of the image, neither short of it nor rewound.
  EXPECT_EQ(m.GetPosition(), m.GetSize());
  TColor c = back.GetBitmap()->GetCanvas()->GetPixels(8, 8);
  // JPEG is lossy, so a flat colour may shift a little; 4 steps either way are accepted.
  EXPECT_NEAR(GetRValue(COLORREF(c)), 200, 4);
  EXPECT_NEAR(GetGValue(COLORREF(c)), 100, 4);
  EXPECT_NEAR(GetBValue(COLORREF(c)), 50, 4);
  // Progressive and grey-scale encodings read back too.
  jpg.SetProgressiveEncoding(true);
  // The source has red 200 and blue 50, so equal channels after loading show that grey-scale took
  // effect.
  jpg.SetGrayscale(true);
  jpg.Compress();
  TMemoryStream m2;
  jpg.SaveToStream(&m2);
  m2.SetPosition(0);
  back.LoadFromStream(&m2);
  TColor g = back.GetBitmap()->GetCanvas()->GetPixels(8, 8);
  EXPECT_EQ(GetRValue(COLORREF(g)), GetBValue(COLORREF(g)));
}

TEST(Picture, IconRoundTripKeepsTransparency) {
  TBitmap src;
  Paint(&src);
  // Red occurs only in the top-left corner, so exactly one pixel of the icon becomes transparent.
  src.SetTransparentColor(clRed);
  src.SetTransparent(true);
  TIcon icon;
  icon.Assign(&src);
  TMemoryStream m;
  icon.SaveToStream(&m);
  auto* bytes = static_cast<uint8_t*>(m.Memory());
  EXPECT_EQ(bytes[2], 1);  // an icon
  m.SetPosition(0);
  TIcon back;
  back.LoadFromStream(&m);
  EXPECT_EQ(back.GetWidth(), 4);
  EXPECT_EQ(static_cast<uint32_t*>(back.GetImage()->ScanLine(0))[0] >> 24, 0u);
  // RGB(0, 180, 160) is $00B4A0, with full alpha in front.
  EXPECT_EQ(static_cast<uint32_t*>(back.GetImage()->ScanLine(2))[3], 0xFF00B4A0u);
  // Drawn over blue, the transparent pixel shows the blue.
  TBitmap dst(4, 3);
  dst.GetCanvas()->GetBrush()->SetColor(clBlue);
  dst.GetCanvas()->FillRect(TRect(0, 0, 4, 3));
  dst.GetCanvas()->Draw(0, 0, &back);
  EXPECT_EQ(dst.GetCanvas()->GetPixels(0, 0), clBlue);
  EXPECT_EQ(dst.GetCanvas()->GetPixels(3, 2), TColor(RGB(0, 180, 160)));
}

struct TExtCase {
  const char* Id;
  const char* File;
  TClass Class;
};

class PictureByExtension : public ::testing::TestWithParam<TExtCase> {};

TEST_P(PictureByExtension, ChoosesTheGraphicClass) {
  TempDir dir;
  TBitmap src;
  Paint(&src);
  // The class reference creates the graphic, so one test body serves bitmaps, icons, JPEG and PNG.
  // Create's result is cast to TGraphic, so each case must name a TGraphic descendant.
  std::unique_ptr<TGraphic> g(static_cast<TGraphic*>(GetParam().Class->Create()));
  g->Assign(&src);
  std::string path = dir / GetParam().File;
  g->SaveToFile(path);
  TPicture p;
  int changes = 0;
  p.OnChange = [&](TObject*) { ++changes; };
  p.LoadFromFile(path);
  ASSERT_NE(p.GetGraphic(), nullptr);
  EXPECT_EQ(p.GetGraphic()->ClassType(), GetParam().Class);
  EXPECT_EQ(p.GetWidth(), 4);
  EXPECT_EQ(p.GetHeight(), 3);
  // At least one notice is required; how many a load sends is left open.
  EXPECT_GE(changes, 1);
  // The same bytes by signature.
  TFileStream fs(path, fmOpenRead);
  // A stream carries no file name, so q has to recognise the format from the first bytes.
  TPicture q;
  q.LoadFromStream(&fs);
  EXPECT_EQ(q.GetGraphic()->ClassType(), GetParam().Class);
}

// Id is separate from File because a dot is not allowed in a gtest name. The upper-case entry
// checks that extensions match in any case.
INSTANTIATE_TEST_SUITE_P(Picture, PictureByExtension,
                         ::testing::Values(TExtCase{"Bmp", "a.bmp", TBitmap::StaticClass()},
                                           TExtCase{"BmpUpperCase", "a.BMP", TBitmap::StaticClass()},
                                           TExtCase{"Ico", "a.ico", TIcon::StaticClass()},
                                           TExtCase{"Jpg", "a.jpg", TJPEGImage::StaticClass()},
                                           TExtCase{"Jpeg", "a.jpeg", TJPEGImage::StaticClass()},
                                           TExtCase{"Png", "a.png", TPngImage::StaticClass()}),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(Picture, FailuresAreInvalidGraphicAndKeepThePicture) {
  TempDir dir;
  TPicture p;
  TBitmap keep(2, 2);
  p.SetGraphic(&keep);
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes: as a plain literal the broken icon would end at its first
  // byte and be empty. Its six bytes are a header that announces one image, with no data after it.
  struct {
    const char* File;
    std::string Bytes;
  } cases[] = {{"broken.png", "\x89PNG\r\n\x1a\nnot really"s}, {"broken.jpg", "\xFF\xD8\xFF\xE0garbage"s},
               {"broken.bmp", "BMxx"s},                        {"broken.ico", "\0\0\1\0\1\0"s},
               {"empty.png", ""s},                             {"picture.wmf", "whatever"s},
               {"noextension", "BM"s}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.File);
    WriteFile(dir / c.File, c.Bytes);
    EXPECT_THROW(p.LoadFromFile(dir / c.File), EInvalidGraphic);
    ASSERT_NE(p.GetGraphic(), nullptr);
    // The width of 2 shows that the picture set before the loop is still there after each failure.
    EXPECT_EQ(p.GetWidth(), 2);
  }
  EXPECT_THROW(p.LoadFromFile(dir / "missing.bmp"), EInvalidGraphic);
  // No x.wmf was written, so this message means that the extension is looked up before the file is
  // opened.
  try {
    p.LoadFromFile(dir / "x.wmf");
  } catch (EInvalidGraphic& E) {
    EXPECT_EQ(E.Message(), "Unknown picture file extension (.wmf)");
  }
}

TEST(Picture, BitmapPropertyReplacesOtherGraphics) {
  TPicture p;
  // Called for its effect: asking an empty picture for an icon creates one. GetBitmap then puts a
  // bitmap in its place.
  p.GetIcon();
  EXPECT_EQ(p.GetGraphic()->ClassType(), TIcon::StaticClass());
  TBitmap* b = p.GetBitmap();
  EXPECT_EQ(p.GetGraphic(), b);
  b->SetSize(3, 3);
  TPicture q;
  q.Assign(&p);
  // Assign copies the graphic: q gets an object of its own with the same size, and nullptr empties
  // it again.
  EXPECT_NE(q.GetGraphic(), p.GetGraphic());
  EXPECT_EQ(q.GetWidth(), 3);
  q.Assign(nullptr);
  EXPECT_EQ(q.GetGraphic(), nullptr);
}

TEST(Picture, RegisteredFormatsAndFilter) {
  // The lookup takes an extension with or without the dot and in any case, and gives nullptr for
  // an unknown one.
  EXPECT_EQ(TPicture::FindGraphicClass("PNG"), TPngImage::StaticClass());
  EXPECT_EQ(TPicture::FindGraphicClass(".jpeg"), TJPEGImage::StaticClass());
  EXPECT_EQ(TPicture::FindGraphicClass("wmf"), nullptr);
  EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
  EXPECT_EQ(GraphicFilter(TBitmap::StaticClass()), "All (*.bmp)|*.bmp|Bitmaps (*.bmp)|*.bmp");
  // Asked for the base class, the mask gathers the extensions of its descendants; for TBitmap
  // alone it is just *.bmp.
  EXPECT_EQ(GraphicFileMask(TGraphic::StaticClass()), "*.bmp;*.ico;*.jpg;*.jpeg;*.png");
}

}  // namespace
