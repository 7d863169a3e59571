// Drawing helpers of the core control library: placing a rectangle by a nine-way alignment,
// gradient steps and the drop-down triangle.
#pragma once

#include "Graphics.h"

// Where a box sits inside another: a 3 x 3 grid read row by row, so 4 is the centre.
enum TVyxAlignment {
  agTopLeft, agTopCenter, agTopRight,
  agCenterLeft, agCenter, agCenterRight,
  agBottomLeft, agBottomCenter, agBottomRight
};
VYX_ENUM_INFO(TVyxAlignment, agTopLeft, agTopCenter, agTopRight, agCenterLeft, agCenter, agCenterRight,
              agBottomLeft, agBottomCenter, agBottomRight)

// Rect moved inside Bounds as Alignment says, its size kept. A box larger than Bounds overhangs
// both sides evenly when centred; the halves truncate toward zero. Values outside the grid act
// as agTopLeft.
TRect VyxAlignRect(TVyxAlignment Alignment, const TRect& Rect, const TRect& Bounds);

// The colour Step steps of Steps from FromColor toward ToColor, channel by channel (system colours
// resolved first). Step 0 gives FromColor, Step >= Steps gives ToColor; Steps <= 0 gives ToColor.
TColor VyxGradientGetColor(TColor FromColor, TColor ToColor, Integer Step, Integer Steps);

// A triangle Size pixels wide and Size div 2 + 1 high with its box at X, Y: apex down when Down,
// up otherwise; filled with Color when Filled, else outlined. Pen and brush are restored after.
void VyxDrawTriangle(TCanvas* Canvas, Integer X, Integer Y, Integer Size, TColor Color, Boolean Filled,
                     Boolean Down);
