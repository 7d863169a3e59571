// A memory DC over a small 32-bit top-down DIB, and a character picture of its pixels for tests.
#pragma once

#include <string>
#include <vector>

#include "GdiInternal.h"
#include "WinGDI.h"

struct TTestSurface {
  HDC DC = nullptr;
  HBITMAP Bmp = nullptr;
  HGDIOBJ Old = nullptr;
  uint32_t* Bits = nullptr;
  int W = 0, H = 0;

  TTestSurface(int AW, int AH, uint32_t Fill = 0x00FFFFFF) : W(AW), H(AH) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = W;
    bi.bmiHeader.biHeight = -H;  // top-down: Bits[y * W + x]
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    DC = CreateCompatibleDC(nullptr);
    Bmp = CreateDIBSection(DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<uint32_t*>(bits);
    Old = SelectObject(DC, Bmp);
    for (int i = 0; i < W * H; ++i) Bits[i] = Fill;
  }
  ~TTestSurface() {
    SelectObject(DC, Old);
    DeleteObject(Bmp);
    DeleteDC(DC);
  }
  uint32_t& At(int X, int Y) { return Bits[Y * W + X]; }
  // One character a pixel: '.' for Background, '#' for anything else.
  std::string Picture(uint32_t Background = 0x00FFFFFF) const {
    std::string s;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) s += (Bits[y * W + x] & 0xFFFFFF) == (Background & 0xFFFFFF) ? '.' : '#';
      s += '\n';
    }
    return s;
  }
  // The bounding box of pixels that are not Background.
  TRect Ink(uint32_t Background = 0x00FFFFFF) const {
    TRect r{W, H, 0, 0};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if ((Bits[y * W + x] & 0xFFFFFF) != (Background & 0xFFFFFF)) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  }
};

// Surface pixel (0x00RRGGBB) of a COLORREF.
constexpr uint32_t Px(COLORREF C) { return VyxPixelOf(C); }
