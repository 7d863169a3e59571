// TJPEGImage: JPEG pictures through libjpeg-turbo.
#pragma once

#include "Graphics.h"

using TJPEGQualityRange = Integer;  // 1..100
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPixelFormat { jf24Bit, jf8Bit };

VYX_EXCEPTION(EJPEG, EInvalidGraphic)

class TJPEGImage : public TGraphic {
  VYX_CLASS(TJPEGImage, TGraphic)
  TJPEGImage();
  ~TJPEGImage() override;

  void Assign(TPersistent* Source) override;
  // Reads one JPEG stream (baseline or progressive); raises EJPEG (an EInvalidGraphic) on bad data.
  void LoadFromStream(TStream* Stream) override;
  // Writes the data read, unchanged, or a new compression of the picture assigned.
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

  // Compresses the current picture again with the current settings.
  void Compress();
  // The decoded picture, pf24bit (made on first use and owned by the image).
  TBitmap* GetBitmap();
  void DIBNeeded() { GetBitmap(); }

  Integer GetCompressionQuality() const { return FQuality; }
  void SetCompressionQuality(Integer Value);  // 1..100
  bool GetGrayscale() const { return FGrayscale; }
  void SetGrayscale(bool Value);
  bool GetProgressiveEncoding() const { return FProgressive; }
  void SetProgressiveEncoding(bool Value) { FProgressive = Value; }
  TJPEGPerformance GetPerformance() const { return FPerformance; }
  void SetPerformance(TJPEGPerformance Value) { FPerformance = Value; }
  TJPEGScale GetScale() const { return FScale; }
  void SetScale(TJPEGScale Value);
  TJPEGPixelFormat GetPixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TJPEGPixelFormat Value) { FPixelFormat = Value; }
  bool GetSmoothing() const { return FSmoothing; }
  void SetSmoothing(bool Value) { FSmoothing = Value; }

 protected:
  void AssignTo(TPersistent* Dest) override;
  bool DoGetEmpty() override;
  Integer DoGetWidth() override;
  Integer DoGetHeight() override;
  void DoSetWidth(Integer) override;
  void DoSetHeight(Integer) override;
  void SetTransparentValue(bool) override {}  // JPEG has no transparency

 private:
  void Decode();
  std::vector<uint8_t> FData;  // the compressed stream
  TBitmap* FBitmap = nullptr;
  Integer FWidth = 0, FHeight = 0;
  Integer FQuality = 90;
  bool FGrayscale = false;
  bool FProgressive = false;
  TJPEGPerformance FPerformance = jpBestQuality;
  TJPEGScale FScale = jsFullSize;
  TJPEGPixelFormat FPixelFormat = jf24Bit;
  bool FSmoothing = true;
};
