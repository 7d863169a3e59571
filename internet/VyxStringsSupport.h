// Searching, replacing and word functions on 8-bit strings.
//
// PosEx is the run-time library's (SysUtils.h), which behaves as the internet components expect.
// ReplaceStr lives in a namespace because the run-time library has a case-sensitive one of that name.
#pragma once

#include <initializer_list>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

namespace VyxStringsSupport {
// Replaces every occurrence of Find; the search runs in an upper-cased copy of S, so an upper-case
// Find matches in any case, and the text between matches keeps its case.
String ReplaceStr(const String& S, const String& Find, const String& Replacement);
}  // namespace VyxStringsSupport

String WUpperCase(const String& S);  // the whole code page
String DelSpace1(const String& S);   // every run of blanks becomes one blank
Integer WordCount(const String& S, const TSysCharSet& WordDelims);
Integer WordPosition(Integer N, const String& S, const TSysCharSet& WordDelims);  // 0 when fewer words
String ExtractWord(Integer N, const String& S, const TSysCharSet& WordDelims);    // empty when fewer
String CenterStr(const String& S, Integer Len);
String MakeStr(Char C, Integer N);
String GetYear();
// Name, or Name followed by 1, 2, ... : the first that is no line of List.
String CheckName(TStrings* List, const String& Name);
// Wraps every occurrence of each blank-separated word of Words (compared after WUpperCase) in
// Before ... After; the result is trimmed.
String SetHighLight(const String& S, const String& Words, const String& Before, const String& After);
Boolean IsAnyStr(const String& S, std::initializer_list<String> Values, Boolean IgnoreCase);
Boolean IsAnyStr(const String& S, const std::vector<String>& Values, Boolean IgnoreCase);
String VyxWebBufToStr(const void* Buf, Integer Len, Integer Offset);
// The characters of S for the operating system, or nullptr when S is empty.
const char* int_Ref(const String& S);
const char* int_RefA(const String& S, const char*& P);
inline void int_Free(const char*) {}
