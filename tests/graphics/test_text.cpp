// Text output, extents, metrics, faces, rotation, paths and the canvas text methods.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "FontEngine.h"
#include "GdiInternal.h"
#include "TextTestUtil.h"
#include "VyxImageTest.h"

namespace {

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back.
std::string Basename(const std::string& P) { return P.substr(P.find_last_of('/') + 1); }

// ---- Metrics and extents of the mapped faces ----

struct TMetricsCase {
  const char* Id;
  // The face name asked for, which need not be the name of the font that is used.
  const char* Face;
  int Points;
  // In pixels at 96 dots per inch. Height is Ascent plus Descent, and Height less InternalLeading
  // is the character height: 12 - 1 = 11 for 8 points.
  int Height, Ascent, Descent, InternalLeading, AveCharWidth;
  int Hello, AV, EuroE;  // "Hello, World", "AV", "\x80\xE9"
};

// Worked out from the fonts' hmtx and OS/2 tables: each advance rounded at the pixel size, summed.
const TMetricsCase MetricsCases[] = {
    {"SansSerif8", "MS Sans Serif", 8, 12, 10, 2, 1, 6, 58, 14, 12},
    {"SansSerif10", "MS Sans Serif", 10, 15, 12, 3, 2, 8, 70, 18, 14},
    {"SansSerif12", "MS Sans Serif", 12, 17, 14, 3, 1, 9, 88, 22, 18},
    {"Arial8", "Arial", 8, 12, 10, 2, 1, 6, 58, 14, 12},
    {"Tahoma10", "Tahoma", 10, 15, 12, 3, 2, 8, 70, 18, 14},
    {"Verdana12", "Verdana", 12, 17, 14, 3, 1, 9, 88, 22, 18},
    {"TimesNewRoman8", "Times New Roman", 8, 12, 10, 2, 1, 6, 60, 16, 11},
    {"TimesNewRoman10", "Times New Roman", 10, 15, 12, 3, 2, 7, 70, 18, 13},
    {"TimesNewRoman12", "Times New Roman", 12, 17, 14, 3, 1, 9, 83, 24, 15},
    {"CourierNew8", "Courier New", 8, 12, 9, 3, 1, 7, 84, 14, 14},
    {"CourierNew10", "Courier New", 10, 15, 11, 4, 2, 8, 96, 16, 16},
    {"CourierNew12", "Courier New", 12, 18, 13, 5, 2, 10, 120, 20, 20},
    {"Courier10", "Courier", 10, 15, 11, 4, 2, 8, 96, 16, 16},
};

class TextMetricsTest : public ::testing::TestWithParam<TMetricsCase> {};

// Sets the face and size through the canvas font, then reads the metrics both from the raw DC and
// through the canvas methods, so the two routes must agree with one table row.
TEST_P(TextMetricsTest, MatchTheFontTables) {
  const TMetricsCase& c = GetParam();
  TBitmap bmp;
  bmp.SetSize(4, 4);
  TCanvas* cv = bmp.GetCanvas();
  cv->GetFont()->SetName(c.Face);
  cv->GetFont()->SetSize(c.Points);
  // Points become pixels at 96 per 72, with 36 added to round to nearest: 8 points give 804 / 72 =
  // 11, so the height is -11. The negative sign asks for the character height, without internal
  // leading.
  EXPECT_EQ(cv->GetFont()->GetHeight(), -(c.Points * 96 + 36) / 72);
  HDC dc = cv->GetHandle();
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, c.Height);
  EXPECT_EQ(tm.tmAscent, c.Ascent);
  EXPECT_EQ(tm.tmDescent, c.Descent);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, c.InternalLeading);
  EXPECT_EQ(tm.tmAveCharWidth, c.AveCharWidth);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_EQ(cv->TextWidth("Hello, World"), c.Hello);
  EXPECT_EQ(cv->TextWidth("AV"), c.AV);  // no kerning
  // Two single bytes of the code page, so two characters are measured.
  EXPECT_EQ(cv->TextWidth("\x80\xE9"), c.EuroE);
  EXPECT_EQ(cv->TextHeight("Hello"), c.Height);
  // Even an empty text has the height of the text cell.
  EXPECT_EQ(cv->TextHeight(""), c.Height);
  EXPECT_EQ(cv->TextExtent("AV"), TSize(c.AV, c.Height));
}

