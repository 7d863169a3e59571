/*
 * Gives run-time access to published properties, events and methods by name, working from the
 * tables reached through a class's TClassInfo. PropsOf merges the tables of a class and its
 * ancestors and caches the result; property lookups return pointers into that cache, which is
 * never freed. The typed getters and setters check the property's kind, then hand an untyped
 * pointer through GetPropRaw or SetPropRaw to the property's own accessor. Type infos are compared
 * by address, so the TypeInfo_ functions build each of theirs once. Enumeration and set
 * conversions read their names from the same type infos.
 */
#include "TypInfo.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "CodePage.h"

namespace {

// Type infos live as long as the program (tables of classes point at them until the very end),
// so they are kept in a list that is never torn down.
TTypeInfo* Keep(TTypeInfo Info) {
  static std::mutex* lock = new std::mutex;
  // The vector holds pointers rather than the infos themselves, so an address already handed out
  // stays valid when the vector grows. The mutex is left undestroyed too, since Keep may still run
  // during the program's exit.
  static auto* all = new std::vector<std::unique_ptr<TTypeInfo>>;
  std::lock_guard<std::mutex> g(*lock);
  all->push_back(std::make_unique<TTypeInfo>(std::move(Info)));
  return all->back().get();
}

TTypeInfo Ordinal(const String& Name, TTypeKind Kind, TOrdType Ord, Int64 Min, Int64 Max) {
  TTypeInfo t;
  t.Kind = Kind;
  t.Name = Name;
  t.Data.OrdType = Ord;
  t.Data.MinValue = Min;
  t.Data.MaxValue = Max;
  return t;
}

String Upper(const String& S) { return UpperCase(S); }

// The properties of one class, inherited first, with an index by upper-cased name.
struct TClassProps {
  bool NoInfo = true;
  std::vector<const TPropInfo*> Props;
  std::unordered_map<String, const TPropInfo*> ByName;
  // Superseded definitions stay here as well: after a redeclaration the inherited copy is still
  // owned, though neither Props nor ByName points at it any more.
  std::vector<std::unique_ptr<TPropInfo>> Own;  // copies with NameIndex set
};

// One lock guards both maps. The property lists sit behind unique_ptr, so the references that
// PropsOf returns remain valid when a map rehashes, and callers can read them without the lock
// because a list is not changed once it is in the map.
struct TCache {
  std::mutex Lock;
  std::unordered_map<TClass, std::unique_ptr<TClassProps>> Classes;
  std::unordered_map<TClass, PTypeInfo> ClassInfos;
};
TCache& Cache() {
  // Never torn down: components freed late in the program's exit may still ask.
  static TCache* c = new TCache;
  return *c;
}

const TPublishedTable* TableOf(TClass C) { return static_cast<const TPublishedTable*>(C->Published()); }

// Returns the merged property list of a class, building it on first request. The lock is not held
// during the build: a table function that reaches TypeInfo_Class would otherwise lock the same
// non-recursive mutex twice. AClass must not be null here, so the public functions test for that
// first.
const TClassProps& PropsOf(TClass AClass) {
  auto& c = Cache();
  {
    std::lock_guard<std::mutex> g(c.Lock);
    auto it = c.Classes.find(AClass);
    if (it != c.Classes.end()) return *it->second;
  }
  auto p = std::make_unique<TClassProps>();
  std::vector<TClass> chain;
  // Each ancestor is inserted at the front, so the chain runs from the root down to AClass.
  // Inherited properties therefore get the lower indexes, and a derived class is processed late
  // enough to override them.
  for (TClass k = AClass; k; k = k->ClassParent()) chain.insert(chain.begin(), k);
  for (TClass k : chain) {
    const TPublishedTable* t = TableOf(k);
    if (!t) continue;
    p->NoInfo = t->NoInfo;
    for (const TPublishedEntry& e : t->Entries) {
      if (e.IsMethod) continue;
      // The entry is copied because the table is shared by all descendants, while NameIndex
      // belongs to one class's merged list.
      auto own = std::make_unique<TPropInfo>(e.Prop);
      String key = Upper(own->Name);
      auto found = p->ByName.find(key);
      if (found != p->ByName.end()) {
        // A redeclared property keeps its place and takes the new definition.
        for (auto& slot : p->Props)
          if (slot == found->second) {
            // If a base publishes X and Y (indexes 0 and 1) and a descendant publishes X again and
            // then Z, X stays at 0 with the descendant's definition and Z gets 2.
            own->NameIndex = slot->NameIndex;
            slot = own.get();
          }
      } else {
        own->NameIndex = Integer(p->Props.size());
        p->Props.push_back(own.get());
      }
      // The raw pointer has to be taken before the next line moves ownership away, as own is null
      // afterwards.
      p->ByName[key] = own.get();
      p->Own.push_back(std::move(own));
    }
  }
  std::lock_guard<std::mutex> g(c.Lock);
  // Another thread may have stored the same class in the meantime. emplace then keeps the existing
  // list and this one is discarded, so references already given out remain good and all callers
  // share one list.
  auto [it, inserted] = c.Classes.emplace(AClass, std::move(p));
  return *it->second;
}

[[noreturn]] void KindError(PPropInfo P) {
  throw EPropertyError("Invalid property type: %s", {P->PropType ? P->PropType->Name : String("?")});
}

// A property without a type counts as tkUnknown, which the typed accessors reject through
// KindError instead of following a null pointer.
TTypeKind KindOf(PPropInfo P) { return P->PropType ? P->PropType->Kind : tkUnknown; }

bool IsOrdinalKind(TTypeKind K) {
  return K == tkInteger || K == tkChar || K == tkEnumeration || K == tkSet || K == tkWChar || K == tkInt64;
}

// Ordinals of any width travel as Int64 between this unit and the accessors. The kind is checked
// first because the accessor writes through a void pointer and cannot tell what variable lies
// behind it.
Int64 GetOrdinal(TObject* Instance, PPropInfo P) {
  if (!IsOrdinalKind(KindOf(P))) KindError(P);
  Int64 v = 0;
  GetPropRaw(Instance, P, &v);
  return v;
}

void SetOrdinal(TObject* Instance, PPropInfo P, Int64 V) {
  if (!IsOrdinalKind(KindOf(P))) KindError(P);
  SetPropRaw(Instance, P, &V);
}

}  // namespace

