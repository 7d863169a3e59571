// Floating-point and currency text, and Format.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "SysUtils.h"
#include "Variants.h"

// Overloads without an FS parameter pass this global on at the time of the call, so a change to it
// affects their next result; the overloads with FS read just the settings they are given.
TFormatSettings FormatSettings;
bool (*VyxFormatVariantArg)(const Variant& V, TVyxFormatVariantArg& Out) = nullptr;

namespace {

// A decimal value 0.d1d2d3... * 10**Exponent, as FloatToText works on it.
struct TFloatRec {
  // Places the decimal point relative to Digits: 123.45 is "12345" with Exponent 3, and 0.00123 is
  // "123" with Exponent -2.
  Integer Exponent = 0;
  bool Negative = false;
  // Digits stays empty for these two as well, so they have to be tested before empty digits are
  // taken to mean zero.
  bool Nan = false, Inf = false;
  String Digits;  // no leading or trailing zeros; empty for zero
};

// The digits are read as a fraction after "0.", so dropping zeros at the end leaves both the value
// and Exponent as they were.
void StripTrailingZeros(TFloatRec& R) {
  while (!R.Digits.empty() && R.Digits.back() == '0') R.Digits.pop_back();
  // Zero has this one form. It also covers values that round away: -0.001 to two decimals loses
  // its digits and its sign, and prints as 0.00.
  if (R.Digits.empty()) {
    R.Exponent = 0;
    R.Negative = false;  // nothing prints as "-0"
  }
}

// Rounds to Keep significant digits, ties away from zero (a digit-string rounding, as Delphi does).
void RoundDigits(TFloatRec& R, Integer Keep) {
  if (Integer(R.Digits.size()) <= Keep) return;
  // Even the first dropped position lies before the first stored digit, so the value is under a
  // tenth of the last kept place and becomes zero. 0.004 to one decimal is "4" with Exponent -2,
  // which makes Keep -1.
  if (Keep < 0) {
    R.Digits.clear();
  } else {
    // Keep may be 0, when the first digit alone decides: 0.06 to one decimal is "6" with Exponent
    // -1, rounds up past the empty string and becomes "1" with Exponent 0, which is 0.1.
    bool up = R.Digits[size_t(Keep)] >= '5';
    R.Digits.resize(size_t(Keep));
    if (up) {
      // The carry runs left through the nines. When it passes the first digit, a new leading 1
      // moves the point: 9.99 to two digits goes "99", "00", "100" with Exponent 2, and the strip
      // below leaves "1", which is 10.
      int i = Keep - 1;
      while (i >= 0 && R.Digits[size_t(i)] == '9') R.Digits[size_t(i--)] = '0';
      if (i >= 0) {
        ++R.Digits[size_t(i)];
      } else {
        R.Digits.insert(R.Digits.begin(), '1');
        ++R.Exponent;
      }
    }
  }
  // Rounding can leave zeros at the end or no digits at all; the text builders rely on neither
  // being stored.
  StripTrailingZeros(R);
}

// The one digit generator of every float format: the exact binary value to 18 significant digits,
// then one digit-string rounding (ties away from zero) to Precision significant digits or Decimals
// digits after the point, whichever keeps fewer. So 2.675 to two decimals is 2.67: the Double is
// 2.67499999999999982...; Decimals 9999 means no limit after the point.
TFloatRec FloatToDecimal(Extended V, Integer Precision, Integer Decimals) {
  TFloatRec R;
  if (std::isnan(V)) {
    R.Nan = true;
    return R;
  }
  R.Negative = std::signbit(V);
  if (std::isinf(V)) {
    R.Inf = true;
    return R;
  }
  V = std::fabs(V);
  if (V == 0) {
    // A negative zero loses its sign here, because this path returns before the stripping that
    // would otherwise clear it.
    R.Negative = false;
    return R;
  }
  Precision = std::clamp(Precision, 1, 18);
  char buf[64];
  // One digit before the point and 17 after it make the 18 significant digits. The output does not
  // depend on the locale, and the terminator written next is needed by strchr and atoi.
  auto res = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::scientific, 17);
  *res.ptr = 0;
  char* e = std::strchr(buf, 'e');
  for (char* p = buf; p < e; ++p)
    if (*p != '.') R.Digits += *p;
  // Scientific text has one digit before the point and this record has none, hence the 1: 2.5 is
  // written with exponent 0 and stored as "25" with Exponent 1.
  R.Exponent = Integer(std::atoi(e + 1)) + 1;
  StripTrailingZeros(R);
  if (R.Digits.empty()) return R;
  Integer keep = Precision;
  // Exponent counts the digits before the point, so adding Decimals gives the digits to keep:
  // 1234.567 to two decimals keeps 4 + 2 = 6. The sum can be zero or negative for small values,
  // which RoundDigits handles.
  if (Decimals < 9999) keep = Integer(std::min<Int64>(keep, Int64(R.Exponent) + Decimals));
  RoundDigits(R, keep);
  return R;
}

// Works on the scaled integer alone, so no binary fraction enters: a tie such as 0.125 to two
// decimals is a true tie and becomes 0.13.
TFloatRec CurrToDecimal(Currency C, Integer Decimals) {
  TFloatRec R;
  R.Negative = C.Raw < 0;
  // Negating as unsigned gives the right magnitude for the lowest Int64 too, which has no positive
  // counterpart.
  UInt64 mag = C.Raw < 0 ? UInt64(0) - UInt64(C.Raw) : UInt64(C.Raw);
  if (mag) {
    R.Digits = std::to_string(mag);
    // Raw counts ten-thousandths, so the point sits four digits from the right: Raw 12345 has five
    // digits and gives Exponent 1, which is 1.2345, while Raw 5 gives -3, which is 0.0005.
    R.Exponent = Integer(R.Digits.size()) - 4;
  }
  StripTrailingZeros(R);
  // Four decimals are all that Raw holds, so a larger request keeps every digit and FixedText adds
  // the zeros.
  if (!R.Digits.empty()) RoundDigits(R, R.Exponent + std::min(Decimals, 4));
  return R;
}