INSTANTIATE_TEST_SUITE_P(Text, TextMetricsTest, ::testing::ValuesIn(MetricsCases),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(Text, FixedPitchIsFlaggedTheGdiWay) {
  TTestSurface s(4, 4);
  TEXTMETRICA tm{};
  {
    // The block ends this font's life before the Arial one is created on the same DC.
    TTestFont f(s.DC, "Courier New", -13);
    GetTextMetrics(s.DC, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // the bit is set for variable pitch
    // With one advance for all characters the widest equals the average; the proportional face
    // below must differ.
    EXPECT_EQ(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  }
  TTestFont f(s.DC, "Arial", -13);
  GetTextMetrics(s.DC, &tm);
  EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
}

// A positive height counts the internal leading in, unlike the negative heights used elsewhere.
// Rounding the scaled font to whole pixels may miss the request by one.
TEST(Text, PositiveHeightIsTheCellHeight) {
  TTestSurface s(4, 4);
  for (int h : {12, 15, 17, 20, 33}) {
    SCOPED_TRACE(h);
    TTestFont f(s.DC, "Arial", h);
    TEXTMETRICA tm{};
    GetTextMetrics(s.DC, &tm);
    EXPECT_NEAR(tm.tmHeight, h, 1);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  }
}

TEST(Text, WidthScalesTheCharacters) {
  TTestSurface s(4, 4);
  int natural, wide;
  TEXTMETRICA tm{};
  {
    TTestFont f(s.DC, "Arial", -16);
    GetTextMetrics(s.DC, &tm);
    natural = TextWidthOf(s.DC, "Wide text");
  }
  // The LOGFONT is filled by hand to set lfWidth. Twice the average width of the natural font
  // should stretch the characters to double width.
  LOGFONTA lf{};
  lf.lfHeight = -16;
  lf.lfWidth = 2 * tm.tmAveCharWidth;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(s.DC, font);
  wide = TextWidthOf(s.DC, "Wide text");
  TEXTMETRICA tm2{};
  GetTextMetrics(s.DC, &tm2);
  // The font leaves the DC before it is deleted, since GDI does not allow deleting an object that
  // is still selected.
  SelectObject(s.DC, old);
  DeleteObject(font);
  // Advances are rounded to whole pixels at both widths, so the doubled text need not be exactly
  // twice as wide.
  EXPECT_NEAR(wide, 2 * natural, natural / 8);
  EXPECT_EQ(tm2.tmHeight, tm.tmHeight);  // only the width changes
}

TEST(Text, ExtentIsTheSumOfSingleCharacters) {
  TTestSurface s(4, 4);
  for (const char* face : {"MS Sans Serif", "Times New Roman", "Courier New"}) {
    SCOPED_TRACE(face);
    TTestFont f(s.DC, face, -13);
    // Holds pairs such as AV and To that kerning would draw together, and three bytes above 0x7F
    // that would merge into one character if they were read as UTF-8.
    const std::string text = "AVAWAy To.,Wo\xE4\x80\x93";
    int sum = 0;
    for (char ch : text) sum += TextWidthOf(s.DC, std::string(1, ch));
    EXPECT_EQ(TextWidthOf(s.DC, text), sum);
  }
}

// Code-page text and wide text are measured through separate advance tables; whichever is filled
// first, every byte measures as its character does, alone and inside a text.
TEST(Text, CodePageAndWideExtentsAgree) {
  TTestSurface s(4, 4);
  struct TOrder {
    const char* Face;
    int Height;
    // Chooses which way of measuring runs first, so each order of filling the tables is tried
    // once.
    bool WideFirst;
  };
  // Sizes no other test realizes, so both tables start empty.
  for (TOrder o : {TOrder{"Arial", -23, false}, TOrder{"Times New Roman", -25, true}}) {
    SCOPED_TRACE(o.Face);
    TTestFont f(s.DC, o.Face, o.Height);
    // Measures one byte by the wide route: the byte becomes its code point, which is then passed
    // as a single UTF-16 unit.
    auto wide = [&](int B) {
      char c = char(B);
      std::u32string cp = VyxCodePoints(&c, 1);
      char16_t w = char16_t(cp[0]);
      SIZE sz{};
      EXPECT_TRUE(GetTextExtentPoint32W(s.DC, &w, 1, &sz));
      return sz.cx;
    };
    std::string all;
    long sum = 0;
    // Indexed by byte value. Byte 0 is left out, so entry 0 stays unused.
    std::vector<long> first(256);
    for (int b = 1; b < 256; ++b) {
      first[size_t(b)] = o.WideFirst ? wide(b) : TextWidthOf(s.DC, std::string(1, char(b)));
      all += char(b);
      sum += first[size_t(b)];
    }
    for (int b = 1; b < 256; ++b) {
      // The other route now measures the same bytes, after the first route has already been
      // through all of them.
      long second = o.WideFirst ? TextWidthOf(s.DC, std::string(1, char(b))) : wide(b);
      EXPECT_EQ(second, first[size_t(b)]) << "byte " << b;
    }
    EXPECT_EQ(TextWidthOf(s.DC, all), sum);
    std::vector<int> dx(all.size());
    SIZE sz{};
    // With no fit pointer the maximum extent of 0 does not limit anything: the partial extents and
    // the total still cover the whole text.
    ASSERT_TRUE(GetTextExtentExPoint(s.DC, all.data(), int(all.size()), 0, nullptr, dx.data(), &sz));
    EXPECT_EQ(sz.cx, sum);
    // The text begins with byte 1, so index 0 of the partial extents belongs to that byte.
    EXPECT_EQ(dx[0], first[1]);
  }
}

// Threads measuring a font nobody has measured yet all get the widths a single thread gets.
TEST(Text, ConcurrentFirstMeasuringAgrees) {
  const std::string text = "The quick brown fox \xE4\x80\x93 jumps";
  std::vector<int> got(8);
  std::vector<std::thread> threads;
  // Each thread has its own surface and font and writes only its own element of got, so the test
  // needs no lock; what the threads share is inside the font code.
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      TTestSurface s(4, 4);
      TTestFont f(s.DC, "Liberation Sans", -31);
      got[t] = TextWidthOf(s.DC, text);
    });
  for (auto& t : threads) t.join();
  // The reference is measured only after the threads have finished. Doing it earlier would fill
  // the widths and leave the threads nothing to race for.
  TTestSurface s(4, 4);
  TTestFont f(s.DC, "Liberation Sans", -31);
  int sum = 0;
  for (char c : text) sum += TextWidthOf(s.DC, std::string(1, c));
  EXPECT_GT(sum, 0);
  for (int g : got) EXPECT_EQ(g, sum);
}

// Glyph coverage moves each channel by trunc(((c - d) * a + 127) / 255): every pixel, at any offset
// in the row and for every coverage and channel difference, against that formula. Pixels the glyph
// does not touch keep their alpha byte; touched ones end with alpha 0.
TEST(Text, CoverageBlendFollowsTheRoundingRule) {
  const int w = 67, h = 9;  // odd width and an offset, so rows start and end off any block of pixels
  TTestSurface s(w + 3, h);
  uint32_t seed = 12345;
  // A fixed seed makes the same pixels on each run. The coverage code takes the top byte because
  // the low bits of such a generator repeat after a short cycle.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<uint8_t> cov(size_t(w) * h);
  for (size_t i = 0; i < cov.size(); ++i) {
    uint32_t r = next() >> 24;
    // About one pixel in six gets no coverage and as many get full coverage (40 of 256 values
    // each), so that these special cases turn up often among the partial ones.
    cov[i] = r < 40 ? 0 : r < 80 ? 255 : uint8_t(next() >> 24);
  }
  for (int i = 0; i < s.W * s.H; ++i) s.Bits[i] = next();
  // Blending overwrites the surface, so the old pixels are kept to work out what each one should
  // become.
  std::vector<uint32_t> before(s.Bits, s.Bits + s.W * s.H);
  const uint32_t c = 0x00801FC0;  // the pixel of RGB(0x80, 0x1F, 0xC0)
  // Drawing starts at column 3 of rows that are w + 3 wide, so the first three columns must stay
  // as they were.
  VyxBlendCoverage(VyxDC(s.DC), 3, 0, w, h, cov.data(), w, RGB(0x80, 0x1F, 0xC0), nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < s.W; ++x) {
      uint32_t d = before[size_t(y * s.W + x)], expect = d;
      int a = x >= 3 ? cov[size_t(y * w + x - 3)] : 0;
      // Full coverage stores the colour itself. The formula would fall short when a channel goes
      // down: from 10 to 0 it gives 10 + (-2550 + 127) / 255 = 10 - 9 = 1.
      if (a == 255) expect = c;
      else if (a) {
        expect = 0;
        for (int sh : {0, 8, 16}) {
          int dc = int(d >> sh) & 0xFF, cc = int(c >> sh) & 0xFF;
          // Division truncates towards zero, so rising and falling channels round differently. At
          // coverage 128, going from 0 to 128 gives 16511 / 255 = 64, while 128 to 0 gives 128 -
          // 63 = 65.
          expect |= uint32_t(dc + ((cc - dc) * a + 127) / 255) << sh;
        }
      }
      ASSERT_EQ(s.Bits[y * s.W + x], expect) << "x " << x << " y " << y << " coverage " << a;
    }
}

TEST(Text, CharacterExtraIsAddedToEachCharacter) {
  TTestSurface s(4, 4);
  TTestFont f(s.DC, "Arial", -11);
  int plain = TextWidthOf(s.DC, "abcd");
  EXPECT_EQ(SetTextCharacterExtra(s.DC, 3), 0);
  EXPECT_EQ(GetTextCharacterExtra(s.DC), 3);
  // The extra is added after the last character too: 4 times 3 makes 12. The setter returns the
  // previous value, which is how the calls around this one check the state.
  EXPECT_EQ(TextWidthOf(s.DC, "abcd"), plain + 12);
  EXPECT_EQ(SetTextCharacterExtra(s.DC, 0), 3);
  EXPECT_EQ(TextWidthOf(s.DC, "abcd"), plain);
}

TEST(Text, ExtentExPointGivesFitAndPartialExtents) {
  TTestSurface s(4, 4);
  TTestFont f(s.DC, "Courier New", -11);  // every advance is 7
  int fit = -1, dx[5] = {};
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentExPoint(s.DC, "abcde", 5, 20, &fit, dx, &sz));
  // Two characters take 14 pixels and a third would need 21, over the limit of 20. The total
  // extent is still that of all five, 35.
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(sz.cx, 35);
  EXPECT_EQ(dx[0], 7);
  EXPECT_EQ(dx[4], 35);
  ASSERT_TRUE(GetTextExtentExPoint(s.DC, "abcde", 5, 35, &fit, nullptr, &sz));
  // A text that exactly fills the limit fits.
  EXPECT_EQ(fit, 5);
}

