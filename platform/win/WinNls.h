// GetLocaleInfo and SetLocaleInfo for the thread locale. Reads come from a locale source behind a
// small interface (the C library's locale named by the environment, or fixed data in tests); writes go
// to an override store in the emulated registry (HKEY_CURRENT_USER\Control Panel\International),
// which the next read returns before the source's answer. The system's locales are never changed.
#pragma once

#include "WinBase.h"

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;

constexpr LCTYPE LOCALE_SLANGUAGE = 0x02, LOCALE_SABBREVLANGNAME = 0x03, LOCALE_ICOUNTRY = 0x05,
                 LOCALE_SCOUNTRY = 0x06, LOCALE_SABBREVCTRYNAME = 0x07, LOCALE_SLIST = 0x0C, LOCALE_IMEASURE = 0x0D,
                 LOCALE_SDECIMAL = 0x0E, LOCALE_STHOUSAND = 0x0F, LOCALE_SGROUPING = 0x10, LOCALE_IDIGITS = 0x11,
                 LOCALE_ILZERO = 0x12, LOCALE_SCURRENCY = 0x14, LOCALE_SINTLSYMBOL = 0x15,
                 LOCALE_SMONDECIMALSEP = 0x16, LOCALE_SMONTHOUSANDSEP = 0x17, LOCALE_SMONGROUPING = 0x18,
                 LOCALE_ICURRDIGITS = 0x19, LOCALE_ICURRENCY = 0x1B, LOCALE_INEGCURR = 0x1C, LOCALE_SDATE = 0x1D,
                 LOCALE_STIME = 0x1E, LOCALE_SSHORTDATE = 0x1F, LOCALE_SLONGDATE = 0x20, LOCALE_IDATE = 0x21,
                 LOCALE_ILDATE = 0x22, LOCALE_ITIME = 0x23, LOCALE_ICENTURY = 0x24, LOCALE_S1159 = 0x28,
                 LOCALE_S2359 = 0x29, LOCALE_SPOSITIVESIGN = 0x50, LOCALE_SNEGATIVESIGN = 0x51,
                 LOCALE_SENGLANGUAGE = 0x1001, LOCALE_STIMEFORMAT = 0x1003, LOCALE_ICALENDARTYPE = 0x1009,
                 LOCALE_IFIRSTDAYOFWEEK = 0x100C, LOCALE_IFIRSTWEEKOFYEAR = 0x100D, LOCALE_INEGNUMBER = 0x1010;

// The 38 items the sources answer.
extern const LCTYPE VyxLocaleItems[38];

LCID GetThreadLocale();
// The length with the zero, or the size needed when Size is 0; 0 with ERROR_INSUFFICIENT_BUFFER when
// Data is too small, ERROR_INVALID_FLAGS for an item no source answers.
int GetLocaleInfo(LCID Locale, LCTYPE LCType, char* Data, int Size);
// FALSE with ERROR_INVALID_FLAGS for the items Windows keeps read-only (language and country names,
// the international currency symbol), ERROR_INVALID_PARAMETER for a null value.
BOOL SetLocaleInfo(LCID Locale, LCTYPE LCType, const char* Data);
// The same as a string; false when the item cannot be read.
bool VyxGetLocaleInfo(LCTYPE LCType, String& Value);

class TVyxLocaleSource {
 public:
  virtual ~TVyxLocaleSource() = default;
  // The item in the Windows form, in the system code page; false for an item the source has no answer for.
  virtual bool Item(LCTYPE LCType, String& Value) = 0;
  // Stores a writable item (SetLocaleInfo has refused the read-only ones): by default in the
  // override store; false with the registry's error when it cannot be written.
  virtual bool Write(LCTYPE LCType, const String& Value);
};

// The C library's locale as the environment names it (LC_ALL, then each category's variable, then
// LANG), read at each call. Items Linux has no source for get the documented defaults of en-US:
// IDIGITS "2", ILZERO "1", INEGNUMBER "1", ICALENDARTYPE "1"; SLIST is ";" where the decimal
// separator is "," and "," elsewhere; SLONGDATE is "dddd, " and the short date with the month
// written out.
class TVyxLinuxLocale : public TVyxLocaleSource {
 public:
  bool Item(LCTYPE LCType, String& Value) override;
};

// Translations of the C library's forms, shared with the tests.
String VyxWindowsDatePicture(const String& StrftimeFormat);  // "%d.%m.%Y" -> "dd.MM.yyyy"
String VyxWindowsGrouping(const String& Bytes);             // "\3\3" -> "3;0", "\3\2" -> "3;2;0"

TVyxLocaleSource& VyxLocale();
// Installs Source (not owned; nullptr restores the machine's own) and returns the one before.
TVyxLocaleSource* VyxSetLocale(TVyxLocaleSource* Source);
