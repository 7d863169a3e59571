// The system code page, Windows-1252: case tables, character classes, and conversions to and from
// UTF-8 and UTF-16 for the places where text leaves the suite (files, FreeType, X11, COM).
#pragma once

#include "System.h"

using UTF8String = std::string;  // UTF-8 bytes, as opposed to String's code-page bytes

// Character classes of a code-page byte, as flags.
enum TCharClassFlag : Byte {
  ccUpper = 1,   // an upper-case letter
  ccLower = 2,   // a lower-case letter
  ccAlpha = 4,   // a letter (upper, lower, or caseless such as 'ª' and 'º')
  ccDigit = 8,   // '0'..'9'
  ccSpace = 16,  // #9..#13, ' ', and the no-break space #$A0
  ccPunct = 32,  // a printable byte that is neither a letter, a digit nor a space
  ccCntrl = 64   // #0..#31, #127, and the bytes with no character (#$81 #$8D #$8F #$90 #$9D)
};

Byte CharClass1252(Char C);
Char CharUpper1252(Char C);  // 'é' -> 'É', 'ÿ' -> 'Ÿ', 'š' -> 'Š'; 'ß' and 'µ' unchanged
Char CharLower1252(Char C);
// Win32-style tests on the code page.
bool IsCharAlpha(Char C);
bool IsCharAlphaNumeric(Char C);
bool IsCharUpper(Char C);
bool IsCharLower(Char C);
bool IsCharDigit(Char C);
bool IsCharSpace(Char C);
bool IsCharPunct(Char C);
// In-place upper- and lower-casing of a buffer, as CharUpperBuff/CharLowerBuff.
void CharUpperBuff1252(char* Buf, size_t Len);
void CharLowerBuff1252(char* Buf, size_t Len);

// A code-page byte as UTF-16, and back. Bytes without a character (#$81 #$8D #$8F #$90 #$9D) map to
// the C1 control of the same number, as Windows does, so that every byte survives a round trip.
WideChar AnsiCharToWide(Char C);
// '?' when the character has no code-page form.
Char WideCharToAnsi(WideChar W);
bool WideCharToAnsiExact(WideChar W, Char& C);  // false when there is no code-page form

// Code page <-> UTF-16.
WideString AnsiToWide(const String& S);
String WideToAnsi(const WideString& S);  // '?' for each character with no code-page form

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes are read as code-page bytes; unpaired surrogates in UTF-16
// are written as U+FFFD.
WideString Utf8ToWide(const UTF8String& S);
UTF8String WideToUtf8(const WideString& S);
WideString UTF8Decode(const UTF8String& S);
UTF8String UTF8Encode(const WideString& S);
UTF8String UTF8Encode(const String& S);  // from the code page

// Code page <-> UTF-8. Utf8ToAnsi writes '?' for characters with no code-page form, and reads each byte
// that is not part of valid UTF-8 as a code-page byte, so a non-empty input never gives ''.
String Utf8ToAnsi(const UTF8String& S);
UTF8String AnsiToUtf8(const String& S);
// True when S is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const UTF8String& S);

// Buffer helpers in the manner of StringToWideChar/WideCharToString.
// Writes at most DestSize - 1 units and a terminating 0; returns Dest.
WideChar* StringToWideChar(const String& Source, WideChar* Dest, Integer DestSize);
String WideCharToString(const WideChar* Source);
String WideCharLenToString(const WideChar* Source, Integer SourceLen);
Integer WStrLen(const WideChar* Str);
