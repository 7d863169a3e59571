// Base types, TObject with its class metadata, class references and the class registry.
//
// How a class takes part in the metadata:
//
//   // Foo.h
//   class TFoo : public TBar {
//     VYX_CLASS(TFoo, TBar)          // declares StaticClass(), ClassType(), `inherited`; leaves `public:`
//     ...
//   };
//   // Foo.cpp
//   VYX_IMPLEMENT_CLASS(TFoo)
//
// A class reference (TClass) is a pointer to the class's TClassInfo. Its factory is the class's
// virtual constructor: a class whose root declares `using TCtorArg = X;` (TComponent: its owner,
// TCollectionItem: its collection) is built with `new T(X*)`, any other default-constructible
// class with `new T()`. Abstract classes have no factory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <string>
#include <type_traits>

using Integer = int32_t;
using LongInt = int32_t;
using Cardinal = uint32_t;
using LongWord = uint32_t;
using DWORD = uint32_t;
using ShortInt = int8_t;
using SmallInt = int16_t;
using Word = uint16_t;
using Byte = uint8_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using NativeInt = intptr_t;
using NativeUInt = uintptr_t;
using Boolean = bool;
using Single = float;
using Double = double;
using Extended = long double;
using Real = double;
using Comp = int64_t;
using TDateTime = double;  // days since 1899-12-30, time as the fraction
using TDate = double;
using TTime = double;
using Char = char;
using AnsiChar = char;
using WideChar = char16_t;
using String = std::string;  // 8-bit text in the system code page (Windows-1252)
using AnsiString = std::string;
using RawByteString = std::string;
using WideString = std::u16string;
using UnicodeString = std::u16string;
using Pointer = void*;
using PChar = char*;
using THandle = uintptr_t;

// Delphi's Currency: a 64-bit integer scaled by 10 000.
struct Currency {
  Int64 Raw = 0;
  constexpr Currency() = default;
  constexpr Currency(int v) : Raw(Int64(v) * 10000) {}
  Currency(double v);  // rounds to the nearest 1/10 000, ties to even
  static constexpr Currency FromRaw(Int64 r) { Currency c; c.Raw = r; return c; }
  double ToDouble() const { return double(Raw) / 10000.0; }
  explicit operator double() const { return ToDouble(); }
  friend constexpr Currency operator+(Currency a, Currency b) { return FromRaw(a.Raw + b.Raw); }
  friend constexpr Currency operator-(Currency a, Currency b) { return FromRaw(a.Raw - b.Raw); }
  friend constexpr Currency operator-(Currency a) { return FromRaw(-a.Raw); }
  friend constexpr bool operator==(Currency a, Currency b) { return a.Raw == b.Raw; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.Raw <=> b.Raw; }
};

class TObject;
struct TClassInfo;
using TClass = const TClassInfo*;

struct TClassInfo {
  const char* Name;
  TClass (*ParentFn)();              // nullptr for TObject
  TObject* (*Factory)(TObject* Arg);  // virtual constructor; nullptr where none
  const void* (*PublishedFn)();      // the class's own published-property table (TypInfo.h); nullptr if none

  String ClassName() const { return Name; }
  TClass ClassParent() const { return ParentFn ? ParentFn() : nullptr; }
  bool InheritsFrom(TClass Ancestor) const;
  // Builds an instance through the factory; Arg is the owner or collection where the class takes one.
  // Raises EAbstractError when the class cannot be instantiated.
  TObject* Create(TObject* Arg = nullptr) const;
  const void* Published() const { return PublishedFn ? PublishedFn() : nullptr; }
};

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->Name; }
  TClass ClassParent() const { return ClassType()->ClassParent(); }
  bool InheritsFrom(TClass Ancestor) const { return ClassType()->InheritsFrom(Ancestor); }
  template <class T>
  bool Is() const { return InheritsFrom(T::StaticClass()); }
  // Delphi's `Free`: called on a live object. Use the free function Free(p) where p may be nil.
  void Free() { delete this; }
};

template <class T>
inline void Free(T* Obj) { delete Obj; }
template <class T>
inline void FreeAndNil(T*& Obj) { T* o = Obj; Obj = nullptr; delete o; }

