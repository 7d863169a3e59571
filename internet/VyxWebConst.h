// Texts of the internet components.
#pragma once

// Fixed English captions, status words, units and error messages, held as constants so that a text
// can be named instead of typed again. Each is an inline constexpr pointer to a literal, so the
// header can be included by many source files without duplicate definitions, and no text is ever
// freed. None ends in a blank, so code that joins one to a value has to add its own separator.
inline constexpr const char* _strIdle = "Idle";
inline constexpr const char* _strProcessing = "Processing";
inline constexpr const char* _strCompleted = "Completed";
inline constexpr const char* _strError = "Error";
inline constexpr const char* _strNotConnected = "Not connected";
inline constexpr const char* _strDownload = "Download:";
inline constexpr const char* _strTransferRate = "Transfer rate:";
inline constexpr const char* _strTotalSize = "Total size:";
// In VCL-style captions the & marks the next letter as the keyboard shortcut; _strClose is the
// same word without it.
inline constexpr const char* _strCloseBtn = "&Close";
inline constexpr const char* _strCancel = "Cancel";
inline constexpr const char* _strKb = "Kb";
inline constexpr const char* _strKbs = "Kb/s";
inline constexpr const char* _strFrom = "from";
inline constexpr const char* _strConnecting = "Connecting";
inline constexpr const char* _strClose = "Close";
inline constexpr const char* _strCantGetDialParams = "Can't get dial params";
inline constexpr const char* _strZLibNotSupported = "ZLIB compression not supported";
inline constexpr const char* _strFindTemplateBadParam = "HTML FindTemplate: Bad param index";
inline constexpr const char* _strFindTemplateDeadlock = "HTML FindTemplate deadlock";
inline constexpr const char* _strUnsafeFileName = "Unsafe local file name";
// Offered for logging download events; the suite itself does not log.
inline constexpr const char* _LES_BEGIN_URL = "Begin download URL";
inline constexpr const char* _LES_END_URL = "End download URL";
inline constexpr const char* _LES_DOWNLOAD_ERROR = "Download error";
inline constexpr const char* _LES_HTTP_STATUS = "HTTP Status";
inline constexpr const char* _LES_GET_COOKIES = "Get cookies";
inline constexpr const char* _LES_POST = "Post params";
inline constexpr const char* _LES_REDIRECT = "Redirect to";
inline constexpr const char* _LES_DATA = "Data";
inline constexpr const char* _strBadType = "Bad result type";
inline constexpr const char* _strExcludedType = "Excluded file type";
