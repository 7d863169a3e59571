// The realization cache: fonts created and deleted again reuse their instance, the cache stays within
// its bounds, and faces are opened once for all their sizes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "FontEngine.h"
#include "TextTestUtil.h"

namespace {

LOGFONTA Log(const char* Face, int Height) {
  LOGFONTA lf{};
  lf.lfHeight = Height;
  std::strncpy(lf.lfFaceName, Face, LF_FACESIZE - 1);
  return lf;
}

// Creates a font, measures Text with it and deletes it again, as styled text does for each run.
int MeasureOnce(HDC DC, const LOGFONTA& Lf, const std::string& Text) {
  HFONT f = CreateFontIndirect(&Lf);
  HGDIOBJ old = SelectObject(DC, f);
  int w = TextWidthOf(DC, Text);
  SelectObject(DC, old);
  DeleteObject(f);
  return w;
}

// Sizes no other test asks for, so that each test starts from instances nobody has built yet.
constexpr int FreshBase = -300;

}  // namespace

TEST(FontCache, DeletedFontIsRealizedOnceAgain) {
  TTestSurface s(2, 2);
  LOGFONTA lf = Log("Times New Roman", FreshBase - 1);
  uint64_t before = VyxFontCacheStats().Realizations;
  int first = MeasureOnce(s.DC, lf, "link");
  EXPECT_EQ(VyxFontCacheStats().Realizations, before + 1);
  int second = MeasureOnce(s.DC, lf, "link");
  EXPECT_EQ(VyxFontCacheStats().Realizations, before + 1);
  EXPECT_EQ(second, first);
  EXPECT_GT(first, 0);
}

TEST(FontCache, NewSizeAndAliasShareTheOpenFace) {
  TTestSurface s(2, 2);
  // Arial and Tahoma both stand for the same installed face.
  auto a = VyxRealizeFont(Log("Arial", FreshBase - 2));
  uint64_t opens = VyxFontCacheStats().FaceOpens;
  auto b = VyxRealizeFont(Log("Arial", FreshBase - 3));
  auto c = VyxRealizeFont(Log("Tahoma", FreshBase - 4));
  ASSERT_EQ(a->FilePath, c->FilePath);
  EXPECT_EQ(VyxFontCacheStats().FaceOpens, opens);
  // Each keeps its own scale on the shared face.
  const char32_t w[] = U"Wide";
  EXPECT_LT(a->Extent(w, 4), b->Extent(w, 4));
  EXPECT_LT(b->Extent(w, 4), c->Extent(w, 4));
  EXPECT_EQ(a->Extent(w, 4), VyxRealizeFont(Log("Arial", FreshBase - 2))->Extent(w, 4));
}

TEST(FontCache, ManySizesStayBounded) {
  TTestSurface s(2, 2);
  VyxRealizeFont(Log("Courier New", -11));
  TVyxFontCacheStats before = VyxFontCacheStats();
  for (int i = 0; i < 200; ++i) MeasureOnce(s.DC, Log("Courier New", FreshBase - 10 - i), "x");
  TVyxFontCacheStats after = VyxFontCacheStats();
  EXPECT_EQ(after.Realizations, before.Realizations + 200);
  EXPECT_EQ(after.FaceOpens, before.FaceOpens);
  EXPECT_LE(after.Cached, VyxFontCacheCount);
  EXPECT_LE(after.OpenFaces, before.OpenFaces);
  // The most recent sizes are kept; the oldest ones have made room.
  MeasureOnce(s.DC, Log("Courier New", FreshBase - 10 - 199), "x");
  EXPECT_EQ(VyxFontCacheStats().Realizations, after.Realizations);
  MeasureOnce(s.DC, Log("Courier New", FreshBase - 10), "x");
  EXPECT_EQ(VyxFontCacheStats().Realizations, after.Realizations + 1);
}

