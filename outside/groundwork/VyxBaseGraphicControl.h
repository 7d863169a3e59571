// The window-less control base of the core control library: transparency, background fill,
// the look of an empty control and the image-list values the controls publish.
#pragma once

#include "Controls.h"
#include "ImgList.h"
#include "VyxClasses.h"

class TVyxBaseGraphicControl : public TGraphicControl {
  VYX_CLASS(TVyxBaseGraphicControl, TGraphicControl)
  VYX_PUBLISHED(TVyxBaseGraphicControl)
  explicit TVyxBaseGraphicControl(TComponent* AOwner);

  Boolean GetTransparent() const { return FTransparent; }
  void SetTransparent(Boolean Value);
  TCustomImageList* GetImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);
  Integer GetListIndex() const { return FListIndex; }
  void SetListIndex(Integer Value);
  Integer GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  const TVyxAbout& GetAbout() const { return FAbout; }
  void SetAbout(const TVyxAbout&) {}

  // True when the control has nothing to show; the base always has something.
  virtual Boolean GetEmpty();
  // Repaints the control's area, the parent's background included when the control is transparent.
  void InvalidateControl();
  using TControl::InvalidateControl;

 protected:
  // The empty look: a dashed frame at design time, nothing at run time.
  void Paint() override;
  // Paints the client area in Color.
  void FillControl();
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  Boolean FTransparent = true;
  TCustomImageList* FImageList = nullptr;
  Integer FListIndex = 0;
  Integer FImageIndex = 0;
  TVyxAbout FAbout = "groundwork";
};
