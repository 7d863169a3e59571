// Strings and numbers with Delphi's meaning (1-based positions), Format, the format settings.
// Text is 8-bit Windows-1252 (CodePage.h); UpperCase/LowerCase/CompareText/SameText fold ASCII only,
// the Ansi* functions fold the whole code page.
#pragma once

#include <bitset>
#include <climits>
#include <initializer_list>
#include <vector>

#include "CodePage.h"
#include "System.h"

// Locale data for formatting and parsing. FormatSettings holds fixed English (United States) values
// that a program may change; the overloads taking a TFormatSettings use the one given instead.
struct TFormatSettings {
  String CurrencyString = "$";
  Byte CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  Byte NegCurrFormat = 0;   // 0 "($1)" ... 15 "(1 $)", as Windows numbers them
  Char ThousandSeparator = ',';
  Char DecimalSeparator = '.';
  Byte CurrencyDecimals = 2;
  Char DateSeparator = '/';
  Char TimeSeparator = ':';
  Char ListSeparator = ',';
  String ShortDateFormat = "M/d/yyyy";
  String LongDateFormat = "dddd, MMMM d, yyyy";
  String TimeAMString = "AM";
  String TimePMString = "PM";
  String ShortTimeFormat = "h:mm AMPM";
  String LongTimeFormat = "h:mm:ss AMPM";
  String ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  String LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
  String ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  String LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  Word TwoDigitYearCenturyWindow = 50;
};
extern TFormatSettings FormatSettings;

// A set of bytes, as Delphi's `set of AnsiChar`: TSysCharSet{'a', 'b'} or TSysCharSet::Range('0', '9').
struct TSysCharSet {
  std::bitset<256> Bits;
  TSysCharSet() = default;
  TSysCharSet(std::initializer_list<Char> Chars) {
    for (Char C : Chars) Bits.set(Byte(C));
  }
  static TSysCharSet Range(Char First, Char Last) {
    TSysCharSet S;
    for (int C = Byte(First); C <= Byte(Last); ++C) S.Bits.set(size_t(C));
    return S;
  }
  bool Contains(Char C) const { return Bits.test(Byte(C)); }
  TSysCharSet& Include(Char C) { Bits.set(Byte(C)); return *this; }
  TSysCharSet& Exclude(Char C) { Bits.reset(Byte(C)); return *this; }
  friend TSysCharSet operator+(TSysCharSet A, const TSysCharSet& B) { A.Bits |= B.Bits; return A; }
  friend TSysCharSet operator-(TSysCharSet A, const TSysCharSet& B) { A.Bits &= ~B.Bits; return A; }
  friend bool operator==(const TSysCharSet&, const TSysCharSet&) = default;
};
inline bool CharInSet(Char C, const TSysCharSet& CharSet) { return CharSet.Contains(C); }

// ---- System-level string routines (1-based) ----

Integer Length(const String& S);
Integer Length(const WideString& S);
void SetLength(String& S, Integer NewLength);  // new bytes are #0
void SetLength(WideString& S, Integer NewLength);
// Copy(S, Index, Count): an Index below 1 counts from 1, a range past the end is cut.
String Copy(const String& S, Integer Index, Integer Count = INT_MAX);
WideString Copy(const WideString& S, Integer Index, Integer Count = INT_MAX);
void Delete(String& S, Integer Index, Integer Count);  // nothing when Index is outside 1..Length
void Delete(WideString& S, Integer Index, Integer Count);
void Insert(const String& Source, String& S, Integer Index);  // Index clamped to 1..Length+1
void Insert(const WideString& Source, WideString& S, Integer Index);
Integer Pos(const String& Substr, const String& S);  // 0 when absent or Substr is empty
Integer Pos(const String& Substr, const String& S, Integer Offset);  // as PosEx
Integer Pos(Char C, const String& S);
Integer Pos(const WideString& Substr, const WideString& S);
Integer PosEx(const String& Substr, const String& S, Integer Offset = 1);  // 0 when Offset is out of range
String StringOfChar(Char Ch, Integer Count);
Char UpCase(Char C);  // ASCII only

// ---- Trimming, case, comparison ----

