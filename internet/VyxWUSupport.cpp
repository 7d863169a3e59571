/*
 * Answers a compression request with failure and touches neither file.
 */
#include "VyxWUSupport.h"

Boolean CompressFile(const String&, const String&) { return false; }
