// Strings and numbers with Delphi's meaning (1-based positions), Format, the Windows-1252 code page.
#pragma once

#include "System.h"

String Format(const String& Fmt, TVarRecs Args);
