// One line of an FTP server's directory listing, in the EPLF, Unix (ls -l), MS-DOS/IIS or VMS
// style, told apart by the line's first characters.
#pragma once

#include "SysUtils.h"

struct TVyxFTPFileInfo {
  String FileName;
  Int64 Size = 0;        // 0 when the line gives none, -1 when the size field is no number
  TDateTime Date = 0;    // local time as listed (listings carry no zone); 0 when unusable
};

// All fields empty for a line of fewer than two characters or one that fits no style. A line end
// (CR, LF) at the end of Line is not part of the name.
TVyxFTPFileInfo VyxWebParseFtpListLine(const String& Line);
