/*
 * Lets scripts read, write, call and enumerate published VCL objects through COM automation.
 * GetIDsOfNames turns a name into a number from a per-class table, shared by all proxies under one
 * lock, and Invoke hands that number to DoInvoke, which reaches a property, a wrapped method or a
 * built-in. Exceptions become HRESULTs in Invoke. Each proxy and enumerator watches an anchor
 * component and refuses work once it is freed. The host supplies proxies for returned objects and
 * decides which classes a script may create.
 */
#include "VyxSctScripter.h"

#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "ComObj.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "StdCtrls.h"

VYX_IMPLEMENT_CLASS(EVyxInvalidParamCount)
VYX_IMPLEMENT_CLASS(EVyxInvalidParamType)
VYX_IMPLEMENT_CLASS(TVyxScriptProxy)
VYX_IMPLEMENT_CLASS(TVyxScriptEnumerator)

// Tells its owner when the watched component is freed; it is not owned by any component, so
// the notification goes both ways and its own death unhooks it.
class TVyxFreeWatch : public TComponent {
  VYX_CLASS(TVyxFreeWatch, TComponent)

 public:
  // Watched may be nil: nothing is hooked then, and Gone stays false.
  explicit TVyxFreeWatch(TComponent* Watched) : TComponent(nullptr), FWatched(Watched) {
    if (FWatched) FWatched->FreeNotification(this);
  }
  ~TVyxFreeWatch() override {
    if (FWatched) FWatched->RemoveFreeNotification(this);
  }
  bool Gone() const { return FGone; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent == FWatched && FWatched) {
      // Cleared so that the destructor does not call into a component that is already going away.
      FWatched = nullptr;
      FGone = true;
    }
    TComponent::Notification(AComponent, Operation);
  }

 private:
  TComponent* FWatched;
  bool FGone = false;
};
VYX_IMPLEMENT_CLASS(TVyxFreeWatch)

namespace {

// ---- the per-class member table ----

struct TMember {
  PPropInfo Prop;  // nil for a method
  String Name;     // the method's name as first asked for
};

// An entry's index is also its number: entry 3 answers to kVyxFirstMemberDispID + 3. Scripts may
// hold on to numbers, so entries are only appended, not removed or reordered.
struct TClassTable {
  std::deque<TMember> Members;  // a deque: entries stay where they are while methods are added
  std::unordered_map<String, size_t> ByName;  // upper-cased name -> index
};

// One lock guards the tables of all classes. It is not recursive, so code that holds it must not
// call anything that takes it again.
std::mutex& TablesLock() {
  static std::mutex m;
  return m;
}

// Built on the first lookup of a class; lives as long as the process, as the class does.
TClassTable& TableOf(TClass AClass) {
  // The caller must hold TablesLock, since both the map and a new table are filled here without
  // locking.
  static std::unordered_map<TClass, std::unique_ptr<TClassTable>> tables;
  auto& slot = tables[AClass];
  if (!slot) {
    slot = std::make_unique<TClassTable>();
    for (PPropInfo p : GetPropList(AClass, tkAny)) {
      String key = UpperCase(p->Name);
      if (slot->ByName.count(key)) continue;  // the first of two equal names serves
      slot->ByName.emplace(key, slot->Members.size());
      slot->Members.push_back({p, p->Name});
    }
  }
  return *slot;
}

// The member behind a number this class gave out; nil for any other number.
const TMember* MemberOf(TClass AClass, DISPID DispID) {
  if (DispID < kVyxFirstMemberDispID) return nullptr;
  std::lock_guard<std::mutex> lock(TablesLock());
  TClassTable& t = TableOf(AClass);
  size_t i = size_t(DispID - kVyxFirstMemberDispID);
  // The pointer stays good after the lock is released, because appending to a deque does not move
  // its entries and none are erased.
  return i < t.Members.size() ? &t.Members[i] : nullptr;
}

// The token of a method name: a published method's entry, else what the class's wrapper lists.
void* MethodToken(TObject* Obj, const String& Name) {
  // Only the lookup of published methods cuts the name to 255 characters; the wrapper gets the
  // full name.
  if (void* code = MethodAddress(Obj->ClassType(), Name.substr(0, 255))) return code;
  if (!VyxMethodWrappers) return nullptr;
  TVyxMethodWrapper* w = VyxMethodWrappers->GetWrappers(Obj->ClassType());
  return w ? w->GetPublicAddress(Name) : nullptr;
}

// ---- arguments ----

struct TArgs {
  // A reference, so a TArgs must not outlive the call's parameters. For f(a, b, c) rgvarg holds c,
  // b, a, and args[0] reads rgvarg[2]. The index is not checked, so callers check the count first.
  const DISPPARAMS& P;
  Integer Count() const { return P.rgvarg ? P.cArgs : 0; }
  // The script's I-th argument (COM passes them last first).
  const VARIANT& operator[](Integer I) const { return P.rgvarg[P.cArgs - 1 - I]; }
  void CheckCount(Integer N) const {
    if (Count() != N) throw EVyxInvalidParamCount("");
  }
  // Accepts exactly N or exactly M arguments, not the range between them.
  void CheckCount(Integer N, Integer M) const {
    if (Count() != N && Count() != M) throw EVyxInvalidParamCount("");
  }
};

// Compares the type without converting, so a number where text is wanted fails; Invoke reports it
// as DISP_E_BADVARTYPE.
void CheckType(const VARIANT& V, VARTYPE VT) {
  if (V.VType != VT) throw EVyxInvalidParamType("");
}

// Reads the string member without looking at the type, so callers first make sure that V is a
// VT_BSTR.
String TextOf(const VARIANT& V) { return BSTRToString(V.VOleStr); }

// A number of any numeric type (or numeric text), rounded to an integer.
Integer IntValue(const VARIANT& V) {
  switch (V.VType) {  // the common cases need no conversion
    case VT_I4: case VT_INT: return V.VInteger;
    case VT_I2: return V.VSmallInt;
    case VT_UI1: return V.VByte;
    default: break;
  }
  VARIANT r;
  VariantInit(r);
  // Text that is no number, or a value too large for 32 bits, ends here as a parameter type error.
  if (Failed(VariantChangeType(r, V, 0, VT_I4))) throw EVyxInvalidParamType("");
  return r.VInteger;
}

// Booleans and strings are left out on purpose of the list: VariantChangeType could convert them,
// but a float property must not take them.
bool IsNumericType(VARTYPE VT) {
  switch (VT) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_I8: case VT_UI8:
    case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL:
      return true;
    default:
      return false;
  }
}

