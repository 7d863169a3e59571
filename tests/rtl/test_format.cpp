/*
 * Pins the exact text that Format, FloatToStr, FloatToStrF, FormatFloat and FormatCurr produce.
 * The earlier tests hand Check tables of rows whose results are computed before it is called; the
 * later ones put FloatCase rows into a parameterized suite, where each row is a test of its own
 * and evaluates its expression inside that test. Calls that must raise are wrapped in lambdas and
 * run one by one in a try block. Calls without a settings argument expect a decimal point, comma
 * groups and a dollar sign, so other settings are passed as local copies and the global ones stay
 * as they are.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "SysUtils.h"
#include "Variants.h"

namespace {
// Actual is filled while the table is being built, so an exception from one row ends the whole
// test before Check sees a single row. Calls expected to raise therefore need a lambda instead.
struct Row {
  const char* Id;
  String Actual;
  const char* Expected;
};
// Uses EXPECT, so one wrong row does not hide the ones after it, and the trace adds the row's Id
// to the failure message.
void Check(std::initializer_list<Row> Rows) {
  for (const Row& r : Rows) {
    SCOPED_TRACE(r.Id);
    EXPECT_EQ(r.Actual, r.Expected);
  }
}
// Named strings, so that Format receives String and WideString objects as well as the literals
// used in other rows.
const String kAb = "ab";
const String kAbcdefg = "abcdefg";
// The last two characters lie outside ASCII and each must shrink to one byte of the 8-bit code
// page: U+00E9 to E9 and U+20AC to 80.
const WideString kWide = u"w\u00E9\u20AC";
}  // namespace

// Precision means something different for each letter. For d it is a minimum number of digits:
// "[%6.3d]" with -7 gives "-007", which width 6 then pads with two blanks. For s it is a maximum
// length, for f the decimals, and for e the count of significant digits, so "%.3e" of 12345.678 is
// "1.23E+004". A width pads but does not cut.
TEST(Format, Specifiers) {
  // An explicit index also moves the running position: in "%1:s %0:s %s" the last specifier
  // follows argument 0 and takes argument 1, giving "b a b". Each star consumes an argument before
  // the value, and a negative width from a star aligns left. Hex output follows the argument's
  // size, so -1 has eight digits as a 32-bit value and sixteen as Int64. A raw Currency of 12500
  // is 1.25, a tie that rounds to "1.3".
  Check({
      {"d", Format("%d", {42}), "42"},
      {"d_negative", Format("%d", {-42}), "-42"},
      {"d_int64", Format("%d", {Int64(-9223372036854775807LL - 1)}), "-9223372036854775808"},
      {"d_width", Format("[%5d]", {42}), "[   42]"},
      {"d_left", Format("[%-5d]", {42}), "[42   ]"},
      {"d_prec_zero_pads", Format("%.4d", {-7}), "-0007"},
      {"d_width_prec", Format("[%6.3d]", {-7}), "[  -007]"},
      {"d_narrow_width", Format("%1d", {12345}), "12345"},
      {"u_of_negative", Format("%u", {-1}), "4294967295"},
      {"x_upper", Format("%x", {255}), "FF"},
      {"X_same", Format("%X", {255}), "FF"},
      {"x_negative_32", Format("%x", {-1}), "FFFFFFFF"},
      {"x_negative_64", Format("%x", {Int64(-1)}), "FFFFFFFFFFFFFFFF"},
      {"percent_hex", Format("%%%.2x", {10}), "%0A"},
      {"s", Format("<%s>", {kAb}), "<ab>"},
      {"s_literal", Format("%s", {"lit"}), "lit"},
      {"s_char", Format("%s%s", {'x', 'y'}), "xy"},
      {"s_wide", Format("%s", {kWide}), "w\xE9\x80"},
      {"s_width", Format("[%5s]", {kAb}), "[   ab]"},
      {"s_left", Format("[%-5s]", {kAb}), "[ab   ]"},
      {"s_prec_truncates", Format("[%.3s]", {kAbcdefg}), "[abc]"},
      {"s_width_shorter", Format("[%3s]", {kAbcdefg}), "[abcdefg]"},
      {"index", Format("%1:s %0:s %s", {"a", "b"}), "b a b"},
      {"index_repeat", Format("%0:s-%0:s", {"z"}), "z-z"},
      {"star_width_prec", Format("[%*.*f]", {8, 2, 3.14159}), "[    3.14]"},
      {"star_negative_width", Format("[%*d]", {-4, 7}), "[7   ]"},
      {"e", Format("%e", {1.0}), "1.00000000000000E+000"},
      {"e_prec", Format("%.3e", {12345.678}), "1.23E+004"},
      {"e_negative", Format("%.2e", {-0.00123}), "-1.2E-003"},
      {"f_default_two", Format("%f", {3.14159}), "3.14"},
      {"f_zero_decimals", Format("%.0f", {2.5}), "3"},
      {"f_half_away", Format("%.2f", {0.125}), "0.13"},
      {"f_binary_value", Format("%.2f", {1.005}), "1.00"},  // the Double is 1.00499999...
      {"f_negative_rounds_to_zero", Format("%.2f", {-0.001}), "0.00"},
      {"f_currency_arg", Format("%.1f", {Currency::FromRaw(12500)}), "1.3"},
      {"g", Format("%g", {0.5}), "0.5"},
      {"g_exponent", Format("%g", {1e20}), "1E20"},
      {"g_prec", Format("%.3g", {1234.5}), "1.23E3"},
      {"n", Format("%n", {1234567.891}), "1,234,567.89"},
      {"n_prec", Format("%.0n", {-1234.5}), "-1,235"},
      {"m", Format("%m", {1234.5}), "$1,234.50"},
      {"m_negative", Format("%m", {-1234.5}), "($1,234.50)"},
      {"p", Format("%p", {nullptr}), "0000000000000000"},
      {"percent", Format("100%%", {}), "100%"},
      {"no_specifiers", Format("plain", {}), "plain"},
      {"upper_type_letters", Format("%D %S", {1, "a"}), "1 a"},
  });
}

// Two messages are told apart: one for an argument of the wrong type or an unusable specifier, one
// for an argument that is not there. Both quote the whole format string, not just the failing
// specifier, as "x%sy" shows. Numbers are not converted between kinds: %d refuses 1.5 and %f
// refuses 3.
TEST(Format, MismatchRaisesWithTheFormat) {
  struct Bad {
    const char* Id;
    // Delays the call, so that its exception is raised inside the try block below and not while
    // the table is being built.
    std::function<String()> Call;
    const char* Message;
  } rows[] = {
      {"d_float", [] { return Format("%d", {1.5}); }, "Format '%d' invalid or incompatible with argument"},
      {"f_integer", [] { return Format("%f", {3}); }, "Format '%f' invalid or incompatible with argument"},
      {"s_integer", [] { return Format("x%sy", {3}); }, "Format 'x%sy' invalid or incompatible with argument"},
      {"s_boolean", [] { return Format("%s", {true}); }, "Format '%s' invalid or incompatible with argument"},
      {"d_string", [] { return Format("%d", {kAb}); }, "Format '%d' invalid or incompatible with argument"},
      {"unknown_type", [] { return Format("%z", {1}); }, "Format '%z' invalid or incompatible with argument"},
      {"dangling_percent", [] { return Format("50%", {}); }, "Format '50%' invalid or incompatible with argument"},
      {"star_not_integer", [] { return Format("%*d", {"a", 1}); }, "Format '%*d' invalid or incompatible with argument"},
      {"missing", [] { return Format("%d %d", {1}); }, "No argument for format '%d %d'"},
      {"index_out_of_range", [] { return Format("%3:d", {1}); }, "No argument for format '%3:d'"},
  };
  for (const Bad& r : rows) {
    SCOPED_TRACE(r.Id);
    try {
      r.Call();
      // Reached only when the call returned normally. An exception of a type other than
      // EConvertError is not caught here and fails the test.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), r.Message);
    }
  }
}

TEST(Format, SettingsAreUsed) {
  // A copy, so the changes below leave the global settings as they were for other tests.
  TFormatSettings de = FormatSettings;
  de.DecimalSeparator = ',';
  de.ThousandSeparator = '.';
  de.CurrencyString = "EUR";
  // Form 3 puts the symbol after the number with a blank between. Negative amounts do not build on
  // it but have a numbering of their own, where form 8 is a minus, the number, a blank and the
  // symbol.
  de.CurrencyFormat = 3;
  de.NegCurrFormat = 8;
  Check({
      {"f", Format("%.2f", {1.5}, de), "1,50"},
      {"n", Format("%n", {1234567.5}, de), "1.234.567,50"},
      {"m", Format("%m", {1234.5}, de), "1.234,50 EUR"},
      {"m_negative", Format("%m", {-1234.5}, de), "-1.234,50 EUR"},
      {"floattostr", FloatToStr(0.25, de), "0,25"},
      {"formatfloat", FormatFloat("#,##0.00", 1234.5, de), "1.234,50"},
  });
  // Every negative currency form, as Windows numbers them.
  const char* neg[16] = {"($1.50)", "-$1.50", "$-1.50", "$1.50-", "(1.50$)", "-1.50$", "1.50-$", "1.50$-",
                         "-1.50 $", "-$ 1.50", "1.50 $-", "$ 1.50-", "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
  // Default settings, not a copy of the German ones: the table expects "$" and a decimal point.
  TFormatSettings us;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    us.NegCurrFormat = Byte(i);
    // The index in neg is the form number itself, so the order of that table must not change: 0 is
    // "($1.50)" and 15 is "(1.50 $)".
    EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2, us), neg[i]);
  }
}

// FloatToStr keeps at most 15 significant digits, which hides binary noise: 0.1 + 0.2 is stored as
// 0.30000000000000004 and prints as "0.3".
TEST(Format, FloatToStrForms) {
  // The exponent form starts where 15 digits no longer reach the units, so 1e14 is written out and
  // 1e15 becomes "1E15". At the small end 0.0001 is still fixed, while 1.5e-5 is not. Minus zero
  // loses its sign, and infinities and NaN have fixed words.
  Check({
      {"zero", FloatToStr(0.0), "0"},
      {"negative_zero", FloatToStr(-0.0), "0"},
      {"tenth", FloatToStr(0.1), "0.1"},
      {"integer", FloatToStr(42.0), "42"},
      {"negative", FloatToStr(-1.25), "-1.25"},
      {"third", FloatToStr(1.0 / 3), "0.333333333333333"},
      {"two_thirds", FloatToStr(2.0 / 3), "0.666666666666667"},
      {"fifteen_digits_fixed", FloatToStr(1e14), "100000000000000"},
      {"exponent_at_precision", FloatToStr(1e15), "1E15"},
      {"exponent_mantissa", FloatToStr(123456789012345678.0), "1.23456789012346E17"},
      {"small_fixed", FloatToStr(0.0001), "0.0001"},
      {"small_exponent", FloatToStr(1.5e-5), "1.5E-5"},
      {"tiny", FloatToStr(1.23e-100), "1.23E-100"},
      {"huge", FloatToStr(1e100), "1E100"},
      {"rounds_up_a_digit", FloatToStr(9.9999999999999999), "10"},
      {"double_sum", FloatToStr(0.1 + 0.2), "0.3"},
      {"extended", FloatToStr(1.0L / 3), "0.333333333333333"},
      {"max_double", FloatToStr(std::numeric_limits<double>::max()), "1.79769313486232E308"},
      {"inf", FloatToStr(std::numeric_limits<double>::infinity()), "INF"},
      {"minus_inf", FloatToStr(-std::numeric_limits<double>::infinity()), "-INF"},
      {"nan", FloatToStr(std::nan("")), "NAN"},
  });
}

// The last two arguments are precision and digits. Precision is the number of significant digits
// to keep; digits means decimals for the fixed, number and currency forms, but the least number of
// exponent digits for the general and exponent forms, so 1e-7 with 3 gives "1E-007".
TEST(Format, FloatToStrF) {
  // Precision wins over decimals: 1234.5678 with precision 4 becomes 1235 and the two decimals are
  // then filled with zeros, giving "1235.00". A value with more integer digits than the precision,
  // such as 1e20 with 15, leaves the fixed form and is written as "1E20".
  Check({
      {"general_prec", FloatToStrF(1234.5678, ffGeneral, 6, 0), "1234.57"},
      {"general_exp_digits", FloatToStrF(1e20, ffGeneral, 15, 2), "1E20"},
      {"general_small_exp_digits", FloatToStrF(1e-7, ffGeneral, 15, 3), "1E-007"},
      {"exponent", FloatToStrF(1.5, ffExponent, 4, 2), "1.500E+00"},
      {"exponent_negative", FloatToStrF(-0.000123, ffExponent, 3, 0), "-1.23E-4"},
      {"exponent_zero", FloatToStrF(0.0, ffExponent, 3, 2), "0.00E+00"},
      {"fixed", FloatToStrF(3.14159, ffFixed, 15, 3), "3.142"},
      {"fixed_pads", FloatToStrF(2.5, ffFixed, 15, 4), "2.5000"},
      {"fixed_no_decimals", FloatToStrF(2.5, ffFixed, 15, 0), "3"},
      {"fixed_small", FloatToStrF(0.004, ffFixed, 15, 2), "0.00"},
      {"fixed_precision_limits_digits", FloatToStrF(1234.5678, ffFixed, 4, 2), "1235.00"},
      {"fixed_too_wide_goes_general", FloatToStrF(1e20, ffFixed, 15, 2), "1E20"},
      {"number", FloatToStrF(1234567.891, ffNumber, 15, 2), "1,234,567.89"},
      {"number_small", FloatToStrF(999.999, ffNumber, 15, 2), "1,000.00"},
      {"number_negative", FloatToStrF(-1234.5, ffNumber, 15, 1), "-1,234.5"},
      {"currency", FloatToStrF(1234.5, ffCurrency, 15, 2), "$1,234.50"},
      {"currency_negative", FloatToStrF(-0.5, ffCurrency, 15, 2), "($0.50)"},
      {"nan_fixed", FloatToStrF(std::nan(""), ffFixed, 15, 2), "NAN"},
  });
}

// In a picture '0' forces a digit and '#' shows one only if it is needed, so 0.5 under "#.##" is
// ".5" and zero under "#" is empty. Integer digits beyond the picture are kept in front: 123456
// under "0" is printed whole. A literal between digit places stays where it is, which turns 1234
// under "00-00" into "12-34".
TEST(Format, FormatFloatPictures) {
  // Up to three sections, split by ';', serve positive, negative and zero values. The zero section
  // is chosen by the rounded result: 0.001 under two decimals counts as zero. A negative section
  // writes no minus of its own, so "(#,##0.00)" shows -1234.5 as "(1,234.50)", but an empty one
  // falls back to the first section and the minus returns, as in "-2.0".
  Check({
      {"two_decimals", FormatFloat("0.00", 3.14159), "3.14"},
      {"half_away", FormatFloat("0.00", 0.125), "0.13"},
      {"binary_value", FormatFloat("0.00", 1.005), "1.00"},
      {"thousands", FormatFloat("#,##0.00", 1234567.891), "1,234,567.89"},
      {"thousands_small", FormatFloat("#,##0.00", 12.5), "12.50"},
      {"thousands_negative", FormatFloat("#,##0.00", -1234.5), "-1,234.50"},
      {"optional_decimals", FormatFloat("0.##", 1.5), "1.5"},
      {"optional_decimals_none", FormatFloat("0.##", 2.0), "2"},
      {"mixed_decimals", FormatFloat("0.0#", 1.234), "1.23"},
      {"mixed_decimals_min", FormatFloat("0.0#", 1.0), "1.0"},
      {"leading_zeros", FormatFloat("000", 7), "007"},
      {"no_integer_digit", FormatFloat("#.##", 0.5), ".5"},
      {"hash_zero", FormatFloat("#", 0), ""},
      {"integer_rounds", FormatFloat("0", 2.5), "3"},
      {"literal_between", FormatFloat("00-00", 1234), "12-34"},
      {"literal_quoted", FormatFloat("0\" kg\"", 5), "5 kg"},
      {"literal_single_quoted", FormatFloat("'#'0", 5), "#5"},
      {"surplus_digits", FormatFloat("0", 123456), "123456"},
      {"sci_plus", FormatFloat("0.###E+00", 12345.678), "1.235E+04"},
      {"sci_minus", FormatFloat("0.###E-00", 0.00012345), "1.234E-04"},  // 1.2344999...E-4
      {"sci_minus_positive_exp", FormatFloat("0.00E-0", 1500), "1.50E3"},
      {"sci_zero", FormatFloat("0.0E+00", 0), "0.0E+00"},
      {"sections_negative", FormatFloat("#,##0.00;(#,##0.00)", -1234.5), "(1,234.50)"},
      {"sections_positive", FormatFloat("#,##0.00;(#,##0.00)", 1234.5), "1,234.50"},
      {"sections_zero", FormatFloat("0.00;-0.00;\"zero\"", 0), "zero"},
      {"sections_zero_after_rounding", FormatFloat("0.00;-0.00;\"zero\"", 0.001), "zero"},
      {"sections_empty_negative", FormatFloat("0.0;;\"nil\"", -2), "-2.0"},
      {"negative_rounds_to_zero", FormatFloat("0.00", -0.001), "0.00"},
      {"empty_format", FormatFloat("", 1.5), "1.5"},
      {"only_literal", FormatFloat("abc", 5), "abc"},
      {"currency", FormatCurr("#,##0.0000", Currency::FromRaw(123456789)), "12,345.6789"},
  });
}

TEST(Format, VariantArgumentsAreConverted) {
  // Inside a Variant the specifier decides the conversion, unlike with plain arguments: a plain 42
  // for %s or a plain string for %d raises, while these rows print. The Currency is given raw in
  // ten-thousandths, so 15000 is 1.5.
  const Variant i = 42, d = 2.5, s = String("7"), c = Currency::FromRaw(15000);
  Check({
      {"d_of_integer", Format("%d", {i}), "42"},
      {"s_of_integer", Format("%s", {i}), "42"},
      {"f_of_double", Format("%.1f", {d}), "2.5"},
      {"d_of_string", Format("%d", {s}), "7"},
      {"m_of_currency", Format("%m", {c}), "$1.50"},
  });
}

// ---- One digit generator: the exact binary value at 18 significant digits ----
//
// Each row is what Delphi's run-time writes. Ties that are exact in binary (0.125, 2.5) round away
// from zero; decimal "ties" that are not (2.675 is 2.67499999999999982...) round the way their
// binary value lies.

namespace {
// One parameter of the FloatText suite. Call is evaluated in the test body, so an exception fails
// that one row and leaves the others running.
struct FloatCase {
  const char* Id;
  std::function<String()> Call;
  const char* Expected;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// FloatCase. Without it a failure would show the parameter as raw bytes instead of its Id.
void PrintTo(const FloatCase& C, std::ostream* Os) { *Os << C.Id; }
// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within an instantiation. That is why the Ids write 2.675 as 2_675.
std::string CaseName(const ::testing::TestParamInfo<FloatCase>& I) { return I.param.Id; }

// Returns changed settings as a value, so that a row can build them inside its single expression.
TFormatSettings WithCurrencyFormat(Byte F) {
  TFormatSettings fs;
  fs.CurrencyFormat = F;
  return fs;
}
}  // namespace

// A single suite shared by the instantiations below; their first macro argument becomes the prefix
// of the test names and shows which routine failed.
class FloatText : public ::testing::TestWithParam<FloatCase> {};
TEST_P(FloatText, AsDelphiWritesIt) { EXPECT_EQ(GetParam().Call(), GetParam().Expected); }

// Wraps the expression in a lambda without captures, so it can use constants and functions but no
// local variables. Commas in the expression are fine as long as they stand inside parentheses, as
// they do in a call; a bare one would split the macro's arguments. String() gives the lambda the
// return type the field expects.
#define F(id, expr, expected)                 \
  FloatCase {                                 \
    id, [] { return String(expr); }, expected \
  }

// Rounding looks at the stored value: the Double 2.675 lies just below the tie and gives "2.67",
// 8.345 lies just above and gives "8.35". Currency holds 2.675 exactly, a true tie, hence "2.68".
// The digits stop at 18: 123456789012345678.0 is stored as ...680 and printed so, and 1e18, with
// 19 integer digits, turns to the general form. A negative value that rounds to zero drops its
// minus.
INSTANTIATE_TEST_SUITE_P(
    FormatF, FloatText,
    ::testing::Values(
        F("f_2_675", Format("%.2f", {2.675}), "2.67"), F("f_1_005", Format("%.2f", {1.005}), "1.00"),
        F("f_9_9995", Format("%.3f", {9.9995}), "9.999"), F("f_1_255", Format("%.2f", {1.255}), "1.25"),
        F("f_8_345_above", Format("%.2f", {8.345}), "8.35"), F("f_10_005_above", Format("%.2f", {10.005}), "10.01"),
        F("f_100_005_below", Format("%.2f", {100.005}), "100.00"), F("f_0_45_above", Format("%.1f", {0.45}), "0.5"),
        F("f_1_45_below", Format("%.1f", {1.45}), "1.4"), F("f_0_15_below", Format("%.1f", {0.15}), "0.1"),
        F("f_0_35_below", Format("%.1f", {0.35}), "0.3"), F("f_tie_units", Format("%.0f", {0.5}), "1"),
        F("f_tie_units_odd", Format("%.0f", {1.5}), "2"), F("f_tie_units_even", Format("%.0f", {2.5}), "3"),
        F("f_tie_units_negative", Format("%.0f", {-2.5}), "-3"), F("f_tie_tenths", Format("%.1f", {0.25}), "0.3"),
        F("f_tie_hundredths", Format("%.2f", {0.125}), "0.13"),
        F("f_tie_thousandths", Format("%.3f", {0.0625}), "0.063"), F("f_tie_4", Format("%.4f", {0.03125}), "0.0313"),
        F("f_tie_5", Format("%.5f", {0.015625}), "0.01563"), F("f_tie_negative", Format("%.2f", {-0.125}), "-0.13"),
        F("f_negative_below", Format("%.2f", {-2.675}), "-2.67"),
        F("f_negative_to_zero", Format("%.2f", {-0.001}), "0.00"), F("f_carry", Format("%.2f", {9.999}), "10.00"),
        F("f_18_digits", Format("%f", {123456789012345678.0}), "123456789012345680.00"),
        F("f_18_decimals", Format("%.18f", {0.1}), "0.100000000000000006"),
        F("f_17_decimals", Format("%.17f", {0.1 + 0.2}), "0.30000000000000004"),
        F("f_third", Format("%.18f", {1.0 / 3}), "0.333333333333333315"),
        F("f_19_integer_digits", Format("%f", {1e18}), "1E18"),
        F("f_huge", Format("%.2f", {1.5e25}), "1.50000000000000003E25"), F("f_tiny", Format("%.3f", {1e-10}), "0.000"),
        F("f_extended", Format("%.2f", {2.675L}), "2.68"),
        // An Extended closer to the tie than 18 digits show rounds from those 18 digits.
        F("f_extended_18_digit_cut", Format("%.2f", {1.00499999999999999995L}), "1.01"),
        F("f_currency_exact", Format("%.2f", {Currency::FromRaw(26750)}), "2.68")),
    CaseName);

// Groups are formed after rounding: 999.995 carries to 1000.00 and so gains a separator that its
// three integer digits did not call for. Rounding matches %f, with exact ties going away from zero
// on both sides, so -1234567.25 with one decimal ends in ".3". The limit of 18 integer digits
// holds here too, and past it the separators are gone, as in "1E18".
INSTANTIATE_TEST_SUITE_P(
    FormatN, FloatText,
    ::testing::Values(F("n", Format("%n", {1234567.891}), "1,234,567.89"), F("n_2_675", Format("%n", {2.675}), "2.67"),
                      F("n_carry_adds_a_group", Format("%n", {999.995}), "1,000.00"),  // 999.99500000000000455
                      F("n_tie", Format("%.0n", {1234.5}), "1,235"),
                      F("n_tie_negative", Format("%.0n", {-1234.5}), "-1,235"),
                      F("n_below_a_group", Format("%n", {100.0}), "100.00"),
                      F("n_group", Format("%n", {1000.0}), "1,000.00"),
                      F("n_negative_groups", Format("%.1n", {-1234567.25}), "-1,234,567.3"),
                      F("n_negative_to_zero", Format("%n", {-0.001}), "0.00"),
                      F("n_18_digits", Format("%n", {123456789012345678.0}), "123,456,789,012,345,680.00"),
                      F("n_19_digits", Format("%n", {1e18}), "1E18")),
    CaseName);

// The forms 0 to 3 place the symbol before, after, before with a blank and after with a blank. The
// same 2.675 gives "$2.67" as a Double and "$2.68" as a Currency, because only the Currency holds
// the tie exactly. The sign is settled after rounding: -2.675 gets parentheses, but -0.001 becomes
// zero and prints as a plain "$0.00".
INSTANTIATE_TEST_SUITE_P(FormatM, FloatText,
                         ::testing::Values(F("m_format_0", Format("%m", {1234.5}, WithCurrencyFormat(0)), "$1,234.50"),
                                           F("m_format_1", Format("%m", {1234.5}, WithCurrencyFormat(1)), "1,234.50$"),
                                           F("m_format_2", Format("%m", {1234.5}, WithCurrencyFormat(2)), "$ 1,234.50"),
                                           F("m_format_3", Format("%m", {1234.5}, WithCurrencyFormat(3)), "1,234.50 $"),
                                           F("m_binary_value", Format("%m", {2.675}), "$2.67"),
                                           F("m_currency_exact", Format("%m", {Currency::FromRaw(26750)}), "$2.68"),
                                           F("m_tie", Format("%.0m", {0.5}), "$1"),
                                           F("m_negative", Format("%m", {-2.675}), "($2.67)"),
                                           F("m_negative_to_zero", Format("%m", {-0.001}), "$0.00"),
                                           F("m_prec", Format("%.3m", {1.0005}), "$1.000")),
                         CaseName);

// A value must be rounded once, straight to the digits that are shown. Cutting 2.675 to 15 digits
// first would give 2.67500000000000, and a second rounding to two decimals would then wrongly
// reach 2.68; the expected text is "2.67". When precision is the tighter limit it decides alone:
// with precision 3 and five decimals the result is 2.67 filled up to "2.67000". The general form
// with 15 digits does show "2.675", since nothing more is cut.
INSTANTIATE_TEST_SUITE_P(
    FloatToStrF, FloatText,
    ::testing::Values(F("fixed_18", FloatToStrF(2.675, ffFixed, 18, 2), "2.67"),
                      F("fixed_15", FloatToStrF(2.675, ffFixed, 15, 2), "2.67"),
                      F("fixed_precision_first", FloatToStrF(2.675, ffFixed, 3, 5), "2.67000"),
                      F("fixed_precision_tie", FloatToStrF(1234.5, ffFixed, 4, 2), "1235.00"),
                      F("number", FloatToStrF(1.005, ffNumber, 15, 2), "1.00"),
                      F("currency", FloatToStrF(0.35, ffCurrency, 15, 1), "$0.3"),
                      F("general_keeps_15", FloatToStrF(2.675, ffGeneral, 15, 0), "2.675"),
                      F("general_3", FloatToStrF(2.675, ffGeneral, 3, 0), "2.67"),
                      F("general_exponent_digits", FloatToStrF(1.5e-7, ffGeneral, 15, 3), "1.5E-007"),
                      F("exponent", FloatToStrF(2.675, ffExponent, 3, 2), "2.67E+00"),
                      F("floattostr_switch", FloatToStr(1e-5), "1E-5"),
                      F("floattostr_fixed", FloatToStr(0.0001), "0.0001"),
                      F("floattostr_sum", FloatToStr(0.1 + 0.2), "0.3"),
                      F("floattostr_17_digits", FloatToStr(123456789012345678.0), "1.23456789012346E17")),
    CaseName);

// Digits after the 18th are zeros: 0.1 under twenty '0' places ends in "600", while '#' places
// drop those two zeros. Which section applies depends on the rounded value, so 0.005, stored just
// above the tie, prints "0.01" from the first section and not "zero". Without a zero section,
// -0.001 still uses a filled negative section and gives "(0.00)", but under "0.00;;" it falls back
// to the first and loses its sign. An empty first section means the general form for positive
// values, so 2.5 under ";(0)" stays "2.5". Raw Currency -40 is -0.004.
INSTANTIATE_TEST_SUITE_P(
    FormatFloat, FloatText,
    ::testing::Values(
        F("binary_value_below", FormatFloat("0.0", 0.35), "0.3"),
        F("binary_value_above", FormatFloat("0.0", 0.45), "0.5"), F("binary_2_675", FormatFloat("0.00", 2.675), "2.67"),
        F("binary_9_9995", FormatFloat("0.000", 9.9995), "9.999"), F("tie_units", FormatFloat("0", 0.5), "1"),
        F("extended_18_digit_cut", FormatFloat("0", 0.49999999999999999997L), "1"),
        F("tie_units_negative", FormatFloat("0", -2.5), "-3"), F("tie_tenths", FormatFloat("0.0", 0.25), "0.3"),
        F("tie_hundredths", FormatFloat("0.00", 0.125), "0.13"),
        F("tie_thousandths", FormatFloat("#,##0.000", 1234.0625), "1,234.063"),
        F("tie_optional", FormatFloat("0.##", 0.125), "0.13"),
        F("integer_digits_18", FormatFloat("0", 123456789012345678.0), "123456789012345680"),
        F("nineteen_zeros", FormatFloat("0.0000000000000000000", 0.5), "0.5000000000000000000"),
        F("twenty_zeros", FormatFloat("0.00000000000000000000", 0.1), "0.10000000000000000600"),
        F("twenty_hashes", FormatFloat("0.####################", 0.1), "0.100000000000000006"),
        F("thousands_twenty_zeros", FormatFloat("#,##0.00000000000000000000", 1234.5), "1,234.50000000000000000000"),
        // A result of zero: no sign, and the zero section when there is one.
        F("zero_negative_hundredths", FormatFloat("0.00", -0.001), "0.00"),
        F("zero_negative_units", FormatFloat("0", -0.4), "0"), F("zero_negative_hash", FormatFloat("#.#", -0.04), ""),
        F("zero_negative_thousands", FormatFloat("#,##0.00", -0.004), "0.00"),
        F("zero_negative_zero", FormatFloat("0.0", -0.0), "0.0"),
        F("zero_section_positive", FormatFloat("0.00;-0.00;\"zero\"", 0.001), "zero"),
        F("zero_section_negative", FormatFloat("0.00;-0.00;\"zero\"", -0.001), "zero"),
        F("zero_section_negative_section", FormatFloat("0.0;(0.0);\"z\"", -0.04), "z"),
        F("no_zero_section_keeps_negative", FormatFloat("0.00;(0.00)", -0.001), "(0.00)"),
        F("no_zero_section_sign_dropped", FormatFloat("0.00;;", -0.001), "0.00"),
        F("not_zero_after_rounding", FormatFloat("0.00;-0.00;\"zero\"", 0.005), "0.01"),
        // Empty sections fall back to the first; an empty first section is the general form.
        F("empty_negative", FormatFloat("0.00;;\"z\"", -1.5), "-1.50"),
        F("empty_negative_zero", FormatFloat("0.00;;\"z\"", 0), "z"),
        F("empty_zero", FormatFloat("0.00;-0.00;", 0), "0.00"),
        F("empty_trailing_negative", FormatFloat("0.00;", -1.5), "-1.50"),
        F("empty_first_positive", FormatFloat(";(0)", 2.5), "2.5"),
        F("empty_first_negative", FormatFloat(";(0)", -2), "(2)"),
        F("literal_sections", FormatFloat("\"pos\";\"neg\";\"zero\"", -5), "neg"),
        F("literal_sections_zero", FormatFloat("\"pos\";\"neg\";\"zero\"", 0), "zero"),
        F("sci_binary_value", FormatFloat("0.00E+00", 2.675), "2.67E+00"),
        F("sci_tie", FormatFloat("0.0E+0", 0.125), "1.3E-1"),
        F("curr_exact", FormatCurr("0.00", Currency::FromRaw(26750)), "2.68"),
        F("curr_negative_to_zero", FormatCurr("0.00", Currency::FromRaw(-40)), "0.00")),
    CaseName);

#undef F
