#include "SysUtils.h"

String Format(const String& Fmt, TVarRecs) { return Fmt; }