TEST(FontCache, LargeGlyphsKeepTheCacheWithinItsBudget) {
  // A dozen sizes with a few megabytes of rendered glyphs each pass the budget: older ones are let go.
  TTestSurface s(8, 8);
  for (int i = 0; i < 12; ++i) {
    TTestFont f(s.DC, "Arial", -600 - i);
    TextOut(s.DC, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
  }
  // The budget is applied when a font is next realized.
  VyxRealizeFont(Log("Arial", -11));
  TVyxFontCacheStats st = VyxFontCacheStats();
  EXPECT_LE(st.CachedBytes, VyxFontCacheBytes);
  EXPECT_GT(st.CachedBytes, VyxFontCacheBytes / 4);
  EXPECT_LT(st.Cached, VyxFontCacheCount);
}

TEST(FontCache, FontStillSelectedSharesItsInstanceAfterEviction) {
  TTestSurface s(2, 2);
  LOGFONTA lf = Log("Times New Roman", FreshBase - 230);
  HFONT held = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(s.DC, held);
  int w = TextWidthOf(s.DC, "held");
  // Enough other sizes to push it out of the recent list.
  for (int i = 0; i < int(VyxFontCacheCount) + 10; ++i) VyxRealizeFont(Log("Times New Roman", FreshBase - 240 - i));
  uint64_t n = VyxFontCacheStats().Realizations;
  EXPECT_EQ(MeasureOnce(s.DC, lf, "held"), w);  // selecting a second HFONT of the same LOGFONT
  EXPECT_EQ(VyxFontCacheStats().Realizations, n);
  SelectObject(s.DC, old);
  DeleteObject(held);
}

TEST(FontCache, EveryFieldThatShowsMakesItsOwnInstance) {
  const LOGFONTA base = Log("Arial", -19);
  struct TCase {
    const char* Id;
    void (*Change)(LOGFONTA&);
    bool Same;
  } cases[] = {
      {"Height", [](LOGFONTA& L) { L.lfHeight = -20; }, false},
      {"CellHeight", [](LOGFONTA& L) { L.lfHeight = 19; }, false},
      {"Width", [](LOGFONTA& L) { L.lfWidth = 5; }, false},
      {"Weight", [](LOGFONTA& L) { L.lfWeight = FW_BOLD; }, false},
      {"Italic", [](LOGFONTA& L) { L.lfItalic = TRUE; }, false},
      {"Underline", [](LOGFONTA& L) { L.lfUnderline = TRUE; }, false},
      {"StrikeOut", [](LOGFONTA& L) { L.lfStrikeOut = TRUE; }, false},
      {"Quality", [](LOGFONTA& L) { L.lfQuality = NONANTIALIASED_QUALITY; }, false},
      {"FaceCase", [](LOGFONTA& L) { std::strcpy(L.lfFaceName, "ARIAL"); }, false},
      {"Alias", [](LOGFONTA& L) { std::strcpy(L.lfFaceName, "Verdana"); }, false},
      {"Escapement", [](LOGFONTA& L) { L.lfEscapement = L.lfOrientation = 900; }, true},
      {"Nothing", [](LOGFONTA&) {}, true},
  };
  auto a = VyxRealizeFont(base);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    LOGFONTA lf = base;
    c.Change(lf);
    EXPECT_EQ(VyxRealizeFont(lf) == a, c.Same);
  }
}

TEST(FontCache, ThreadsRealizingAndEvictingAgreeOnWidths) {
  // Many sizes of one face from several threads at once: instances are built, shared, evicted and
  // released while others measure and draw on the same open face.
  const std::string text = "Hamburgefonstiv \xE9\xE8";
  constexpr int Sizes = 90;
  std::map<int, int> expected;
  {
    TTestSurface s(2, 2);
    for (int i = 0; i < Sizes; ++i) expected[i] = MeasureOnce(s.DC, Log("Times New Roman", -8 - i), text);
  }
  // Let those instances go, so that the threads build theirs anew.
  for (int i = 0; i < int(VyxFontCacheCount); ++i) VyxRealizeFont(Log("Courier New", FreshBase - 800 - i));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      TTestSurface s(64, 16);
      for (int k = 0; k < 2 * Sizes; ++k) {
        int i = (k * 37 + t * 11) % Sizes;
        LOGFONTA lf = Log("Times New Roman", -8 - i);
        if (MeasureOnce(s.DC, lf, text) != expected.at(i)) ++wrong;
        HFONT f = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(s.DC, f);
        TextOut(s.DC, 0, 0, text.data(), int(text.size()));
        SelectObject(s.DC, old);
        DeleteObject(f);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(VyxFontCacheStats().Cached, VyxFontCacheCount);
}
