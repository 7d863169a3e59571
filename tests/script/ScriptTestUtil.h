// The fixtures of the script proxy tests: a component with one published property of each kind,
// a collection, a string list; the script component's stand-in; and calls as a script engine makes them.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "ComObj.h"
#include "Controls.h"
#include "Graphics.h"
#include "VyxSctScripter.h"

VYX_ENUM(TFixtureShade, fsNone, fsLight, fsDark)
using TFixtureShades = TSet<TFixtureShade>;
VYX_SET_INFO(TFixtureShades, TFixtureShade)

class TFixtureItem : public TCollectionItem {
  VYX_CLASS(TFixtureItem, TCollectionItem)
  VYX_PUBLISHED(TFixtureItem)

 public:
  explicit TFixtureItem(TCollection* Collection) : TCollectionItem(Collection) {}
  String GetDisplayName() override { return FCaption; }
  String FCaption;
};

class TFixture : public TComponent {
  VYX_CLASS(TFixture, TComponent)
  VYX_PUBLISHED(TFixture)

 public:
  explicit TFixture(TComponent* AOwner = nullptr);
  ~TFixture() override;
  void Ping(TObject*) {}

  Integer FNumber = 0;
  Char FLetter = 'a';
  TFixtureShade FShade = fsNone;
  Boolean FFlag = false;
  TDateTime FWhen = 0;
  Double FRatio = 0;
  String FCaption;
  WideString FWide;
  TFixtureShades FShades;
  Byte FRange = 0;  // a set of 3..6
  TColor FColor = 0;
  TCursor FCursor = 0;
  TStrings* FLines;
  TCollection* FItems;
  TFont* FFont;
  TPersistent* FBuddy = nullptr;
  Variant FData;
  String FStrict;
  Integer GetFixed() const { return 42; }
  void SetStrict(const String& Value);
  void SetLines(TStrings* Value) { FLines->Assign(Value); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
};

// A class whose published "Count" hides the built-in COUNT.
class TCountedList : public TStringList {
  VYX_CLASS(TCountedList, TStringList)
  VYX_PUBLISHED(TCountedList)

 public:
  Integer FCount = 7;
  void Ping(TObject*) {}
};

// The script component's stand-in: caches one proxy an object and records what the proxy asks of it.
class TTestHost final : public IVyxScriptHost {
 public:
  TTestHost() : Creatable(TVyxCreatableClasses::Standard()) {}
  ~TTestHost() { EXPECT_TRUE(Proxies.empty()) << "a proxy outlived its host"; }

  TInterfacePtr<IDispatch> GetProxy(TPersistent* Obj, TComponent* Anchor) override {
    auto it = Proxies.find(Obj);
    if (it != Proxies.end() && it->second->Alive()) return TInterfacePtr<IDispatch>(it->second);
    auto* p = new TVyxScriptProxy(Obj, this, Anchor);
    Proxies[Obj] = p;
    return TInterfacePtr<IDispatch>(p);
  }
  void ProxyDestroyed(TVyxScriptProxy* Proxy) override {
    for (auto it = Proxies.begin(); it != Proxies.end();)
      it = it->second == Proxy ? Proxies.erase(it) : std::next(it);
  }
  void SetHandler(TObject* Obj, const String& EventName) override {
    if (IsPublishedProp(Obj->ClassType(), EventName)) Hooked.push_back(EventName);
  }
  void RegisterClass(const String& Name, TObject*) override { Named.push_back(Name); }
  void SetWrapperError(const String& Text) override { WrapperError = Text; }
  void AddControlFromScript(TComponent* Instance) override { Added.push_back(Instance); }
  const TVyxCreatableClasses& CreatableClasses() const override { return Creatable; }
  bool SafeSubset() const override { return Safe; }

  std::map<TPersistent*, TVyxScriptProxy*> Proxies;
  std::vector<String> Hooked, Named;
  std::vector<TComponent*> Added;
  String WrapperError = "untouched";
  TVyxCreatableClasses Creatable;
  bool Safe = false;
};

// One Invoke as a script engine makes it: arguments in script order, given last first.
struct TScriptCall {
  HRESULT Result = E_FAIL;
  OleVariant Value;
  EXCEPINFO Info;
  ~TScriptCall() { ClearExcepInfo(Info); }
};

HRESULT LookUp(IDispatch* D, const String& Name, DISPID& Id);
void InvokeId(IDispatch* D, DISPID Id, Word Flags, std::vector<OleVariant> Args, TScriptCall& Out);
// Looks the name up and, when found, invokes it.
void Script(IDispatch* D, const String& Name, Word Flags, std::vector<OleVariant> Args, TScriptCall& Out);
inline constexpr Word kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;
inline constexpr Word kPut = DISPATCH_PROPERTYPUT;
// A VARIANT of exactly this type and data, for arguments no OleVariant constructor makes.
OleVariant RawVariant(VARTYPE VT, Int64 Data);
// The object behind a proxy a call handed back, or nullptr when it is no proxy.
TPersistent* PersistentOf(const OleVariant& V);
