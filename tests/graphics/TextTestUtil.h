// Fonts selected into a test surface for the text tests.
#pragma once

#include <cstring>
#include <string>

#include "GraphicsTestUtil.h"

// A font made from a LOGFONT, selected into DC for the object's lifetime.
struct TTestFont {
  HDC DC;
  HFONT Font;
  HGDIOBJ Old;
  TTestFont(HDC ADC, const char* Face, int Height, int Weight = FW_NORMAL, bool Italic = false,
            int Quality = DEFAULT_QUALITY, int Escapement = 0, bool Underline = false, bool StrikeOut = false)
      : DC(ADC) {
    LOGFONTA lf{};
    lf.lfHeight = Height;
    lf.lfWeight = Weight;
    lf.lfItalic = Italic;
    lf.lfQuality = BYTE(Quality);
    lf.lfEscapement = Escapement;
    lf.lfOrientation = Escapement;
    lf.lfUnderline = Underline;
    lf.lfStrikeOut = StrikeOut;
    std::strncpy(lf.lfFaceName, Face, LF_FACESIZE - 1);
    Font = CreateFontIndirect(&lf);
    Old = SelectObject(DC, Font);
  }
  ~TTestFont() {
    SelectObject(DC, Old);
    DeleteObject(Font);
  }
};

inline int TextWidthOf(HDC DC, const std::string& S) {
  SIZE sz{};
  GetTextExtentPoint32(DC, S.data(), int(S.size()), &sz);
  return sz.cx;
}

inline bool NoInk(const TTestSurface& S, uint32_t Background = 0x00FFFFFF) {
  return S.Picture(Background).find('#') == std::string::npos;
}

// Pixels of S's surface that are neither of the two colours (0x00RRGGBB).
inline int OtherColours(const TTestSurface& S, uint32_t A, uint32_t B) {
  int n = 0;
  for (int i = 0; i < S.W * S.H; ++i) {
    uint32_t p = S.Bits[i] & 0xFFFFFF;
    if (p != A && p != B) ++n;
  }
  return n;
}
