// VyxSctScripter: the script proxy, the automation object through which scripts see one
// application object (any TPersistent) by its run-time type information, and its enumerator.
//
// Member numbers: the reserved built-ins below kVyxFirstMemberDispID, and above them indices into
// a per-class table that the proxies keep (properties first, then each method name as it is first
// asked for). Every Invoke checks the number against that table; nothing a script passes is taken
// as an address, and nothing is held between GetIDsOfNames and Invoke.
//
// Both the proxy and the enumerator watch their object through free notification (the object
// itself when it is a component, else the component it was reached from): once that dies, every
// call answers RPC_E_DISCONNECTED.
#pragma once

#include <vector>

#include "ActiveX.h"
#include "Classes.h"
#include "VyxSctWrapper.h"

constexpr HRESULT RPC_E_DISCONNECTED = HRESULT(0x80010108);

constexpr DISPID kVyxDispControls = 1;
constexpr DISPID kVyxDispCount = 2;
constexpr DISPID kVyxDispAdd = 3;
constexpr DISPID kVyxDispHasProperty = 4;
constexpr DISPID kVyxDispComponents = 5;
constexpr DISPID kVyxDispIsClass = 6;
constexpr DISPID kVyxDispClassName = 7;
constexpr DISPID kVyxFirstMemberDispID = 1000;

// Wrong argument count / type of a built-in member or a property write; their messages are empty.
VYX_EXCEPTION(EVyxInvalidParamCount, Exception)
VYX_EXCEPTION(EVyxInvalidParamType, Exception)

struct IVyxQueryPersistent : IUnknown {
  VYX_INTERFACE(IVyxQueryPersistent, IUnknown, "{47D0F323-1F86-4621-BAC8-B03A506EDD95}")
  // The object behind the proxy; nil once it has been freed.
  virtual TPersistent* GetPersistent() = 0;

 protected:
  ~IVyxQueryPersistent() = default;
};

// The classes that ADD may create: exact classes, set by the application.
class TVyxCreatableClasses {
 public:
  TVyxCreatableClasses() = default;
  // Buttons, edits, labels, check and radio boxes, panels, list and combo boxes.
  static TVyxCreatableClasses Standard();
  void Add(TClass AClass);
  void Remove(TClass AClass);
  void Clear() { FClasses.clear(); }
  bool Contains(TClass AClass) const;

 private:
  std::vector<TClass> FClasses;
};

class TVyxScriptProxy;

// What a proxy needs of the script component that made it.
class IVyxScriptHost {
 public:
  // The one live proxy of Obj for this host. Anchor: the component whose death ends Obj when Obj is
  // not a component itself (the one Obj was reached from); may be nil.
  virtual TInterfacePtr<IDispatch> GetProxy(TPersistent* Obj, TComponent* Anchor) = 0;
  // A proxy of this host is being destroyed.
  virtual void ProxyDestroyed(TVyxScriptProxy* Proxy) = 0;
  // Routes the event EventName of Obj to the script (events Obj does not publish are skipped).
  virtual void SetHandler(TObject* Obj, const String& EventName) = 0;
  // Makes Obj a named object Name of the script engine.
  virtual void RegisterClass(const String& Name, TObject* Obj) = 0;
  // The text of the last wrapped call that failed; "" clears it.
  virtual void SetWrapperError(const String& Text) = 0;
  // Raises the component's OnAddControlFromScript for a control that ADD made.
  virtual void AddControlFromScript(TComponent* Instance) = 0;
  // What ADD may create; nothing at all under the safe-subset setting.
  virtual const TVyxCreatableClasses& CreatableClasses() const = 0;
  virtual bool SafeSubset() const = 0;

 protected:
  ~IVyxScriptHost() = default;
};

class TVyxFreeWatch;

class TVyxScriptProxy : public TInterfacedObject, public IDispatch, public IVyxQueryPersistent {
  VYX_CLASS(TVyxScriptProxy, TInterfacedObject)
  VYX_INTERFACES(IDispatch, IVyxQueryPersistent)

 public:
  // Neither is owned; Control must outlive the proxy.
  TVyxScriptProxy(TPersistent* Persistent, IVyxScriptHost* Control, TComponent* Anchor = nullptr);
  ~TVyxScriptProxy() override;  // tells the host first

  TPersistent* GetPersistent() override;
  bool Alive() const;
  IVyxScriptHost* Control() const { return FControl; }
  // The host is going away before this proxy: it is not told of the proxy's end, and every later
  // call answers RPC_E_DISCONNECTED.
  void DetachControl() { FControl = nullptr; }

  HRESULT GetTypeInfoCount(Integer& Count) override;
  HRESULT GetTypeInfo(Integer Index, Integer LocaleID, ITypeInfo** TypeInfo) override;
  HRESULT GetIDsOfNames(const TGUID& IID, const WideChar* const* Names, Integer NameCount, Integer LocaleID,
                        Integer* DispIDs) override;
  // Params is a DISPPARAMS*, VarResult a VARIANT*, ExcepInfo an EXCEPINFO*; any may be nil.
  HRESULT Invoke(Integer DispID, const TGUID& IID, Integer LocaleID, Word Flags, void* Params, void* VarResult,
                 void* ExcepInfo, Integer* ArgErr) override;

 protected:
  // Serves one member; raises EVyxInvalidParamCount / EVyxInvalidParamType for bad arguments.
  virtual HRESULT DoInvoke(DISPID DispID, Word Flags, const DISPPARAMS& Params, VARIANT* VarResult);
  HRESULT GetVCLProperty(PPropInfo PropInfo, const DISPPARAMS& Params, OleVariant& Value);
  HRESULT SetVCLProperty(PPropInfo PropInfo, const VARIANT& Arg);
  void DoCreateControl(const String& Name, const String& ClassName, bool HookEvents);

 private:
  HRESULT CallMethod(const String& Name, Word Flags, const DISPPARAMS& Params, VARIANT* VarResult);
  HRESULT ReadItem(TObject* Obj, const DISPPARAMS& Params, OleVariant& Value);
  TInterfacePtr<IDispatch> ProxyOf(TPersistent* Obj);

  TPersistent* FPersistent;
  IVyxScriptHost* FControl;
  TVyxFreeWatch* FWatch;
};

class TVyxScriptEnumerator : public TInterfacedObject, public IEnumVARIANT {
  VYX_CLASS(TVyxScriptEnumerator, TInterfacedObject)
  VYX_INTERFACES(IEnumVARIANT)

 public:
  // Source, when given, is the proxy that made the enumerator: it is held, and the host is asked
  // for through it, so that a detached host is never called.
  TVyxScriptEnumerator(TPersistent* Persistent, IVyxScriptHost* Control, TComponent* Anchor = nullptr,
                       TVyxScriptProxy* Source = nullptr);
  ~TVyxScriptEnumerator() override;

  HRESULT Next(LongWord Count, VARIANT* Values, LongWord* Fetched) override;
  HRESULT Skip(LongWord Count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** Enum) override;

 private:
  Integer ElementCount() const;  // -1 for an object that yields nothing
  IVyxScriptHost* Host() const { return FSource ? FSource->Control() : FControl; }
  bool Usable() const;
  Integer FIndex = 0;
  TPersistent* FPersistent;
  IVyxScriptHost* FControl;
  TInterfacePtr<IDispatch> FSourceRef;
  TVyxScriptProxy* FSource;
  TComponent* FAnchor;
  TVyxFreeWatch* FWatch;
};
