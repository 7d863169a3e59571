// Texts for HTTP status codes and WinInet error numbers.
#pragma once

#include <vector>

#include "SysUtils.h"

// Filled at package load: 20 HTTP rows from 504 down to 400, and 34 WinInet rows, 12001 to 12033
// and then 6.
// (Functions, so that the tables outlive the package's finalization.)
std::vector<Integer>& HTTP_ERROR_CODES();
std::vector<String>& HTTP_ERROR_STRINGS();
std::vector<Integer>& INET_ERROR_CODES();
std::vector<String>& INET_ERROR_STRINGS();

// The table text, else "HTTP Error: %d" / "Internet Error: %d".
String GetHTTPError(Integer Code);
String GetInternetError(Integer Code);

void VyxInetConstInitialize();
void VyxInetConstFinalize();
