// Run-time type information of published properties and methods, and the TypInfo functions.
//
// How a class publishes its properties (one table per class, in declaration order; the
// parent's properties come first without being repeated):
//
//   // Foo.h
//   class TFoo : public TPersistent {
//     VYX_CLASS(TFoo, TPersistent)
//     VYX_PUBLISHED(TFoo)                     // this class has a table of its own
//     ...
//    private:
//     Integer FWidth = 10;
//     String FCaption;
//     TColor FColor;
//     TFont* FFont;
//     TNotifyEvent FOnClick;
//     void SetWidth(Integer Value);
//     bool IsCaptionStored() const;
//   };
//
//   // Foo.cpp
//   VYX_IMPLEMENT_CLASS(TFoo)
//   VYX_BEGIN_PUBLISHED(TFoo)
//     VYX_PROP(Width, FWidth, SetWidth).Default(10),             // getter and setter: field or method
//     VYX_PROP(Caption, FCaption, FCaption).Stored(&TFoo::IsCaptionStored),
//     VYX_PROP(Color, FColor, FColor).Type(TypeInfo_TColor()).Default(clWindow),  // a named alias
//     VYX_PROP(Font, FFont, SetFont),                            // class: nested properties "Font.Size"
//     VYX_PROP_RO(Count, GetCount),                              // read-only (not streamed)
//     VYX_PROP(Left, GetCoord, SetCoord).Index(0),               // index passed as the first argument
//     VYX_PROP(OnClick, FOnClick, FOnClick),
//     VYX_PROP(Style, FStyle, SetStyle).Default(TFontStyles{fsBold}),  // a set's default
//     VYX_METHOD(ButtonClick),                                   // published method, found by name
//   VYX_END_PUBLISHED
//
// A class without VYX_PUBLISHED inherits its parent's table unchanged; VYX_NO_PUBLISHED(TFoo) in
// the body and VYX_BEGIN_NO_PUBLISHED(TFoo) in the .cpp say that a class carries no published
// information at all (HasPublishedInfo is false for it).
//
// Enumerations, sets, event types and interfaces declare their type info once, next to the type
// and at namespace scope (the global one for an event whose parameters are global types):
//
//   VYX_ENUM(TShade, shNone, shLight)            // or VYX_ENUM_INFO(TShade, ...) for an existing enum
//   using TShades = TSet<TShade>;
//   VYX_SET_INFO(TShades, TShade)
//   using TMouseEvent = TEvent<void(TObject*, TMouseButton, TShiftState, Integer, Integer)>;
//   VYX_EVENT_INFO(TMouseEvent, "Sender", "Button", "Shift", "X", "Y")
//   VYX_INTERFACE_INFO(IVyxFoo)                  // for TInterfacePtr<IVyxFoo> properties
//
// Type infos are found from the C++ type of the getter: Integer, Cardinal, Byte, Word, ShortInt,
// SmallInt, Int64, Boolean, Char, WideChar, Single, Double, Extended, Currency, String, WideString,
// Variant, pointers to TObject descendants, TEvent<...>, TInterfacePtr<...> and the types declared
// as above. Aliases that C++ cannot tell apart (TDateTime, TDate, TTime, TColor, a set held in
// a Byte, a subrange) name their type info with .Type(...): TypeInfo_TDateTime(), or one made by
// MakeIntegerTypeInfo / MakeSetTypeInfo / MakeFloatTypeInfo and kept in a function-local static.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

#include "Interfaces.h"
#include "SysUtils.h"

class Variant;

enum TTypeKind : Byte {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkWChar,
  tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray
};
using TTypeKinds = uint32_t;  // bit n for TTypeKind n
constexpr TTypeKinds TypeKindBit(TTypeKind K) { return TTypeKinds(1u) << K; }
constexpr TTypeKinds tkAny = 0x3FFFF;
constexpr TTypeKinds tkProperties = tkAny & ~(TypeKindBit(tkUnknown) | TypeKindBit(tkArray) |
                                              TypeKindBit(tkRecord) | TypeKindBit(tkDynArray));
constexpr TTypeKinds tkMethods = TypeKindBit(tkMethod);

