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
}  // namespace vyx_controls