// --- type infos -------------------------------------------------------------------------------

PTypeInfo MakeIntegerTypeInfo(const String& Name, TOrdType OrdType, Int64 MinValue, Int64 MaxValue) {
  return Keep(Ordinal(Name, tkInteger, OrdType, MinValue, MaxValue));
}

PTypeInfo MakeCharTypeInfo(const String& Name, bool Wide) {
  return Keep(Wide ? Ordinal(Name, tkWChar, otUWord, 0, 65535) : Ordinal(Name, tkChar, otUByte, 0, 255));
}

PTypeInfo MakeEnumTypeInfo(const String& Name, std::vector<String> Names) {
  // 256 names still fit a byte, since the highest ordinal is then 255. The count has to be read
  // here, before Names is moved from.
  TTypeInfo t = Ordinal(Name, tkEnumeration, Names.size() <= 256 ? otUByte : otUWord, 0, Int64(Names.size()) - 1);
  t.Data.EnumNames = std::move(Names);
  TTypeInfo* p = Keep(std::move(t));
  // The type is its own base, which can be set only once Keep has given it a final address.
  // GetEnumName and GetEnumValue read the names through BaseType, so a type with another base uses
  // that base's names.
  p->Data.BaseType = p;
  return p;
}

PTypeInfo MakeSetTypeInfo(const String& Name, PTypeInfo CompType) {
  TTypeInfo t;
  t.Kind = tkSet;
  t.Name = Name;
  t.Data.CompType = CompType;
  // The storage size follows the highest element: Boolean has 1 and needs one byte, an element
  // type up to 15 needs two, and everything above takes 32 bits. Without an element type the full
  // range 0 to 31 is assumed.
  Int64 hi = CompType ? CompType->Data.MaxValue : 31;
  t.Data.OrdType = hi < 8 ? otUByte : hi < 16 ? otUWord : otULong;
  return Keep(std::move(t));
}

PTypeInfo MakeFloatTypeInfo(const String& Name, TFloatType FloatType) {
  TTypeInfo t;
  t.Kind = tkFloat;
  t.Name = Name;
  t.Data.FloatType = FloatType;
  return Keep(std::move(t));
}

// Kind decides which variable the accessors exchange: GetStrProp passes a String for tkString and
// tkLString, GetWideStrProp a WideString for tkWString. TypeInfo_Variant also comes through here,
// as it needs no further data.
PTypeInfo MakeStringTypeInfo(const String& Name, TTypeKind Kind) {
  TTypeInfo t;
  t.Kind = Kind;
  t.Name = Name;
  return Keep(std::move(t));
}

PTypeInfo MakeInterfaceTypeInfo(const String& Name, const String& Guid) {
  TTypeInfo t;
  t.Kind = tkInterface;
  t.Name = Name;
  t.Data.Guid = Guid;
  return Keep(std::move(t));
}