String Special(const TFloatRec& R) {
  if (R.Nan) return "NAN";
  return R.Negative ? "-INF" : "INF";
}

// MinDigits pads with zeros but does not cut: 5 with three digits and a plus sign gives "+005",
// and -12 with none gives "-12".
String ExponentText(Integer E, Integer MinDigits, bool PlusSign) {
  String R;
  if (E < 0) R += '-';
  else if (PlusSign) R += '+';
  String d = std::to_string(E < 0 ? -E : E);
  if (Integer(d.size()) < MinDigits) R.append(size_t(MinDigits) - d.size(), '0');
  return R + d;
}

String InsertThousands(const String& Int, Char Sep) {
  // A separator of zero turns grouping off.
  if (!Sep || Int.size() <= 3) return Int;
  String R;
  // The first group takes the one to three digits left over, so the others are full: "1234567"
  // starts with one digit and becomes 1, 234 and 567.
  size_t lead = Int.size() % 3;
  if (lead == 0) lead = 3;
  R.append(Int, 0, lead);
  for (size_t i = lead; i < Int.size(); i += 3) {
    R += Sep;
    R.append(Int, i, 3);
  }
  return R;
}

// Integer part and Digits decimals of R, without sign.
String FixedText(const TFloatRec& R, Integer Digits, bool Thousands, const TFormatSettings& FS) {
  String ip;
  // A value below 1 still gets a single 0 before the point.
  if (R.Exponent <= 0 || R.Digits.empty()) {
    ip = "0";
  } else {
    // Stripped zeros have to be put back: 1200 is stored as "12" with Exponent 4.
    for (Integer i = 0; i < R.Exponent; ++i) ip += i < Integer(R.Digits.size()) ? R.Digits[size_t(i)] : '0';
  }
  if (Thousands) ip = InsertThousands(ip, FS.ThousandSeparator);
  if (Digits <= 0) return ip;
  ip += FS.DecimalSeparator;
  for (Integer i = 0; i < Digits; ++i) {
    // k is negative for the zeros right after the point: 0.05 is "5" with Exponent -1, so two
    // decimals read positions -1 and 0 and give "05". Digits beyond the request are cut, so R must
    // have been rounded to this number of decimals before.
    Integer k = R.Exponent + i;
    ip += (k >= 0 && k < Integer(R.Digits.size())) ? R.Digits[size_t(k)] : '0';
  }
  return ip;
}

String GeneralText(const TFloatRec& R, Integer Precision, Integer ExpDigits, const TFormatSettings& FS) {
  if (R.Digits.empty()) return "0";
  String s = R.Negative ? "-" : "";
  // Plain notation covers Exponent -3 up to Precision: 0.0001 stays plain, 0.00001 becomes 1E-5,
  // and with 15 digits 1e15 has Exponent 16 and becomes 1E15.
  if (R.Exponent > Precision || R.Exponent < -3) {
    s += R.Digits[0];
    if (R.Digits.size() > 1) {
      s += FS.DecimalSeparator;
      s.append(R.Digits, 1, String::npos);
    }
    // One digit now stands before the separator, so the printed exponent is one less than the
    // stored one.
    return s + "E" + ExponentText(R.Exponent - 1, std::clamp(ExpDigits, 0, 4), false);
  }
  if (R.Exponent <= 0) {
    s += '0';
    s += FS.DecimalSeparator;
    s.append(size_t(-R.Exponent), '0');
    return s + R.Digits;
  }
  for (Integer i = 0; i < R.Exponent; ++i) s += i < Integer(R.Digits.size()) ? R.Digits[size_t(i)] : '0';
  // A separator is written just when fraction digits remain, so whole numbers end without one.
  if (Integer(R.Digits.size()) > R.Exponent) {
    s += FS.DecimalSeparator;
    s.append(R.Digits, size_t(R.Exponent), String::npos);
  }
  return s;
}

// Num comes without a sign; the chosen pattern places the minus or the parentheses. A format
// number outside the listed cases gets the same layout as 0.
String CurrencyText(const String& Num, bool Negative, const TFormatSettings& FS) {
  const String& c = FS.CurrencyString;
  if (!Negative) {
    switch (FS.CurrencyFormat) {
      case 1: return Num + c;
      case 2: return c + " " + Num;
      case 3: return Num + " " + c;
      default: return c + Num;
    }
  }
  switch (FS.NegCurrFormat) {
    case 1: return "-" + c + Num;
    case 2: return c + "-" + Num;
    case 3: return c + Num + "-";
    case 4: return "(" + Num + c + ")";
    case 5: return "-" + Num + c;
    case 6: return Num + "-" + c;
    case 7: return Num + c + "-";
    case 8: return "-" + Num + " " + c;
    case 9: return "-" + c + " " + Num;
    case 10: return Num + " " + c + "-";
    case 11: return c + " " + Num + "-";
    case 12: return c + " -" + Num;
    case 13: return Num + "- " + c;
    case 14: return "(" + c + " " + Num + ")";
    case 15: return "(" + Num + " " + c + ")";
    default: return "(" + c + Num + ")";
  }
}

