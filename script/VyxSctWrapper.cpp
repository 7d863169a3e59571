/*
 * Maps the names a script calls to methods of native objects, and turns the arguments it passes
 * into OleVariant values. Two global registries, which exist between the initialization and
 * finalization calls below, hold the method wrappers by class and the unit dispatchers by index;
 * both own what is added to them. A wrapper found by class gives the address stored for a name,
 * and RunObjectMethod then binds that address to one object in a call record. ResolveParam is
 * separate from this lookup and reads a single VARIANT, by value or by reference.
 */
#include "VyxSctWrapper.h"

#include "ComObj.h"

VYX_IMPLEMENT_CLASS(TVyxMethodWrapper)
VYX_IMPLEMENT_CLASS(TVyxCustomUnitVars)

TVyxWrapperList* VyxMethodWrappers = nullptr;
TVyxUnitDispatcherList* VyxUnitDispatchers = nullptr;

// ---- TVyxMethodWrapper ----

TVyxMethodWrapper::TVyxMethodWrapper(TStrings* Names) : FNames(Names) {}

// The wrapper owns the name list handed to its constructor, so a caller must not free it as well.
TVyxMethodWrapper::~TVyxMethodWrapper() { delete FNames; }

// The case-insensitive search stops at the first match and returns that entry's object slot. Nil
// means an unknown name or an empty slot, and a slot may also hold the wrapper itself, which is a
// marker and not a code address.
void* TVyxMethodWrapper::GetPublicAddress(const String& Name) const {
  if (!FNames) return nullptr;
  for (Integer i = 0; i < FNames->Count(); ++i)
    if (SameText(FNames->Strings(i), Name)) return FNames->Objects(i);
  return nullptr;
}

bool TVyxMethodWrapper::RunObjectMethod(TObject* Obj, void* MethodAddr, const String& MethodName,
                                        const DISPPARAMS& /*Params*/, TVyxMethodCall& Call) {
  // The record is reset before any check, so a call that returns false leaves no method or result
  // from an earlier use.
  Call.FResult = OleVariant(static_cast<unsigned char>(0));
  Call.FResultCode = 0;
  Call.FMethod = TMethod{};
  Call.FMethodName.clear();
  if (!Obj) return false;
  // An address counts only if the object's class publishes a method there; its published name then
  // replaces the spelling the script used.
  String published = MethodAddr ? ::MethodName(Obj->ClassType(), MethodAddr) : String();
  if (!published.empty()) {
    Call.FMethodName = published;
    Call.FMethod = MethodOf(Obj, published);
  } else if (FNames) {
    // Entries whose object slot is this wrapper have no address to bind: the name is set and the
    // result is true, but FMethod stays empty.
    for (Integer i = 0; i < FNames->Count(); ++i)
      if (FNames->Objects(i) == this && SameText(FNames->Strings(i), MethodName)) Call.FMethodName = MethodName;
  }
  return !Call.FMethodName.empty();
}

namespace {

OleVariant TextOfChar(Byte C) { return OleVariant(String(1, char(C))); }

}  // namespace

