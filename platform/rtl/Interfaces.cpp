/*
 * Converts GUIDs to and from text, generates random ones and answers interface queries.
 * GetInterface finds a pointer without counting it, QueryInterface adds the reference for counted
 * objects, and Supports leaves the caller holding one only when an out parameter was passed.
 */
#include "Interfaces.h"

#include <random>

VYX_IMPLEMENT_CLASS(TInterfacedObject)

TGUID StringToGUID(const String& S) {
  TGUID g;
  if (!vyx_detail::ParseGUID(S.data(), S.size(), g)) throw EConvertError("'%s' is not a valid GUID value", {S});
  return g;
}

String GUIDToString(const TGUID& G) {
  String s = Format("{%.8x-%.4x-%.4x-", {G.D1, Integer(G.D2), Integer(G.D3)});
  for (int i = 0; i < 8; ++i) {
    // The dash after two bytes splits D4 4-12: C0 00 then 00 00 00 00 00 46 gives
    // "C000-000000000046".
    if (i == 2) s += '-';
    s += IntToHex(Integer(G.D4[i]), 2);
  }
  return s + "}";
}

TGUID CreateGUID() {
  // One generator per thread, seeded on that thread's first call, so no lock is needed.
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  uint64_t a = gen(), b = gen();
  TGUID g;
  g.D1 = uint32_t(a >> 32);
  g.D2 = uint16_t(a >> 16);
  // Keeps 12 random bits under the version digit: 0xABC becomes 0x4ABC.
  g.D3 = uint16_t((a & 0x0FFF) | 0x4000);  // version 4
  for (int i = 0; i < 8; ++i) g.D4[i] = uint8_t(b >> (8 * i));
  g.D4[0] = uint8_t((g.D4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

bool TInterfacedObject::GetInterface(const TGUID& IID, void** Obj) {
  if (IID == IInterface::IID) {
    *Obj = static_cast<IInterface*>(this);
    return true;
  }
  return false;
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  if (!GetInterface(IID, Obj)) return E_NOINTERFACE;
  // GetInterface left the pointer uncounted, so the caller's reference is added here.
  static_cast<IUnknown*>(*Obj)->_AddRef();
  return S_OK;
}

Integer TInterfacedObject::_AddRef() { return ++FRefCount; }

Integer TInterfacedObject::_Release() {
  // The result is kept in a local because FRefCount is gone once the object deletes itself.
  Integer r = --FRefCount;
  if (r == 0) delete this;
  return r;
}

bool TNoRefCountInterface::GetInterface(const TGUID& IID, void** Obj) {
  if (IID == IInterface::IID) {
    *Obj = static_cast<IInterface*>(this);
    return true;
  }
  return false;
}

HRESULT TNoRefCountInterface::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE;
}

bool Supports(IUnknown* Instance, const TGUID& IID, void** Intf) {
  if (Intf) *Intf = nullptr;
  if (!Instance) return false;
  // QueryInterface always gets a real slot, so the reference it adds can be released when Intf is
  // null.
  void* p = nullptr;
  if (Instance->QueryInterface(IID, &p) != S_OK || !p) return false;
  if (Intf) *Intf = p;
  else static_cast<IUnknown*>(p)->_Release();
  return true;
}

bool Supports(IUnknown* Instance, const TGUID& IID) { return Supports(Instance, IID, nullptr); }

bool Supports(TObject* Instance, const TGUID& IID, void** Intf) {
  if (Intf) *Intf = nullptr;
  if (!Instance) return false;
  void* p = nullptr;
  // Asking the host directly avoids a temporary reference, whose release would delete a
  // TInterfacedObject still at count 0.
  if (auto* host = dynamic_cast<TInterfaceHost*>(Instance)) {
    if (!host->GetInterface(IID, &p) || !p) return false;
  } else if (auto* unk = dynamic_cast<IUnknown*>(Instance)) {
    return Supports(unk, IID, Intf);
  } else {
    return false;
  }
  // GetInterface does not count; a reference handed out does.
  if (Intf) {
    static_cast<IUnknown*>(p)->_AddRef();
    *Intf = p;
  }
  return true;
}

bool Supports(TObject* Instance, const TGUID& IID) { return Supports(Instance, IID, nullptr); }