// The common tail of FloatToStrF and CurrToStrF once the value is decimal.
// Fixed forms fall back to the general one when the integer part has more than Precision digits.
String RecToText(TFloatRec R, TFloatFormat Format, Integer Precision, Integer Digits, const TFormatSettings& FS) {
  if (R.Nan || R.Inf) return Special(R);
  switch (Format) {
    case ffExponent: {
      String s = R.Negative ? "-" : "";
      String d = R.Digits.empty() ? String("0") : R.Digits;
      // The digits were rounded to Precision before this, so the resize fills up the stripped
      // zeros: 1.5 at four digits becomes "1500" and prints as 1.500 plus its exponent.
      d.resize(size_t(std::max(Precision, 1)), '0');
      s += d[0];
      if (d.size() > 1) {
        s += FS.DecimalSeparator;
        s.append(d, 1, String::npos);
      }
      // Zero has a stored Exponent of 0, and subtracting 1 would print it as E-1, so it is handled
      // apart.
      return s + "E" + ExponentText(R.Digits.empty() ? 0 : R.Exponent - 1, std::clamp(Digits, 0, 4), true);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      Digits = std::clamp(Digits, 0, 18);
      // This fallback leaves out grouping and the currency string. It protects against printing
      // integer digits that the requested precision does not cover.
      if (R.Exponent > Precision) return GeneralText(R, Precision, 0, FS);
      String n = FixedText(R, Digits, Format != ffFixed, FS);
      if (Format == ffCurrency) return CurrencyText(n, R.Negative, FS);
      return R.Negative ? "-" + n : n;
    }
    default:
      return GeneralText(R, Precision, Digits, FS);
  }
}

}  // namespace

// ---- FloatToStr, FloatToStrF ----

String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& FS) {
  Precision = std::clamp(Precision, 1, 18);
  // Digits means decimals for the three fixed forms and the least number of exponent digits for
  // the other forms, which must therefore not be rounded at that place.
  Integer decimals = (Format == ffFixed || Format == ffNumber || Format == ffCurrency) ? std::clamp(Digits, 0, 18) : 9999;
  return RecToText(FloatToDecimal(Value, Precision, decimals), Format, Precision, Digits, FS);
}
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
  return FloatToStrF(Value, Format, Precision, Digits, FormatSettings);
}
// Fifteen digits hide the binary error of a Double: 0.1 prints as 0.1, where 18 digits would show
// 0.100000000000000006.
String FloatToStr(Extended Value, const TFormatSettings& FS) { return FloatToStrF(Value, ffGeneral, 15, 0, FS); }
String FloatToStr(Extended Value) { return FloatToStr(Value, FormatSettings); }

// ---- Currency text ----

String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& FS) {
  if (Format == ffExponent || Format == ffGeneral)
    return FloatToStrF(Extended(Value.Raw) / 10000, Format, 18, Digits, FS);
  // Raw has at most 19 digits, four of them decimals, so the integer part cannot exceed a
  // precision of 19 and the fallback to general notation does not occur.
  return RecToText(CurrToDecimal(Value, std::clamp(Digits, 0, 18)), Format, 19, Digits, FS);
}
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits) {
  return CurrToStrF(Value, Format, Digits, FormatSettings);
}
String CurrToStr(Currency Value, const TFormatSettings& FS) {
  // Neither end of the Currency range reaches exponent notation: the smallest step, 0.0001, has
  // Exponent -3, and the largest values have 15 integer digits against a precision of 19.
  return RecToText(CurrToDecimal(Value, 4), ffGeneral, 19, 0, FS);
}
String CurrToStr(Currency Value) { return CurrToStr(Value, FormatSettings); }
Extended CurrToFloat(Currency Value) { return Extended(Value.Raw) / 10000; }

// ---- Parsing ----