PTypeInfo MakeMethodTypeInfo(const String& Name, TMethodKind Kind, std::vector<TParamData> Params,
                             const String& ResultType, TMethod (*MakeGeneric)(TGenericMethodHandler*)) {
  TTypeInfo t;
  t.Kind = tkMethod;
  t.Name = Name;
  t.Data.MethodKind = Kind;
  t.Data.Params = std::move(Params);
  t.Data.ResultType = ResultType;
  t.Data.MakeGenericMethod = MakeGeneric;
  return Keep(std::move(t));
}

// The function-local static makes each function return the same address on every call, with
// initialization that is safe across threads. Comparing type infos by pointer relies on this.
#define VYX_ORD_INFO(N, K, O, MIN, MAX)                           \
  PTypeInfo TypeInfo_##N() {                                      \
    static PTypeInfo p = Keep(Ordinal(#N, K, O, MIN, MAX));        \
    return p;                                                     \
  }
VYX_ORD_INFO(Integer, tkInteger, otSLong, INT32_MIN, INT32_MAX)
VYX_ORD_INFO(Cardinal, tkInteger, otULong, 0, UINT32_MAX)
VYX_ORD_INFO(ShortInt, tkInteger, otSByte, -128, 127)
VYX_ORD_INFO(SmallInt, tkInteger, otSWord, -32768, 32767)
VYX_ORD_INFO(Byte, tkInteger, otUByte, 0, 255)
VYX_ORD_INFO(Word, tkInteger, otUWord, 0, 65535)
VYX_ORD_INFO(Int64, tkInt64, otSLong, INT64_MIN, INT64_MAX)
VYX_ORD_INFO(Char, tkChar, otUByte, 0, 255)
VYX_ORD_INFO(WideChar, tkWChar, otUWord, 0, 65535)
#undef VYX_ORD_INFO

PTypeInfo TypeInfo_Boolean() {
  static PTypeInfo p = MakeEnumTypeInfo("Boolean", {"False", "True"});
  return p;
}

// TDateTime, TDate and TTime have the same storage type as Double and differ only by name and
// address, so code that must tell a date from a plain number has to compare the type info itself.
#define VYX_FLOAT_INFO(N, F)                         \
  PTypeInfo TypeInfo_##N() {                         \
    static PTypeInfo p = MakeFloatTypeInfo(#N, F);   \
    return p;                                        \
  }
VYX_FLOAT_INFO(Single, ftSingle)
VYX_FLOAT_INFO(Double, ftDouble)
VYX_FLOAT_INFO(Extended, ftExtended)
VYX_FLOAT_INFO(Comp, ftComp)
VYX_FLOAT_INFO(Currency, ftCurr)
VYX_FLOAT_INFO(TDateTime, ftDouble)
VYX_FLOAT_INFO(TDate, ftDouble)
VYX_FLOAT_INFO(TTime, ftDouble)
#undef VYX_FLOAT_INFO

PTypeInfo TypeInfo_ShortString() {
  static PTypeInfo p = MakeStringTypeInfo("ShortString", tkString);
  return p;
}
PTypeInfo TypeInfo_String() {
  static PTypeInfo p = MakeStringTypeInfo("String", tkLString);
  return p;
}
PTypeInfo TypeInfo_WideString() {
  static PTypeInfo p = MakeStringTypeInfo("WideString", tkWString);
  return p;
}
PTypeInfo TypeInfo_Variant() {
  static PTypeInfo p = MakeStringTypeInfo("Variant", tkVariant);
  return p;
}

PTypeInfo TypeInfo_TNotifyEvent() {
  // The parameter's class info is obtained first; TypeInfo_Class has released the cache lock by
  // the time the method info is built.
  static PTypeInfo p = [] {
    TParamData sender;
    sender.ParamName = "Sender";
    sender.TypeName = "TObject";
    sender.ParamType = TypeInfo_Class(TObject::StaticClass());
    return MakeMethodTypeInfo("TNotifyEvent", mkProcedure, {sender}, "",
                              &vyx_typinfo::EventSig<void, TObject*>::MakeGeneric);
  }();
  return p;
}

namespace vyx_typinfo {
template struct EventSig<void, TObject*>;
}

// Creates the info for a class on first use and returns the same pointer afterwards. The lock is
// held across Keep, which is free of deadlock because Keep takes only its own mutex and never asks
// for the cache lock.
PTypeInfo TypeInfo_Class(TClass AClass) {
  if (!AClass) return nullptr;
  auto& c = Cache();
  std::lock_guard<std::mutex> g(c.Lock);
  // operator[] inserts a null pointer for a class seen for the first time, which is what the test
  // below detects.
  PTypeInfo& slot = c.ClassInfos[AClass];
  if (!slot) {
    TTypeInfo t;
    t.Kind = tkClass;
    t.Name = AClass->Name;
    t.Data.ClassType = AClass;
    slot = Keep(std::move(t));
  }
  return slot;
}

// Compares by identity, so an info made separately with MakeFloatTypeInfo is not recognized, even
// under the name TDateTime.
bool IsDateTimeType(PTypeInfo T) {
  return T && (T == TypeInfo_TDateTime() || T == TypeInfo_TDate() || T == TypeInfo_TTime());
}

// Splits the text of an enumerator list into trimmed names: "a, b = 1, c" gives a, b and c. Text
// must be a null-terminated string. The terminator is handled like a comma so that the last name
// is stored before the loop ends, and empty pieces are dropped, so a trailing comma adds nothing.
std::vector<String> SplitEnumNames(const char* Text) {
  std::vector<String> r;
  String cur;
  for (const char* p = Text; ; ++p) {
    if (*p == ',' || *p == 0) {
      // Enumerations with names are contiguous from 0: a "= value" is dropped.
      if (size_t eq = cur.find('='); eq != String::npos) cur.erase(eq);
      size_t b = cur.find_first_not_of(" \t\r\n");
      size_t e = cur.find_last_not_of(" \t\r\n");
      if (b != String::npos) r.push_back(cur.substr(b, e - b + 1));
      cur.clear();
      if (!*p) break;
    } else {
      cur += *p;
    }
  }
  return r;
}

// --- property lists -------------------------------------------------------------------------

bool HasPublishedInfo(TClass AClass) {
  for (TClass k = AClass; k; k = k->ClassParent())
    if (const TPublishedTable* t = TableOf(k)) return !t->NoInfo;
  return false;
}

// Returns the properties whose kind is in the Kinds mask, in declaration order with inherited ones
// first, or by name without regard to case when SortList is set. The vector belongs to the caller,
// but the entries point into the cache and must not be freed.
std::vector<PPropInfo> GetPropList(TClass AClass, TTypeKinds Kinds, bool SortList) {
  std::vector<PPropInfo> r;
  if (!AClass) return r;
  for (PPropInfo p : PropsOf(AClass).Props)
    if (Kinds & TypeKindBit(KindOf(p))) r.push_back(p);
  if (SortList)
    std::stable_sort(r.begin(), r.end(), [](PPropInfo a, PPropInfo b) { return CompareText(a->Name, b->Name) < 0; });
  return r;
}

std::vector<PPropInfo> GetPropList(const TObject* Instance, TTypeKinds Kinds, bool SortList) {
  return Instance ? GetPropList(Instance->ClassType(), Kinds, SortList) : std::vector<PPropInfo>{};
}

Integer GetPropCount(TClass AClass) { return AClass ? Integer(PropsOf(AClass).Props.size()) : 0; }

// Names match without regard to case. A property that exists but whose kind is not in Kinds gives
// nullptr, just like an unknown name, so a caller that passes a mask cannot tell the two apart.
PPropInfo GetPropInfo(TClass AClass, const String& PropName, TTypeKinds Kinds) {
  if (!AClass) return nullptr;
  const TClassProps& cp = PropsOf(AClass);
  auto it = cp.ByName.find(Upper(PropName));
  if (it == cp.ByName.end()) return nullptr;
  return (Kinds & TypeKindBit(KindOf(it->second))) ? it->second : nullptr;
}

PPropInfo GetPropInfo(const TObject* Instance, const String& PropName, TTypeKinds Kinds) {
  return Instance ? GetPropInfo(Instance->ClassType(), PropName, Kinds) : nullptr;
}

// The raising form of the lookup, used by the accessor overloads that take a name. A null Instance
// ends in the same exception as an unknown name. Code that touches one property repeatedly can
// keep the returned pointer and call the PPropInfo overloads, which skip the lookup.
PPropInfo FindPropInfo(const TObject* Instance, const String& PropName) {
  PPropInfo p = GetPropInfo(Instance, PropName);
  if (!p) throw EPropertyError("Unknown property: '%s'", {PropName});
  return p;
}

bool IsPublishedProp(const TObject* Instance, const String& PropName) { return GetPropInfo(Instance, PropName) != nullptr; }
bool IsPublishedProp(TClass AClass, const String& PropName) { return GetPropInfo(AClass, PropName) != nullptr; }
PTypeInfo PropType(const TObject* Instance, const String& PropName) { return FindPropInfo(Instance, PropName)->PropType; }
bool PropIsType(const TObject* Instance, const String& PropName, TTypeKind TypeKind) {
  return KindOf(FindPropInfo(Instance, PropName)) == TypeKind;
}
bool IsReadOnlyProp(PPropInfo P) { return !P->HasSetter; }

// Tells whether the property should be stored: a fixed yes or no, or the answer of a function
// called on this instance, which may therefore change with the object's state.
bool IsStoredProp(TObject* Instance, PPropInfo P) {
  switch (P->StoredKind) {
    case TPropInfo::stYes: return true;
    case TPropInfo::stNo: return false;
    case TPropInfo::stFunc: return P->StoredFn(Instance);
  }
  return true;
}
bool IsStoredProp(TObject* Instance, const String& PropName) { return IsStoredProp(Instance, FindPropInfo(Instance, PropName)); }

// Out must point to the variable that fits the property's kind, and nothing checks this here. The
// callers in this unit use Int64 for ordinals, Extended for floats, String or WideString for text,
// TObject* for classes, TMethodValue for events and TInterfacePtr<IUnknown> for interfaces.
void GetPropRaw(TObject* Instance, PPropInfo P, void* Out) {
  if (!P->Get) throw EPropWriteOnly("Property %s is write-only", {P->Name});
  P->Get(*P, Instance, Out);
}

// In follows the same type rules as Out in GetPropRaw. For objects it is the address of the
// TObject pointer, not the object itself.
void SetPropRaw(TObject* Instance, PPropInfo P, const void* In) {
  if (!P->Set) throw EPropReadOnly("Property %s is read-only", {P->Name});
  P->Set(*P, Instance, In);
}

// --- ordinals ---------------------------------------------------------------------------------

Integer GetOrdProp(TObject* Instance, PPropInfo P) { return Integer(uint32_t(uint64_t(GetOrdinal(Instance, P)))); }
Integer GetOrdProp(TObject* Instance, const String& N) { return GetOrdProp(Instance, FindPropInfo(Instance, N)); }
// For a Cardinal property -1 is passed on as 4294967295, and reading that value back through
// GetOrdProp gives -1 again. Other kinds and storage types receive Value unchanged.
void SetOrdProp(TObject* Instance, PPropInfo P, Int64 Value) {
  // Integers of an unsigned type take the bits of a negative Integer, as Cardinal($FFFFFFFF) = -1.
  if (KindOf(P) == tkInteger && P->PropType->Data.OrdType == otULong && Value < 0) Value = Int64(uint32_t(Value));
  SetOrdinal(Instance, P, Value);
}
void SetOrdProp(TObject* Instance, const String& N, Int64 Value) { SetOrdProp(Instance, FindPropInfo(Instance, N), Value); }

// Not limited to enumerations: any ordinal property is accepted, and for the other kinds
// GetEnumName returns the number as decimal text.
String GetEnumProp(TObject* Instance, PPropInfo P) { return GetEnumName(P->PropType, Integer(GetOrdinal(Instance, P))); }
String GetEnumProp(TObject* Instance, const String& N) { return GetEnumProp(Instance, FindPropInfo(Instance, N)); }
void SetEnumProp(TObject* Instance, PPropInfo P, const String& Value) {
  Integer v = GetEnumValue(P->PropType, Value);
  if (v < 0 && KindOf(P) == tkEnumeration) throw EPropertyError("Invalid property element: %s", {Value});
  SetOrdinal(Instance, P, v);
}
void SetEnumProp(TObject* Instance, const String& N, const String& V) { SetEnumProp(Instance, FindPropInfo(Instance, N), V); }

String GetSetProp(TObject* Instance, PPropInfo P, bool Brackets) {
  if (KindOf(P) != tkSet) KindError(P);
  return SetToString(P->PropType, Integer(GetOrdinal(Instance, P)), Brackets);
}
String GetSetProp(TObject* Instance, const String& N, bool B) { return GetSetProp(Instance, FindPropInfo(Instance, N), B); }
void SetSetProp(TObject* Instance, PPropInfo P, const String& Value) {
  if (KindOf(P) != tkSet) KindError(P);
  // Going through uint32_t avoids sign extension. A set holding element 31 is a negative Integer,
  // and it reaches the accessor as 2147483648 rather than with all upper bits set.
  SetOrdinal(Instance, P, Int64(uint32_t(StringToSet(P->PropType, Value))));
}
void SetSetProp(TObject* Instance, const String& N, const String& V) { SetSetProp(Instance, FindPropInfo(Instance, N), V); }

Int64 GetInt64Prop(TObject* Instance, PPropInfo P) { return GetOrdinal(Instance, P); }
Int64 GetInt64Prop(TObject* Instance, const String& N) { return GetInt64Prop(Instance, FindPropInfo(Instance, N)); }
// Hands V on as it is, without the conversion of negative values that SetOrdProp makes for
// unsigned 32-bit types.
void SetInt64Prop(TObject* Instance, PPropInfo P, Int64 V) { SetOrdinal(Instance, P, V); }
void SetInt64Prop(TObject* Instance, const String& N, Int64 V) { SetInt64Prop(Instance, FindPropInfo(Instance, N), V); }

// --- strings, floats, objects, methods --------------------------------------------------------

String GetStrProp(TObject* Instance, PPropInfo P) {
  switch (KindOf(P)) {
    case tkString:
    case tkLString: {
      String s;
      GetPropRaw(Instance, P, &s);
      return s;
    }
    case tkWString: return WideToAnsi(GetWideStrProp(Instance, P));
    default: KindError(P);
  }
}
String GetStrProp(TObject* Instance, const String& N) { return GetStrProp(Instance, FindPropInfo(Instance, N)); }
void SetStrProp(TObject* Instance, PPropInfo P, const String& Value) {
  switch (KindOf(P)) {
    case tkString:
    case tkLString: SetPropRaw(Instance, P, &Value); return;
    case tkWString: SetWideStrProp(Instance, P, AnsiToWide(Value)); return;
    default: KindError(P);
  }
}
void SetStrProp(TObject* Instance, const String& N, const String& V) { SetStrProp(Instance, FindPropInfo(Instance, N), V); }

WideString GetWideStrProp(TObject* Instance, PPropInfo P) {
  if (KindOf(P) == tkString || KindOf(P) == tkLString) return AnsiToWide(GetStrProp(Instance, P));
  if (KindOf(P) != tkWString) KindError(P);
  WideString w;
  GetPropRaw(Instance, P, &w);
  return w;
}
WideString GetWideStrProp(TObject* Instance, const String& N) { return GetWideStrProp(Instance, FindPropInfo(Instance, N)); }
void SetWideStrProp(TObject* Instance, PPropInfo P, const WideString& Value) {
  if (KindOf(P) == tkString || KindOf(P) == tkLString) return SetStrProp(Instance, P, WideToAnsi(Value));
  if (KindOf(P) != tkWString) KindError(P);
  SetPropRaw(Instance, P, &Value);
}
void SetWideStrProp(TObject* Instance, const String& N, const WideString& V) { SetWideStrProp(Instance, FindPropInfo(Instance, N), V); }

// The value is exchanged as Extended whatever FloatType says, so the property's accessor has to
// convert to and from the declared type.
Extended GetFloatProp(TObject* Instance, PPropInfo P) {
  if (KindOf(P) != tkFloat) KindError(P);
  Extended v = 0;
  GetPropRaw(Instance, P, &v);
  return v;
}
Extended GetFloatProp(TObject* Instance, const String& N) { return GetFloatProp(Instance, FindPropInfo(Instance, N)); }
void SetFloatProp(TObject* Instance, PPropInfo P, Extended Value) {
  if (KindOf(P) != tkFloat) KindError(P);
  SetPropRaw(Instance, P, &Value);
}
void SetFloatProp(TObject* Instance, const String& N, Extended V) { SetFloatProp(Instance, FindPropInfo(Instance, N), V); }

// An object that does not descend from MinClass is reported as nullptr, the same result as for an
// empty property; no exception is raised. A null MinClass accepts any object.
TObject* GetObjectProp(TObject* Instance, PPropInfo P, TClass MinClass) {
  if (KindOf(P) != tkClass) KindError(P);
  TObject* o = nullptr;
  GetPropRaw(Instance, P, &o);
  if (o && MinClass && !o->InheritsFrom(MinClass)) return nullptr;
  return o;
}
TObject* GetObjectProp(TObject* Instance, const String& N, TClass MinClass) {
  return GetObjectProp(Instance, FindPropInfo(Instance, N), MinClass);
}
void SetObjectProp(TObject* Instance, PPropInfo P, TObject* Value) {
  if (KindOf(P) != tkClass) KindError(P);
  // The class has to be checked here because the accessor receives only an untyped pointer to a
  // TObject*. A null Value skips the check, so a reference can always be cleared this far.
  if (Value && !Value->InheritsFrom(P->PropType->Data.ClassType)) throw EPropertyError("Invalid property value");
  SetPropRaw(Instance, P, &Value);
}
void SetObjectProp(TObject* Instance, const String& N, TObject* V) { SetObjectProp(Instance, FindPropInfo(Instance, N), V); }
TClass GetObjectPropClass(PPropInfo P) {
  if (KindOf(P) != tkClass) KindError(P);
  return P->PropType->Data.ClassType;
}

TMethodValue GetMethodValue(TObject* Instance, PPropInfo P) {
  if (KindOf(P) != tkMethod) KindError(P);
  TMethodValue v;
  GetPropRaw(Instance, P, &v);
  return v;
}
void SetMethodValue(TObject* Instance, PPropInfo P, const TMethodValue& Value) {
  if (KindOf(P) != tkMethod) KindError(P);
  SetPropRaw(Instance, P, &Value);
}
TMethod GetMethodProp(TObject* Instance, PPropInfo P) { return GetMethodValue(Instance, P).Method; }
TMethod GetMethodProp(TObject* Instance, const String& N) { return GetMethodProp(Instance, FindPropInfo(Instance, N)); }
// The raw pair owns nothing. For an event made from a lambda, Data points into storage owned by
// that event's holder, so the pair alone does not keep the lambda alive. GetMethodValue and
// SetMethodValue pass the whole TMethodValue instead.
void SetMethodProp(TObject* Instance, PPropInfo P, const TMethod& Value) { SetMethodValue(Instance, P, TMethodValue{Value, {}}); }
void SetMethodProp(TObject* Instance, const String& N, const TMethod& V) { SetMethodProp(Instance, FindPropInfo(Instance, N), V); }

TInterfacePtr<IUnknown> GetInterfaceProp(TObject* Instance, PPropInfo P) {
  if (KindOf(P) != tkInterface) KindError(P);
  TInterfacePtr<IUnknown> v;
  GetPropRaw(Instance, P, &v);
  return v;
}
TInterfacePtr<IUnknown> GetInterfaceProp(TObject* Instance, const String& N) {
  return GetInterfaceProp(Instance, FindPropInfo(Instance, N));
}
void SetInterfaceProp(TObject* Instance, PPropInfo P, const TInterfacePtr<IUnknown>& Value) {
  if (KindOf(P) != tkInterface) KindError(P);
  SetPropRaw(Instance, P, &Value);
}
void SetInterfaceProp(TObject* Instance, const String& N, const TInterfacePtr<IUnknown>& V) {
  SetInterfaceProp(Instance, FindPropInfo(Instance, N), V);
}

// --- enumerations and sets --------------------------------------------------------------------

String GetEnumName(PTypeInfo T, Integer Value) {
  if (!T) return String();
  if (T->Kind == tkEnumeration) {
    const TTypeData& d = T->Data.BaseType ? T->Data.BaseType->Data : T->Data;
    Int64 i = Int64(Value) - d.MinValue;
    if (i < 0 || i >= Int64(d.EnumNames.size())) return String();
    return d.EnumNames[size_t(i)];
  }
  return IntToStr(Value);
}

// The inverse of GetEnumName, ignoring case: "true" gives 1 for Boolean. For an enumeration, -1
// means that no name matched, and callers have to test for it.
Integer GetEnumValue(PTypeInfo T, const String& Name) {
  if (!T) return -1;
  if (T->Kind == tkEnumeration) {
    const TTypeData& d = T->Data.BaseType ? T->Data.BaseType->Data : T->Data;
    for (size_t i = 0; i < d.EnumNames.size(); ++i)
      if (SameText(d.EnumNames[i], Name)) return Integer(d.MinValue + Int64(i));
    return -1;
  }
  Integer v;
  return TryStrToInt(Name, v) ? v : -1;
}

// Lists the elements in ascending bit order, separated by commas without blanks, a form
// StringToSet reads back. Without an element type, Value 5 gives "0,2", or "[0,2]" with Brackets;
// an empty set gives "" or "[]".
String SetToString(PTypeInfo SetType, Integer Value, bool Brackets) {
  PTypeInfo comp = SetType ? SetType->Data.CompType : nullptr;
  String r;
  for (int i = 0; i < 32; ++i)
    if (uint32_t(Value) & (1u << i)) {
      if (!r.empty()) r += ',';
      r += comp ? GetEnumName(comp, i) : IntToStr(i);
    }
  return Brackets ? "[" + r + "]" : r;
}

// Parses a comma-separated element list, with or without brackets, into a bit mask. Without an
// element type the names are numbers: "[0, 2]" sets bits 0 and 2 and returns 5. Reading stops at
// the closing bracket, and empty elements are skipped, so "[]" gives 0.
Integer StringToSet(PTypeInfo SetType, const String& Value) {
  PTypeInfo comp = SetType ? SetType->Data.CompType : nullptr;
  uint32_t r = 0;
  size_t i = 0, n = Value.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n && blank(Value[i])) ++i;
  if (i < n && Value[i] == '[') ++i;
  while (i < n) {
    while (i < n && blank(Value[i])) ++i;
    size_t b = i;
    while (i < n && Value[i] != ',' && Value[i] != ']' && !blank(Value[i])) ++i;
    String name = Value.substr(b, i - b);
    while (i < n && blank(Value[i])) ++i;
    if (!name.empty()) {
      Integer e = comp ? GetEnumValue(comp, name) : -1;
      // A failed conversion is turned into -1 so that the range check below also reports text that
      // is not a number.
      if (!comp) TryStrToInt(name, e) || (e = -1);
      // The upper limit is needed for the shift as well, since shifting a 32-bit value by 32 or
      // more is undefined.
      if (e < 0 || e > 31) throw EPropertyError("Invalid property element: %s", {name});
      r |= 1u << e;
    }
    if (i < n && Value[i] == ']') break;
    if (i < n) ++i;  // ','
  }
  return Integer(r);
}