OleVariant TVyxMethodWrapper::ResolveParam(const VARIANT& V) {
  const VARTYPE t = V.VType;
  // Arrays must be handled before the by-reference switch: VT_ARRAY, VT_BYREF and VT_I2 together
  // would match no case there and come out as Null.
  if (t & VT_ARRAY) {
    // The array itself (a reference gives a copy of the array it points at), never its address.
    if ((t & VT_BYREF) && !V.VPointer) return OleVariant(Variant::FromNull());
    try {
      return VariantToVar(V);
    } catch (const EVariantError&) {
      return OleVariant(Variant::FromNull());
    }
  }
  if (t & VT_BYREF) {
    const void* p = V.VPointer;
    if (!p) return OleVariant(Variant::FromNull());
    switch (t & ~VT_BYREF) {
      case VT_I2: return OleVariant(*static_cast<const SmallInt*>(p));
      case VT_I4: case VT_ERROR: case VT_UI4: case VT_INT: return OleVariant(*static_cast<const Integer*>(p));
      case VT_R4: return OleVariant(Double(*static_cast<const Single*>(p)));
      case VT_R8: case VT_DATE: return OleVariant(*static_cast<const Double*>(p));
      case VT_CY: return OleVariant(Currency::FromRaw(*static_cast<const Int64*>(p)));
      case VT_BSTR: {
        BSTR s = *static_cast<const BSTR*>(p);
        // The length comes from the BSTR itself, so embedded zero characters survive, and a nil
        // BSTR has length 0 and gives an empty string.
        return OleVariant(WideString(s ? s : u"", SysStringLen(s)));
      }
      case VT_DISPATCH: return OleVariant(*static_cast<IDispatch* const*>(p));
      case VT_UNKNOWN: return OleVariant(*static_cast<IUnknown* const*>(p));
      case VT_BOOL: return OleVariant(*static_cast<const Word*>(p) != 0);
      case VT_VARIANT:
      case VT_DECIMAL:
        // The referenced value, read as a value: a VARIANT's data is never taken as an address.
        try {
          return VariantToVar(V);
        } catch (const EVariantError&) {
          return OleVariant(Variant::FromNull());
        }
      case VT_I1: return TextOfChar(*static_cast<const Byte*>(p));
      case VT_UI1: return OleVariant(*static_cast<const Byte*>(p));
      case VT_UI2: return OleVariant(*static_cast<const Word*>(p));
      case VT_UINT: return OleVariant(static_cast<unsigned int>(*static_cast<const LongWord*>(p)));
      default: return OleVariant(Variant::FromNull());
    }
  }
  switch (t) {
    case VT_I2: return OleVariant(V.VSmallInt);
    case VT_I4: case VT_ERROR: case VT_INT: return OleVariant(V.VInteger);
    case VT_R4: return OleVariant(Double(V.VSingle));
    case VT_R8: case VT_DATE: return OleVariant(V.VDouble);
    // Currency is carried as an integer scaled by 10000, so a raw 12500 is 1.25.
    case VT_CY: return OleVariant(Currency::FromRaw(V.VCurrency));
    case VT_BSTR: return OleVariant(WideString(V.VOleStr ? V.VOleStr : u"", SysStringLen(V.VOleStr)));
    case VT_DISPATCH: return OleVariant(V.VDispatch);
    case VT_UNKNOWN: return OleVariant(V.VUnknown);
    case VT_BOOL: return OleVariant(V.VBoolean != 0);
    // A signed byte is passed on as one-character text, so 65 becomes "A", while VT_UI1 stays a
    // number.
    case VT_I1: return TextOfChar(V.VByte);
    case VT_UI1: return OleVariant(V.VByte);
    case VT_UI2: return OleVariant(V.VWord);
    case VT_UI4: case VT_UINT: return OleVariant(static_cast<unsigned int>(V.VLongWord));
    default: return OleVariant(Variant::FromNull());
  }
}

// ---- TVyxWrapperList ----

TVyxWrapperList::~TVyxWrapperList() {
  for (TEntry& e : FItems) {
    TVyxMethodWrapper* w = e.Wrapper;
    // The entry is emptied first, so a lookup made during the wrapper's destructor gets nil, not a
    // half-destroyed object.
    e.Wrapper = nullptr;
    delete w;
  }
}

void TVyxWrapperList::AddWrapper(TClass AClass, TVyxMethodWrapper* Wrapper) { FItems.push_back({Wrapper, AClass}); }

// Matches the exact class without trying ancestors; of two wrappers added for one class, the first
// wins.
TVyxMethodWrapper* TVyxWrapperList::GetWrappers(TClass AClass) const {
  for (const TEntry& e : FItems)
    if (e.Class == AClass) return e.Wrapper;
  return nullptr;
}

// ---- TVyxCustomUnitVars ----

TVyxCustomUnitVars::TVyxCustomUnitVars(const String& UnitName) : TComponent(nullptr), FUnitName(UnitName) {}

// ---- TVyxUnitDispatcherList ----

TVyxUnitDispatcherList::~TVyxUnitDispatcherList() {
  for (TVyxCustomUnitVars* d : FItems) delete d;
}

Integer TVyxUnitDispatcherList::Add(TVyxCustomUnitVars* Dispatcher) {
  FItems.push_back(Dispatcher);
  return Integer(FItems.size()) - 1;
}

TVyxCustomUnitVars* TVyxUnitDispatcherList::Items(Integer Index) const {
  // Valid indices run from 0 to Count() - 1; others raise EListError before the cast to size_t
  // could turn -1 into a huge index.
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FItems[size_t(Index)];
}

// ---- registries ----

void VyxSctWrapperInitialization() {
  VyxMethodWrappers = new TVyxWrapperList;
  VyxUnitDispatchers = new TVyxUnitDispatcherList;
}

void VyxSctWrapperFinalization() {
  // Freed in reverse order of creation, so the wrapper list still exists while the dispatchers are
  // destroyed.
  FreeAndNil(VyxUnitDispatchers);
  FreeAndNil(VyxMethodWrappers);
}