namespace {
// A decimal number: optional sign, digits with at most one separator, optional exponent; blanks around.
struct TDecimal {
  bool Negative = false;
  // Empty means zero. At most 40 digits are kept, and later ones are dropped without rounding.
  String Digits;     // significant digits, leading zeros removed
  Int64 Exponent = 0;  // value = 0.Digits * 10**Exponent
  bool Inf = false, Nan = false;
};

// Fields are set but not reset, so D must be freshly constructed. DecSep is the one separator
// accepted; thousands separators make the parse fail.
bool ParseDecimal(const String& S, Char DecSep, TDecimal& D) {
  size_t i = 0, n = S.size();
  while (i < n && Byte(S[i]) <= ' ') ++i;
  while (n > i && Byte(S[n - 1]) <= ' ') --n;
  if (i < n && (S[i] == '+' || S[i] == '-')) D.Negative = S[i++] == '-';
  String rest = S.substr(i, n - i);
  if (SameText(rest, "INF")) return D.Inf = true;
  // A signed "-NAN" is not matched here and then fails for lack of digits; "+NAN" passes.
  if (SameText(rest, "NAN") && !D.Negative) return D.Nan = true;
  bool any = false, point = false;
  // Becomes the exponent before any written one is added: "120.5" counts 3 digits, and "0.0012"
  // counts down to -2 with Digits "12".
  Int64 intDigits = 0;
  for (; i < n; ++i) {
    Char c = S[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (D.Digits.empty() && c == '0') {
        if (point) --intDigits;  // leading zero after the point shifts the exponent
        continue;
      }
      if (D.Digits.size() < 40) D.Digits += c;
      if (!point) ++intDigits;  // digits past the 40 kept still count for the magnitude
    } else if (c == DecSep && !point) {
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is needed on either side of the separator, so "5." and ".5" pass, while a
  // lone separator or "e5" does not.
  if (!any) return false;
  Int64 exp = 0;
  // Whatever stopped the digit loop has to be an exponent that runs to the end of the text; a
  // blank inside the number or a second separator fails here.
  if (i < n) {
    if (S[i] != 'e' && S[i] != 'E') return false;
    ++i;
    bool eneg = false;
    if (i < n && (S[i] == '+' || S[i] == '-')) eneg = S[i++] == '-';
    if (i >= n) return false;
    for (; i < n; ++i) {
      if (S[i] < '0' || S[i] > '9') return false;
      // Growth stops once the value has six digits, so a very long exponent cannot overflow and
      // still lies far outside the range of Extended.
      if (exp < 100000) exp = exp * 10 + (S[i] - '0');
    }
    if (eneg) exp = -exp;
  }
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
  D.Exponent = intDigits + exp;
  return true;
}

bool ToExtended(const TDecimal& D, Extended& V) {
  if (D.Nan) {
    V = std::numeric_limits<Extended>::quiet_NaN();
    return true;
  }
  if (D.Inf) {
    V = D.Negative ? -std::numeric_limits<Extended>::infinity() : std::numeric_limits<Extended>::infinity();
    return true;
  }
  const Extended zero = D.Negative ? -0.0L : 0.0L;  // "-0" keeps its sign
  if (D.Digits.empty()) {
    V = zero;
    return true;
  }
  // The range ends near 1.19e4932, which is 0.119 times 10 to the 4933 in this form, so a larger
  // Exponent must fail. Values far below the range become a signed zero instead of failing.
  if (D.Exponent > 4933) return false;
  if (D.Exponent < -4960) {
    V = zero;
    return true;
  }
  // The text is rebuilt with '.', which from_chars expects whatever separator the user's settings
  // have.
  String t = "0." + D.Digits + "e" + std::to_string(D.Exponent);
  Extended v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars reports overflow and underflow with the same code, so the sign of Exponent tells
  // them apart: too large is a failure, too small is zero.
  if (r.ec == std::errc::result_out_of_range) {
    if (D.Exponent > 0) return false;
    v = 0;  // underflow, signed below
  } else if (r.ec != std::errc()) {
    return false;
  }
  V = D.Negative ? -v : v;
  return true;
}

// Exact decimal to Currency, ties to even as the run-time's currency arithmetic rounds.
bool ToCurrency(const TDecimal& D, Currency& C) {
  if (D.Nan || D.Inf) return false;
  if (D.Digits.empty()) {
    C = Currency();
    return true;
  }
  // 1.23456 has Exponent 1, so five digits go into the scaled value as 12345, and the dropped 6
  // rounds it to 12346, which is 1.2346.
  Int64 intLen = D.Exponent + 4;  // digits that land left of the scaled point
  // More than 19 digits cannot fit an Int64. Returning here also bounds the loop below for huge
  // exponents.
  if (intLen > 19) return false;
  UInt64 v = 0;
  for (Int64 k = 0; k < intLen; ++k) {
    UInt64 d = k < Int64(D.Digits.size()) ? UInt64(D.Digits[size_t(k)] - '0') : 0;
    // Checks before multiplying that v * 10 + d stays within 2 to the 63rd, the magnitude of the
    // lowest Int64. The limit for the actual sign is applied after rounding.
    if (v > (UInt64(std::numeric_limits<Int64>::max()) + 1 - d) / 10) return false;
    v = v * 10 + d;
  }
  // Rounding from the dropped digits.
  if (intLen < Int64(D.Digits.size())) {
    size_t first = size_t(std::max<Int64>(intLen, 0));
    // With intLen negative, a zero stands between the scaled point and the first digit, so the
    // value is below a tenth of one unit and must not round up.
    Char f = intLen < 0 ? '0' : D.Digits[first];
    bool rest = false;
    for (size_t k = first + (intLen < 0 ? 0 : 1); k < D.Digits.size(); ++k)
      if (D.Digits[k] != '0') rest = true;
    if (intLen < 0) {
      f = '0';
      rest = true;
    }
    // A 5 with nothing behind it goes to the even neighbour: 0.00005 stays at 0 and 0.00015 goes
    // from 1 unit to 2, which is 0.0002. Any nonzero digit after the 5 rounds up.
    if (f > '5' || (f == '5' && (rest || (v & 1)))) ++v;
  }
  UInt64 limit = D.Negative ? UInt64(std::numeric_limits<Int64>::max()) + 1 : UInt64(std::numeric_limits<Int64>::max());
  if (v > limit) return false;
  // The negation is done as unsigned so that a magnitude of 2 to the 63rd gives the lowest Int64
  // without signed overflow.
  C = Currency::FromRaw(D.Negative ? Int64(UInt64(0) - v) : Int64(v));
  return true;
}

[[noreturn]] void RaiseInvalidFloat(const String& S) {
  throw EConvertError("'%s' is not a valid floating point value", {S});
}
}  // namespace

// Parses into a local first, so Value keeps its old content on failure; the narrower overloads
// keep this too.
Boolean TryStrToFloat(const String& S, Extended& Value, const TFormatSettings& FS) {
  TDecimal D;
  Extended v;
  if (!ParseDecimal(S, FS.DecimalSeparator, D) || !ToExtended(D, v)) return false;
  Value = v;
  return true;
}
Boolean TryStrToFloat(const String& S, Extended& Value) { return TryStrToFloat(S, Value, FormatSettings); }
Boolean TryStrToFloat(const String& S, Double& Value, const TFormatSettings& FS) {
  Extended v;
  if (!TryStrToFloat(S, v, FS)) return false;
  // The range is tested before narrowing, so a finite number too large for Double is a failure and
  // does not turn into infinity. Text that says INF passes as infinity.
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<Double>::max()) return false;
  Value = Double(v);
  return true;
}
Boolean TryStrToFloat(const String& S, Double& Value) { return TryStrToFloat(S, Value, FormatSettings); }
Boolean TryStrToFloat(const String& S, Single& Value, const TFormatSettings& FS) {
  Extended v;
  if (!TryStrToFloat(S, v, FS)) return false;
  // Same test with the smaller range: "1e39" is a valid Double but fails here, as Single ends near
  // 3.4e38.
  if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<Single>::max()) return false;
  Value = Single(v);
  return true;
}
Boolean TryStrToFloat(const String& S, Single& Value) { return TryStrToFloat(S, Value, FormatSettings); }
Extended StrToFloat(const String& S, const TFormatSettings& FS) {
  Extended v;
  if (!TryStrToFloat(S, v, FS)) RaiseInvalidFloat(S);
  return v;
}
Extended StrToFloat(const String& S) { return StrToFloat(S, FormatSettings); }
Extended StrToFloatDef(const String& S, Extended Default, const TFormatSettings& FS) {
  Extended v;
  // Default is returned for malformed text and for numbers out of range alike.
  return TryStrToFloat(S, v, FS) ? v : Default;
}
Extended StrToFloatDef(const String& S, Extended Default) { return StrToFloatDef(S, Default, FormatSettings); }