String Trim(const String& S);  // strips every byte <= ' ' at both ends
String TrimLeft(const String& S);
String TrimRight(const String& S);
WideString Trim(const WideString& S);
WideString TrimLeft(const WideString& S);
WideString TrimRight(const WideString& S);
String UpperCase(const String& S);  // ASCII a..z only
String LowerCase(const String& S);
String AnsiUpperCase(const String& S);  // the whole Windows-1252 page
String AnsiLowerCase(const String& S);
WideString WideUpperCase(const WideString& S);
WideString WideLowerCase(const WideString& S);
// <0, 0, >0. CompareStr by bytes, CompareText by bytes after ASCII upper-casing.
Integer CompareStr(const String& S1, const String& S2);
Integer CompareText(const String& S1, const String& S2);
Boolean SameStr(const String& S1, const String& S2);
Boolean SameText(const String& S1, const String& S2);
// Ansi comparisons fold with the code-page tables and order by the upper-cased bytes.
Integer AnsiCompareStr(const String& S1, const String& S2);
Integer AnsiCompareText(const String& S1, const String& S2);
Boolean AnsiSameStr(const String& S1, const String& S2);
Boolean AnsiSameText(const String& S1, const String& S2);
Integer AnsiPos(const String& Substr, const String& S);
Integer WideCompareText(const WideString& S1, const WideString& S2);
Boolean WideSameText(const WideString& S1, const WideString& S2);

// ---- StrUtils-style helpers ----

String LeftStr(const String& S, Integer Count);
String RightStr(const String& S, Integer Count);
String MidStr(const String& S, Integer Start, Integer Count);
String DupeString(const String& S, Integer Count);
String ReverseString(const String& S);
Boolean StartsStr(const String& SubText, const String& Text);
Boolean StartsText(const String& SubText, const String& Text);  // code-page case folding
Boolean EndsStr(const String& SubText, const String& Text);
Boolean EndsText(const String& SubText, const String& Text);
Boolean ContainsStr(const String& Text, const String& SubText);
Boolean ContainsText(const String& Text, const String& SubText);
Boolean AnsiStartsStr(const String& SubText, const String& Text);
Boolean AnsiStartsText(const String& SubText, const String& Text);
Boolean AnsiEndsStr(const String& SubText, const String& Text);
Boolean AnsiEndsText(const String& SubText, const String& Text);
Boolean AnsiContainsStr(const String& Text, const String& SubText);
Boolean AnsiContainsText(const String& Text, const String& SubText);
String AnsiReplaceStr(const String& Text, const String& FromText, const String& ToText);
String AnsiReplaceText(const String& Text, const String& FromText, const String& ToText);
String ReplaceStr(const String& Text, const String& FromText, const String& ToText);
String ReplaceText(const String& Text, const String& FromText, const String& ToText);
Integer AnsiIndexStr(const String& Text, std::initializer_list<String> Values);   // -1 when absent
Integer AnsiIndexText(const String& Text, std::initializer_list<String> Values);
Boolean AnsiMatchStr(const String& Text, std::initializer_list<String> Values);
Boolean AnsiMatchText(const String& Text, std::initializer_list<String> Values);

// ---- StringReplace ----

enum TReplaceFlag : Byte { rfReplaceAll = 1, rfIgnoreCase = 2 };
// Delphi's `set of TReplaceFlag`: {}, rfReplaceAll, rfReplaceAll | rfIgnoreCase, {rfReplaceAll, rfIgnoreCase}.
struct TReplaceFlags {
  Byte Bits = 0;
  constexpr TReplaceFlags() = default;
  constexpr TReplaceFlags(TReplaceFlag F) : Bits(F) {}
  constexpr TReplaceFlags(std::initializer_list<TReplaceFlag> Fs) {
    for (TReplaceFlag F : Fs) Bits |= F;
  }
  constexpr bool Contains(TReplaceFlag F) const { return (Bits & F) != 0; }
  friend constexpr TReplaceFlags operator|(TReplaceFlags A, TReplaceFlags B) {
    TReplaceFlags R;
    R.Bits = Byte(A.Bits | B.Bits);
    return R;
  }
  friend constexpr bool operator==(TReplaceFlags, TReplaceFlags) = default;
};
constexpr TReplaceFlags operator|(TReplaceFlag A, TReplaceFlag B) { return TReplaceFlags(A) | TReplaceFlags(B); }
// rfIgnoreCase compares with the code-page tables; matches never overlap, scanning left to right.
String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags);

// ---- Quoting, line breaks, delimiters ----

