// Shared state of the control classes' source files.
#pragma once

#include <vector>

#include "Controls.h"
#include "StdCtrls.h"

using TControlDestroyedHook = void (*)(TControl* Control);
// Called at the start of every control's destructor (the application drops its references).
void VyxAddControlDestroyedHook(TControlDestroyedHook Hook);

namespace vyx_controls {
TControl*& CaptureControlRef();
TVyxExceptionHandler& ExceptionHandlerRef();
std::vector<TControlDestroyedHook>& DestroyedHooks();
// Set while a parent moves its children for their anchors, so those moves keep the anchor base.
bool& ApplyingAnchors();

// Runs Paint with Canvas (a TControlCanvas) drawing on DC, and lets go of DC afterwards.
template <class F>
void PaintOnCanvas(TCanvas* Canvas, HDC DC, F&& Paint) {
  auto* cc = static_cast<TControlCanvas*>(Canvas);
  cc->Lock();
  cc->FreeHandle();
  cc->SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    cc->SetHandle(nullptr);
    cc->Unlock();
    throw;
  }
  cc->SetHandle(nullptr);
  cc->Unlock();
}

// A scroll bar's geometry in R (horizontal or vertical) for a range Min..Max, a page and a position,
// the way TScrollBar draws it and the memo draws its own bars.
struct TScrollBarLook {
  TRect R;
  bool Horizontal = false;
  Integer Min = 0, Max = 0, Page = 0, Pos = 0;
  bool Enabled = true;
  Integer Arrow() const;
  TRect Thumb() const;
  // scLineUp, scLineDown, scPageUp, scPageDown or scEndScroll (on the thumb) for a point in R.
  TScrollCode HitTest(TPoint P) const;
  void Paint(TCanvas* C) const;
};

// A canvas that draws on Control; the caller owns it.
inline TControlCanvas* NewControlCanvas(TControl* Control) {
  auto* c = new TControlCanvas;
  c->SetControl(Control);
  return c;
}
}  // namespace vyx_controls
