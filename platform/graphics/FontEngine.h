// The text engine: Windows face names resolved through fontconfig, glyphs and metrics from FreeType,
// cached per realized font (face file, pixel size, style, quality) so that measuring is a table lookup.
//
// Metrics follow GDI at 96 dpi: the em height is -lfHeight pixels (a positive lfHeight is the cell
// height), ascent and descent come from the OS/2 win metrics, and advances are whole hinted pixels
// with no kerning. All members are safe to call from several threads.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "WinGDI.h"

// One rendered glyph: 8-bit coverage (0 or 255 only when not antialiased), placed relative to the pen
// on the baseline: the top-left pixel is (pen.x + Left, baseline - Top).
struct TVyxGlyph {
  int Advance = 0;  // whole pixels
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Coverage;  // Width * Height
};

// A closed outline in pixels relative to the pen on the baseline, y growing downwards.
using TVyxContour = std::vector<std::pair<double, double>>;

struct TVyxFace;

class TVyxFontInstance {
 public:
  ~TVyxFontInstance();
  TVyxFontInstance(const TVyxFontInstance&) = delete;
  TVyxFontInstance& operator=(const TVyxFontInstance&) = delete;

  // Metrics in pixels.
  int Ppem = 0;
  int Height = 0, Ascent = 0, Descent = 0, InternalLeading = 0, ExternalLeading = 0;
  int AveCharWidth = 0, MaxCharWidth = 0, Weight = FW_NORMAL;
  bool Italic = false, Underline = false, StrikeOut = false;
  bool Antialiased = true, FixedPitch = false;
  bool SyntheticBold = false, SyntheticItalic = false;
  int Family = FF_SWISS;  // FF_ROMAN, FF_SWISS or FF_MODERN
  int CharSet = ANSI_CHARSET;
  // The underline's first row, counted down from the row just under the baseline (0), the strike-out's
  // first row, counted up from there, and their thicknesses.
  int UnderlineOffset = 1, UnderlineThickness = 1, StrikeOffset = 3, StrikeThickness = 1;
  String FaceName;     // what GetTextFace reports
  std::string FilePath;  // the face file fontconfig chose

  int Advance(char32_t C);
  // Out[i] = advance of Text[i]; returns the sum.
  int Advances(const char32_t* Text, int Count, int* Out);
  int Extent(const char32_t* Text, int Count);
  // The same for code-page text (Windows-1252 bytes), with no conversion on the way.
  int AdvancesAnsi(const char* Text, int Count, int* Out);
  int ExtentAnsi(const char* Text, int Count) { return AdvancesAnsi(Text, Count, nullptr); }
  // The cached glyph; the reference stays valid as long as the instance.
  const TVyxGlyph& Glyph(char32_t C);
  // A glyph rendered rotated by Angle radians (counter-clockwise) with the pen at a fractional device
  // position (FracX, FracY in [0, 1), y downwards). Not cached.
  TVyxGlyph RotatedGlyph(char32_t C, double Angle, double FracX, double FracY);
  // The glyph's outline for paths, rotated by Angle.
  std::vector<TVyxContour> Outline(char32_t C, double Angle);
  // Bytes of rendered glyphs the instance holds.
  size_t CachedBytes() const { return FBytes.load(std::memory_order_relaxed); }

 private:
  friend std::shared_ptr<TVyxFontInstance> VyxRealizeFont(const LOGFONTA& Log);
  TVyxFontInstance();
  struct TSlot {
    bool HasAdvance = false;
    bool HasGlyph = false;
    TVyxGlyph G;
  };
  // The shared face, locked and set to this instance's size on first use; released at scope end.
  class TFaceUse;
  TSlot& SlotOf(char32_t C);                             // under FLock
  void LoadAdvance(char32_t C, TSlot& S, TFaceUse& U);  // under FLock
  void Render(char32_t C, TSlot& S, TFaceUse& U);       // under FLock
  // Loads the glyph's outline into the face's slot with the synthetic styles applied; false when the
  // glyph has no outline (a space) or failed.
  bool LoadOutline(char32_t C, bool Hinted, TFaceUse& U);

  std::mutex FLock;                   // the glyph cache; taken before the face's own lock
  std::shared_ptr<TVyxFace> FFace;    // shared by all sizes and styles of one face file
  void* FSize = nullptr;              // FT_Size: this instance's scale and hinting state on FFace
  std::array<TSlot, 256> FLow;
  std::unordered_map<char32_t, TSlot> FHigh;
  std::atomic<size_t> FBytes{0};      // coverage held by the cache, for the realization cache's budget
  // Advances of code points below 256 and of code-page bytes, -1 until known: measuring reads them
  // without the lock, which it takes only to fill in what is missing.
  std::atomic<int> FCodeAdv[256];
  std::atomic<int> FByteAdv[256];
  int FillAdvances(const char32_t* Text, int Count, int* Out);  // the locked path
};

// The realized font for a LOGFONT, shared between all fonts asking for the same face, size and style.
// Never fails: an unknown face name falls back through fontconfig's own matching.
// The most recently used instances stay alive after their last HFONT is deleted (at most
// VyxFontCacheCount of them, and fewer when their rendered glyphs pass VyxFontCacheBytes, checked at
// each realization), so text that keeps creating and deleting the same few fonts does not rebuild
// them each time. Instances of one face file share one open FreeType face.
std::shared_ptr<TVyxFontInstance> VyxRealizeFont(const LOGFONTA& Log);
constexpr size_t VyxFontCacheCount = 64;
constexpr size_t VyxFontCacheBytes = size_t(32) << 20;

// Counters of the realization cache, for tests and diagnostics.
struct TVyxFontCacheStats {
  uint64_t Realizations = 0;  // instances built since start-up
  uint64_t FaceOpens = 0;     // face files opened since start-up
  size_t Cached = 0;          // instances the cache keeps alive now
  size_t CachedBytes = 0;     // their rendered glyph coverage
  size_t OpenFaces = 0;       // face files open now
};
TVyxFontCacheStats VyxFontCacheStats();

// The instance for the DC's selected font (the stock system font when none), cached in the HFONT.
std::shared_ptr<TVyxFontInstance> VyxDCFont(HDC__* DC);

// The installed family a Windows face name stands for ("Arial" -> "Liberation Sans"), or the name as
// it stands when the map has no entry. Case is ignored.
String VyxMappedFamily(const String& FaceName);

// A code-page string as code points (Windows-1252), and UTF-16 as code points.
std::u32string VyxCodePoints(const char* Text, int Count);
std::u32string VyxCodePointsW(const char16_t* Text, int Count);

// Font families and their styles, from fontconfig.
struct TVyxFontStyle {
  String Family;
  String Style;
  int Weight = FW_NORMAL;
  bool Italic = false;
  bool FixedPitch = false;
};
std::vector<String> VyxFontFamilies();  // sorted, each once
std::vector<TVyxFontStyle> VyxFontStyles(const String& Family);

// ExtTextOut on code points with the alignment given (the DC's own for ExtTextOut, TA_LEFT | TA_TOP for
// DrawText). Underlined lists characters to underline as the '&' prefix does; with PrefixOnly only
// those underlines are drawn.
struct TVyxTextDecor {
  const std::vector<int>* Underlined = nullptr;
  bool PrefixOnly = false;
};
BOOL VyxExtTextOut(HDC__* DC, int X, int Y, UINT Options, const RECT* Rect, const char32_t* Text, int Count,
                   const int* Dx, UINT Align, const TVyxTextDecor* Decor = nullptr);
