// Buttons: TSpeedButton and TBitBtn, buttons with a glyph.
#pragma once

#include "StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
VYX_ENUM_INFO(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
VYX_ENUM_INFO(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
using TNumGlyphs = Integer;

// Where the glyph and the caption go in Client; Glyph may be empty.
void VyxLayoutGlyphButton(TCanvas* Canvas, const TRect& Client, TSize Glyph, const String& Caption,
                          TButtonLayout Layout, Integer Margin, Integer Spacing, TRect& GlyphRect, TRect& TextRect);
// Draws Glyph (of NumGlyphs images side by side: up, disabled, down, exclusive) at R, its lower-left
// pixel's colour transparent.
void VyxDrawGlyph(TCanvas* Canvas, TBitmap* Glyph, Integer NumGlyphs, TButtonState State, const TRect& R);

class TSpeedButton : public TGraphicControl {
  VYX_CLASS(TSpeedButton, TGraphicControl)
  VYX_PUBLISHED(TSpeedButton)
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  void Click() override;

  bool GetDown() const { return FDown; }
  // In a group, going down lets the others up; up again only with AllowAllUp.
  void SetDown(bool Value);
  Integer GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool GetAllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* GetGlyph() const { return FGlyph; }
  void SetGlyph(TBitmap* Value);
  TNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  TButtonLayout GetLayout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer GetMargin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer GetSpacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  TButtonState GetState() const { return FState; }
  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  void UpdateExclusive();
  void GlyphChanged(TObject*) { Invalidate(); }
  bool FDown = false;
  Integer FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FFlat = false;
  bool FDragging = false;
  bool FMouseInside = false;
  TBitmap* FGlyph;
  TNumGlyphs FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1;
  Integer FSpacing = 4;
  TButtonState FState = bsUp;
};

class TBitBtn : public TButton {
  VYX_CLASS(TBitBtn, TButton)
  VYX_PUBLISHED(TBitBtn)
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  // bkClose closes the form; the other kinds act through their modal result.
  void Click() override;
  TBitBtnKind GetKind() const { return FKind; }
  // Sets the kind's caption, glyph, modal result and Default/Cancel.
  void SetKind(TBitBtnKind Value);
  TBitmap* GetGlyph() const { return FGlyph; }
  void SetGlyph(TBitmap* Value);
  TNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  TButtonLayout GetLayout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer GetMargin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer GetSpacing() const { return FSpacing; }
  void SetSpacing(Integer Value);

 protected:
  void DrawButtonFace(TCanvas* Canvas, TRect R) override;

 private:
  bool IsCustom() const { return FKind == bkCustom; }
  TBitBtnKind FKind = bkCustom;
  TBitmap* FGlyph;
  TNumGlyphs FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1;
  Integer FSpacing = 4;
};

// The standard glyph of a kind (a new bitmap the caller owns; empty for bkCustom).
TBitmap* VyxKindGlyph(TBitBtnKind Kind);
