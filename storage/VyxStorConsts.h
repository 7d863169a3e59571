// The package's fixed texts.
#pragma once

#include "System.h"

extern const char* const IDS_STOR_DEFAULTAPPDATAPATH;  // "MyCompany"
extern const char* const IDS_STOR_DEFAULTXMLHEADER;    // the XML declaration, version 1.0, UTF-8
extern const char* const IDS_STOR_DEFAULTXMLFOOTER;    // the generator comment