enum TOrdType : Byte { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType : Byte { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };
enum TMethodKind : Byte { mkProcedure, mkFunction };
enum TParamFlag : Byte { pfVar, pfConst, pfArray, pfAddress, pfReference, pfOut };
using TParamFlags = Byte;  // bit n for TParamFlag n

struct TTypeInfo;
using PTypeInfo = const TTypeInfo*;

struct TParamData {
  TParamFlags Flags = 0;
  String ParamName;
  String TypeName;
  PTypeInfo ParamType = nullptr;  // nullptr where the type has no type info
};

class TGenericMethodHandler;

struct TTypeData {
  // Ordinals (integers, chars, enumerations, sets' elements).
  TOrdType OrdType = otSLong;
  Int64 MinValue = 0;
  Int64 MaxValue = 0;
  PTypeInfo BaseType = nullptr;    // enumerations: the type whose names these are (itself)
  std::vector<String> EnumNames;   // enumerations: one name a value, from MinValue
  // Sets.
  PTypeInfo CompType = nullptr;
  // Floats.
  TFloatType FloatType = ftDouble;
  // Classes.
  TClass ClassType = nullptr;
  // Methods: the signature of the event.
  TMethodKind MethodKind = mkProcedure;
  std::vector<TParamData> Params;
  String ResultType;
  // Binds a generic handler to an event of this type; the handler must outlive the binding.
  TMethod (*MakeGenericMethod)(TGenericMethodHandler* Handler) = nullptr;
  // Interfaces.
  String Guid;
};

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  TTypeData Data;
};

inline const TTypeData* GetTypeData(PTypeInfo TypeInfo) { return TypeInfo ? &TypeInfo->Data : nullptr; }

// Receives the calls of any event it is bound to: Args[i] points to argument i (for a var
// parameter, to the caller's variable), Result to the result variable or nullptr for a procedure.
class TGenericMethodHandler {
 public:
  virtual ~TGenericMethodHandler() = default;
  virtual void Invoke(PTypeInfo EventType, void** Args, void* Result) = 0;
};

// Type infos of the base types and of the aliases C++ cannot tell from them.
PTypeInfo TypeInfo_Integer();
PTypeInfo TypeInfo_Cardinal();
PTypeInfo TypeInfo_ShortInt();
PTypeInfo TypeInfo_SmallInt();
PTypeInfo TypeInfo_Byte();
PTypeInfo TypeInfo_Word();
PTypeInfo TypeInfo_Int64();
PTypeInfo TypeInfo_Boolean();
PTypeInfo TypeInfo_Char();
PTypeInfo TypeInfo_WideChar();
PTypeInfo TypeInfo_Single();
PTypeInfo TypeInfo_Double();
PTypeInfo TypeInfo_Extended();
PTypeInfo TypeInfo_Comp();
PTypeInfo TypeInfo_Currency();
PTypeInfo TypeInfo_TDateTime();
PTypeInfo TypeInfo_TDate();
PTypeInfo TypeInfo_TTime();
PTypeInfo TypeInfo_ShortString();
PTypeInfo TypeInfo_String();
PTypeInfo TypeInfo_WideString();
PTypeInfo TypeInfo_Variant();
PTypeInfo TypeInfo_TNotifyEvent();
// The type info of a class (kind tkClass, Data.ClassType), one per class.
PTypeInfo TypeInfo_Class(TClass AClass);

// Builders for named types; keep the result in a function-local static.
PTypeInfo MakeIntegerTypeInfo(const String& Name, TOrdType OrdType, Int64 MinValue, Int64 MaxValue);
PTypeInfo MakeCharTypeInfo(const String& Name, bool Wide);
PTypeInfo MakeEnumTypeInfo(const String& Name, std::vector<String> Names);
// A set of an enumeration, or of an integer subrange within 0..31.
PTypeInfo MakeSetTypeInfo(const String& Name, PTypeInfo CompType);
PTypeInfo MakeFloatTypeInfo(const String& Name, TFloatType FloatType);
PTypeInfo MakeStringTypeInfo(const String& Name, TTypeKind Kind);  // tkString, tkLString, tkWString
PTypeInfo MakeInterfaceTypeInfo(const String& Name, const String& Guid);
PTypeInfo MakeMethodTypeInfo(const String& Name, TMethodKind Kind, std::vector<TParamData> Params,
                             const String& ResultType, TMethod (*MakeGeneric)(TGenericMethodHandler*));

// Whether a float type is TDateTime, TDate or TTime (the writer writes those as dates).
bool IsDateTimeType(PTypeInfo TypeInfo);

// Names of the enumeration "a, b, c" as the preprocessor gives them.
std::vector<String> SplitEnumNames(const char* Text);

