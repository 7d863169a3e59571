// Interfaces: TGUID, IUnknown/IInterface, IDispatch, TInterfacedObject, Supports and a counted
// reference to an interface.
//
// How an interface and a class that implements it are written:
//
//   struct IVyxFoo : IInterface {
//     VYX_INTERFACE(IVyxFoo, IInterface, "{8A0C3A52-6E11-4C0B-9D3F-2D6B7C1E0A11}")
//     virtual Integer Foo() = 0;
//   };
//
//   class TFoo : public TInterfacedObject, public IVyxFoo {
//     VYX_CLASS(TFoo, TInterfacedObject)
//     VYX_INTERFACES(IVyxFoo)       // GetInterface for IVyxFoo and its parents, and the IUnknown trio
//     Integer Foo() override { return 1; }
//   };
//
//   TInterfacePtr<IVyxFoo> F = new TFoo;  // counted: the object dies with its last reference
//
// A class whose lifetime is not counted (TComponent: its owner frees it) derives from
// TNoRefCountInterface instead; its _AddRef and _Release return -1 and change nothing.
#pragma once

#include <atomic>

#include "SysUtils.h"

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
constexpr HRESULT E_POINTER = HRESULT(0x80004003);
constexpr HRESULT E_ABORT = HRESULT(0x80004004);
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr bool Succeeded(HRESULT R) { return R >= 0; }
constexpr bool Failed(HRESULT R) { return R < 0; }

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};
  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
};
using TIID = TGUID;
using TCLSID = TGUID;
constexpr TGUID GUID_NULL{};

namespace vyx_detail {
constexpr int HexDigit(char C) {
  return C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
}
// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; false on any other text.
constexpr bool ParseGUID(const char* S, size_t Len, TGUID& G) {
  if (Len != 38 || S[0] != '{' || S[37] != '}' || S[9] != '-' || S[14] != '-' || S[19] != '-' || S[24] != '-')
    return false;
  auto hex = [&](size_t At, int Digits, uint64_t& Out) {
    Out = 0;
    for (int i = 0; i < Digits; ++i) {
      int d = HexDigit(S[At + i]);
      if (d < 0) return false;
      Out = Out * 16 + uint64_t(d);
    }
    return true;
  };
  uint64_t v = 0;
  if (!hex(1, 8, v)) return false;
  G.D1 = uint32_t(v);
  if (!hex(10, 4, v)) return false;
  G.D2 = uint16_t(v);
  if (!hex(15, 4, v)) return false;
  G.D3 = uint16_t(v);
  constexpr size_t At[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!hex(At[i], 2, v)) return false;
    G.D4[i] = uint8_t(v);
  }
  return true;
}
consteval TGUID GUIDLiteral(const char* S) {
  size_t n = 0;
  while (S[n]) ++n;
  TGUID g;
  if (!ParseGUID(S, n, g)) throw "malformed GUID literal";  // a compile-time error
  return g;
}
}  // namespace vyx_detail

// StringToGUID raises EConvertError "'%s' is not a valid GUID value"; GUIDToString gives upper-case
// hex in braces.
TGUID StringToGUID(const String& S);
String GUIDToString(const TGUID& G);
inline bool IsEqualGUID(const TGUID& A, const TGUID& B) { return A == B; }
// A fresh random GUID (version 4).
TGUID CreateGUID();

// Inside an interface: its IID and its parent interface, which QueryInterface also answers for.
#define VYX_INTERFACE(I, Parent, GuidText)                                        \
 public:                                                                          \
  using InterfaceParent = Parent;                                                 \
  static constexpr TGUID IID = ::vyx_detail::GUIDLiteral(GuidText);               \
                                                                                  \
 public:

struct IUnknown {
  using InterfaceParent = void;
  static constexpr TGUID IID = ::vyx_detail::GUIDLiteral("{00000000-0000-0000-C000-000000000046}");
  // On success stores the interface (counted once more) in *Obj; otherwise stores nullptr.
  virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
  virtual Integer _AddRef() = 0;
  virtual Integer _Release() = 0;

