// The TypInfo functions that take or give a Variant.
#include "TypInfo.h"

#include "Variants.h"

// Throws EPropertyError unless the property has type information of kind tkVariant. That check has
// to precede the raw read, because GetPropRaw is handed the address of a Variant as its buffer.
// The message shows "?" when there is no type to name.
Variant GetVariantProp(TObject* Instance, PPropInfo P) {
  if (!P->PropType || P->PropType->Kind != tkVariant)
    throw EPropertyError("Invalid property type: %s", {P->PropType ? P->PropType->Name : String("?")});
  Variant v;
  GetPropRaw(Instance, P, &v);
  return v;
}
Variant GetVariantProp(TObject* Instance, const String& N) { return GetVariantProp(Instance, FindPropInfo(Instance, N)); }

// Applies the same kind check as the getter, since SetPropRaw is given the address of a whole
// Variant; Value is passed on without conversion.
void SetVariantProp(TObject* Instance, PPropInfo P, const Variant& Value) {
  if (!P->PropType || P->PropType->Kind != tkVariant)
    throw EPropertyError("Invalid property type: %s", {P->PropType ? P->PropType->Name : String("?")});
  SetPropRaw(Instance, P, &Value);
}
void SetVariantProp(TObject* Instance, const String& N, const Variant& V) { SetVariantProp(Instance, FindPropInfo(Instance, N), V); }

// Picks the Variant's type from the kind of the property. PreferStrings matters just for
// enumerations and sets, which then come back as text instead of a number.
Variant GetPropValue(TObject* Instance, const String& PropName, bool PreferStrings) {
  PPropInfo p = FindPropInfo(Instance, PropName);
  switch (p->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar: return Variant(int(GetOrdProp(Instance, p)));
    case tkEnumeration:
      // Tested before PreferStrings, so a Boolean property comes back as a Boolean even when
      // strings are preferred.
      if (p->PropType == TypeInfo_Boolean()) return Variant(GetOrdProp(Instance, p) != 0);
      if (PreferStrings) return Variant(GetEnumProp(Instance, p));
      return Variant(int(GetOrdProp(Instance, p)));
    case tkSet:
      if (PreferStrings) return Variant(GetSetProp(Instance, p));
      return Variant(int(GetOrdProp(Instance, p)));
    case tkFloat:
      // Dates and Currency share the kind tkFloat with plain floats, so both are picked out first;
      // otherwise they would come back as a bare Double.
      if (IsDateTimeType(p->PropType)) return Variant::FromDate(TDateTime(GetFloatProp(Instance, p)));
      if (p->PropType->Data.FloatType == ftCurr) return Variant(Currency(double(GetFloatProp(Instance, p))));
      return Variant(double(GetFloatProp(Instance, p)));
    case tkString:
    case tkLString: return Variant(GetStrProp(Instance, p));
    case tkWString: return Variant(GetWideStrProp(Instance, p));
    case tkVariant: return GetVariantProp(Instance, p);
    case tkInt64: return Variant((long long)GetInt64Prop(Instance, p));
    default: throw EPropertyError("Invalid property type: %s", {p->PropType->Name});
  }
}

// Converts Value to the kind of the property before storing it. A Value that cannot be converted,
// such as Null for an integer property, throws a cast error before the setter runs.
void SetPropValue(TObject* Instance, const String& PropName, const Variant& Value) {
  PPropInfo p = FindPropInfo(Instance, PropName);
  switch (p->PropType->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar: SetOrdProp(Instance, p, Value.AsInt64()); break;
    case tkEnumeration:
      // Text is tested first, so "True" goes by name even for a Boolean. The Boolean branch maps
      // to 1 or 0 itself because Variant::AsInt64 turns True into -1.
      if (VarIsStr(Value)) SetEnumProp(Instance, p, VarToStr(Value));
      else if (p->PropType == TypeInfo_Boolean()) SetOrdProp(Instance, p, Value.AsBoolean() ? 1 : 0);
      else SetOrdProp(Instance, p, Value.AsInteger());
      break;
    case tkSet:
      if (VarIsStr(Value)) SetSetProp(Instance, p, VarToStr(Value));
      else SetOrdProp(Instance, p, Value.AsInteger());
      break;
    case tkFloat:
      // A date property goes through VarToDateTime so that text is read as a date and not as a
      // number.
      if (IsDateTimeType(p->PropType)) SetFloatProp(Instance, p, VarToDateTime(Value));
      else SetFloatProp(Instance, p, Value.AsDouble());
      break;
    case tkString:
    case tkLString: SetStrProp(Instance, p, VarToStr(Value)); break;
    case tkWString: SetWideStrProp(Instance, p, VarToWideStr(Value)); break;
    case tkVariant: SetVariantProp(Instance, p, Value); break;
    case tkInt64: SetInt64Prop(Instance, p, Value.AsInt64()); break;
    default: throw EPropertyError("Invalid property type: %s", {p->PropType->Name});
  }
}