// Declares the type info of an enumeration that already exists: VYX_ENUM_INFO(TAlign, alNone, alTop).
// Put it next to the enumeration, in the same namespace.
#define VYX_ENUM_INFO(E, ...)                                                 \
  inline PTypeInfo VyxTypeInfoOf(const E*) {                                  \
    static PTypeInfo ti = ::MakeEnumTypeInfo(#E, ::SplitEnumNames(#__VA_ARGS__)); \
    return ti;                                                                \
  }
// Declares an enumeration and its type info at once.
#define VYX_ENUM(E, ...)     \
  enum E { __VA_ARGS__ };    \
  VYX_ENUM_INFO(E, __VA_ARGS__)

// A Delphi set of an enumeration (or of 0..31): bit n for element n.
//   TFontStyles s{fsBold, fsItalic};  if (s.Contains(fsBold)) ...;  s += fsUnderline;
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Elements) {
    for (E e : Elements) FBits |= Bit(e);
  }
  static constexpr TSet FromBits(uint32_t Bits) { TSet s; s.FBits = Bits; return s; }
  constexpr uint32_t ToBits() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E e) { FBits |= Bit(e); return *this; }
  constexpr TSet& Exclude(E e) { FBits &= ~Bit(e); return *this; }
  constexpr TSet& operator+=(E e) { return Include(e); }
  constexpr TSet& operator-=(E e) { return Exclude(e); }
  constexpr TSet& operator+=(TSet o) { FBits |= o.FBits; return *this; }
  constexpr TSet& operator-=(TSet o) { FBits &= ~o.FBits; return *this; }
  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TSet a, TSet b) = default;

 private:
  static constexpr uint32_t Bit(E e) { return uint32_t(1) << unsigned(e); }
  uint32_t FBits = 0;
};