void SetResult(VARIANT* Result, OleVariant Value) {
  if (!Result) return;
  // Frees what the result held before, so Result must be an initialised VARIANT.
  VariantClear(*Result);
  *Result = Value.Data();
  // The raw data now belongs to Result; emptying the source keeps its destructor from freeing the
  // same string or interface a second time.
  VariantInit(Value.Data());
}

// Goes by type name: any other floating type, TTime included, is passed as a plain number.
bool IsDateType(PTypeInfo T) { return T && (SameText(T->Name, "TDateTime") || SameText(T->Name, "TDate")); }

TComponent* AnchorOf(TPersistent* Obj, TComponent* Anchor) {
  if (auto* c = dynamic_cast<TComponent*>(Obj)) return c;
  // A collection or its item dies with the component that holds the collection.
  TPersistent* p = Obj;
  // Climbs from item to collection to owner: for an item of a list held by a component, that
  // component is watched.
  if (auto* item = dynamic_cast<TCollectionItem*>(p)) p = item->Collection();
  if (auto* coll = dynamic_cast<TCollection*>(p))
    if (auto* c = dynamic_cast<TComponent*>(coll->Owner())) return c;
  // An object such as a font has no owner to be found here, so the caller's anchor stands in,
  // which may be nil.
  return Anchor;
}

// Set one by one on a control that a script creates with the hook argument True.
const char* const HookedEvents[] = {
    "OnClick", "OnEnter", "OnExit", "OnTimer", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp",
    "OnResize", "OnCanResize", "OnConstrainedResize", "OnContextPopup", "OnKeyDown", "OnKeyUp", "OnKeyPress",
    "OnMouseWheelDown", "OnMouseWheelUp", "OnMouseWheel", "OnActivate", "OnCreate", "OnDeActivate", "OnDestroy",
    "OnHide", "OnPaint", "OnShow", "OnClose", "OnCloseQuery", "OnExecute", "OnChange", "OnChanging"};

}  // namespace

// ---- TVyxCreatableClasses ----

TVyxCreatableClasses TVyxCreatableClasses::Standard() {
  TVyxCreatableClasses c;
  for (TClass k : {TButton::StaticClass(), TEdit::StaticClass(), TLabel::StaticClass(), TCheckBox::StaticClass(),
                   TRadioButton::StaticClass(), TPanel::StaticClass(), TListBox::StaticClass(),
                   TComboBox::StaticClass()})
    c.Add(k);
  return c;
}

void TVyxCreatableClasses::Add(TClass AClass) {
  // Nil and repeated classes are skipped, so the list holds each class once.
  if (AClass && !Contains(AClass)) FClasses.push_back(AClass);
}

void TVyxCreatableClasses::Remove(TClass AClass) { std::erase(FClasses, AClass); }

bool TVyxCreatableClasses::Contains(TClass AClass) const {
  // Matches the exact class: allowing a class does not allow its descendants.
  return std::find(FClasses.begin(), FClasses.end(), AClass) != FClasses.end();
}

// ---- TVyxScriptProxy ----

TVyxScriptProxy::TVyxScriptProxy(TPersistent* Persistent, IVyxScriptHost* Control, TComponent* Anchor)
    : FPersistent(Persistent), FControl(Control), FWatch(new TVyxFreeWatch(AnchorOf(Persistent, Anchor))) {}