TEST(Text, InvalidArgumentsAreRefused) {
  SIZE sz{};
  EXPECT_FALSE(TextOut(nullptr, 0, 0, "a", 1));
  EXPECT_FALSE(GetTextExtentPoint32(nullptr, "a", 1, &sz));
  TTestSurface s(4, 4);
  EXPECT_FALSE(GetTextExtentPoint32(s.DC, "a", 1, nullptr));
  EXPECT_FALSE(GetTextExtentPoint32(s.DC, nullptr, 3, &sz));
  EXPECT_FALSE(TextOut(s.DC, 0, 0, "a", -1));
  TEXTMETRICA tm;
  EXPECT_FALSE(GetTextMetrics(s.DC, nullptr));
  // The address of ordinary memory stands for a handle that is not a DC; it has to be recognized
  // and refused.
  EXPECT_FALSE(GetTextMetrics(reinterpret_cast<HDC>(&tm), &tm));
  // An empty text is valid input, unlike a null text with a count of 3: the call succeeds with
  // width 0.
  EXPECT_TRUE(GetTextExtentPoint32(s.DC, "", 0, &sz));
  EXPECT_EQ(sz.cx, 0);
}

// ---- Faces ----

struct TFaceCase {
  const char* Id;
  const char* Face;
  int Weight;
  bool Italic;
  const char* File;
};