 protected:
  ~IUnknown() = default;  // released, never deleted through an interface
};
using IInterface = IUnknown;

// Automation: the interface a script or a late-bound caller invokes by name. Params points to a
// DISPPARAMS, VarResult to a VARIANT (an OleVariant), ExcepInfo to an EXCEPINFO; the COM layer gives
// those their types.
struct ITypeInfo;
struct IDispatch : IUnknown {
  VYX_INTERFACE(IDispatch, IUnknown, "{00020400-0000-0000-C000-000000000046}")
  virtual HRESULT GetTypeInfoCount(Integer& Count) = 0;
  virtual HRESULT GetTypeInfo(Integer Index, Integer LocaleID, ITypeInfo** TypeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const TGUID& IID, const WideChar* const* Names, Integer NameCount, Integer LocaleID,
                                Integer* DispIDs) = 0;
  virtual HRESULT Invoke(Integer DispID, const TGUID& IID, Integer LocaleID, Word Flags, void* Params,
                         void* VarResult, void* ExcepInfo, Integer* ArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

namespace vyx_detail {
// Stores in *Obj the pointer of the interface in I's parent chain whose IID is asked for.
template <class I>
bool MatchInterface(I* P, const TGUID& IID, void** Obj) {
  if (IID == I::IID) {
    *Obj = P;
    return true;
  }
  if constexpr (!std::is_void_v<typename I::InterfaceParent>)
    return MatchInterface<typename I::InterfaceParent>(P, IID, Obj);
  else
    return false;
}
template <class... Is, class Self>
bool FindInterface(Self* S, const TGUID& IID, void** Obj) {
  return (MatchInterface<Is>(static_cast<Is*>(S), IID, Obj) || ...);
}
}  // namespace vyx_detail

// What Supports(TObject*) asks: the interfaces an object implements, found without counting.
class TInterfaceHost {
 public:
  virtual bool GetInterface(const TGUID& IID, void** Obj) = 0;

 protected:
  ~TInterfaceHost() = default;
};

// In a class that implements interfaces (after VYX_CLASS): answers for the listed interfaces and
// their parents, then for what the parent class implements; and gives the IUnknown methods one
// body for every interface base.
#define VYX_INTERFACES(...)                                                                   \
 public:                                                                                      \
  bool GetInterface(const TGUID& IID, void** Obj) override {                                 \
    return ::vyx_detail::FindInterface<__VA_ARGS__>(this, IID, Obj) || inherited::GetInterface(IID, Obj); \
  }                                                                                           \
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return inherited::QueryInterface(IID, Obj); } \
  Integer _AddRef() override { return inherited::_AddRef(); }                                \
  Integer _Release() override { return inherited::_Release(); }                              \
                                                                                              \
 public:

// Counted: the count starts at 0, the first reference makes it 1, and the release to 0 deletes
// the object. The count is atomic, so references may be passed between threads. A constructor must
// not hand out a reference to the object it builds: released there, it would free the object.
class TInterfacedObject : public TObject, public IInterface, public TInterfaceHost {
  VYX_CLASS(TInterfacedObject, TObject)
  bool GetInterface(const TGUID& IID, void** Obj) override;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override;
  Integer _Release() override;
  Integer RefCount() const { return FRefCount.load(); }

 protected:
  std::atomic<Integer> FRefCount{0};
};

// Not counted: the object lives until its owner frees it, whatever references exist.
class TNoRefCountInterface : public IInterface, public TInterfaceHost {
 public:
  bool GetInterface(const TGUID& IID, void** Obj) override;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }

 protected:
  ~TNoRefCountInterface() = default;
};