TVyxScriptProxy::~TVyxScriptProxy() {
  // Told first, while the proxy is still whole, so that the host can let go of its pointer to it.
  if (FControl) FControl->ProxyDestroyed(this);
  delete FWatch;
}

// The watch only flags the anchor's end and leaves FPersistent as it was, so this test has to come
// before any use of the pointer.
bool TVyxScriptProxy::Alive() const { return FPersistent && !FWatch->Gone(); }

TPersistent* TVyxScriptProxy::GetPersistent() { return Alive() ? FPersistent : nullptr; }

HRESULT TVyxScriptProxy::GetTypeInfoCount(Integer& Count) {
  // No type information is offered; scripts bind late, by name.
  Count = 0;
  return E_NOTIMPL;
}

HRESULT TVyxScriptProxy::GetTypeInfo(Integer, Integer, ITypeInfo** TypeInfo) {
  if (TypeInfo) *TypeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TVyxScriptProxy::GetIDsOfNames(const TGUID&, const WideChar* const* Names, Integer NameCount, Integer,
                                       Integer* DispIDs) {
  if (!Names || !Names[0] || NameCount < 1) return E_INVALIDARG;
  if (!DispIDs) return E_POINTER;
  // Set before the checks that can fail, so a caller that ignores the HRESULT does not use a stray
  // number. Only the first name is resolved.
  DispIDs[0] = DISPID_UNKNOWN;
  if (!Alive() || !FControl) return RPC_E_DISCONNECTED;
  // The key is the upper-cased name; ASCII names, the usual ones, need no code-page pass.
  String key, name;
  // Builds the key in one pass. The first character from 0x80 up drops that work and converts the
  // whole name instead; name stays empty on the ASCII path until it is needed.
  for (const WideChar* c = Names[0]; *c; ++c) {
    if (*c >= 0x80) {
      name = WideToAnsi(WideString(Names[0]));
      key = UpperCase(name);
      break;
    }
    key += char(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
  }
  TClass cls = FPersistent->ClassType();
  {
    // The block ends the lock before MethodToken runs, so wrapper code is not called while the
    // tables are locked.
    std::lock_guard<std::mutex> lock(TablesLock());
    TClassTable& t = TableOf(cls);
    auto it = t.ByName.find(key);
    if (it != t.ByName.end()) {
      DispIDs[0] = kVyxFirstMemberDispID + DISPID(it->second);
      return S_OK;
    }
  }
  if (name.empty()) name = WideToAnsi(WideString(Names[0]));
  if (MethodToken(FPersistent, name)) {
    std::lock_guard<std::mutex> lock(TablesLock());
    TClassTable& t = TableOf(cls);
    // Another thread may have added the same method since the first lookup; emplace then returns
    // its entry, and both threads give out the same number. In a class with 12 entries a new
    // method gets kVyxFirstMemberDispID + 12.
    auto [it, added] = t.ByName.emplace(key, t.Members.size());
    if (added) t.Members.push_back({nullptr, name});
    DispIDs[0] = kVyxFirstMemberDispID + DISPID(it->second);
    return S_OK;
  }
  auto* win = dynamic_cast<TWinControl*>(FPersistent);
  bool counted = win || dynamic_cast<TCollection*>(FPersistent) || dynamic_cast<TStrings*>(FPersistent);
  // Looked up after the class's own members, so a published property called Count wins over the
  // built-in one.
  struct {
    const char* Name;
    DISPID Id;
    bool When;
  } const builtins[] = {{"ISCLASS", kVyxDispIsClass, true},
                        {"CLASSNAME", kVyxDispClassName, true},
                        {"CONTROLS", kVyxDispControls, win != nullptr},
                        {"COMPONENTS", kVyxDispComponents, dynamic_cast<TComponent*>(FPersistent) != nullptr},
                        {"COUNT", kVyxDispCount, counted},
                        {"ADD", kVyxDispAdd, counted},
                        {"HASPROPERTY", kVyxDispHasProperty, true}};
  for (const auto& b : builtins)
    if (key == b.Name) {
      // The name exists but not for this kind of object, such as Controls on something that is no
      // window, and is reported as unknown.
      if (!b.When) break;
      DispIDs[0] = b.Id;
      return S_OK;
    }
  return DISP_E_UNKNOWNNAME;
}

HRESULT TVyxScriptProxy::Invoke(Integer DispID, const TGUID&, Integer, Word Flags, void* Params, void* VarResult,
                                void* ExcepInfo, Integer*) {
  // A nil Params is treated as a call without arguments.
  static const DISPPARAMS NoParams{};
  const DISPPARAMS& params = Params ? *static_cast<const DISPPARAMS*>(Params) : NoParams;
  if (params.cArgs < 0 || (params.cArgs > 0 && !params.rgvarg)) return E_INVALIDARG;
  if (!Alive() || !FControl) return RPC_E_DISCONNECTED;
  // The two parameter errors come first because they have HRESULTs of their own. Other VCL
  // exceptions, such as EListError from a bad index or EClassNotFound, reach the script as a
  // message in ExcepInfo, when the caller passed one.
  try {
    return DoInvoke(DispID, Flags, params, static_cast<VARIANT*>(VarResult));
  } catch (const EVyxInvalidParamCount&) {
    return DISP_E_BADPARAMCOUNT;
  } catch (const EVyxInvalidParamType&) {
    return DISP_E_BADVARTYPE;
  } catch (const Exception& E) {
    if (auto* info = static_cast<EXCEPINFO*>(ExcepInfo)) {
      *info = EXCEPINFO{};
      info->wCode = 1001;
      info->bstrSource = StringToBSTR("TVyxScriptProxy");
      info->bstrDescription = StringToBSTR(E.Message());
    }
    return DISP_E_EXCEPTION;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;  // no C++ exception crosses the COM boundary
  }
}

TInterfacePtr<IDispatch> TVyxScriptProxy::ProxyOf(TPersistent* Obj) {
  // Once the anchor is gone FPersistent may dangle, and AnchorOf would inspect it, so nil is
  // passed instead.
  return FControl->GetProxy(Obj, FWatch->Gone() ? nullptr : AnchorOf(FPersistent, nullptr));
}

HRESULT TVyxScriptProxy::DoInvoke(DISPID DispID, Word Flags, const DISPPARAMS& Params, VARIANT* VarResult) {
  TArgs args{Params};
  // Numbers from here up come from the class table; those below are the built-ins of the switch
  // further down.
  if (DispID >= kVyxFirstMemberDispID) {
    const TMember* m = MemberOf(FPersistent->ClassType(), DispID);
    if (!m) return DISP_E_MEMBERNOTFOUND;  // a number this class never gave out
    if (!m->Prop) return CallMethod(m->Name, Flags, Params, VarResult);
    if (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      // An assignment carries just the new value, so an indexed write such as Lines(2) = "x" fails
      // on the count.
      args.CheckCount(1);
      return SetVCLProperty(m->Prop, args[0]);
    }
    OleVariant value;
    HRESULT hr = GetVCLProperty(m->Prop, Params, value);
    // The result is written only on success; after a failure the caller's VARIANT is left as it
    // was.
    if (hr == S_OK) SetResult(VarResult, std::move(value));
    return hr;
  }
  auto* win = dynamic_cast<TWinControl*>(FPersistent);
  auto* coll = dynamic_cast<TCollection*>(FPersistent);
  auto* strings = dynamic_cast<TStrings*>(FPersistent);
  auto* comp = dynamic_cast<TComponent*>(FPersistent);
  switch (DispID) {
    case kVyxDispControls:
    case kVyxDispComponents: {
      bool controls = DispID == kVyxDispControls;
      // Tested again although GetIDsOfNames did so, because a caller can pass a number without
      // asking for the name first.
      if (controls ? !win : !comp) return DISP_E_MEMBERNOTFOUND;
      args.CheckCount(1);
      Integer count = controls ? win->ControlCount() : comp->ComponentCount();
      auto nameAt = [&](Integer i) { return controls ? win->Controls(i)->Name() : comp->Components(i)->Name(); };
      TPersistent* found = nullptr;
      if (args[0].VType == VT_BSTR) {
        String name = TextOf(args[0]);
        // Takes the first component whose name matches without regard to case; a name that is not
        // found counts as a bad parameter.
        for (Integer i = 0; i < count && !found; ++i)
          if (SameText(nameAt(i), name))
            found = controls ? static_cast<TPersistent*>(win->Controls(i)) : comp->Components(i);
        if (!found) throw EVyxInvalidParamType("");
      } else {
        Integer i = IntValue(args[0]);
        found = controls ? static_cast<TPersistent*>(win->Controls(i)) : comp->Components(i);  // EListError outside
      }
      SetResult(VarResult, OleVariant(ProxyOf(found)));
      return S_OK;
    }
    case kVyxDispCount:
      if (!win && !coll && !strings) return DISP_E_MEMBERNOTFOUND;
      args.CheckCount(0);
      SetResult(VarResult, OleVariant(win ? win->ControlCount() : coll ? coll->Count() : strings->Count()));
      return S_OK;
    // Add depends on the object: a window creates a child control and returns nothing, a
    // collection returns a proxy of its new item, and a string list inserts a line.
    case kVyxDispAdd:
      if (win) {
        args.CheckCount(2, 3);
        CheckType(args[0], VT_BSTR);
        CheckType(args[1], VT_BSTR);
        bool hook = false;
        if (args.Count() == 3) {
          CheckType(args[2], VT_BOOL);
          // COM's True is -1, so the test is for anything but zero.
          hook = args[2].VBoolean != 0;
        }
        DoCreateControl(TextOf(args[0]), TextOf(args[1]), hook);
        return S_OK;
      }
      if (coll) {
        SetResult(VarResult, OleVariant(ProxyOf(coll->Add())));
        return S_OK;
      }
      if (strings) {
        args.CheckCount(1, 2);
        CheckType(args[0], VT_BSTR);
        // Without a position the text is appended: in a list of 3 lines it goes in at index 3.
        Integer at = args.Count() == 2 ? IntValue(args[1]) : strings->Count();
        strings->Insert(at, TextOf(args[0]));
        return S_OK;
      }
      return DISP_E_MEMBERNOTFOUND;
    case kVyxDispHasProperty:
      args.CheckCount(1);
      CheckType(args[0], VT_BSTR);
      SetResult(VarResult, OleVariant(IsPublishedProp(FPersistent->ClassType(), TextOf(args[0]))));
      return S_OK;
    case kVyxDispIsClass: {
      args.CheckCount(1);
      CheckType(args[0], VT_BSTR);
      String name = TextOf(args[0]);
      bool is = false;
      // Starts with the object's own class and climbs through its ancestors, so a button answers
      // True for TButton as well as for TControl.
      for (TClass c = FPersistent->ClassType(); c && !is; c = c->ClassParent()) is = SameText(c->Name, name);
      SetResult(VarResult, OleVariant(is));
      return S_OK;
    }
    case kVyxDispClassName:
      args.CheckCount(0);
      SetResult(VarResult, OleVariant(FPersistent->ClassName()));
      return S_OK;
    case DISPID_NEWENUM: {
      // The proxy passes itself along, and the enumerator holds a reference to it for as long as
      // it lives.
      TInterfacePtr<IEnumVARIANT> e(
          new TVyxScriptEnumerator(FPersistent, FControl, AnchorOf(FPersistent, nullptr), this));
      SetResult(VarResult, OleVariant(TInterfacePtr<IUnknown>(e)));
      return S_OK;
    }
    case DISPID_VALUE:
      // The default member reads as the object itself and cannot be assigned.
      if (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return DISP_E_MEMBERNOTFOUND;
      SetResult(VarResult, OleVariant(static_cast<IDispatch*>(this)));
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;  // no built-in and no member of this class
  }
}

HRESULT TVyxScriptProxy::CallMethod(const String& Name, Word Flags, const DISPPARAMS& Params, VARIANT* VarResult) {
  // Reading or assigning a method name is no call.
  if (!(Flags & DISPATCH_METHOD) || (Flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)))
    return DISP_E_MEMBERNOTFOUND;
  // Clears the text of an earlier call, so that a failure without a message does not show an old
  // one.
  FControl->SetWrapperError("");
  TVyxMethodWrapper* wrapper = VyxMethodWrappers ? VyxMethodWrappers->GetWrappers(FPersistent->ClassType()) : nullptr;
  void* token = MethodToken(FPersistent, Name);
  // A published method may have a token without a wrapper, but only a wrapper can run it, so both
  // are needed.
  if (!wrapper || !token) return DISP_E_MEMBERNOTFOUND;
  TVyxMethodCall call;
  HRESULT hr;
  if (wrapper->RunObjectMethod(FPersistent, token, Name, Params, call)) {
    hr = call.FResultCode;
    if (hr == S_OK) SetResult(VarResult, call.FResult);
  } else {
    hr = call.FResultCode == S_OK ? DISP_E_MEMBERNOTFOUND : call.FResultCode;  // not served is no success
  }
  // After this code FResult carries the error text rather than a return value; it goes to the host
  // and not to VarResult.
  if (hr == DISP_E_EXCEPTION) FControl->SetWrapperError(VarToStr(call.FResult));
  return hr;
}

// The caller has made sure that there is exactly one argument and that Obj is a collection or a
// string list, which is why the cast below is unchecked.
HRESULT TVyxScriptProxy::ReadItem(TObject* Obj, const DISPPARAMS& Params, OleVariant& Value) {
  TArgs args{Params};
  const VARIANT& a = args[0];
  if (auto* coll = dynamic_cast<TCollection*>(Obj)) {
    TCollectionItem* item = nullptr;
    if (a.VType == VT_BSTR) {
      String name = TextOf(a);
      for (Integer i = 0; i < coll->Count() && !item; ++i)
        if (SameText(coll->Items(i)->DisplayName(), name)) item = coll->Items(i);
    } else {
      Integer i = IntValue(a);
      // An index out of range gives DISP_E_MEMBERNOTFOUND instead of the exception that Items
      // would raise.
      if (i >= 0 && i < coll->Count()) item = coll->Items(i);
    }
    if (!item) return DISP_E_MEMBERNOTFOUND;
    Value = OleVariant(FControl->GetProxy(item, AnchorOf(FPersistent, nullptr)));
    return S_OK;
  }
  auto* strings = static_cast<TStrings*>(Obj);
  if (a.VType == VT_BSTR) {
    // Text selects by name among Name=Value lines: with the line Color=Red, "Color" gives "Red".
    Value = OleVariant(strings->Values(TextOf(a)));
    return S_OK;
  }
  Integer i = IntValue(a);
  if (i < 0 || i >= strings->Count()) return DISP_E_MEMBERNOTFOUND;
  Value = OleVariant(strings->Strings(i));
  return S_OK;
}

HRESULT TVyxScriptProxy::GetVCLProperty(PPropInfo PropInfo, const DISPPARAMS& Params, OleVariant& Value) {
  if (!PropInfo->HasGetter) return DISP_E_MEMBERNOTFOUND;
  PTypeInfo type = PropInfo->PropType;
  TObject* obj = FPersistent;
  switch (type->Kind) {
    case tkInteger:
    case tkChar:
      Value = OleVariant(GetOrdProp(obj, PropInfo));
      return S_OK;
    case tkEnumeration: {
      Integer v = GetOrdProp(obj, PropInfo);
      // Booleans reach the script as True or False, other enumerations as the name of the value,
      // which SetVCLProperty accepts back.
      if (SameText(type->Name, "Boolean")) Value = OleVariant(v != 0);
      else Value = OleVariant(GetEnumName(type, v));
      return S_OK;
    }
    case tkFloat: {
      Extended f = GetFloatProp(obj, PropInfo);
      // Dates keep their own variant type, so the script sees a date and not a day count.
      Value = IsDateType(type) ? OleVariant(Variant::FromDate(TDateTime(f))) : OleVariant(Double(f));
      return S_OK;
    }
    case tkWChar:
    case tkString:
    case tkLString:
      Value = OleVariant(GetStrProp(obj, PropInfo));
      return S_OK;
    case tkWString:
      Value = OleVariant(GetWideStrProp(obj, PropInfo));
      return S_OK;
    case tkSet: {
      // Bit k is the element whose ordinal is k, read and written alike.
      uint32_t bits = uint32_t(GetOrdProp(obj, PropInfo));
      PTypeInfo comp = type->Data.CompType;
      String text;
      // A value of 5 has bits 0 and 2 set and gives the names of ordinals 0 and 2, joined by a
      // comma. An empty set gives an empty string.
      for (Integer k = 0; k < 32; ++k)
        if (bits & (uint32_t(1) << k)) {
          if (!text.empty()) text += ',';
          text += GetEnumName(comp, k);
        }
      Value = OleVariant(text);
      return S_OK;
    }
    case tkClass: {
      TObject* o = GetObjectProp(obj, PropInfo);
      if (!o) {
        Value = OleVariant();
        return S_OK;
      }
      TArgs args{Params};
      // With one argument a list property is read by element, as in Lines(2); otherwise the script
      // gets a proxy of the whole object.
      if (args.Count() == 1 && (dynamic_cast<TCollection*>(o) || dynamic_cast<TStrings*>(o)))
        return ReadItem(o, Params, Value);
      auto* p = dynamic_cast<TPersistent*>(o);
      if (!p) return DISP_E_MEMBERNOTFOUND;
      Value = OleVariant(ProxyOf(p));
      return S_OK;
    }
    case tkVariant:
      Value = OleVariant(GetVariantProp(obj, PropInfo));
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT TVyxScriptProxy::SetVCLProperty(PPropInfo PropInfo, const VARIANT& Arg) {
  if (!PropInfo->HasSetter) return DISP_E_MEMBERNOTFOUND;  // read-only: the object is left alone
  PTypeInfo type = PropInfo->PropType;
  TObject* obj = FPersistent;
  switch (type->Kind) {
    case tkInteger: {
      // Stays empty unless the argument is text, so numbers for colours and cursors take the
      // ordinary integer path.
      String typeName = Arg.VType == VT_BSTR ? UpperCase(type->Name) : String();
      if (typeName == "TCURSOR" || typeName == "TCOLOR") {
        Integer v = 0;
        bool known;
        if (typeName == "TCURSOR") {
          known = IdentToCursor(Trim(TextOf(Arg)), v);
        } else {
          LongInt c = 0;
          known = IdentToColor(Trim(TextOf(Arg)), c);
          v = Integer(c);
        }
        // Text that names no known cursor or colour is refused, and the property keeps its value.
        if (!known) return DISP_E_BADVARTYPE;
        SetOrdProp(obj, PropInfo, v);
        return S_OK;
      }
      SetOrdProp(obj, PropInfo, IntValue(Arg));  // a float is rounded, not cut to its bits
      return S_OK;
    }
    case tkEnumeration: {
      if (SameText(type->Name, "Boolean")) {
        CheckType(Arg, VT_BOOL);
        SetOrdProp(obj, PropInfo, Arg.VBoolean != 0 ? 1 : 0);
        return S_OK;
      }
      CheckType(Arg, VT_BSTR);
      String name = Trim(TextOf(Arg));
      const TTypeData& d = type->Data;
      for (size_t i = 0; i < d.EnumNames.size(); ++i)
        if (SameText(d.EnumNames[i], name)) {
          // The position in the name list is counted from MinValue: with MinValue 1 the third name
          // stores 3.
          SetOrdProp(obj, PropInfo, d.MinValue + Int64(i));
          return S_OK;
        }
      throw EVyxInvalidParamType("");
    }
    case tkFloat: {
      if (IsDateType(type)) {
        if (Arg.VType == VT_BSTR) {
          SetFloatProp(obj, PropInfo, StrToDateTime(TextOf(Arg)));  // the time is kept
          return S_OK;
        }
        CheckType(Arg, VT_DATE);
        // Outside 0100-01-01 .. 9999-12-31 no date exists.
        if (!std::isfinite(Arg.VDate) || Arg.VDate < -657434.0 || Arg.VDate >= 2958466.0) return DISP_E_BADVARTYPE;
        SetFloatProp(obj, PropInfo, Arg.VDate);
        return S_OK;
      }
      // Must come before the conversion below, which could turn text or a Boolean into a number.
      if (!IsNumericType(Arg.VType)) throw EVyxInvalidParamType("");
      if (Arg.VType == VT_R8) {
        SetFloatProp(obj, PropInfo, Arg.VDouble);
        return S_OK;
      }
      VARIANT r;
      VariantInit(r);
      if (Failed(VariantChangeType(r, Arg, 0, VT_R8))) return DISP_E_BADVARTYPE;
      SetFloatProp(obj, PropInfo, r.VDouble);
      return S_OK;
    }
    case tkChar:
    case tkWChar: {
      CheckType(Arg, VT_BSTR);
      // Counts UTF-16 units; a nil string has length 0 and is refused as well.
      if (SysStringLen(Arg.VOleStr) != 1) return DISP_E_BADVARTYPE;  // one character, no more
      if (type->Kind == tkChar) SetOrdProp(obj, PropInfo, Byte(TextOf(Arg)[0]));
      else SetOrdProp(obj, PropInfo, Word(Arg.VOleStr[0]));
      return S_OK;
    }
    case tkString:
    case tkLString:
      CheckType(Arg, VT_BSTR);
      SetStrProp(obj, PropInfo, TextOf(Arg));
      return S_OK;
    case tkWString:
      CheckType(Arg, VT_BSTR);
      // COM treats a nil string as an empty one. The length is taken from the string itself, so
      // embedded zero characters are kept.
      SetWideStrProp(obj, PropInfo, WideString(Arg.VOleStr ? Arg.VOleStr : u"", SysStringLen(Arg.VOleStr)));
      return S_OK;
    case tkSet: {
      CheckType(Arg, VT_BSTR);
      PTypeInfo comp = type->Data.CompType;
      const TTypeData& cd = comp->Data;
      uint32_t bits = 0;
      String rest = Trim(TextOf(Arg));
      size_t start = 0;
      // For "a,b" the rounds start at 0 and 2, then start is 4 and the loop ends. Empty text makes
      // one round with an empty piece, which leaves bits at 0 and so clears the set.
      while (start <= rest.size()) {
        size_t comma = rest.find(',', start);
        if (comma == String::npos) comma = rest.size();
        String piece = Trim(rest.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;
        bool matched = false;
        // Clamped to 0..31, the ordinals that have a bit in the 32-bit mask.
        for (Int64 o = std::max<Int64>(cd.MinValue, 0); o <= std::min<Int64>(cd.MaxValue, 31) && !matched; ++o)
          if (SameText(GetEnumName(comp, Integer(o)), piece)) {
            bits |= uint32_t(1) << o;  // the same rule as the read: bit k for ordinal k
            matched = true;
          }
        // One unknown name refuses the whole list; the property is not set until all pieces have
        // matched.
        if (!matched) return DISP_E_BADVARTYPE;
      }
      SetOrdProp(obj, PropInfo, Int64(bits));
      return S_OK;
    }
    case tkClass: {
      CheckType(Arg, VT_DISPATCH);
      if (!Arg.VDispatch) {
        // Assigning Nothing clears the reference.
        SetObjectProp(obj, PropInfo, nullptr);
        return S_OK;
      }
      TInterfacePtr<IVyxQueryPersistent> q;
      // Only objects that can hand out their TPersistent, as the proxies do, are accepted; a
      // foreign automation object raises here.
      if (Arg.VDispatch->QueryInterface(IVyxQueryPersistent::IID, q.Out()) != S_OK || !q)
        throw EIntfCastError("Interface not supported");
      TPersistent* value = q->GetPersistent();
      TClass want = GetObjectPropClass(PropInfo);
      // A proxy whose object is gone returns nil. The class test keeps an object of the wrong
      // class out of a typed property.
      if (!value || (want && !value->InheritsFrom(want))) return DISP_E_BADVARTYPE;
      SetObjectProp(obj, PropInfo, value);
      return S_OK;
    }
    case tkVariant: {
      // The argument's value; a bare VT_VARIANT carries no value and is refused.
      OleVariant v;
      try {
        v = VariantToVar(Arg);
      } catch (const EVariantError&) {
        return DISP_E_BADVARTYPE;
      }
      SetVariantProp(obj, PropInfo, v);
      return S_OK;
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

void TVyxScriptProxy::DoCreateControl(const String& Name, const String& ClassName, bool HookEvents) {
  // DoInvoke calls this only for a window, so the cast needs no test.
  auto* parent = static_cast<TWinControl*>(FPersistent);
  TComponent* owner = dynamic_cast<TCustomForm*>(parent);
  // The new component belongs to the form and not to the parent panel, and so is freed with the
  // form.
  if (!owner) owner = GetParentForm(parent);
  // In the safe subset no class is found at all, which gives the same error as an unknown name.
  TClass cls = FControl->SafeSubset() ? nullptr : GetClass(ClassName);
  // A class the application did not allow fails as one that is not registered.
  if (!cls || !FControl->CreatableClasses().Contains(cls) || !cls->InheritsFrom(TComponent::StaticClass()))
    throw EClassNotFound(Format("Class %s not found", {ClassName}));
  auto* instance = static_cast<TComponent*>(cls->Create(owner));
  try {
    instance->SetName(Name);
  } catch (...) {
    delete instance;  // a bad name leaves nothing behind
    throw;
  }
  // A component without a visual side has no parent and skips this step.
  if (auto* control = dynamic_cast<TControl*>(instance)) control->SetParent(parent);
  if (HookEvents)
    for (const char* e : HookedEvents) FControl->SetHandler(instance, e);
  // The host learns of the instance only after the name was accepted, so the delete above cannot
  // leave it with a dangling pointer.
  FControl->AddControlFromScript(instance);
  FControl->RegisterClass(Name, instance);
}

// ---- TVyxScriptEnumerator ----

TVyxScriptEnumerator::TVyxScriptEnumerator(TPersistent* Persistent, IVyxScriptHost* Control, TComponent* Anchor,
                                           TVyxScriptProxy* Source)
    : FPersistent(Persistent), FControl(Control), FSourceRef(static_cast<IDispatch*>(Source)), FSource(Source),
      FAnchor(AnchorOf(Persistent, Anchor)), FWatch(new TVyxFreeWatch(FAnchor)) {}

bool TVyxScriptEnumerator::Usable() const { return FPersistent && !FWatch->Gone() && Host(); }

TVyxScriptEnumerator::~TVyxScriptEnumerator() { delete FWatch; }

Integer TVyxScriptEnumerator::ElementCount() const {
  if (auto* w = dynamic_cast<TWinControl*>(FPersistent)) return w->ControlCount();
  if (auto* c = dynamic_cast<TCollection*>(FPersistent)) return c->Count();
  if (auto* s = dynamic_cast<TStrings*>(FPersistent)) return s->Count();
  // Other objects cannot be enumerated; below any index, -1 makes Next fetch nothing and Skip
  // return S_FALSE.
  return -1;
}

HRESULT TVyxScriptEnumerator::Next(LongWord Count, VARIANT* Values, LongWord* Fetched) {
  if (Fetched) *Fetched = 0;
  if (!Usable()) return RPC_E_DISCONNECTED;
  if (Count > 0 && !Values) return E_POINTER;
  try {
    LongWord n = 0;
    // Counted anew at each call, so elements added or removed between two calls are taken into
    // account.
    Integer total = ElementCount();
    while (n < Count && FIndex < total) {
      OleVariant v;
      if (auto* w = dynamic_cast<TWinControl*>(FPersistent))
        v = OleVariant(Host()->GetProxy(w->Controls(FIndex), FAnchor));
      else if (auto* c = dynamic_cast<TCollection*>(FPersistent))
        v = OleVariant(Host()->GetProxy(c->Items(FIndex), FAnchor));
      else
        v = OleVariant(static_cast<TStrings*>(FPersistent)->Strings(FIndex));
      // The caller's array may be uninitialised, and the VariantClear in SetResult would then try
      // to free garbage.
      VariantInit(Values[n]);
      SetResult(&Values[n], std::move(v));
      ++n;
      ++FIndex;
    }
    if (Fetched) *Fetched = n;
    // With 5 elements, Next(3) fetches 3 and returns S_OK; a second Next(3) fetches 2 and returns
    // S_FALSE.
    return n == Count ? S_OK : S_FALSE;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT TVyxScriptEnumerator::Skip(LongWord Count) {
  if (!Usable()) return RPC_E_DISCONNECTED;
  Integer total = ElementCount();
  // Added up in 64 bits, so a huge Count cannot wrap around. At index 3 of 5, Skip(2) succeeds,
  // while Skip(3) returns S_FALSE and leaves the index at 3.
  if (total < 0 || Int64(FIndex) + Int64(Count) > total) return S_FALSE;
  FIndex += Integer(Count);
  return S_OK;
}

HRESULT TVyxScriptEnumerator::Reset() {
  FIndex = 0;
  return S_OK;
}

HRESULT TVyxScriptEnumerator::Clone(IEnumVARIANT** Enum) {
  if (!Enum) return E_POINTER;
  *Enum = nullptr;
  if (!Usable()) return RPC_E_DISCONNECTED;
  auto* e = new TVyxScriptEnumerator(FPersistent, FControl, FAnchor, FSource);
  // The copy starts at the same element and then moves on its own; both share the source proxy and
  // the anchor.
  e->FIndex = FIndex;
  // This reference belongs to the caller, who must release it.
  e->_AddRef();
  *Enum = e;
  return S_OK;
}