namespace vyx_detail {
template <class T>
TObject* Factory(TObject* Arg) {
  if constexpr (std::is_abstract_v<T>) {
    (void)Arg;
    return nullptr;
  } else if constexpr (requires { typename T::TCtorArg; }) {
    if constexpr (std::is_constructible_v<T, typename T::TCtorArg*>)
      return new T(dynamic_cast<typename T::TCtorArg*>(Arg));
    else
      return nullptr;
  } else if constexpr (std::is_default_constructible_v<T>) {
    (void)Arg;
    return new T();
  } else {
    (void)Arg;
    return nullptr;
  }
}
// A class publishes properties of its own when it declares `using VyxPublishedOwner = itself`
// and `static const void* VyxPublishedTable();` (done by the macros of TypInfo.h).
template <class T>
constexpr auto Published() -> const void* (*)() {
  if constexpr (requires { typename T::VyxPublishedOwner; }) {
    if constexpr (std::is_same_v<typename T::VyxPublishedOwner, T>) return &T::VyxPublishedTable;
  }
  return nullptr;
}
}  // namespace vyx_detail

#define VYX_CLASS(T, P)                                            \
 public:                                                           \
  using inherited = P;                                             \
  static TClass StaticClass();                                     \
  TClass ClassType() const override { return T::StaticClass(); }  \
                                                                   \
 public:

#define VYX_IMPLEMENT_CLASS(T)                                                              \
  TClass T::StaticClass() {                                                                 \
    static const TClassInfo info{#T, &T::inherited::StaticClass, &::vyx_detail::Factory<T>, \
                                 ::vyx_detail::Published<T>()};                             \
    return &info;                                                                           \
  }

// For a class whose name in the metadata differs from its C++ spelling (templates, nested names).
#define VYX_IMPLEMENT_CLASS_NAMED(T, NAME)                                                  \
  TClass T::StaticClass() {                                                                 \
    static const TClassInfo info{NAME, &T::inherited::StaticClass, &::vyx_detail::Factory<T>, \
                                 ::vyx_detail::Published<T>()};                             \
    return &info;                                                                           \
  }

// Class registry (RegisterClass / GetClass / FindClass), names compared case-insensitively.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> Classes);
void UnRegisterClass(TClass AClass);
TClass GetClass(const String& ClassName);   // nullptr when not registered
TClass FindClass(const String& ClassName);  // raises EClassNotFound "Class %s not found"

// Checked cast in the manner of Delphi's `as`: raises EInvalidCast "Invalid class typecast".
[[noreturn]] void VyxRaiseInvalidCast();
template <class T>
T* As(TObject* Obj);

