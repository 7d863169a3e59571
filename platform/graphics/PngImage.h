// TPngImage: PNG pictures through libpng, with their alpha channel.
#pragma once

#include "Graphics.h"

class TPngImage : public TGraphic {
  VYX_CLASS(TPngImage, TGraphic)
  TPngImage();
  ~TPngImage() override;

  void Assign(TPersistent* Source) override;
  // Reads one PNG stream (any colour type and depth); raises EInvalidGraphic on bad data.
  void LoadFromStream(TStream* Stream) override;
  // Writes 8-bit RGB, or RGBA when the picture has an alpha channel.
  void SaveToStream(TStream* Stream) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;

  // The picture as pf32bit with straight alpha (AlphaFormat afDefined when it has transparency).
  TBitmap* GetBitmap() { return FBitmap; }
  bool GetHasAlpha() const { return FBitmap->GetAlphaFormat() != afIgnored; }
  Integer GetCompressionLevel() const { return FCompressionLevel; }
  void SetCompressionLevel(Integer Value) { FCompressionLevel = Value < 0 ? 0 : Value > 9 ? 9 : Value; }

 protected:
  void AssignTo(TPersistent* Dest) override;
  bool DoGetEmpty() override { return FBitmap->GetEmpty(); }
  Integer DoGetWidth() override { return FBitmap->GetWidth(); }
  Integer DoGetHeight() override { return FBitmap->GetHeight(); }
  void DoSetWidth(Integer Value) override { FBitmap->SetWidth(Value); }
  void DoSetHeight(Integer Value) override { FBitmap->SetHeight(Value); }

 private:
  TBitmap* FBitmap;
  Integer FCompressionLevel = 6;
};