// Names match whatever their case ("arial", "COURIER"), and a family that is installed under its
// own name is used directly.
const TFaceCase FaceCases[] = {
    {"MsSansSerif", "MS Sans Serif", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
    {"Arial", "Arial", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
    {"ArialLowerCase", "arial", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
    {"Tahoma", "Tahoma", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
    {"Verdana", "Verdana", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
    {"ArialBold", "Arial", FW_BOLD, false, "LiberationSans-Bold.ttf"},
    {"ArialBoldItalic", "Arial", FW_BOLD, true, "LiberationSans-BoldItalic.ttf"},
    {"TimesNewRoman", "Times New Roman", FW_NORMAL, false, "LiberationSerif-Regular.ttf"},
    {"TimesNewRomanItalic", "Times New Roman", FW_NORMAL, true, "LiberationSerif-Italic.ttf"},
    {"CourierNew", "Courier New", FW_NORMAL, false, "LiberationMono-Regular.ttf"},
    {"Courier", "Courier", FW_NORMAL, false, "LiberationMono-Regular.ttf"},
    {"CourierBold", "COURIER", FW_BOLD, false, "LiberationMono-Bold.ttf"},
    {"InstalledFamily", "DejaVu Serif", FW_NORMAL, false, "DejaVuSerif.ttf"},
};

class TextFaceTest : public ::testing::TestWithParam<TFaceCase> {};

TEST_P(TextFaceTest, MapsToTheInstalledFace) {
  const TFaceCase& c = GetParam();
  TTestSurface s(4, 4);
  TTestFont f(s.DC, c.Face, -13, c.Weight, c.Italic);
  auto inst = VyxDCFont(VyxDC(s.DC));
  EXPECT_EQ(Basename(inst->FilePath), c.File);
  // A real bold or italic file exists for each style in the table, so nothing may be emboldened or
  // slanted by calculation.
  EXPECT_FALSE(inst->SyntheticBold);
  EXPECT_FALSE(inst->SyntheticItalic);
  char face[LF_FACESIZE];
  int n = GetTextFace(s.DC, LF_FACESIZE, face);
  EXPECT_STREQ(face, c.Face);  // a mapped Windows face keeps its name
  // The returned count includes the terminator.
  EXPECT_EQ(n, int(std::strlen(c.Face)) + 1);
}

INSTANTIATE_TEST_SUITE_P(Text, TextFaceTest, ::testing::ValuesIn(FaceCases),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(Text, UnknownFaceFallsBackThroughFontconfig) {
  TTestSurface s(40, 20);
  TTestFont f(s.DC, "No Such Face Anywhere", -13);
  char face[LF_FACESIZE] = {};
  GetTextFace(s.DC, LF_FACESIZE, face);
  // The face reported is the one that was really found, in contrast to the mapped Windows names,
  // which are reported as asked.
  EXPECT_STRNE(face, "No Such Face Anywhere");
  EXPECT_GT(std::strlen(face), 0u);
  EXPECT_GT(TextWidthOf(s.DC, "Hello"), 0);
  TextOut(s.DC, 1, 1, "Hi", 2);
  EXPECT_NE(s.Picture().find('#'), std::string::npos);
  // A short buffer gets what fits and its terminator.
  char small[4];
  // Three characters and the terminator fill the four bytes, and the terminator is counted.
  EXPECT_EQ(GetTextFace(s.DC, 4, small), 4);
  EXPECT_EQ(std::strlen(small), 3u);
}

TEST(Text, MissingStylesAreSynthesized) {
  // This family has only a regular face.
  TTestSurface s(4, 4);
  int regular;
  {
    TTestFont f(s.DC, "DejaVu Math TeX Gyre", -20);
    regular = TextWidthOf(s.DC, "lll");
  }
  TTestFont f(s.DC, "DejaVu Math TeX Gyre", -20, FW_BOLD, true);
  auto inst = VyxDCFont(VyxDC(s.DC));
  // Stops here if another file was picked, because a family with real bold or italic faces would
  // make the checks below meaningless.
  ASSERT_EQ(Basename(inst->FilePath), "DejaVuMathTeXGyre.ttf");
  EXPECT_TRUE(inst->SyntheticBold);
  EXPECT_TRUE(inst->SyntheticItalic);
  EXPECT_EQ(TextWidthOf(s.DC, "lll"), regular + 3);  // one pixel more a character, as GDI's emboldening
}

TEST(Text, SyntheticStylesChangeTheInk) {
  // Draws one "l" and measures its ink: the result is the largest number of inked pixels in a row,
  // which grows with boldness, and the two references receive the left edge near the top and near
  // the bottom, which differ when the letter slants.
  auto ink = [](int Weight, bool Italic, int& TopLeft, int& BottomLeft) {
    TTestSurface s(40, 200);  // the math face has a tall ascent
    // Without antialiasing a pixel is either inked or not, so counting pixels gives a clear stroke
    // width.
    TTestFont f(s.DC, "DejaVu Math TeX Gyre", -30, Weight, Italic, NONANTIALIASED_QUALITY);
    SetBkMode(s.DC, TRANSPARENT);
    TextOut(s.DC, 10, 2, "l", 1);
    TRect r = s.Ink();
    auto firstInk = [&](int y) {
      for (int x = 0; x < s.W; ++x)
        if ((s.At(x, y) & 0xFFFFFF) != 0xFFFFFF) return x;
      return -1;
    };
    // Both rows lie one pixel inside the ink box, whose Bottom is exclusive.
    TopLeft = firstInk(r.Top + 1);
    BottomLeft = firstInk(r.Bottom - 2);
    int widest = 0;
    for (int y = r.Top; y < r.Bottom; ++y) {
      int n = 0;
      for (int x = 0; x < s.W; ++x) n += (s.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
      widest = std::max(widest, n);
    }
    return widest;
  };
  int t0, b0, t1, b1, t2, b2;
  int plain = ink(FW_NORMAL, false, t0, b0);
  int bold = ink(FW_BOLD, false, t1, b1);
  ink(FW_NORMAL, true, t2, b2);
  EXPECT_GT(bold, plain);
  EXPECT_LE(std::abs(t0 - b0), 1);  // upright
  EXPECT_GE(t2 - b2, 3);            // slanted to the right at the top
}

// ---- Rendering ----

TEST(Text, NonAntialiasedTextUsesOnlyTextAndBackgroundColours) {
  // The default quality is the counter-check: the same drawing must then show blended colours,
  // which proves that the count can find them.
  for (int quality : {NONANTIALIASED_QUALITY, DEFAULT_QUALITY}) {
    SCOPED_TRACE(quality);
    TTestSurface s(120, 30, 0x00FFFFFF);
    TTestFont f(s.DC, "Times New Roman", -16, FW_NORMAL, true, quality);
    SetTextColor(s.DC, RGB(200, 0, 0));
    SetBkColor(s.DC, RGB(0, 0, 255));
    SetBkMode(s.DC, OPAQUE);
    TextOut(s.DC, 2, 2, "Quality @ 16", 12);
    // RGB(200, 0, 0) is the pixel 0xC80000. White pixels around the cell are neither text nor
    // background colour, so they are counted here and then taken off again.
    int others = OtherColours(s, 0xC80000, 0x0000FF) -
                 // the untouched white outside the text cell
                 [&] {
                   int n = 0;
                   for (int i = 0; i < s.W * s.H; ++i) n += (s.Bits[i] & 0xFFFFFF) == 0xFFFFFF;
                   return n;
                 }();
    if (quality == NONANTIALIASED_QUALITY) EXPECT_EQ(others, 0);
    else EXPECT_GT(others, 20);  // antialiased edges blend the two
  }
}

TEST(Text, CanvasQualityPropertyTurnsAntialiasingOff) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(80, 20);
  TCanvas* cv = bmp.GetCanvas();
  cv->GetBrush()->SetColor(clWhite);
  cv->FillRect(TRect(0, 0, 80, 20));
  // The fill above needs the solid brush. Clearing it afterwards makes TextOut leave the white
  // background alone.
  cv->GetBrush()->SetStyle(bsClear);
  cv->GetFont()->SetName("Arial");
  cv->GetFont()->SetColor(clBlack);
  cv->GetFont()->SetQuality(fqNonAntialiased);
  cv->TextOut(2, 2, "Sharp text");
  HBITMAP__* img = bmp.Image();
  int ink = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) {
      uint32_t p = img->GetPix(x, y) & 0xFFFFFF;
      // Each pixel must be pure black or pure white; an antialiased edge would give a grey.
      ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << x << "," << y;
      ink += p == 0;
    }
  // Guards against passing because nothing was drawn at all.
  EXPECT_GT(ink, 30);
}

TEST(Text, DrawingLeavesTheAlphaByteZero) {
  // The surface starts with alpha 0xFF everywhere, so a zero shows that drawing wrote the pixel.
  TTestSurface s(60, 20, 0xFF808080);
  TTestFont f(s.DC, "Arial", -13, FW_BOLD, false, DEFAULT_QUALITY, 0, true);
  SetBkColor(s.DC, RGB(255, 255, 0));
  SetBkMode(s.DC, OPAQUE);
  SIZE sz;
  GetTextExtentPoint32(s.DC, "Alpha", 5, &sz);
  TextOut(s.DC, 3, 2, "Alpha", 5);
  // The loop covers the measured text cell, so background pixels are checked as well as glyph
  // pixels.
  for (int y = 2; y < 2 + sz.cy; ++y)
    for (int x = 3; x < 3 + sz.cx; ++x) ASSERT_EQ(s.At(x, y) >> 24, 0u) << x << "," << y;
  EXPECT_EQ(s.At(0, 0) >> 24, 0xFFu);  // outside the text nothing changed
}

TEST(Text, CodePageBytesBecomeTheirCharacters) {
  // 0x80 is the euro sign in the code page; as a control character it would show nothing.
  TTestSurface s(30, 20);
  TTestFont f(s.DC, "Arial", -16, FW_NORMAL, false, NONANTIALIASED_QUALITY);
  TextOut(s.DC, 2, 1, "\x80", 1);
  // Ink wider than 4 pixels shows that a real glyph was drawn.
  EXPECT_GT(s.Ink().Width(), 4);
  EXPECT_EQ(TextWidthOf(s.DC, "\x80"), VyxDCFont(VyxDC(s.DC))->Advance(U'\u20AC'));
}

struct TAlignCase {
  const char* Id;
  UINT Align;
  int DX, DY;  // cell's top-left relative to the reference point, in widths and heights
};

// DX: 0 = left at X, -1 = right at X, -2 = centred; DY: 0 top, -1 baseline, -2 bottom.
const TAlignCase AlignCases[] = {
    {"LeftTop", TA_LEFT | TA_TOP, 0, 0},         {"RightTop", TA_RIGHT | TA_TOP, -1, 0},
    {"CenterTop", TA_CENTER | TA_TOP, -2, 0},    {"LeftBaseline", TA_LEFT | TA_BASELINE, 0, -1},
    {"LeftBottom", TA_LEFT | TA_BOTTOM, 0, -2},  {"RightBottom", TA_RIGHT | TA_BOTTOM, -1, -2},
    {"CenterBaseline", TA_CENTER | TA_BASELINE, -2, -1},
};

class TextAlignTest : public ::testing::TestWithParam<TAlignCase> {};

TEST_P(TextAlignTest, PlacesTheCellAroundTheReferencePoint) {
  const TAlignCase& c = GetParam();
  TTestSurface s(140, 60);
  TTestFont f(s.DC, "Arial", -13);
  // Text and background in one colour: the ink is exactly the text cell.
  SetTextColor(s.DC, RGB(0, 0, 255));
  SetBkColor(s.DC, RGB(0, 0, 255));
  SetBkMode(s.DC, OPAQUE);
  // Setting the alignment returns the previous one, which on a fresh DC is left and top.
  EXPECT_EQ(SetTextAlign(s.DC, c.Align), UINT(TA_LEFT | TA_TOP));
  EXPECT_EQ(GetTextAlign(s.DC), c.Align);
  TEXTMETRICA tm;
  GetTextMetrics(s.DC, &tm);
  int w = TextWidthOf(s.DC, "Align me");
  ASSERT_TRUE(TextOut(s.DC, 70, 30, "Align me", 8));
  // DX and DY are codes, not factors. -2 in DX means half the width, so a width of 50 puts the
  // left edge at 70 - 25 = 45, while -2 in DY means the full height.
  int left = c.DX == 0 ? 70 : c.DX == -1 ? 70 - w : 70 - w / 2;
  int top = c.DY == 0 ? 30 : c.DY == -1 ? 30 - tm.tmAscent : 30 - tm.tmHeight;
  EXPECT_EQ(s.Ink(), TRect(left, top, left + w, top + tm.tmHeight));
}

INSTANTIATE_TEST_SUITE_P(Text, TextAlignTest, ::testing::ValuesIn(AlignCases),
                         [](const auto& I) { return std::string(I.param.Id); });

TEST(Text, FollowsTheWindowOriginAndTheClip) {
  TTestSurface s(100, 40);
  TTestFont f(s.DC, "Arial", -13);
  SetTextColor(s.DC, RGB(0, 0, 255));
  SetBkColor(s.DC, RGB(0, 0, 255));
  SetWindowOrgEx(s.DC, -10, -5, nullptr);
  int w = TextWidthOf(s.DC, "Origin");
  TextOut(s.DC, 0, 0, "Origin", 6);
  // A window origin of (-10, -5) moves logical (0, 0) to pixel (10, 5). The cell of this font is
  // 15 pixels high.
  EXPECT_EQ(s.Ink(), TRect(10, 5, 10 + w, 5 + 15));
  // A clip rectangle (logical coordinates) cuts the cell.
  TTestSurface t(100, 40);
  TTestFont g(t.DC, "Arial", -13);
  SetBkColor(t.DC, RGB(0, 0, 255));
  SetWindowOrgEx(t.DC, -10, -5, nullptr);
  IntersectClipRect(t.DC, 4, 2, 20, 30);
  TextOut(t.DC, 0, 0, "Origin", 6);
  // The clip (4, 2)-(20, 30) becomes (14, 7)-(30, 35) in pixels. The text cell ends at y = 20,
  // which is why the ink stops there and not at 35.
  EXPECT_EQ(t.Ink(), TRect(14, 7, 30, 20));
}

TEST(Text, UpdateCpContinuesWhereTheLastTextEnded) {
  TTestSurface s(100, 20);
  TTestFont f(s.DC, "Arial", -11);
  SetTextAlign(s.DC, TA_UPDATECP);
  // With TA_UPDATECP the text starts at the current position, and each TextOut moves that position
  // right by the width of its text.
  MoveToEx(s.DC, 5, 2, nullptr);
  TextOut(s.DC, 50, 50, "ab", 2);  // X and Y are ignored
  POINT p;
  GetCurrentPositionEx(s.DC, &p);
  EXPECT_EQ(p, TPoint(5 + TextWidthOf(s.DC, "ab"), 2));
  TextOut(s.DC, 0, 0, "cd", 2);
  GetCurrentPositionEx(s.DC, &p);
  EXPECT_EQ(p.X, 5 + TextWidthOf(s.DC, "abcd"));
  EXPECT_LT(s.Ink().Bottom, 20);
}

TEST(Text, TransparentModeLeavesTheBackground) {
  TTestSurface s(60, 20);
  TTestFont f(s.DC, "Arial", -13, FW_NORMAL, false, NONANTIALIASED_QUALITY);
  SetBkColor(s.DC, RGB(0, 255, 0));
  // The previous mode comes back from the call: a new DC paints text backgrounds until told
  // otherwise.
  EXPECT_EQ(SetBkMode(s.DC, TRANSPARENT), OPAQUE);
  TextOut(s.DC, 2, 2, "Hello", 5);
  // Any green would show that the background colour had been painted.
  EXPECT_EQ(OtherColours(s, 0xFFFFFF, 0x000000), 0);
}

TEST(Text, ExtTextOutClipsAndFillsItsRectangle) {
  TTestSurface s(80, 30);
  TTestFont f(s.DC, "Arial", -20);
  SetBkMode(s.DC, TRANSPARENT);
  SetBkColor(s.DC, RGB(255, 0, 0));
  RECT r{10, 5, 30, 25};
  // The text starts left of the rectangle and above it, and runs past its right edge, so the ink
  // bounds show whether the clip holds.
  ASSERT_TRUE(ExtTextOut(s.DC, 5, 2, ETO_CLIPPED, &r, "WWWWW", 5, nullptr));
  TRect ink = s.Ink();
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Right, 30);
  EXPECT_GE(ink.Top, 5);
  EXPECT_LE(ink.Bottom, 25);
  // ETO_OPAQUE fills the rectangle even in transparent mode, with nothing to write.
  RECT r2{40, 0, 50, 10};
  ASSERT_TRUE(ExtTextOut(s.DC, 0, 0, ETO_OPAQUE, &r2, nullptr, 0, nullptr));
  EXPECT_EQ(s.At(40, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(s.At(49, 9) & 0xFFFFFF, 0xFF0000u);
  // Column 50 is the excluded right edge and stays white, while (49, 9) is the last filled pixel.
  EXPECT_EQ(s.At(50, 9) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Text, ExtTextOutTakesTheGivenAdvances) {
  TTestSurface s(100, 20);
  TTestFont f(s.DC, "Arial", -13, FW_NORMAL, false, NONANTIALIASED_QUALITY);
  SetBkMode(s.DC, TRANSPARENT);
  int dx[3] = {30, 30, 30};
  ExtTextOut(s.DC, 2, 2, 0, nullptr, "lll", 3, dx);
  // Three thin strokes 30 pixels apart.
  std::vector<int> columns;
  for (int x = 0; x < s.W; ++x)
    for (int y = 0; y < s.H; ++y)
      if ((s.At(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        // A gap of at least one empty column starts a new stroke; otherwise the entry moves along
        // with the current one. Each entry so ends as the right edge of a stroke.
        if (columns.empty() || x > columns.back() + 1) columns.push_back(x);
        else columns.back() = x;
        break;
      }
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_NEAR(columns[1] - columns[0], 30, 1);
  EXPECT_NEAR(columns[2] - columns[1], 30, 1);
}

TEST(Text, UnderlineAndStrikeOutSpanTheText) {
  TTestSurface s(80, 24);
  TTestFont f(s.DC, "Arial", -16, FW_NORMAL, false, NONANTIALIASED_QUALITY, 0, true, true);
  SetBkMode(s.DC, TRANSPARENT);
  auto inst = VyxDCFont(VyxDC(s.DC));
  int w = TextWidthOf(s.DC, "u u");
  TextOut(s.DC, 4, 2, "u u", 3);
  // True if the row is black over the whole text width and not black on the pixel to either side.
  // The space in "u u" leaves a gap that only a drawn line can fill.
  auto fullRow = [&](int y) {
    for (int x = 4; x < 4 + w; ++x)
      if ((s.At(x, y) & 0xFFFFFF) != 0) return false;
    return (s.At(3, y) & 0xFFFFFF) != 0 && (s.At(4 + w, y) & 0xFFFFFF) != 0;
  };
  // The text cell starts at y = 2, so the baseline lies the ascent below that. The underline
  // offset counts down from the baseline and the strike offset up.
  int base = 2 + inst->Ascent;
  EXPECT_TRUE(fullRow(base + inst->UnderlineOffset));
  EXPECT_TRUE(fullRow(base - inst->StrikeOffset));
  EXPECT_LT(base + inst->UnderlineOffset, 2 + inst->Height);
}

// ---- Rotation ----

class TextRotationTest : public ::testing::TestWithParam<int> {};

TEST_P(TextRotationTest, StaysInsideItsRotatedBox) {
  // In tenths of a degree, counter-clockwise for positive values.
  int esc = GetParam();
  TTestSurface s(160, 160);
  TTestFont f(s.DC, "Arial", -16, FW_NORMAL, false, DEFAULT_QUALITY, esc);
  SetBkMode(s.DC, TRANSPARENT);
  SetTextColor(s.DC, 0);
  TEXTMETRICA tm;
  GetTextMetrics(s.DC, &tm);
  int w = TextWidthOf(s.DC, "Rotated Hg");
  ASSERT_TRUE(TextOut(s.DC, 80, 80, "Rotated Hg", 10));
  double a = esc * 3.14159265358979 / 1800;
  // Unit vectors in pixel space, where y grows downwards: (dx, dy) runs along the text and (nx,
  // ny) from the top of the cell to its bottom. At 900 they are (0, -1) and (1, 0), so the text
  // climbs and its descent lies to the right.
  double dx = std::cos(a), dy = -std::sin(a), nx = std::sin(a), ny = std::cos(a);
  int inked = 0, outside = 0;
  double minAlong = 1e9, maxAlong = -1e9;
  for (int y = 0; y < s.H; ++y)
    for (int x = 0; x < s.W; ++x) {
      if ((s.At(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      ++inked;
      // Takes the pixel's centre relative to the reference point. Projecting it on the two vectors
      // undoes the rotation, so one upright box of w by tmHeight serves for all angles.
      double px = x + 0.5 - 80, py = y + 0.5 - 80;
      double along = px * dx + py * dy, across = px * nx + py * ny;
      minAlong = std::min(minAlong, along);
      maxAlong = std::max(maxAlong, along);
      // The margin of 1.5 pixels leaves room for antialiased edges and rounding of rotated
      // positions.
      if (along < -1.5 || along > w + 1.5 || across < -1.5 || across > tm.tmHeight + 1.5) ++outside;
    }
  EXPECT_GT(inked, 50);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(maxAlong - minAlong, w - 6);  // the text runs the whole box, not only a corner
}

// A negative angle gets its positive equivalent in the name (-450 becomes Esc3150), because a
// minus sign is not valid in a test name.
INSTANTIATE_TEST_SUITE_P(Text, TextRotationTest, ::testing::Values(0, 300, 900, 1350, 1800, 2700, -450),
                         [](const auto& I) { return "Esc" + std::to_string(I.param < 0 ? 3600 + I.param : I.param); });

TEST(Text, RotatedOpaqueBackgroundCoversTheRotatedCell) {
  TTestSurface s(60, 80);
  TTestFont f(s.DC, "Arial", -13, FW_NORMAL, false, DEFAULT_QUALITY, 900);
  SetBkColor(s.DC, RGB(0, 0, 255));
  // Text and background share one colour, so the ink is the whole rotated cell and not only the
  // glyphs.
  SetTextColor(s.DC, RGB(0, 0, 255));
  SetBkMode(s.DC, OPAQUE);
  TEXTMETRICA tm;
  GetTextMetrics(s.DC, &tm);
  int w = TextWidthOf(s.DC, "Up");
  TextOut(s.DC, 10, 70, "Up", 2);
  // Going up from (10, 70), the descent to the right.
  EXPECT_EQ(s.Ink(), TRect(10, 70 - w, 10 + tm.tmHeight, 70));
}

// ---- Paths ----

TEST(Text, TextInAPathIsOutlinedWhenStroked) {
  TTestSurface s(60, 60);
  TTestFont f(s.DC, "Arial", -50, FW_BOLD);
  SetBkMode(s.DC, TRANSPARENT);
  // Between BeginPath and EndPath the text output is recorded as outlines and paints nothing.
  ASSERT_TRUE(BeginPath(s.DC));
  TextOut(s.DC, 10, 0, "I", 1);
  ASSERT_TRUE(EndPath(s.DC));
  EXPECT_TRUE(NoInk(s));  // nothing painted before the path is used
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(s.DC, pen);
  // The pen that counts is the one selected now, not at the time of TextOut.
  ASSERT_TRUE(StrokePath(s.DC));
  SelectObject(s.DC, old);
  DeleteObject(pen);
  TRect ink = s.Ink();
  // The stem must be wide enough to have an inside, or the hollow centre checked below could not
  // exist.
  ASSERT_GT(ink.Width(), 6);
  int midX = (ink.Left + ink.Right) / 2, midY = (ink.Top + ink.Bottom) / 2;
  EXPECT_EQ(s.At(midX, midY) & 0xFFFFFF, 0xFFFFFFu);            // hollow inside
  EXPECT_EQ(s.At(ink.Left, midY) & 0xFFFFFF, 0xFF0000u);         // the outline at the stem's edge

  TTestSurface t(60, 60);
  TTestFont g(t.DC, "Arial", -50, FW_BOLD);
  BeginPath(t.DC);
  TextOut(t.DC, 10, 0, "I", 1);
  EndPath(t.DC);
  HBRUSH br = CreateSolidBrush(RGB(0, 128, 0));
  HGDIOBJ oldb = SelectObject(t.DC, br);
  ASSERT_TRUE(FillPath(t.DC));
  SelectObject(t.DC, oldb);
  DeleteObject(br);
  // The same letter, font and position are used on each surface, so the middle found from the
  // stroked outline also lies inside the filled one.
  EXPECT_EQ(t.At(midX, midY) & 0xFFFFFF, 0x008000u);

  // Both at once: the brush inside, the pen on the edge.
  TTestSurface u(60, 60);
  TTestFont h(u.DC, "Arial", -50, FW_BOLD);
  BeginPath(u.DC);
  TextOut(u.DC, 10, 0, "I", 1);
  EndPath(u.DC);
  HBRUSH br2 = CreateSolidBrush(RGB(0, 128, 0));
  HPEN pen2 = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ ob = SelectObject(u.DC, br2), op = SelectObject(u.DC, pen2);
  ASSERT_TRUE(StrokeAndFillPath(u.DC));
  SelectObject(u.DC, ob);
  SelectObject(u.DC, op);
  DeleteObject(br2);
  DeleteObject(pen2);
  EXPECT_EQ(u.At(midX, midY) & 0xFFFFFF, 0x008000u);
  // The edge pixel is red here, so the pen has to end up on top of the fill.
  EXPECT_EQ(u.At(ink.Left, midY) & 0xFFFFFF, 0xFF0000u);
}

// ---- Enumeration ----

int CollectFaces(const LOGFONTA* Font, const TEXTMETRICA*, DWORD Type, LPARAM Data) {
  // The caller passes the address of its vector through the untyped data parameter.
  auto* v = reinterpret_cast<std::vector<std::pair<std::string, int>>*>(Data);
  // Weight and slant are packed into one number, 400 for regular and 401 for regular italic, so
  // that sorting puts the styles in a fixed order.
  v->push_back({Font->lfFaceName, int(Font->lfWeight) + (Font->lfItalic ? 1 : 0)});
  EXPECT_EQ(Type, DWORD(TRUETYPE_FONTTYPE));
  return 1;
}

// Counts its calls and returns 0, which ends the enumeration. The enumerating function hands back
// the last callback result, so the test sees 0 here and 1 after CollectFaces.
int StopAtFirst(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM Data) {
  ++*reinterpret_cast<int*>(Data);
  return 0;
}

TEST(Text, EnumFontFamiliesListsFontconfigFamilies) {
  TTestSurface s(2, 2);
  std::vector<std::pair<std::string, int>> all;
  EXPECT_EQ(EnumFontFamilies(s.DC, nullptr, CollectFaces, LPARAM(&all)), 1);
  auto has = [&](const char* F) {
    return std::any_of(all.begin(), all.end(), [&](auto& P) { return P.first == F; });
  };
  EXPECT_TRUE(has("Liberation Sans"));
  EXPECT_TRUE(has("Liberation Mono"));
  EXPECT_TRUE(has("DejaVu Sans"));
  // Without a family name each family is reported once, not once per style.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](auto& P) { return P.first == "Liberation Sans"; }), 1);

  int calls = 0;
  EXPECT_EQ(EnumFontFamilies(s.DC, nullptr, StopAtFirst, LPARAM(&calls)), 0);
  EXPECT_EQ(calls, 1);

  // A family by its Windows name: each style, reported under the name asked for.
  std::vector<std::pair<std::string, int>> styles;
  LOGFONTA lf{};
  // DEFAULT_CHARSET keeps the enumeration from being narrowed to one character set.
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "Arial");
  EnumFontFamiliesEx(s.DC, &lf, CollectFaces, LPARAM(&styles), 0);
  // Sorting makes the checks independent of the order in which the styles are reported.
  std::sort(styles.begin(), styles.end());
  ASSERT_EQ(styles.size(), 4u);
  EXPECT_EQ(styles[0], std::make_pair(std::string("Arial"), int(FW_NORMAL)));
  EXPECT_EQ(styles[1], std::make_pair(std::string("Arial"), int(FW_NORMAL) + 1));
  EXPECT_EQ(styles[2], std::make_pair(std::string("Arial"), int(FW_BOLD)));
  EXPECT_EQ(styles[3], std::make_pair(std::string("Arial"), int(FW_BOLD) + 1));
}

// ---- Canvas ----

TEST(Text, CanvasTextOutMovesThePenAndTextRectClips) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  bmp.SetSize(100, 30);
  TCanvas* cv = bmp.GetCanvas();
  cv->GetBrush()->SetColor(clWhite);
  cv->FillRect(TRect(0, 0, 100, 30));
  cv->GetFont()->SetName("Arial");
  cv->TextOut(5, 3, "Pen");
  EXPECT_EQ(cv->GetPenPos(), TPoint(5 + cv->TextWidth("Pen"), 3));

  // A clear brush: no background; the text cut at the rectangle.
  cv->GetBrush()->SetStyle(bsClear);
  cv->GetFont()->SetColor(clRed);
  // The text starts at x = 45, left of the rectangle, so its first pixels must be cut at 50 and
  // the rest at 60.
  cv->TextRect(TRect(50, 0, 60, 30), 45, 3, "WWWW");
  HBITMAP__* img = bmp.Image();
  int ink = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      uint32_t p = img->GetPix(x, y) & 0xFFFFFF;
      // Columns below 40 are skipped because "Pen" was drawn there.
      if (x >= 40 && p != 0xFFFFFF) {
        EXPECT_TRUE(x >= 50 && x < 60) << x;
        // Blending red over white lowers green from 255 while red stays high, so red exceeds green
        // at any coverage.
        EXPECT_GT((p >> 16) & 0xFF, (p >> 8) & 0xFF);  // red, or blended towards it
        ++ink;
      }
    }
  EXPECT_GT(ink, 5);

  // A solid brush fills the rectangle behind the text.
  cv->GetBrush()->SetStyle(bsSolid);
  cv->GetBrush()->SetColor(clYellow);
  // With an empty text only the fill of the rectangle can change the pixel checked next.
  cv->TextRect(TRect(70, 0, 80, 30), 70, 3, "");
  EXPECT_EQ(img->GetPix(75, 25) & 0xFFFFFF, 0xFFFF00u);
}

TEST(Text, MeasuringFromSeveralThreadsAgrees) {
  TTestSurface s(2, 2);
  TTestFont f(s.DC, "Times New Roman", -15);
  const std::string text = "The quick brown fox jumps over the lazy dog \xE9\x80\x93";
  int expected = TextWidthOf(s.DC, text);
  std::vector<std::thread> threads;
  // Atomic because the threads may count mismatches at the same moment. Assertions wait until all
  // threads have been joined.
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      HDC dc = CreateCompatibleDC(nullptr);
      // Each thread its own font object of other sizes, to fill the caches at the same time.
      TTestFont g(dc, "Times New Roman", -15 - t);
      // Created after g, so that the measuring below uses size -15, the one that expected was
      // measured with.
      TTestFont h(dc, "Times New Roman", -15);
      for (int i = 0; i < 200; ++i)
        if (TextWidthOf(dc, text) != expected) ++wrong;
      DeleteDC(dc);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

// ---- Golden picture: three faces and their styles ----

TEST(Text, ThreeFacesGolden) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(280, 80);
  TCanvas* cv = bmp.GetCanvas();
  cv->GetBrush()->SetColor(clWhite);
  cv->FillRect(TRect(0, 0, 280, 80));
  cv->GetBrush()->SetStyle(bsClear);
  int y = 2;
  for (const char* face : {"MS Sans Serif", "Times New Roman", "Courier New"}) {
    cv->GetFont()->SetName(face);
    cv->GetFont()->SetSize(10);
    // Resets the style and colour that the italic text of the previous row left behind.
    cv->GetFont()->SetStyle({});
    cv->GetFont()->SetColor(clBlack);
    cv->TextOut(4, y, String(face) + " 10pt");
    cv->GetFont()->SetStyle({fsBold});
    cv->GetFont()->SetColor(clNavy);
    cv->TextOut(175, y, "Bold");
    cv->GetFont()->SetStyle({fsItalic, fsUnderline});
    cv->GetFont()->SetColor(clRed);
    cv->TextOut(220, y, "Italic");
    // Rows are 18 pixels apart, more than the 15 pixel cell height at 10 points, so they do not
    // overlap.
    y += 18;
  }
  cv->GetFont()->SetName("Arial");
  cv->GetFont()->SetStyle({fsStrikeOut});
  cv->GetFont()->SetColor(clGreen);
  // Set last because it stays on the font and would change the rows above. The size is still the
  // 10 points from the loop.
  cv->GetFont()->SetQuality(fqNonAntialiased);
  cv->TextOut(4, y + 2, "Non-antialiased, struck out");
  EXPECT_TRUE(vyxtest::MatchesGolden(&bmp, VYX_TEST_SOURCE_DIR "/golden/text-faces.png"));
}

}  // namespace
