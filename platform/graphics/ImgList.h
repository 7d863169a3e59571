// TImageList: a list of equal-sized images drawn with their transparency, and the change links
// that tell the controls using a list when it changes.
#pragma once

#include <vector>

#include "Classes.h"
#include "Graphics.h"

class TCustomImageList;

class TChangeLink : public TObject {
  VYX_CLASS(TChangeLink, TObject)
  TChangeLink() = default;
  ~TChangeLink() override;  // unregisters itself from its list
  virtual void Change();
  TCustomImageList* GetSender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  TNotifyEvent OnChange;

 private:
  TCustomImageList* FSender = nullptr;
};

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
VYX_ENUM_INFO(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
enum TImageType { itImage, itMask };
VYX_ENUM_INFO(TImageType, itImage, itMask)
using TOverlay = Byte;  // 0..3

class TCustomImageList : public TComponent {
  VYX_CLASS(TCustomImageList, TComponent)
  VYX_PUBLISHED(TCustomImageList)
  explicit TCustomImageList(TComponent* AOwner);
  TCustomImageList(Integer AWidth, Integer AHeight);  // CreateSize, without an owner
  ~TCustomImageList() override;
  void Assign(TPersistent* Source) override;

  // Adds the image (a strip of several when it is a multiple of Width wide); Mask (monochrome,
  // white = transparent) may be nullptr. Returns the index of the first image added.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  // As Add, with the pixels of MaskColor transparent.
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  Integer AddIcon(TIcon* Image);
  void Insert(Integer Index, TBitmap* Image, TBitmap* Mask);
  void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
  void Delete(Integer Index);  // raises EInvalidOperation "Invalid ImageList Index" when out of range
  void Move(Integer CurIndex, Integer NewIndex);
  void Clear();
  Integer GetCount() const { return Integer(FImages.size()); }
  Integer Count() const { return GetCount(); }

  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
            bool Enabled = true);
  // Draws Index, then the image registered for Overlay over it.
  void DrawOverlay(TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay, bool Enabled = true);
  bool Overlay(Integer ImageIndex, TOverlay Overlay);
  // Copies image Index into Image (pf32bit over BkColor, or clBtnFace when BkColor is clNone).
  bool GetBitmap(Integer Index, TBitmap* Image);
  void GetIcon(Integer Index, TIcon* Image);

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  Integer GetWidth() const { return FWidth; }
  void SetWidth(Integer Value);  // changing the size clears the list
  Integer GetHeight() const { return FHeight; }
  void SetHeight(Integer Value);
  TColor GetBkColor() const { return FBkColor; }
  void SetBkColor(TColor Value);
  TColor GetBlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor Value) { FBlendColor = Value; }
  TDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value);
  TImageType GetImageType() const { return FImageType; }
  void SetImageType(TImageType Value) { FImageType = Value; }
  bool GetMasked() const { return FMasked; }
  void SetMasked(bool Value);
  Integer GetAllocBy() const { return FAllocBy; }
  void SetAllocBy(Integer Value) { FAllocBy = Value; }

  TNotifyEvent OnChange;

 protected:
  virtual void Change();

 private:
  // Each image: Width x Height pixels as 0xAARRGGBB, straight alpha.
  using TImage = std::vector<uint32_t>;
  std::vector<TImage> Split(TBitmap* Image, TBitmap* Mask, bool UseKey, TColor Key);
  void CheckIndex(Integer Index) const;
  void Paint(TCanvas* Canvas, Integer X, Integer Y, const TImage& Img, TDrawingStyle Style, TImageType Type,
             bool Enabled);

  Integer FWidth = 16;
  Integer FHeight = 16;
  TColor FBkColor = clNone;
  TColor FBlendColor = clNone;
  TDrawingStyle FDrawingStyle = dsNormal;
  TImageType FImageType = itImage;
  bool FMasked = true;
  Integer FAllocBy = 4;
  Integer FUpdateCount = 0;
  bool FChanged = false;
  std::vector<TImage> FImages;
  Integer FOverlays[4] = {-1, -1, -1, -1};
  std::vector<TChangeLink*> FLinks;
};

class TImageList : public TCustomImageList {
  VYX_CLASS(TImageList, TCustomImageList)
  using TCustomImageList::TCustomImageList;
};
