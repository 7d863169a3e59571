// Folders, streams and local file names for URLs.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

// The user's application-data folder ($XDG_DATA_HOME, else ~/.local/share) followed by PathDelim,
// created when missing; empty when there is no home folder.
String VyxWebGetAppDataPath();
// Creates every missing folder of Dir; failures are not reported.
void VyxWebCreateDirs(const String& Dir);
// All of S (Len < 0), at most Len characters (Len > 0) or nothing (Len = 0) at the stream's
// position; false when not all were written.
Boolean VyxWebStringToStream(TStream* Stream, const String& S, Integer Len = -1);
// The rest of the stream (Len < 0) or at most Len bytes; true for a null stream (S empty).
Boolean VyxWebStreamToString(TStream* Stream, String& S, Integer Len = -1);
// Writes the stream from its position to its end into FileName, through a temporary file renamed
// over the old one, so a failure leaves the old file whole.
Boolean VyxWebStreamToFile(const String& FileName, TStream* Stream);
Boolean VyxWebWriteFileFromString(const String& FileName, const String& S, Integer Len = -1, TDateTime Date = 0);
Boolean VyxWebFileSetDate(const String& FileName, TDateTime Date);
// The local file for URL below Folder: Folder/host/path, the path decoded segment by segment (only
// %XX: "+" stays a plus sign), with "." and ".." segments dropped and "/", NUL, "\\" and "%&=?@" in a
// segment made "_" (every other character, ":" and "*" included, is kept); a segment longer than a
// file name may be is cut to its head, a hash of the whole and its extension. A last segment without
// a dot names a folder, and DefaultName is appended to a folder. Returns "" when no safe name below
// Folder can be made, a raw NUL in URL included (the caller must refuse the download).
String VyxWebCreateFileName(const String& Folder, const String& DefaultName, const String& URL, Boolean CreateDirs);
// Appends "\" / "/" (the names are the other way round from the characters, as callers expect).
String VyxWebAddSlash(const String& S);
String VyxWebAddBackSlash(const String& S);
String VyxWebDeleteSlash(const String& S);       // one trailing "\"
String VyxWebDeleteBackSlash(const String& S);   // one trailing "/"
String VyxWebDeleteFirstBackSlash(const String& S);  // one leading "/"
// A key for an URL: decoded, HTTP and FTP ones as scheme://host/path without the port, credentials
// and a trailing "/", the query kept on request.
String VyxWebGetWebFileURL(const String& URL, Boolean KeepQuery);
