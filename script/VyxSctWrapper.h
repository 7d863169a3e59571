// VyxSctWrapper: the contract between generated wrapper units and the script proxy: the base of
// method wrappers, the base of unit dispatchers, and the two process-wide registries.
#pragma once

#include <vector>

#include "ActiveX.h"
#include "Classes.h"

// The state of one call through a wrapper. Each call has its own, so a script that calls back
// into the same wrapper while a call is running cannot overwrite the outer call's result.
struct TVyxMethodCall {
  TMethod FMethod;          // the published method the call resolved to
  String FMethodName;       // the name the call resolved to; empty when none
  OleVariant FResult;       // the return value; on DISP_E_EXCEPTION, the error text
  HRESULT FResultCode = 0;  // 0 for success
};

class TVyxMethodWrapper : public TObject {
  VYX_CLASS(TVyxMethodWrapper, TObject)

 public:
  // Takes over Names (may be nil): one method name a line, each with its token as the line's object.
  explicit TVyxMethodWrapper(TStrings* Names);
  ~TVyxMethodWrapper() override;

  TStrings* Names() const { return FNames; }
  // The token stored with the first line equal to Name (ASCII case ignored); nil when none.
  void* GetPublicAddress(const String& Name) const;
  // The base resolves the method into Call; an override calls it first, then makes the call and
  // leaves its outcome in Call. True when the method was recognised.
  virtual bool RunObjectMethod(TObject* Obj, void* MethodAddr, const String& MethodName, const DISPPARAMS& Params,
                               TVyxMethodCall& Call);
  // One raw argument as a self-contained value; interfaces and arrays stay what they are.
  static OleVariant ResolveParam(const VARIANT& V);

 protected:
  TStrings* FNames;
};

// The wrappers by the exact class they serve; owns the wrappers.
class TVyxWrapperList {
 public:
  TVyxWrapperList() = default;
  TVyxWrapperList(const TVyxWrapperList&) = delete;
  TVyxWrapperList& operator=(const TVyxWrapperList&) = delete;
  ~TVyxWrapperList();  // frees every wrapper, in order

  // Takes over Wrapper; a second wrapper for a class is kept but never found.
  void AddWrapper(TClass AClass, TVyxMethodWrapper* Wrapper);
  // The first wrapper registered for exactly AClass (ancestors are not asked); nil when none.
  TVyxMethodWrapper* GetWrappers(TClass AClass) const;
  Integer Count() const { return Integer(FItems.size()); }

 private:
  struct TEntry {
    TVyxMethodWrapper* Wrapper;
    TClass Class;
  };
  std::vector<TEntry> FItems;
};

// Base of the unit dispatchers of generated units: scripts see one as a named object called by
// the unit's name.
class TVyxCustomUnitVars : public TComponent {
  VYX_CLASS(TVyxCustomUnitVars, TComponent)

 public:
  explicit TVyxCustomUnitVars(const String& UnitName);
  const String& UnitName() const { return FUnitName; }

 protected:
  String FUnitName;
};

// The dispatchers, owned: freed in order with the list.
class TVyxUnitDispatcherList {
 public:
  TVyxUnitDispatcherList() = default;
  TVyxUnitDispatcherList(const TVyxUnitDispatcherList&) = delete;
  TVyxUnitDispatcherList& operator=(const TVyxUnitDispatcherList&) = delete;
  ~TVyxUnitDispatcherList();

  Integer Add(TVyxCustomUnitVars* Dispatcher);  // takes it over
  Integer Count() const { return Integer(FItems.size()); }
  TVyxCustomUnitVars* Items(Integer Index) const;  // raises EListError out of range

 private:
  std::vector<TVyxCustomUnitVars*> FItems;
};

// Created when the package loads, freed with all they hold when it unloads (script/Package.cpp).
extern TVyxWrapperList* VyxMethodWrappers;
extern TVyxUnitDispatcherList* VyxUnitDispatchers;
void VyxSctWrapperInitialization();
void VyxSctWrapperFinalization();
