// Image helpers for golden tests: write a bitmap or a DC's surface to PNG, compare two images with
// a tolerance, and check a picture against a golden PNG.
//
//   EXPECT_TRUE(vyxtest::MatchesGolden(Bmp, VYX_TEST_SOURCE_DIR "/golden/frame.png"));
//
// On a mismatch NAME-FAILED.png (what was drawn) and NAME-DIFF.png (differing pixels in red over a
// faded copy of the golden) are written beside the golden. With VYX_UPDATE_GOLDEN=1 in the
// environment the golden is (re)written instead, to be looked at before it is kept.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "GdiInternal.h"
#include "Graphics.h"
#include "PngImage.h"

namespace vyxtest {

// An opaque 24-bit copy of whatever the bitmap holds.
inline std::unique_ptr<TBitmap> Opaque(TBitmap* B) {
  auto out = std::make_unique<TBitmap>();
  out->SetPixelFormat(pf24bit);
  out->SetSize(B->GetWidth(), B->GetHeight());
  HBITMAP__* s = B->Image();
  HBITMAP__* d = out->Image();
  std::vector<uint32_t> row(static_cast<size_t>(std::max(1, B->GetWidth())));
  for (int y = 0; y < B->GetHeight(); ++y) {
    s->ReadRow(y, 0, B->GetWidth(), row.data());
    d->WriteRow(y, 0, B->GetWidth(), row.data());
  }
  return out;
}

inline void SavePng(TBitmap* B, const std::string& Path) {
  TPngImage png;
  png.SetCompressionLevel(1);  // snapshots and goldens: fast, and still small for screen pictures
  auto o = Opaque(B);
  png.Assign(o.get());
  png.SaveToFile(Path);
}

// The bitmap selected into DC (a memory DC or a window DC's surface).
inline void SaveDCPng(HDC DC, const std::string& Path) {
  HDC__* dc = VyxDC(DC);
  if (!dc || !dc->Surface()) throw Exception("The DC has no surface");
  TBitmap b;
  b.SetPixelFormat(pf32bit);
  b.SetSize(dc->Surface()->Width, dc->Surface()->Height);
  std::vector<uint32_t> row(static_cast<size_t>(std::max(1, b.GetWidth())));
  for (int y = 0; y < b.GetHeight(); ++y) {
    dc->Surface()->ReadRow(y, 0, b.GetWidth(), row.data());
    b.Image()->WriteRow(y, 0, b.GetWidth(), row.data());
  }
  SavePng(&b, Path);
}

inline std::unique_ptr<TBitmap> LoadPng(const std::string& Path) {
  TPngImage png;
  png.LoadFromFile(Path);
  auto b = std::make_unique<TBitmap>();
  b->Assign(png.GetBitmap());
  b->SetAlphaFormat(afIgnored);
  return b;
}

struct TImageDiff {
  bool SizeMatches = false;
  long Differing = 0;  // pixels whose largest channel difference exceeds the tolerance
  int MaxDelta = 0;
  std::unique_ptr<TBitmap> Picture;  // red where the images differ, a faded Expected elsewhere
};

// Compares RGB (never alpha) pixel by pixel.
inline TImageDiff CompareImages(TBitmap* Actual, TBitmap* Expected, int Tolerance = 0) {
  TImageDiff d;
  int w = Actual->GetWidth(), h = Actual->GetHeight();
  d.SizeMatches = w == Expected->GetWidth() && h == Expected->GetHeight();
  if (!d.SizeMatches) return d;
  d.Picture = std::make_unique<TBitmap>();
  d.Picture->SetPixelFormat(pf24bit);
  d.Picture->SetSize(w, h);
  std::vector<uint32_t> a(static_cast<size_t>(std::max(1, w))), e(a.size()), out(a.size());
  for (int y = 0; y < h; ++y) {
    Actual->Image()->ReadRow(y, 0, w, a.data());
    Expected->Image()->ReadRow(y, 0, w, e.data());
    for (int x = 0; x < w; ++x) {
      int delta = 0;
      for (int s = 0; s < 24; s += 8)
        delta = std::max(delta, std::abs(int((a[size_t(x)] >> s) & 0xFF) - int((e[size_t(x)] >> s) & 0xFF)));
      d.MaxDelta = std::max(d.MaxDelta, delta);
      if (delta > Tolerance) {
        ++d.Differing;
        out[size_t(x)] = 0xFF0000;
      } else {
        uint32_t p = e[size_t(x)], r = 0;
        for (int s = 0; s < 24; s += 8) r |= ((((p >> s) & 0xFF) + 3 * 255) / 4) << s;
        out[size_t(x)] = r;
      }
    }
    d.Picture->Image()->WriteRow(y, 0, w, out.data());
  }
  return d;
}

inline std::string WithSuffix(const std::string& Path, const std::string& Suffix) {
  std::string base = Path.size() > 4 && Path.substr(Path.size() - 4) == ".png" ? Path.substr(0, Path.size() - 4) : Path;
  return base + Suffix + ".png";
}

// Tolerance is per channel; MaxDiffering pixels may exceed it.
inline ::testing::AssertionResult MatchesGolden(TBitmap* Actual, const std::string& GoldenPath, int Tolerance = 0,
                                                long MaxDiffering = 0) {
  const char* update = std::getenv("VYX_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    SavePng(Actual, GoldenPath);
    return ::testing::AssertionSuccess() << "golden written: " << GoldenPath;
  }
  std::unique_ptr<TBitmap> golden;
  try {
    golden = LoadPng(GoldenPath);
  } catch (Exception& E) {
    SavePng(Actual, WithSuffix(GoldenPath, "-FAILED"));
    return ::testing::AssertionFailure() << "cannot read golden " << GoldenPath << ": " << E.Message();
  }
  TImageDiff d = CompareImages(Actual, golden.get(), Tolerance);
  if (d.SizeMatches && d.Differing <= MaxDiffering) return ::testing::AssertionSuccess();
  SavePng(Actual, WithSuffix(GoldenPath, "-FAILED"));
  if (d.Picture) SavePng(d.Picture.get(), WithSuffix(GoldenPath, "-DIFF"));
  if (!d.SizeMatches)
    return ::testing::AssertionFailure() << "size " << Actual->GetWidth() << "x" << Actual->GetHeight() << " differs from "
                                         << golden->GetWidth() << "x" << golden->GetHeight() << " of " << GoldenPath;
  return ::testing::AssertionFailure() << d.Differing << " pixels differ from " << GoldenPath << " (largest difference "
                                       << d.MaxDelta << ")";
}

}  // namespace vyxtest
