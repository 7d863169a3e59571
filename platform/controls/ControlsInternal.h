// Shared state of the control classes' source files.
#pragma once

#include <vector>

#include "Controls.h"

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

// A canvas that draws on Control; the caller owns it.
inline TControlCanvas* NewControlCanvas(TControl* Control) {
  auto* c = new TControlCanvas;
  c->SetControl(Control);
  return c;
}
}  // namespace vyx_controls