// A counted reference to an interface, as a Delphi interface variable is: copying adds a
// reference, destruction and reassignment release one. Assigning a raw pointer adds a reference.
template <class I>
class TInterfacePtr {
 public:
  TInterfacePtr() = default;
  TInterfacePtr(std::nullptr_t) {}
  TInterfacePtr(I* P) : FPtr(P) { if (FPtr) FPtr->_AddRef(); }
  TInterfacePtr(const TInterfacePtr& O) : TInterfacePtr(O.FPtr) {}
  TInterfacePtr(TInterfacePtr&& O) noexcept : FPtr(O.FPtr) { O.FPtr = nullptr; }
  template <class J>
    requires(std::is_convertible_v<J*, I*> && !std::is_same_v<I, J>)
  TInterfacePtr(const TInterfacePtr<J>& O) : TInterfacePtr(static_cast<I*>(O.Get())) {}
  ~TInterfacePtr() { Reset(); }
  TInterfacePtr& operator=(const TInterfacePtr& O) { Assign(O.FPtr); return *this; }
  TInterfacePtr& operator=(TInterfacePtr&& O) noexcept {
    if (this != &O) {
      Reset();
      FPtr = O.FPtr;
      O.FPtr = nullptr;
    }
    return *this;
  }
  TInterfacePtr& operator=(I* P) { Assign(P); return *this; }
  TInterfacePtr& operator=(std::nullptr_t) { Reset(); return *this; }

  // Takes over a pointer that already carries a reference (what QueryInterface gives).
  static TInterfacePtr Attach(I* P) { TInterfacePtr r; r.FPtr = P; return r; }
  I* Detach() { I* p = FPtr; FPtr = nullptr; return p; }
  void Reset() {
    if (I* p = FPtr) {
      FPtr = nullptr;
      p->_Release();
    }
  }
  I* Get() const { return FPtr; }
  I* operator->() const { return FPtr; }
  I& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  // For QueryInterface-style out parameters: releases what is held, then exposes the slot.
  void** Out() { Reset(); return reinterpret_cast<void**>(&FPtr); }

  friend bool operator==(const TInterfacePtr& A, const TInterfacePtr& B) { return A.FPtr == B.FPtr; }
  friend bool operator==(const TInterfacePtr& A, std::nullptr_t) { return A.FPtr == nullptr; }

 private:
  void Assign(I* P) {
    if (P) P->_AddRef();
    I* old = FPtr;
    FPtr = P;
    if (old) old->_Release();
  }
  I* FPtr = nullptr;
};
using IInterfacePtr = TInterfacePtr<IInterface>;

// Supports: does the instance implement the interface? The forms with an out parameter hand back a
// counted reference; the others only answer. A nil instance supports nothing.
bool Supports(IUnknown* Instance, const TGUID& IID, void** Intf);
bool Supports(IUnknown* Instance, const TGUID& IID);
bool Supports(TObject* Instance, const TGUID& IID, void** Intf);
bool Supports(TObject* Instance, const TGUID& IID);
template <class I, class From>
  requires(std::is_base_of_v<IUnknown, From> || std::is_base_of_v<TObject, From>)
bool Supports(From* Instance, TInterfacePtr<I>& Intf) {
  if constexpr (std::is_base_of_v<TObject, From>)
    return Supports(static_cast<TObject*>(Instance), I::IID, Intf.Out());
  else
    return Supports(static_cast<IUnknown*>(Instance), I::IID, Intf.Out());
}
template <class I, class J>
bool Supports(const TInterfacePtr<J>& Instance, TInterfacePtr<I>& Intf) {
  return Supports(static_cast<IUnknown*>(Instance.Get()), I::IID, Intf.Out());
}
template <class J>
bool Supports(const TInterfacePtr<J>& Instance, const TGUID& IID) {
  return Supports(static_cast<IUnknown*>(Instance.Get()), IID);
}

// Delphi's `as` on an interface: raises EIntfCastError "Interface not supported".
template <class I, class J>
TInterfacePtr<I> IntfCast(const TInterfacePtr<J>& Instance) {
  TInterfacePtr<I> r;
  if (!Instance) return r;
  if (!Supports(Instance, r)) throw EIntfCastError("Interface not supported");
  return r;
}