String QuotedStr(const String& S);                   // 'it''s'
String AnsiQuotedStr(const String& S, Char Quote);   // doubles Quote inside
// Reads a quoted string at Src (which must start with Quote), undoubling quotes; Src is left after the
// closing quote, or at the terminating #0 when it is missing. Returns '' when Src does not start with Quote.
String AnsiExtractQuotedStr(const char*& Src, Char Quote);
// What AnsiExtractQuotedStr reads from the start of S ("a" of "a"b), or S itself when that is empty.
String AnsiDequotedStr(const String& S, Char Quote);
enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
String AdjustLineBreaks(const String& S, TTextLineBreakStyle Style = tlbsCRLF);  // CR, LF, CR LF, LF CR -> one break
extern const char* const sLineBreak;  // "\r\n"
// Breaks Line into lines of at most MaxCol bytes at BreakChars, inserting BreakStr; quoted text is not broken.
String WrapText(const String& Line, const String& BreakStr, const TSysCharSet& BreakChars, Integer MaxCol);
String WrapText(const String& Line, Integer MaxCol = 45);
Integer LastDelimiter(const String& Delimiters, const String& S);  // 0 when none
Boolean IsDelimiter(const String& Delimiters, const String& S, Integer Index);
Boolean IsValidIdent(const String& Ident, Boolean AllowDots = false);
Boolean CompareMem(const void* P1, const void* P2, Integer Length);

// ---- PChar routines (null-terminated buffers) ----

String StrPas(const char* Str);
Cardinal StrLen(const char* Str);
char* StrEnd(const char* Str);
Integer StrComp(const char* Str1, const char* Str2);
Integer StrIComp(const char* Str1, const char* Str2);  // ASCII folding
Integer StrLComp(const char* Str1, const char* Str2, Cardinal MaxLen);
Integer StrLIComp(const char* Str1, const char* Str2, Cardinal MaxLen);
char* StrCopy(char* Dest, const char* Source);
char* StrLCopy(char* Dest, const char* Source, Cardinal MaxLen);  // Dest must hold MaxLen + 1 bytes
char* StrPCopy(char* Dest, const String& Source);
char* StrPLCopy(char* Dest, const String& Source, Cardinal MaxLen);
char* StrCat(char* Dest, const char* Source);
char* StrScan(const char* Str, Char C);
char* StrRScan(const char* Str, Char C);
char* StrPos(const char* Str1, const char* Str2);
char* StrUpper(char* Str);  // ASCII
char* StrLower(char* Str);

// ---- Integers ----

String IntToStr(Integer Value);
String IntToStr(Cardinal Value);
String IntToStr(Int64 Value);
String IntToStr(UInt64 Value);
String UIntToStr(UInt64 Value);
inline String IntToStr(long long Value) { return IntToStr(Int64(Value)); }
inline String IntToStr(unsigned long long Value) { return IntToStr(UInt64(Value)); }
// Upper-case hex, at least Digits digits. A negative Integer gives its 32-bit form, a negative Int64 its 64-bit form.
String IntToHex(Integer Value, Integer Digits);
String IntToHex(Cardinal Value, Integer Digits);
String IntToHex(Int64 Value, Integer Digits);
String IntToHex(UInt64 Value, Integer Digits);
inline String IntToHex(long long Value, Integer Digits) { return IntToHex(Int64(Value), Digits); }
inline String IntToHex(unsigned long long Value, Integer Digits) { return IntToHex(UInt64(Value), Digits); }
// Decimal with an optional sign, or hex after "$", "0x" or "0X"; blanks before the number are allowed.
// Raises EConvertError "'%s' is not a valid integer value" on anything else or on overflow.
Integer StrToInt(const String& S);
Integer StrToIntDef(const String& S, Integer Default);
Boolean TryStrToInt(const String& S, Integer& Value);
Int64 StrToInt64(const String& S);
Int64 StrToInt64Def(const String& S, Int64 Default);
Boolean TryStrToInt64(const String& S, Int64& Value);

// ---- Floating point ----

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
enum TFloatValue { fvExtended, fvCurrency };

// Decimal or exponent notation with DecimalSeparator; blanks around the number are allowed.
// Raises EConvertError "'%s' is not a valid floating point value".
Extended StrToFloat(const String& S);
Extended StrToFloat(const String& S, const TFormatSettings& AFormatSettings);
Extended StrToFloatDef(const String& S, Extended Default);
Extended StrToFloatDef(const String& S, Extended Default, const TFormatSettings& AFormatSettings);
Boolean TryStrToFloat(const String& S, Extended& Value);
Boolean TryStrToFloat(const String& S, Extended& Value, const TFormatSettings& AFormatSettings);
Boolean TryStrToFloat(const String& S, Double& Value);
Boolean TryStrToFloat(const String& S, Double& Value, const TFormatSettings& AFormatSettings);
Boolean TryStrToFloat(const String& S, Single& Value);
Boolean TryStrToFloat(const String& S, Single& Value, const TFormatSettings& AFormatSettings);