Boolean TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& FS) {
  TDecimal D;
  // Goes from decimal text to the scaled integer without a floating-point step, so "0.1" is exact.
  // INF and NAN parse but are refused by ToCurrency, and Value is unchanged on failure.
  return ParseDecimal(S, FS.DecimalSeparator, D) && ToCurrency(D, Value);
}
Boolean TryStrToCurr(const String& S, Currency& Value) { return TryStrToCurr(S, Value, FormatSettings); }
Currency StrToCurr(const String& S, const TFormatSettings& FS) {
  Currency c;
  if (!TryStrToCurr(S, c, FS)) RaiseInvalidFloat(S);
  return c;
}
Currency StrToCurr(const String& S) { return StrToCurr(S, FormatSettings); }
Currency StrToCurrDef(const String& S, Currency Default, const TFormatSettings& FS) {
  Currency c;
  return TryStrToCurr(S, c, FS) ? c : Default;
}
Currency StrToCurrDef(const String& S, Currency Default) { return StrToCurrDef(S, Default, FormatSettings); }

Currency FloatToCurr(Extended Value) {
  // Rounding to four decimals happens here, with ties away from zero. ToCurrency then finds no
  // digits to drop, so its ties-to-even rule does not come into play, unlike when text is
  // converted.
  TFloatRec R = FloatToDecimal(Value, 18, 4);
  TDecimal D;
  D.Negative = R.Negative;
  D.Nan = R.Nan;
  D.Inf = R.Inf;
  D.Digits = R.Digits;
  D.Exponent = R.Exponent;
  Currency c;
  // Raised for NaN, infinity and values beyond the Currency range.
  if (!ToCurrency(D, c)) throw EConvertError("%s is not a valid currency value", {FloatToStr(Value)});
  return c;
}

// ---- FormatFloat ----