// --- identifier maps --------------------------------------------------------------------------

bool IdentToInt(const String& Ident, Integer& Int, const TIdentMapEntry* Map, size_t Count) {
  for (size_t i = 0; i < Count; ++i)
    if (SameText(Map[i].Name, Ident)) {
      Int = Map[i].Value;
      return true;
    }
  return false;
}

// When several names share a value, the first entry in Map supplies the name.
bool IntToIdent(Integer Int, String& Ident, const TIdentMapEntry* Map, size_t Count) {
  for (size_t i = 0; i < Count; ++i)
    if (Map[i].Value == Int) {
      Ident = Map[i].Name;
      return true;
    }
  return false;
}

namespace {
struct TIntConsts {
  std::mutex Lock;
  std::map<PTypeInfo, std::pair<TIdentToInt, TIntToIdent>> Map;
};
TIntConsts& IntConsts() {
  static TIntConsts c;
  return c;
}
}  // namespace

// The key is the address of the type info, so lookups must use the very pointer given here.
// Registering a type again replaces both functions.
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt A, TIntToIdent B) {
  auto& c = IntConsts();
  std::lock_guard<std::mutex> g(c.Lock);
  c.Map[IntegerType] = {A, B};
}
// Returns nullptr for a type that has no registered constants. The lock covers only the lookup;
// the returned function is called outside it.
TIdentToInt FindIdentToInt(PTypeInfo T) {
  auto& c = IntConsts();
  std::lock_guard<std::mutex> g(c.Lock);
  auto it = c.Map.find(T);
  return it == c.Map.end() ? nullptr : it->second.first;
}
TIntToIdent FindIntToIdent(PTypeInfo T) {
  auto& c = IntConsts();
  std::lock_guard<std::mutex> g(c.Lock);
  auto it = c.Map.find(T);
  return it == c.Map.end() ? nullptr : it->second.second;
}

