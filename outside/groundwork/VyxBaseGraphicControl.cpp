/*
 * Keeps the display state of a window-less control and repaints when it changes. The setters
 * return early on an unchanged value, otherwise store it and call InvalidateControl. The csOpaque
 * style mirrors the transparency flag, and the image list is a borrowed reference guarded by free
 * notifications.
 */
#include "VyxBaseGraphicControl.h"

VYX_IMPLEMENT_CLASS(TVyxBaseGraphicControl)

VYX_BEGIN_PUBLISHED(TVyxBaseGraphicControl)
  VYX_PROP(About, GetAbout, SetAbout).Stored(false),
  VYX_PROP(ImageList, GetImageList, SetImageList),
  VYX_PROP(ListIndex, GetListIndex, SetListIndex).Default(0),
  VYX_PROP(ImageIndex, GetImageIndex, SetImageIndex).Default(0),
  VYX_PROP(Transparent, GetTransparent, SetTransparent).Default(true),
VYX_END_PUBLISHED

TVyxBaseGraphicControl::TVyxBaseGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner) {
  // FTransparent starts out true, so the style has to match from here; SetTransparent(true) would
  // return early without touching it.
  ControlStyle() -= csOpaque;
}

void TVyxBaseGraphicControl::SetTransparent(Boolean Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value)
    ControlStyle() -= csOpaque;
  else
    ControlStyle() += csOpaque;
  InvalidateControl();
}

void TVyxBaseGraphicControl::SetImageList(TCustomImageList* Value) {
  if (FImageList == Value) return;
  // The old list is unsubscribed before the pointer is replaced, while it can still be reached.
  if (FImageList) FImageList->RemoveFreeNotification(this);
  FImageList = Value;
  if (FImageList) FImageList->FreeNotification(this);
  InvalidateControl();
}

void TVyxBaseGraphicControl::SetListIndex(Integer Value) {
  if (FListIndex == Value) return;
  FListIndex = Value;
  InvalidateControl();
}

void TVyxBaseGraphicControl::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  InvalidateControl();
}

Boolean TVyxBaseGraphicControl::GetEmpty() { return false; }

void TVyxBaseGraphicControl::InvalidateControl() { Invalidate(); }

void TVyxBaseGraphicControl::Paint() {
  if (!ComponentState().Contains(csDesigning)) return;
  TCanvas* C = GetCanvas();
  C->GetPen()->SetStyle(psDash);
  C->GetPen()->SetColor(clBlack);
  // A clear brush makes Rectangle draw the frame without filling the interior.
  C->GetBrush()->SetStyle(bsClear);
  const TRect R = GetClientRect();
  C->Rectangle(R);
}

void TVyxBaseGraphicControl::FillControl() {
  TCanvas* C = GetCanvas();
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(GetClientRect());
}

void TVyxBaseGraphicControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Assigns the field directly, because SetImageList would call RemoveFreeNotification on the list
  // being removed.
  if (Operation == opRemove && AComponent == FImageList) FImageList = nullptr;
}