namespace {

struct TSection {
  String Text;
  bool HasDigits = false;
};

// Splits at each ';' outside quotes into at most three sections, dropping the text from a third
// ';' on. The quotes stay in the sections because Analyse and Render use them to recognise literal
// text. An empty format gives one empty section.
std::vector<String> SplitSections(const String& F) {
  std::vector<String> out(1);
  Char quote = 0;
  for (Char c : F) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      if (out.size() == 3) break;
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

struct TPicture {
  Integer IntPlaces = 0;   // '0' and '#' before the point
  Integer IntZeros = 0;    // placeholders from the first '0' to the point
  // MaxDec counts all placeholders after the point, and MinDec reaches to the last '0' among them:
  // "0.0#0#" has MaxDec 4 and MinDec 3.
  Integer MinDec = 0, MaxDec = 0;
  bool Thousands = false, Sci = false, SciPlus = false, Point = false;
  Integer ExpDigits = 0;
  bool AnyPlaceholder = false;
};

TPicture Analyse(const String& F) {
  TPicture P;
  Char quote = 0;
  bool firstZero = false;
  for (size_t i = 0; i < F.size(); ++i) {
    Char c = F[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (P.Sci) {
      // After the exponent, '0' and '#' no longer count as places; the quotes are still followed
      // so that a closing one is recognised.
      continue;
    } else if (c == '0' || c == '#') {
      P.AnyPlaceholder = true;
      if (!P.Point) {
        ++P.IntPlaces;
        if (c == '0') firstZero = true;
        // Once a '0' has appeared, later '#' places count as zeros too: "#0##" has IntPlaces 4 and
        // IntZeros 3.
        if (firstZero) ++P.IntZeros;
      } else {
        ++P.MaxDec;
        if (c == '0') P.MinDec = P.MaxDec;
      }
    } else if (c == '.') {
      P.Point = true;
    } else if (c == ',') {
      if (!P.Point) P.Thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < F.size() && (F[i + 1] == '+' || F[i + 1] == '-')) {
      P.Sci = true;
      P.SciPlus = F[i + 1] == '+';
      for (size_t k = i + 2; k < F.size() && F[k] == '0'; ++k) ++P.ExpDigits;
      P.ExpDigits = std::min(P.ExpDigits, 4);
    }
  }
  return P;  // every '0' after the point writes a digit, past the 18th too
}

// A scientific picture fixes the number of significant digits, so "0.00E+00" rounds to 3. Other
// pictures fix the place after the point, however large the value is.
TFloatRec RoundFor(const TPicture& P, Extended V) {
  if (P.Sci) return FloatToDecimal(V, std::clamp(std::max(P.IntPlaces, 1) + P.MaxDec, 1, 18), 9999);
  return FloatToDecimal(V, 18, P.MaxDec);
}

// First builds the integer and decimal digits as strings, then walks the format and deals them out
// to its placeholders. R must already be rounded with RoundFor for the same picture, since surplus
// decimals are cut here.
String Render(const String& F, const TPicture& P, TFloatRec R, bool WithSign, const TFormatSettings& FS) {
  String ip, dp;
  Integer exp10 = 0;
  if (P.Sci) {
    Integer ints = std::max(P.IntPlaces, 1);
    // The mantissa takes as many integer digits as there are places: 12345 in "00.0E+0" is rounded
    // to "123" with Exponent 5, so it prints 12.3 with exponent 5 - 2 = 3.
    if (!R.Digits.empty()) exp10 = R.Exponent - ints;
    for (Integer i = 0; i < ints; ++i) ip += i < Integer(R.Digits.size()) ? R.Digits[size_t(i)] : '0';
    for (Integer i = ints; i < Integer(R.Digits.size()) && Integer(dp.size()) < P.MaxDec; ++i) dp += R.Digits[size_t(i)];
    if (Integer(dp.size()) < P.MinDec) dp.append(size_t(P.MinDec) - dp.size(), '0');
    // Leading zeros of the mantissa only where '0' asks for them.
    size_t strip = 0;
    while (strip + 1 < ip.size() && ip[strip] == '0' && Integer(ip.size() - strip) > P.IntZeros) ++strip;
    ip.erase(0, strip);
    // Without a '0' before the point, a lone zero is left out of the mantissa.
    if (P.IntZeros == 0 && ip == "0") ip.clear();
  } else {
    for (Integer i = 0; i < R.Exponent; ++i) ip += i < Integer(R.Digits.size()) ? R.Digits[size_t(i)] : '0';
    for (Integer i = 0; i < P.MaxDec; ++i) {
      Integer k = R.Exponent + i;
      dp += (k >= 0 && k < Integer(R.Digits.size())) ? R.Digits[size_t(k)] : '0';
    }
    // A value below 1 has no integer digits yet, so this decides whether a zero shows: 0.5 is 0.50
    // in "0.00" and .50 in "#.00".
    if (Integer(ip.size()) < P.IntZeros) ip.insert(0, size_t(P.IntZeros) - ip.size(), '0');
  }
  while (Integer(dp.size()) > P.MinDec && dp.back() == '0') dp.pop_back();
  // Grouping comes after the zero fill, so the added zeros are grouped as well: 12 in "0,000"
  // gives 0,012 with a comma as separator.
  if (P.Thousands) ip = InsertThousands(ip, FS.ThousandSeparator);

  // The sign precedes the whole text, including literals: -1 in "$0.00" gives -$1.00.
  String out = WithSign ? "-" : "";
  // Integer digits go right-aligned into the integer placeholders; surplus digits go to the first one.
  Integer surplus = Integer(ip.size()) - P.IntPlaces;
  size_t ipos = 0;
  Integer placeIdx = 0;
  bool afterPoint = false, pointDone = false;
  Char quote = 0;
  size_t dpos = 0;
  for (size_t i = 0; i < F.size(); ++i) {
    Char c = F[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if ((c == '0' || c == '#') && !afterPoint) {
      if (P.Thousands) {
        if (placeIdx == 0) out += ip;  // separators make the digits one block
      } else {
        // The first placeholder also takes the digits that have no place of their own: 12345 in
        // "00-00" has one too many, so the first place writes 12 and the result is 123-45.
        Integer take = placeIdx == 0 ? std::max(surplus, 0) + 1 : 1;
        // With fewer digits than places, the first places write nothing: 7 in "#-##" maps to the
        // third one and gives -7, where the dash is the literal.
        Integer firstMapped = P.IntPlaces - Integer(ip.size());  // placeholder index of ip[0]
        for (Integer t = 0; t < take; ++t) {
          if (placeIdx >= firstMapped && ipos < ip.size()) out += ip[ipos++];
        }
      }
      ++placeIdx;
    } else if (c == '0' || c == '#') {
      if (dpos < dp.size()) out += dp[dpos++];
    } else if (c == '.') {
      if (!afterPoint) {
        afterPoint = true;
        // A format such as ".00" has no place for the integer digits, so they are written just
        // before the point: 12.5 gives 12.50.
        if (P.IntPlaces == 0 && !P.Thousands) {
          out += ip;
          ipos = ip.size();
        }
        // No separator is written when every optional decimal was dropped: 3 in "0.##" gives 3.
        if (!dp.empty() && !pointDone) out += FS.DecimalSeparator;
        pointDone = true;
      }
    } else if (c == ',') {
      // thousands flag only
    } else if ((c == 'E' || c == 'e') && P.Sci && i + 1 < F.size() && (F[i + 1] == '+' || F[i + 1] == '-')) {
      out += c;
      out += ExponentText(exp10, P.ExpDigits, P.SciPlus);
      // The sign and the zeros of the exponent picture are skipped, as ExponentText has already
      // written what they stand for.
      i += 1;
      while (i + 1 < F.size() && F[i + 1] == '0') ++i;
      afterPoint = true;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

String FormatFloat(const String& Format, Extended Value, const TFormatSettings& FS) {
  // A picture cannot show these values, so the format is ignored, literals included.
  if (std::isnan(Value) || std::isinf(Value)) return FloatToStr(Value, FS);
  std::vector<String> sec = SplitSections(Format);
  auto isEmpty = [&](size_t i) { return i >= sec.size() || sec[i].empty(); };
  if (isEmpty(0) && sec.size() == 1) return FloatToStr(Value, FS);
  size_t use = 0;
  bool neg = Value < 0;
  // An empty negative section falls back to the first one, with a minus sign in front.
  if (neg && !isEmpty(1)) use = 1;
  TPicture P = Analyse(sec[isEmpty(use) ? 0 : use]);
  TFloatRec R = RoundFor(P, Value);
  // Zero is judged after rounding: -0.001 in "0.00;(0.00);none" has no digits left and takes the
  // third section.
  if (R.Digits.empty() && !isEmpty(2)) use = 2;
  const String& F = isEmpty(use) ? sec[0] : sec[use];
  if (F.empty()) return FloatToStr(Value, FS);
  if (!P.Sci && R.Exponent > 18) return FloatToStr(Value, FS);  // beyond 18 integer digits
  // The zero section has its own places and decimals, so the picture taken from the other section
  // must be replaced before rendering.
  if (use == 2) {
    P = Analyse(F);
    R = RoundFor(P, 0);
  } else if (use == 1) {
    // The negative section brings its own sign or parentheses, so the minus is suppressed: -5 in
    // "0;(0)" gives (5).
    R.Negative = false;
  }
  return Render(F, P, R, use == 0 && R.Negative, FS);
}
String FormatFloat(const String& Format, Extended Value) { return FormatFloat(Format, Value, FormatSettings); }
String FormatCurr(const String& Format, Currency Value, const TFormatSettings& FS) {
  return FormatFloat(Format, Extended(Value.Raw) / 10000, FS);
}
String FormatCurr(const String& Format, Currency Value) { return FormatCurr(Format, Value, FormatSettings); }

// ---- Format ----

namespace {

[[noreturn]] void RaiseFormat(const String& Fmt) {
  throw EConvertError("Format '%s' invalid or incompatible with argument", {Fmt});
}

// Kind tells which of the value fields is filled; the others keep their defaults.
struct TArg {
  TVarRec::TKind Kind;
  Int64 Int = 0;
  Extended Ext = 0;
  Currency Curr;
  String Str;
  const void* Ptr = nullptr;
};

// Type is the specifier letter (upper case): a Variant argument is converted to what it asks for.
TArg Load(const TVarRec& V, const String& Fmt, Char Type) {
  TArg A;
  A.Kind = V.VType;
  switch (V.VType) {
    case TVarRec::vtInteger: A.Int = V.VInteger; break;
    case TVarRec::vtInt64: A.Int = V.VInt64; break;
    case TVarRec::vtBoolean: A.Int = V.VBoolean; break;
    case TVarRec::vtExtended: A.Ext = V.VExtended; break;
    case TVarRec::vtCurrency: A.Curr = V.VCurrency; break;
    case TVarRec::vtChar: A.Str = String(1, V.VChar); break;
    case TVarRec::vtWideChar: A.Str = String(1, WideCharToAnsi(V.VWideChar)); break;
    case TVarRec::vtAnsiString: A.Str = *V.VAnsiString; break;
    case TVarRec::vtWideString: A.Str = WideToAnsi(*V.VWideString); break;
    // A null pointer prints as an empty string with %s, and the address is kept so that %p works
    // on the same argument.
    case TVarRec::vtPChar: A.Str = V.VPChar ? V.VPChar : ""; A.Ptr = V.VPChar; break;
    case TVarRec::vtPointer: A.Ptr = V.VPointer; break;
    case TVarRec::vtObject: A.Ptr = V.VObject; break;
    case TVarRec::vtClass: A.Ptr = V.VClass; break;
    case TVarRec::vtVariant: {
      if (!V.VVariant) RaiseFormat(Fmt);
      const Variant& v = *V.VVariant;
      switch (Type) {
        case 'D': case 'U': case 'X': case '*':
          A.Kind = TVarRec::vtInt64;
          // Variants load as Int64 whatever integer they hold, so -1 shows 16 hexadecimal digits
          // with %x, where an Integer argument shows 8.
          A.Int = v.AsInt64();
          break;
        case 'E': case 'F': case 'G': case 'N': case 'M':
          // Currency keeps its own kind, so that the fixed formats can print it from the scaled
          // integer.
          if (VarType(v) == varCurrency) {
            A.Kind = TVarRec::vtCurrency;
            A.Curr = v.AsCurrency();
          } else {
            A.Kind = TVarRec::vtExtended;
            A.Ext = v.AsDouble();
          }
          break;
        case 'S':
          A.Kind = TVarRec::vtAnsiString;
          A.Str = VarToStr(v);
          break;
        default: RaiseFormat(Fmt);
      }
      break;
    }
    default: break;
  }
  return A;
}

// Pads but does not cut; a width of -1, meaning none was given, leaves the text as it is.
String Pad(String S, Integer Width, bool Left) {
  if (Width > Integer(S.size())) {
    if (Left) S.append(size_t(Width) - S.size(), ' ');
    else S.insert(0, size_t(Width) - S.size(), ' ');
  }
  return S;
}

}  // namespace

String Format(const String& Fmt, TVarRecs Args, const TFormatSettings& FS) {
  const TVarRec* args = Args.begin();
  const Integer count = Integer(Args.size());
  // Runs on through the whole format. An explicit index moves it, and later specifiers continue
  // from there: "%1:s %s" prints arguments 1 and 2.
  Integer next = 0;
  String out;
  const size_t n = Fmt.size();
  auto take = [&](Integer Index, Char Type) -> TArg {
    if (Index < 0 || Index >= count) throw EConvertError("No argument for format '%s'", {Fmt});
    return Load(args[Index], Fmt, Type);
  };
  auto number = [&](size_t& i, Integer& V) -> bool {  // digits or '*'; false when neither
    if (i < n && Fmt[i] == '*') {
      // A '*' uses up an argument itself, in order, so "%*d" takes the width first and then the
      // value.
      TArg a = take(next++, '*');
      if (a.Kind != TVarRec::vtInteger && a.Kind != TVarRec::vtInt64) RaiseFormat(Fmt);
      V = Integer(a.Int);
      ++i;
      return true;
    }
    if (i >= n || Fmt[i] < '0' || Fmt[i] > '9') return false;
    Int64 v = 0;
    while (i < n && Fmt[i] >= '0' && Fmt[i] <= '9') {
      // Capped at 1048576 on each step, so a long run of digits cannot overflow.
      v = std::min<Int64>(v * 10 + (Fmt[i] - '0'), 1 << 20);
      ++i;
    }
    V = Integer(v);
    return true;
  };
  for (size_t i = 0; i < n;) {
    Char c = Fmt[i];
    if (c != '%') {
      size_t p = Fmt.find('%', i);
      if (p == String::npos) p = n;
      out.append(Fmt, i, p - i);
      i = p;
      continue;
    }
    ++i;
    if (i < n && Fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." prec] type
    Integer width = -1, prec = -1, v = 0;
    bool left = false, haveWidth = false;
    // The first number can be an index or a width, and the character after it decides: "%1:d"
    // selects argument 1, "%5d" is five wide.
    if (number(i, v)) {
      if (i < n && Fmt[i] == ':') {
        next = v;
        ++i;
      } else {
        width = v;  // no index: that number was the width
        haveWidth = true;
      }
    } else if (i < n && Fmt[i] == ':') {
      // A colon without a number is skipped and leaves the argument order as it was.
      ++i;
    }
    if (!haveWidth) {
      if (i < n && Fmt[i] == '-') {
        left = true;
        ++i;
      }
      if (number(i, v)) width = v;
    }
    // A negative width, which can come from '*', means left-aligned: -8 pads to 8 on the right. -1
    // is left alone because it stands for no width.
    if (width < -1 || (width < 0 && width != -1)) {
      left = true;
      width = -width;
    }
    if (i < n && Fmt[i] == '.') {
      ++i;
      // A point without a number means precision 0, while a negative one from '*' counts as not
      // given.
      if (!number(i, prec)) prec = 0;
      if (prec < 0) prec = -1;
    }
    if (i >= n) RaiseFormat(Fmt);
    Char type = Char(UpCase(Fmt[i++]));
    String s;
    switch (type) {
      case 'D':
      case 'U':
      case 'X': {
        TArg a = take(next++, type);
        if (a.Kind != TVarRec::vtInteger && a.Kind != TVarRec::vtInt64) RaiseFormat(Fmt);
        bool is64 = a.Kind == TVarRec::vtInt64;
        bool neg = false;
        if (type == 'X') {
          // An Integer is narrowed to 32 bits before it is shown as unsigned, so -1 gives FFFFFFFF
          // instead of the sign-extended 16 digits; the U case does the same.
          s = IntToHex(is64 ? UInt64(a.Int) : UInt64(Cardinal(Integer(a.Int))), 1);
        } else if (type == 'U') {
          s = std::to_string(is64 ? UInt64(a.Int) : UInt64(Cardinal(Integer(a.Int))));
        } else {
          neg = a.Int < 0;
          s = std::to_string(neg ? UInt64(0) - UInt64(a.Int) : UInt64(a.Int));
        }
        // For whole numbers the precision is a minimum number of digits. The sign is added
        // afterwards and does not count: -7 with "%.4d" gives -0007.
        if (prec > Integer(s.size())) s.insert(0, size_t(std::min(prec, 1 << 16)) - s.size(), '0');
        if (neg) s.insert(0, 1, '-');
        break;
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M': {
        TArg a = take(next++, type);
        // Integer arguments are not converted for the floating-point specifiers; they raise the
        // error.
        if (a.Kind != TVarRec::vtExtended && a.Kind != TVarRec::vtCurrency) RaiseFormat(Fmt);
        TFloatFormat ff = type == 'E' ? ffExponent : type == 'F' ? ffFixed : type == 'G' ? ffGeneral
                                     : type == 'N' ? ffNumber : ffCurrency;
        Integer p = prec, d;
        // For E and G the precision means significant digits, 15 by default, and E writes at least
        // three exponent digits. For F, N and M it means decimals, 2 by default or
        // CurrencyDecimals for M.
        if (type == 'E' || type == 'G') {
          p = prec < 0 ? 15 : std::clamp(prec, 1, 18);
          d = type == 'E' ? 3 : 0;
        } else {
          p = 18;
          d = prec < 0 ? (type == 'M' ? FS.CurrencyDecimals : 2) : std::min(prec, 18);
        }
        // The fixed forms print Currency from Raw, which keeps all its digits; E and G go through
        // Extended.
        if (a.Kind == TVarRec::vtCurrency && ff != ffExponent && ff != ffGeneral) {
          s = CurrToStrF(a.Curr, ff, d, FS);
        } else {
          Extended x = a.Kind == TVarRec::vtCurrency ? CurrToFloat(a.Curr) : a.Ext;
          if (ff == ffExponent || ff == ffGeneral) s = FloatToStrF(x, ff, p, d, FS);
          else s = RecToText(FloatToDecimal(x, p, d), ff, p, d, FS);
        }
        break;
      }
      case 'S': {
        TArg a = take(next++, type);
        switch (a.Kind) {
          case TVarRec::vtAnsiString:
          case TVarRec::vtWideString:
          case TVarRec::vtPChar:
          case TVarRec::vtChar:
          case TVarRec::vtWideChar: s = a.Str; break;
          default: RaiseFormat(Fmt);
        }
        // For strings the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
        if (prec >= 0 && prec < Integer(s.size())) s.resize(size_t(prec));
        break;
      }
      case 'P': {
        TArg a = take(next++, type);
        if (a.Kind != TVarRec::vtPointer && a.Kind != TVarRec::vtObject && a.Kind != TVarRec::vtClass &&
            a.Kind != TVarRec::vtPChar)
          RaiseFormat(Fmt);
        // Padded to the full pointer size, which is 16 digits on a 64-bit system.
        s = IntToHex(UInt64(reinterpret_cast<uintptr_t>(a.Ptr)), Integer(sizeof(void*) * 2));
        break;
      }
      default:
        RaiseFormat(Fmt);
    }
    out += Pad(std::move(s), width, left);
  }
  return out;
}

String Format(const String& Fmt, TVarRecs Args) { return Format(Fmt, Args, FormatSettings); }
// The text is complete before Result is assigned, so Result may itself be one of the arguments.
void FmtStr(String& Result, const String& Fmt, TVarRecs Args) { Result = Format(Fmt, Args); }