// One argument of an `array of const`, as Format and Exception's format constructor take it.
class Variant;
struct TVarRec {
  enum TKind : Byte {
    vtInteger, vtBoolean, vtChar, vtExtended, vtString, vtPointer, vtPChar, vtObject, vtClass,
    vtWideChar, vtPWideChar, vtAnsiString, vtCurrency, vtVariant, vtInterface, vtWideString, vtInt64
  };
  TKind VType;
  union {
    Integer VInteger;
    Boolean VBoolean;
    Char VChar;
    WideChar VWideChar;
    Extended VExtended;
    const void* VPointer;
    const char* VPChar;
    TObject* VObject;
    TClass VClass;
    const String* VAnsiString;
    const WideString* VWideString;
    Currency VCurrency;
    const Variant* VVariant;
    Int64 VInt64;
  };
  TVarRec(Integer v) : VType(vtInteger), VInteger(v) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char> &&
             !std::is_same_v<I, char16_t> && !std::is_same_v<I, Integer>)
  TVarRec(I v) {
    if constexpr (std::is_signed_v<I> && sizeof(I) <= sizeof(Integer)) {
      VType = vtInteger;
      VInteger = Integer(v);
    } else {
      VType = vtInt64;
      VInt64 = Int64(v);
    }
  }
  TVarRec(bool v) : VType(vtBoolean), VBoolean(v) {}
  TVarRec(char v) : VType(vtChar), VChar(v) {}
  TVarRec(char16_t v) : VType(vtWideChar), VWideChar(v) {}
  TVarRec(float v) : VType(vtExtended), VExtended(v) {}
  TVarRec(double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(long double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(const String& v) : VType(vtAnsiString), VAnsiString(&v) {}
  TVarRec(const WideString& v) : VType(vtWideString), VWideString(&v) {}
  TVarRec(const char* v) : VType(vtPChar), VPChar(v) {}
  TVarRec(Currency v) : VType(vtCurrency), VCurrency(v) {}
  TVarRec(const Variant& v) : VType(vtVariant), VVariant(&v) {}
  TVarRec(TObject* v) : VType(vtObject), VObject(v) {}
  TVarRec(TClass v) : VType(vtClass), VClass(v) {}
  TVarRec(const void* v) : VType(vtPointer), VPointer(v) {}
  TVarRec(std::nullptr_t) : VType(vtPointer), VPointer(nullptr) {}
};
using TVarRecs = std::initializer_list<TVarRec>;

template <class T>
T* As(TObject* Obj) {
  if (!Obj) return nullptr;
  if (auto* p = dynamic_cast<T*>(Obj)) return p;
  VyxRaiseInvalidCast();
}

// Random numbers: Delphi's linear congruential generator, so that one RandSeed gives one sequence.
extern Integer RandSeed;
void Randomize();
Integer Random(Integer Range);  // 0 <= result < Range
Extended Random();              // 0 <= result < 1

// Rounding with Delphi's meaning. Integer `div` and `mod` are C++'s / and % (toward zero).
Int64 Round(Extended X);  // ties to even
Int64 Trunc(Extended X);
Extended Int(Extended X);
Extended Frac(Extended X);

// A method pointer in its raw form: Code is the entry that calls the method on Data.
// Two method pointers are the same handler when both halves are equal.
struct TMethod {
  void* Code = nullptr;
  void* Data = nullptr;
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

// An event: unassigned, a method of an object, or a free callable.
//
//   Button->OnClick = TNotifyEvent::Bind<&TForm1::ButtonClick>(this);
//   Button->OnClick = [](TObject* Sender) { ... };
//   if (OnChange) OnChange(this);
//
// Bound methods compare equal when they are the same method of the same object; a free callable
// equals only its own copies.
template <class Sig>
class TEvent;

template <class R, class... A>
class TEvent<R(A...)> {
 public:
  using TThunk = R (*)(void*, A...);

  TEvent() = default;
  TEvent(std::nullptr_t) {}
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, TEvent> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
             std::is_invocable_r_v<R, F&, A...>)
  TEvent(F&& f) {
    auto holder = std::make_shared<std::decay_t<F>>(std::forward<F>(f));
    FData = holder.get();
    FCode = &CallableThunk<std::decay_t<F>>;
    FHolder = std::move(holder);
  }
  // The raw pair; Code must be a thunk of this event's signature.
  explicit TEvent(const TMethod& M) : FCode(reinterpret_cast<TThunk>(M.Code)), FData(M.Data) {}
  // The raw pair with the holder of a bound callable (from Holder()), so a copy through RTTI lives on.
  TEvent(const TMethod& M, std::shared_ptr<void> Holder)
      : FCode(reinterpret_cast<TThunk>(M.Code)), FData(M.Data), FHolder(std::move(Holder)) {}

  template <auto M, class T>
  static TEvent Bind(T* Obj) {
    TEvent e;
    if (Obj) {
      e.FCode = &MemberThunk<M, T>;
      e.FData = Obj;
    }
    return e;
  }
  // The thunk that Bind<M, T> uses, for tables that publish methods by name.
  template <auto M, class T>
  static TThunk ThunkOf() { return &MemberThunk<M, T>; }

  bool Assigned() const { return FCode != nullptr; }
  explicit operator bool() const { return Assigned(); }
  TMethod Method() const { return TMethod{reinterpret_cast<void*>(FCode), FData}; }
  void* Data() const { return FData; }
  const std::shared_ptr<void>& Holder() const { return FHolder; }

  // Calling an unassigned event does nothing and returns R's default.
  R operator()(A... Args) const {
    if (!FCode) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    return FCode(FData, static_cast<A>(Args)...);
  }

  friend bool operator==(const TEvent& X, const TEvent& Y) { return X.FCode == Y.FCode && X.FData == Y.FData; }
  friend bool operator==(const TEvent& X, std::nullptr_t) { return !X.FCode; }

 private:
  template <auto M, class T>
  static R MemberThunk(void* D, A... Args) { return (static_cast<T*>(D)->*M)(static_cast<A>(Args)...); }
  template <class F>
  static R CallableThunk(void* D, A... Args) { return (*static_cast<F*>(D))(static_cast<A>(Args)...); }

  TThunk FCode = nullptr;
  void* FData = nullptr;
  std::shared_ptr<void> FHolder;  // keeps a free callable alive
};

using TNotifyEvent = TEvent<void(TObject*)>;
