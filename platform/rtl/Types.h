// TPoint, TRect, TSize and the rectangle functions.
#pragma once

#include "System.h"
