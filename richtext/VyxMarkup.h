// The markup core as this package sees it. markupcore's paragraph alignment and the controls
// library's popup alignment both name enumerators paLeft, paRight and paCenter; until one of them
// scopes its names, the paragraph values are seen here as vyxParaLeft, vyxParaRight, vyxParaCenter.
// Include this header in place of the markup headers, before or after Controls.h.
#pragma once

#define paLeft vyxParaLeft
#define paRight vyxParaRight
#define paCenter vyxParaCenter
#include "VyxParser.h"
#undef paLeft
#undef paRight
#undef paCenter