// FloatToStr is FloatToStrF(Value, ffGeneral, 15, 0): "0.1", "1E15", "1.5E-5", "-INF", "NAN".
String FloatToStr(Extended Value);
String FloatToStr(Extended Value, const TFormatSettings& AFormatSettings);
// ffGeneral: shortest of fixed and exponent with Precision significant digits (exponent when the
// exponent is >= Precision or < -4); ffExponent "d.dddE+dd" with Digits exponent digits (0..4);
// ffFixed/ffNumber: Digits decimals (ffNumber with thousand separators); ffCurrency: the currency forms.
// Every float text (this, Format's e f g n m, FormatFloat) starts from the exact binary value at 18
// significant digits and rounds that digit string once, ties away from zero: 2.675 to two decimals
// is "2.67", since the Double is 2.67499999...; a result of zero has no sign.
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& AFormatSettings);
// Picture formats: '0' digit, '#' optional digit, '.' decimal point, ',' thousands (anywhere left of the
// point), 'E+'/'E-'/'e+'/'e-' exponent, quoted '...' "..." literals, and up to three ';' sections
// (positive;negative;zero). The section follows the value's sign, and the zero section takes over
// when the value rounds to zero; an empty negative or zero section means the first, an empty first
// one FloatToStr. Every '0' after the point writes a digit, past the 18th too.
String FormatFloat(const String& Format, Extended Value);
String FormatFloat(const String& Format, Extended Value, const TFormatSettings& AFormatSettings);
String FormatCurr(const String& Format, Currency Value);
String FormatCurr(const String& Format, Currency Value, const TFormatSettings& AFormatSettings);

// ---- Currency ----

String CurrToStr(Currency Value);  // ffGeneral: "1.5", "-12", up to four decimals
String CurrToStr(Currency Value, const TFormatSettings& AFormatSettings);
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits);
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& AFormatSettings);
// Raises EConvertError "'%s' is not a valid floating point value" (also when out of Currency's range).
Currency StrToCurr(const String& S);
Currency StrToCurr(const String& S, const TFormatSettings& AFormatSettings);
Currency StrToCurrDef(const String& S, Currency Default);
Currency StrToCurrDef(const String& S, Currency Default, const TFormatSettings& AFormatSettings);
Boolean TryStrToCurr(const String& S, Currency& Value);
Boolean TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& AFormatSettings);
Currency FloatToCurr(Extended Value);  // raises EConvertError when out of range
Extended CurrToFloat(Currency Value);

// ---- Format ----

// Delphi's Format: "%" [index ":"] ["-"] [width] ["." prec] type, where index, width and prec may be
// "*" (taken from the arguments); types d u x e f g n m p s, in either case, and "%%". f, n and m
// show up to 18 digits left of the point, and the general form beyond.
// A specifier that does not fit its argument raises EConvertError "Format '%s' invalid or incompatible
// with argument", a missing one "No argument for format '%s'". A Variant argument is converted to what
// the specifier asks for.
String Format(const String& Fmt, TVarRecs Args);
String Format(const String& Fmt, TVarRecs Args, const TFormatSettings& AFormatSettings);
void FmtStr(String& Result, const String& Fmt, TVarRecs Args);

// Obsolete: Format converts Variant arguments itself and no longer calls this pointer. It stays
// declared while Variants.cpp still sets it.
struct TVyxFormatVariantArg {
  TVarRec::TKind Kind = TVarRec::vtAnsiString;
  Int64 Int = 0;
  Extended Ext = 0;
  String Str;
};
extern bool (*VyxFormatVariantArg)(const Variant& V, TVyxFormatVariantArg& Out);

// ---- Booleans ----

// UseBoolStrs false gives "-1"/"0", true the first entries of TrueBoolStrs/FalseBoolStrs ("True"/"False").
String BoolToStr(Boolean B, Boolean UseBoolStrs = false);
// Accepts the texts of TrueBoolStrs/FalseBoolStrs (case-insensitively) and any number (non-zero is true).
// Raises EConvertError "'%s' is not a valid boolean value".
Boolean StrToBool(const String& S);
Boolean StrToBoolDef(const String& S, Boolean Default);
Boolean TryStrToBool(const String& S, Boolean& Value);
extern std::vector<String> TrueBoolStrs;   // {"True"}
extern std::vector<String> FalseBoolStrs;  // {"False"}