// Declares the type info of a set type over an enumeration with VYX_ENUM_INFO:
// VYX_SET_INFO(TFontStyles, TFontStyle). For a set held in an integer, use .Type(MakeSetTypeInfo(...)).
#define VYX_SET_INFO(S, E)                                                                     \
  inline PTypeInfo VyxTypeInfoOf(const S*) {                                                   \
    static PTypeInfo ti = ::MakeSetTypeInfo(#S, VyxTypeInfoOf(static_cast<const E*>(nullptr))); \
    return ti;                                                                                 \
  }

// Names an event type and its parameters: VYX_EVENT_INFO(TMouseEvent, "Sender", "Button", "Shift", "X", "Y").
#define VYX_EVENT_INFO(E, ...)                                                   \
  inline PTypeInfo VyxTypeInfoOf(const E*) {                                     \
    static PTypeInfo ti = ::vyx_typinfo::NamedEventInfo<E>(#E, {__VA_ARGS__});    \
    return ti;                                                                   \
  }
// Names an interface for the type info of TInterfacePtr<I> properties: VYX_INTERFACE_INFO(IVyxFoo).
#define VYX_INTERFACE_INFO(I)                                                     \
  inline PTypeInfo VyxTypeInfoOf(const TInterfacePtr<I>*) {                       \
    static PTypeInfo ti = ::MakeInterfaceTypeInfo(#I, ::GUIDToString(I::IID));     \
    return ti;                                                                    \
  }

// --- published properties -------------------------------------------------------------------

struct TPropInfo;
using PPropInfo = const TPropInfo*;

constexpr Integer NoDefault = Integer(0x80000000);
constexpr Integer NoIndex = Integer(0x80000000);

// The value of a method property, with what keeps a bound callable alive.
struct TMethodValue {
  TMethod Method;
  std::shared_ptr<void> Holder;
};

struct TPropInfo {
  String Name;
  PTypeInfo PropType = nullptr;
  Integer Index = NoIndex;
  Integer Default = NoDefault;
  Integer NameIndex = 0;  // position among the class's properties, inherited ones included
  bool HasGetter = false;
  bool HasSetter = false;
  enum TStored : Byte { stYes, stNo, stFunc } StoredKind = stYes;
  std::function<bool(TObject*)> StoredFn;

  // Get writes the value into *Out, Set reads it from *In, as the canonical type of the kind:
  // Int64 (ordinals, sets, chars, Int64), Extended (floats), String, WideString, TObject*,
  // TMethodValue, Variant, TInterfacePtr<IUnknown> (interfaces, held as TInterfacePtr<I>).
  std::function<void(const TPropInfo&, TObject*, void*)> Get;
  std::function<void(const TPropInfo&, TObject*, const void*)> Set;
};

// One entry of a class's table: a property or a published method.
struct TPublishedEntry {
  bool IsMethod = false;
  TPropInfo Prop;
  String MethodName;
  void* MethodCode = nullptr;
  void* (*MethodData)(TObject* Instance) = nullptr;  // the object pointer the method is called on

  TPublishedEntry& Default(Int64 Value) { Prop.Default = Integer(Value); return *this; }
  template <class S>
    requires requires(const S& V) { V.ToBits(); }
  TPublishedEntry& Default(const S& Value) { Prop.Default = Integer(Value.ToBits()); return *this; }
  TPublishedEntry& NoDefaultValue() { Prop.Default = NoDefault; return *this; }
  TPublishedEntry& Index(Integer Value) { Prop.Index = Value; return *this; }
  TPublishedEntry& Type(PTypeInfo Info) { Prop.PropType = Info; return *this; }
  TPublishedEntry& Stored(bool Value) {
    Prop.StoredKind = Value ? TPropInfo::stYes : TPropInfo::stNo;
    return *this;
  }
  template <class C>
  TPublishedEntry& Stored(bool (C::*Fn)() const) {
    Prop.StoredKind = TPropInfo::stFunc;
    Prop.StoredFn = [Fn](TObject* O) { return (static_cast<C*>(O)->*Fn)(); };
    return *this;
  }
  template <class C>
  TPublishedEntry& Stored(bool (C::*Fn)()) {
    Prop.StoredKind = TPropInfo::stFunc;
    Prop.StoredFn = [Fn](TObject* O) { return (static_cast<C*>(O)->*Fn)(); };
    return *this;
  }
};

struct TPublishedTable {
  bool NoInfo = false;
  std::vector<TPublishedEntry> Entries;
};

// --- type info deduction ----------------------------------------------------------------------

inline PTypeInfo VyxTypeInfoOf(const Integer*) { return TypeInfo_Integer(); }
inline PTypeInfo VyxTypeInfoOf(const Cardinal*) { return TypeInfo_Cardinal(); }
inline PTypeInfo VyxTypeInfoOf(const ShortInt*) { return TypeInfo_ShortInt(); }
inline PTypeInfo VyxTypeInfoOf(const SmallInt*) { return TypeInfo_SmallInt(); }
inline PTypeInfo VyxTypeInfoOf(const Byte*) { return TypeInfo_Byte(); }
inline PTypeInfo VyxTypeInfoOf(const Word*) { return TypeInfo_Word(); }
inline PTypeInfo VyxTypeInfoOf(const Int64*) { return TypeInfo_Int64(); }
inline PTypeInfo VyxTypeInfoOf(const Boolean*) { return TypeInfo_Boolean(); }
inline PTypeInfo VyxTypeInfoOf(const Char*) { return TypeInfo_Char(); }
inline PTypeInfo VyxTypeInfoOf(const WideChar*) { return TypeInfo_WideChar(); }
inline PTypeInfo VyxTypeInfoOf(const Single*) { return TypeInfo_Single(); }
inline PTypeInfo VyxTypeInfoOf(const Double*) { return TypeInfo_Double(); }
inline PTypeInfo VyxTypeInfoOf(const Extended*) { return TypeInfo_Extended(); }
inline PTypeInfo VyxTypeInfoOf(const Currency*) { return TypeInfo_Currency(); }
inline PTypeInfo VyxTypeInfoOf(const String*) { return TypeInfo_String(); }
inline PTypeInfo VyxTypeInfoOf(const WideString*) { return TypeInfo_WideString(); }
inline PTypeInfo VyxTypeInfoOf(const Variant*) { return TypeInfo_Variant(); }
inline PTypeInfo VyxTypeInfoOf(const TNotifyEvent*) { return TypeInfo_TNotifyEvent(); }

namespace vyx_typinfo {

template <class T>
struct IsInterfacePtr : std::false_type {};
template <class I>
struct IsInterfacePtr<TInterfacePtr<I>> : std::true_type {
  using Intf = I;
};

template <class T>
struct IsEvent : std::false_type {};
template <class Sig>
struct IsEvent<TEvent<Sig>> : std::true_type {};

template <class T>
PTypeInfo TypeOfParam();

template <class R, class... A>
struct EventSig {
  template <class P>
  static TParamData Param(int I) {
    TParamData d;
    using B = std::remove_cvref_t<P>;
    if constexpr (std::is_lvalue_reference_v<P>) {
      d.Flags = std::is_const_v<std::remove_reference_t<P>> ? TParamFlags(1u << pfConst) : TParamFlags(1u << pfVar);
    }
    d.ParamName = "A" + std::to_string(I + 1);
    d.ParamType = TypeOfParam<B>();
    d.TypeName = d.ParamType ? d.ParamType->Name : String("?");
    return d;
  }
  static std::vector<TParamData> Params() {
    std::vector<TParamData> v;
    int i = 0;
    (v.push_back(Param<A>(i++)), ...);
    return v;
  }
  static R Thunk(void* D, A... Args) {
    void* argv[sizeof...(A) + 1] = {const_cast<void*>(static_cast<const void*>(&Args))..., nullptr};
    auto* h = static_cast<TGenericMethodHandler*>(D);
    if constexpr (std::is_void_v<R>) {
      h->Invoke(Info(), argv, nullptr);
    } else {
      R r{};
      h->Invoke(Info(), argv, &r);
      return r;
    }
  }
  static TMethod MakeGeneric(TGenericMethodHandler* H) {
    typename TEvent<R(A...)>::TThunk t = &Thunk;
    return TMethod{reinterpret_cast<void*>(t), H};
  }
  static PTypeInfo& Slot() {
    static PTypeInfo p = nullptr;
    return p;
  }
  static PTypeInfo GenericInfo();
  // The event type's own info when one is declared (TNotifyEvent), else the generic one.
  static PTypeInfo Info() {
    if constexpr (requires { VyxTypeInfoOf(static_cast<const TEvent<R(A...)>*>(nullptr)); })
      return VyxTypeInfoOf(static_cast<const TEvent<R(A...)>*>(nullptr));
    else
      return GenericInfo();
  }
};

template <class T>
struct EventOf;
template <class R, class... A>
struct EventOf<TEvent<R(A...)>> {
  using Sig = EventSig<R, A...>;
};

template <class E>
PTypeInfo NamedEventInfo(const char* Name, std::initializer_list<const char*> ParamNames) {
  using Sig = typename EventOf<E>::Sig;
  std::vector<TParamData> params = Sig::Params();
  size_t i = 0;
  for (const char* n : ParamNames)
    if (i < params.size()) params[i++].ParamName = n;
  PTypeInfo g = Sig::GenericInfo();
  return MakeMethodTypeInfo(Name, g->Data.MethodKind, std::move(params), g->Data.ResultType, &Sig::MakeGeneric);
}

template <class T>
PTypeInfo DefaultTypeInfo() {
  if constexpr (requires { VyxTypeInfoOf(static_cast<const T*>(nullptr)); }) {
    return VyxTypeInfoOf(static_cast<const T*>(nullptr));
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
    return TypeInfo_Class(std::remove_cv_t<std::remove_pointer_t<T>>::StaticClass());
  } else if constexpr (IsEvent<T>::value) {
    return EventOf<T>::Sig::GenericInfo();
  } else if constexpr (IsInterfacePtr<T>::value) {
    static PTypeInfo p = MakeInterfaceTypeInfo("IInterface", GUIDToString(IsInterfacePtr<T>::Intf::IID));
    return p;
  } else {
    return nullptr;
  }
}

template <class T>
PTypeInfo TypeOfParam() {
  return DefaultTypeInfo<T>();
}

template <class R, class... A>
PTypeInfo EventSig<R, A...>::GenericInfo() {
  static PTypeInfo p = MakeMethodTypeInfo("TEvent", std::is_void_v<R> ? mkProcedure : mkFunction, Params(),
                                          std::is_void_v<R> ? String() : [] {
                                            PTypeInfo r = TypeOfParam<std::remove_cvref_t<R>>();
                                            return r ? r->Name : String("?");
                                          }(), &MakeGeneric);
  return p;
}

// Conversion between the C++ type of a property and the canonical type of its kind.
template <class T>
void ToCanonical(const T& V, TTypeKind Kind, void* Out) {
  if constexpr (std::is_same_v<T, Currency>) {
    *static_cast<Extended*>(Out) = Extended(V.Raw) / 10000.0L;
  } else if constexpr (std::is_floating_point_v<T>) {
    *static_cast<Extended*>(Out) = Extended(V);
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if (Kind == tkFloat) *static_cast<Extended*>(Out) = Extended(Int64(V));
    else if constexpr (std::is_enum_v<T>) *static_cast<Int64*>(Out) = Int64(V);
    else if constexpr (std::is_same_v<T, char>) *static_cast<Int64*>(Out) = Int64(uint8_t(V));
    else if constexpr (std::is_unsigned_v<T>) *static_cast<Int64*>(Out) = Int64(uint64_t(V));
    else *static_cast<Int64*>(Out) = Int64(V);
  } else if constexpr (requires { { V.ToBits() } -> std::convertible_to<uint32_t>; }) {
    *static_cast<Int64*>(Out) = Int64(uint32_t(V.ToBits()));
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
    *static_cast<TObject**>(Out) = const_cast<TObject*>(static_cast<const TObject*>(V));
  } else if constexpr (IsEvent<T>::value) {
    *static_cast<TMethodValue*>(Out) = TMethodValue{V.Method(), V.Holder()};
  } else if constexpr (IsInterfacePtr<T>::value) {
    *static_cast<TInterfacePtr<IUnknown>*>(Out) = TInterfacePtr<IUnknown>(static_cast<IUnknown*>(V.Get()));
  } else {
    (void)Kind;
    *static_cast<T*>(Out) = V;  // String, WideString, Variant, interfaces
  }
}

template <class T>
T FromCanonical(TTypeKind Kind, const void* In) {
  if constexpr (std::is_same_v<T, Currency>) {
    return Currency::FromRaw(Int64(Round(*static_cast<const Extended*>(In) * 10000.0L)));
  } else if constexpr (std::is_floating_point_v<T>) {
    return T(*static_cast<const Extended*>(In));
  } else if constexpr (std::is_same_v<T, bool>) {
    return *static_cast<const Int64*>(In) != 0;
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    if (Kind == tkFloat) return T(Int64(*static_cast<const Extended*>(In)));
    return T(*static_cast<const Int64*>(In));
  } else if constexpr (requires { T::FromBits(uint32_t(0)); }) {
    return T::FromBits(uint32_t(*static_cast<const Int64*>(In)));
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
    TObject* o = *static_cast<TObject* const*>(In);
    if (!o) return nullptr;
    auto* p = dynamic_cast<T>(o);
    if (!p) throw EPropertyError("Invalid property value");
    return p;
  } else if constexpr (IsEvent<T>::value) {
    const auto& m = *static_cast<const TMethodValue*>(In);
    return T(m.Method, m.Holder);
  } else if constexpr (IsInterfacePtr<T>::value) {
    using I = typename IsInterfacePtr<T>::Intf;
    IUnknown* u = static_cast<const TInterfacePtr<IUnknown>*>(In)->Get();
    if (!u) return T();
    void* p = nullptr;
    if (u->QueryInterface(I::IID, &p) != 0 || !p) throw EPropertyError("Invalid property value");
    return T::Attach(static_cast<I*>(p));
  } else {
    (void)Kind;
    return *static_cast<const T*>(In);
  }
}

template <class C, class G>
auto ReadValue(G Getter, C* Obj, Integer Index) {
  if constexpr (std::is_member_object_pointer_v<G>) {
    (void)Index;
    return Obj->*Getter;
  } else if constexpr (std::is_invocable_v<G, C*, Integer>) {
    return (Obj->*Getter)(Index);
  } else {
    (void)Index;
    return (Obj->*Getter)();
  }
}

template <class C, class G>
using ValueTypeOf = std::remove_cvref_t<decltype(ReadValue<C, G>(std::declval<G>(), std::declval<C*>(), 0))>;

template <class C, class S, class T>
void WriteValue(S Setter, C* Obj, Integer Index, T&& V) {
  if constexpr (std::is_member_object_pointer_v<S>) {
    (void)Index;
    Obj->*Setter = std::forward<T>(V);
  } else if constexpr (std::is_invocable_v<S, C*, Integer, T>) {
    (Obj->*Setter)(Index, std::forward<T>(V));
  } else {
    (void)Index;
    (Obj->*Setter)(std::forward<T>(V));
  }
}

template <class C, class G>
TPublishedEntry Prop(const char* Name, G Getter) {
  using T = ValueTypeOf<C, G>;
  TPublishedEntry e;
  e.Prop.Name = Name;
  e.Prop.PropType = DefaultTypeInfo<T>();
  e.Prop.HasGetter = true;
  e.Prop.Get = [Getter](const TPropInfo& P, TObject* O, void* Out) {
    ToCanonical<T>(ReadValue<C>(Getter, static_cast<C*>(O), P.Index), P.PropType ? P.PropType->Kind : tkUnknown, Out);
  };
  return e;
}

template <class C, class G, class S>
TPublishedEntry Prop(const char* Name, G Getter, S Setter) {
  using T = ValueTypeOf<C, G>;
  TPublishedEntry e = Prop<C, G>(Name, Getter);
  e.Prop.HasSetter = true;
  e.Prop.Set = [Setter](const TPropInfo& P, TObject* O, const void* In) {
    WriteValue<C>(Setter, static_cast<C*>(O), P.Index, FromCanonical<T>(P.PropType ? P.PropType->Kind : tkUnknown, In));
  };
  return e;
}

template <class C, auto M>
struct MethodThunk;
template <class C, class R, class... A, R (C::*M)(A...)>
struct MethodThunk<C, M> {
  static void* Code() { return reinterpret_cast<void*>(TEvent<R(A...)>::template ThunkOf<M, C>()); }
};

template <class C, auto M>
TPublishedEntry Method(const char* Name) {
  TPublishedEntry e;
  e.IsMethod = true;
  e.MethodName = Name;
  e.MethodCode = MethodThunk<C, M>::Code();
  e.MethodData = [](TObject* O) -> void* { return static_cast<void*>(dynamic_cast<C*>(O)); };
  return e;
}

}  // namespace vyx_typinfo

// In the class body: the class has a table of its own.
#define VYX_PUBLISHED(T)                 \
 public:                                 \
  using VyxPublishedOwner = T;           \
  static const void* VyxPublishedTable(); \
                                         \
 public:
#define VYX_NO_PUBLISHED(T) VYX_PUBLISHED(T)

// In the .cpp: the table, entries separated by commas.
#define VYX_BEGIN_PUBLISHED(T)                          \
  const void* T::VyxPublishedTable() {                  \
    using VyxSelf [[maybe_unused]] = T;                 \
    static const TPublishedTable table{false, {
#define VYX_END_PUBLISHED \
  }};                     \
  return &table;          \
  }
#define VYX_BEGIN_NO_PUBLISHED(T)             \
  const void* T::VyxPublishedTable() {        \
    static const TPublishedTable table{true, {}}; \
    return &table;                            \
  }

#define VYX_PROP(Name, Read, Write) ::vyx_typinfo::Prop<VyxSelf>(#Name, &VyxSelf::Read, &VyxSelf::Write)
#define VYX_PROP_RO(Name, Read) ::vyx_typinfo::Prop<VyxSelf>(#Name, &VyxSelf::Read)
#define VYX_METHOD(Name) ::vyx_typinfo::Method<VyxSelf, &VyxSelf::Name>(#Name)

// --- the TypInfo functions ---------------------------------------------------------------------

// Whether the class (or the nearest ancestor with a table) carries published information.
bool HasPublishedInfo(TClass AClass);
// All published properties, inherited first, in declaration order (SortList: by name instead);
// filtered by kinds.
std::vector<PPropInfo> GetPropList(TClass AClass, TTypeKinds Kinds = tkAny, bool SortList = false);
std::vector<PPropInfo> GetPropList(const TObject* Instance, TTypeKinds Kinds = tkAny, bool SortList = false);
inline std::vector<PPropInfo> GetPropInfos(TClass AClass) { return GetPropList(AClass); }
Integer GetPropCount(TClass AClass);
// nullptr when there is no such property (names compare case-insensitively).
PPropInfo GetPropInfo(TClass AClass, const String& PropName, TTypeKinds Kinds = tkAny);
PPropInfo GetPropInfo(const TObject* Instance, const String& PropName, TTypeKinds Kinds = tkAny);
// Like GetPropInfo, raising EPropertyError "Unknown property: '%s'" when missing.
PPropInfo FindPropInfo(const TObject* Instance, const String& PropName);
bool IsPublishedProp(const TObject* Instance, const String& PropName);
bool IsPublishedProp(TClass AClass, const String& PropName);
inline PTypeInfo PropType(PPropInfo PropInfo) { return PropInfo->PropType; }
PTypeInfo PropType(const TObject* Instance, const String& PropName);
bool PropIsType(const TObject* Instance, const String& PropName, TTypeKind TypeKind);
bool IsReadOnlyProp(PPropInfo PropInfo);
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo);
bool IsStoredProp(TObject* Instance, const String& PropName);

// Ordinals, enumerations, sets, chars (errors: EPropertyError for a wrong kind, EPropReadOnly).
Integer GetOrdProp(TObject* Instance, PPropInfo PropInfo);  // a Cardinal of $FFFFFFFF reads as -1
Integer GetOrdProp(TObject* Instance, const String& PropName);
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value);
void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value);
String GetEnumProp(TObject* Instance, PPropInfo PropInfo);
String GetEnumProp(TObject* Instance, const String& PropName);
// Raises EPropertyError "Invalid property element: %s" for a name that is not a value.
void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value);
String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets = false);  // "a,b" or "[a,b]"
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetSetProp(TObject* Instance, const String& PropName, const String& Value);
Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo);
Int64 GetInt64Prop(TObject* Instance, const String& PropName);
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value);
void SetInt64Prop(TObject* Instance, const String& PropName, Int64 Value);
// Strings: GetStrProp of a wide string property converts to the code page, and back.
String GetStrProp(TObject* Instance, PPropInfo PropInfo);
String GetStrProp(TObject* Instance, const String& PropName);
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetStrProp(TObject* Instance, const String& PropName, const String& Value);
WideString GetWideStrProp(TObject* Instance, PPropInfo PropInfo);
WideString GetWideStrProp(TObject* Instance, const String& PropName);
void SetWideStrProp(TObject* Instance, PPropInfo PropInfo, const WideString& Value);
void SetWideStrProp(TObject* Instance, const String& PropName, const WideString& Value);
Extended GetFloatProp(TObject* Instance, PPropInfo PropInfo);
Extended GetFloatProp(TObject* Instance, const String& PropName);
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, Extended Value);
void SetFloatProp(TObject* Instance, const String& PropName, Extended Value);
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo, TClass MinClass = nullptr);
TObject* GetObjectProp(TObject* Instance, const String& PropName, TClass MinClass = nullptr);
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value);
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value);
TClass GetObjectPropClass(PPropInfo PropInfo);
TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo);
TMethod GetMethodProp(TObject* Instance, const String& PropName);
// The raw pair must come from an event of the property's signature (or MakeGenericMethod).
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value);
void SetMethodProp(TObject* Instance, const String& PropName, const TMethod& Value);
// With the holder, so that a bound callable survives the copy.
TMethodValue GetMethodValue(TObject* Instance, PPropInfo PropInfo);
void SetMethodValue(TObject* Instance, PPropInfo PropInfo, const TMethodValue& Value);
// Interfaces, counted references.
TInterfacePtr<IUnknown> GetInterfaceProp(TObject* Instance, PPropInfo PropInfo);
TInterfacePtr<IUnknown> GetInterfaceProp(TObject* Instance, const String& PropName);
// Raises EPropertyError "Invalid property value" when Value lacks the property's interface.
void SetInterfaceProp(TObject* Instance, PPropInfo PropInfo, const TInterfacePtr<IUnknown>& Value);
void SetInterfaceProp(TObject* Instance, const String& PropName, const TInterfacePtr<IUnknown>& Value);
// Variants (defined where Variants.h is available).
Variant GetVariantProp(TObject* Instance, PPropInfo PropInfo);
Variant GetVariantProp(TObject* Instance, const String& PropName);
void SetVariantProp(TObject* Instance, PPropInfo PropInfo, const Variant& Value);
void SetVariantProp(TObject* Instance, const String& PropName, const Variant& Value);
// Any property as a Variant: enumerations as names (or ordinals), sets as "a,b".
Variant GetPropValue(TObject* Instance, const String& PropName, bool PreferStrings = true);
void SetPropValue(TObject* Instance, const String& PropName, const Variant& Value);

