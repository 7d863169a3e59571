// Colour names and the system colour table.
#include "Graphics.h"

namespace {

// The identifier table in the VCL's order: the first name wins for colours with two names.
const TIdentMapEntry Colors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// A system colour written with the older $80000000 flag names the same colour.
LongInt Canonical(LongInt Color) {
  // Only a top byte of exactly $80 is rewritten: $8000000F passes index 15 to SysColor, while
  // other values, including other negative ones, come back unchanged.
  if ((Cardinal(Color) & 0xFF000000u) == 0x80000000u) return SysColor(Color & 0xFF);
  return Color;
}

// These two wrappers give the registration call plain functions whose addresses it can take.
bool IdentToColorFn(const String& Ident, Integer& Int) { return IdentToColor(Ident, Int); }
bool ColorToIdentFn(Integer Int, String& Ident) { return ColorToIdent(Int, Ident); }

// The colour maps, registered with the streaming system the first time a colour is named.
struct TRegistrar {
  explicit TRegistrar(PTypeInfo Info) { RegisterIntegerConsts(Info, &IdentToColorFn, &ColorToIdentFn); }
};

}  // namespace

PTypeInfo TypeInfo_TColor() {
  // The lower bound is written as a subtraction because 0x80000000 is an unsigned literal, and
  // negating it would not give a negative number.
  static PTypeInfo ti = MakeIntegerTypeInfo("TColor", otSLong, -0x7FFFFFFF - 1, 0x7FFFFFFF);
  // The static makes registration happen once, on the first call, and it must follow ti because it
  // uses it.
  static TRegistrar reg(ti);
  return ti;
}

LongInt ColorToRGB(TColor Color) {
  // A negative value has its top bit set and carries a system colour index in its low byte, so
  // $8000000F asks for system colour 15. Other values are already RGB and pass through.
  if (Color < 0) return LongInt(GetSysColor(Color & 0xFF));
  return Color;
}

bool ColorToIdent(LongInt Color, String& Ident) { return IntToIdent(Canonical(Color), Ident, Colors); }

// Gives the value stored in the table, so a colour named from its older $80 form does not
// necessarily read back as the same number.
bool IdentToColor(const String& Ident, LongInt& Color) { return IdentToInt(Ident, Color, Colors); }

String ColorToString(TColor Color) {
  String s;
  if (ColorToIdent(Color, s)) return s;
  // Unnamed colours become eight hex digits: $123456 is written as $00123456.
  return "$" + IntToHex(Color, 8);
}

TColor StringToColor(const String& S) {
  LongInt c;
  // Names are tried first; c is read only when the lookup succeeds, and other text is parsed as a
  // number.
  if (IdentToColor(S, c)) return c;
  return StrToInt(S);
}

void GetColorValues(TGetStrProc Proc) {
  for (const TIdentMapEntry& e : Colors) Proc(e.Name);
}
