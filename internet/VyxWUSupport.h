// Compression of update files: not available in this build.
#pragma once

#include "SysUtils.h"

// Compresses nothing and says so: always false, so that no caller takes an uncompressed file for a
// compressed one.
Boolean CompressFile(const String& Source, const String& Dest);