// Raw canonical access (see TPropInfo); raises EPropWriteOnly / EPropReadOnly.
void GetPropRaw(TObject* Instance, PPropInfo PropInfo, void* Out);
void SetPropRaw(TObject* Instance, PPropInfo PropInfo, const void* In);

// Enumerations: the name of a value ("" out of range; integers give their decimal text) and back
// (-1 when unknown; Boolean accepts "False"/"True" in any case).
String GetEnumName(PTypeInfo TypeInfo, Integer Value);
Integer GetEnumValue(PTypeInfo TypeInfo, const String& Name);
// Sets: "a,b" (or "[a,b]") in ascending order of elements, and back; raises EPropertyError
// "Invalid property element: %s" for an unknown name.
String SetToString(PTypeInfo SetType, Integer Value, bool Brackets = false);
Integer StringToSet(PTypeInfo SetType, const String& Value);

// Identifier maps of integer types (colours, cursors).
struct TIdentMapEntry {
  Integer Value;
  const char* Name;
};
using TIdentToInt = bool (*)(const String& Ident, Integer& Int);
using TIntToIdent = bool (*)(Integer Int, String& Ident);
bool IdentToInt(const String& Ident, Integer& Int, const TIdentMapEntry* Map, size_t Count);
bool IntToIdent(Integer Int, String& Ident, const TIdentMapEntry* Map, size_t Count);
template <size_t N>
bool IdentToInt(const String& Ident, Integer& Int, const TIdentMapEntry (&Map)[N]) { return IdentToInt(Ident, Int, Map, N); }
template <size_t N>
bool IntToIdent(Integer Int, String& Ident, const TIdentMapEntry (&Map)[N]) { return IntToIdent(Int, Ident, Map, N); }
// Registers the maps of an integer type; the writer writes idents and the reader reads them.
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn);
TIdentToInt FindIdentToInt(PTypeInfo IntegerType);
TIntToIdent FindIntToIdent(PTypeInfo IntegerType);

// Published methods: the entry (the thunk an event bound with TEvent::Bind<&T::M> calls) of a
// method by name, case-insensitively, searching the class and its ancestors; nullptr if none.
void* MethodAddress(TClass AClass, const String& Name);
inline void* MethodAddress(const TObject* Instance, const String& Name) {
  return Instance ? MethodAddress(Instance->ClassType(), Name) : nullptr;
}
// The published method Name of Instance as a method pointer (what TEvent::Bind would give), or
// an empty pair.
TMethod MethodOf(TObject* Instance, const String& Name);
// The published name of a method entry, or "" when the class does not publish it.
String MethodName(TClass AClass, void* Code);
inline String MethodName(const TObject* Instance, void* Code) {
  return Instance ? MethodName(Instance->ClassType(), Code) : String();
}