// --- published methods ------------------------------------------------------------------------

void* MethodAddress(TClass AClass, const String& Name) {
  if (Name.empty() || Name.size() > 255) return nullptr;
  for (TClass k = AClass; k; k = k->ClassParent())
    if (const TPublishedTable* t = TableOf(k))
      for (const TPublishedEntry& e : t->Entries)
        if (e.IsMethod && SameText(e.MethodName, Name)) return e.MethodCode;
  return nullptr;
}

// The reverse search, by exact code address. An empty string means that no class in the chain
// publishes that address.
String MethodName(TClass AClass, void* Code) {
  if (!Code) return String();
  for (TClass k = AClass; k; k = k->ClassParent())
    if (const TPublishedTable* t = TableOf(k))
      for (const TPublishedEntry& e : t->Entries)
        if (e.IsMethod && e.MethodCode == Code) return e.MethodName;
  return String();
}

TMethod MethodOf(TObject* Instance, const String& Name) {
  if (!Instance || Name.empty() || Name.size() > 255) return TMethod{};
  for (TClass k = Instance->ClassType(); k; k = k->ClassParent())
    if (const TPublishedTable* t = TableOf(k))
      for (const TPublishedEntry& e : t->Entries)
        if (e.IsMethod && SameText(e.MethodName, Name)) return TMethod{e.MethodCode, e.MethodData(Instance)};
  return TMethod{};
}
