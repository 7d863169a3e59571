/*
 * Tests the built-in members a script proxy offers beside the published ones, such as Count,
 * Controls, IsClass, Add and the enumerator. ControlTree builds a small form and two lists, hands
 * out proxies through ProxyOf and keeps them in Held, so the raw pointers stay valid for the test.
 * Tables of cases run through Script and compare the HRESULT first, then the value as text from
 * Shown. Add is also checked by its traces in the form and in the TTestHost, and the last test
 * deletes a control under a live proxy and enumerator.
 */
#include "ExtCtrls.h"
#include "Forms.h"
#include "ScriptTestUtil.h"
#include "StdCtrls.h"

namespace {

// What a result shows: a component by its name, another object by its class, a value as text.
String Shown(const OleVariant& V) {
  if (V.VType() == varDispatch) {
    TPersistent* p = PersistentOf(V);
    // Tried first, since a component has a class name too; <nil> stands for a dispatch value with
    // no object behind it.
    if (auto* c = dynamic_cast<TComponent*>(p)) return "<" + c->Name() + ">";
    return p ? "<" + p->ClassName() + ">" : String("<nil>");
  }
  return VarToStr(V);
}

// A form with a label and a panel holding a button; a string list of three lines; a collection.
class ControlTree : public testing::Test {
 protected:
  ControlTree() : Form(nullptr), Items(TFixtureItem::StaticClass()) {
    RegisterStandardControlClasses();  // what the application does when it starts
    Form.SetName("Main");
    Label = new TLabel(&Form);
    Label->SetName("Caption1");
    Label->SetParent(&Form);
    Panel = new TPanel(&Form);
    Panel->SetName("Panel1");
    Panel->SetParent(&Form);
    Ok = new TButton(&Form);
    Ok->SetName("OkButton");
    // Owned by the form but placed on the panel: the form has three Components and two Controls,
    // and Controls("OkButton") on it fails.
    Ok->SetParent(Panel);
    Lines.SetText("one\ntwo\nthree\n");
    static_cast<TFixtureItem*>(Items.Add())->FCaption = "first";
  }
  ~ControlTree() override {
    // Lets the proxies go while Host and the objects still exist; the host's destructor expects
    // its map to be empty.
    for (auto& d : Held) d = nullptr;
  }
  IDispatch* ProxyOf(TPersistent* P) {
    // The reference in Held is what keeps the returned bare pointer valid; asking again for the
    // same live object gives the same proxy.
    Held.push_back(Host.GetProxy(P, nullptr));
    return Held.back().Get();
  }
  TInterfacePtr<IEnumVARIANT> EnumOf(TPersistent* P) {
    TScriptCall c;
    InvokeId(ProxyOf(P), DISPID_NEWENUM, kGet, {}, c);
    EXPECT_EQ(c.Result, S_OK);
    EXPECT_EQ(c.Value.VType(), varUnknown);
    TInterfacePtr<IEnumVARIANT> e;
    // The value holds the enumerator as IUnknown; e gets its own reference and outlives c.
    if (c.Value.Data().VUnknown) c.Value.Data().VUnknown->QueryInterface(IEnumVARIANT::IID, e.Out());
    return e;
  }

  // Declared first and so destroyed last, after whatever may still hold a proxy.
  TTestHost Host;
  TForm Form;
  TLabel* Label;
  TPanel* Panel;
  TButton* Ok;
  TStringList Lines;
  TCollection Items;
  TFont Font;
  std::vector<TInterfacePtr<IDispatch>> Held;
};

// The order must match objs in ServeEachKindOfObject, which is indexed by it.
enum TOn { onForm, onPanel, onButton, onLines, onItems, onFont };
// Shows is compared for S_OK alone; the failing cases leave it empty.
struct BuiltinCase {
  const char* Id;
  TOn On;
  const char* Name;
  std::vector<OleVariant> Args;
  HRESULT Expect;
  const char* Shows;
};

class Builtins : public ControlTree, public testing::WithParamInterface<BuiltinCase> {};

TEST_P(Builtins, ServeEachKindOfObject) {
  const BuiltinCase& c = GetParam();
  TPersistent* objs[] = {&Form, Panel, Ok, &Lines, &Items, &Font};
  TScriptCall call;
  Script(ProxyOf(objs[c.On]), c.Name, kGet, c.Args, call);
  ASSERT_EQ(call.Result, c.Expect);
  if (c.Expect == S_OK) {
    EXPECT_EQ(Shown(call.Value), c.Shows);
  }
}

// Names match whatever their case. Controls counts from zero, so 0 and 1 are Caption1 and Panel1,
// and the double 1.0 serves as index 1. Index 2 is past the end and gives DISP_E_EXCEPTION, while
// an unknown name gives DISP_E_BADVARTYPE.
INSTANTIATE_TEST_SUITE_P(
    Proxy, Builtins,
    testing::Values(
        BuiltinCase{"FormCount", onForm, "COUNT", {}, S_OK, "2"},
        BuiltinCase{"PanelCount", onPanel, "Count", {}, S_OK, "1"},
        BuiltinCase{"LinesCount", onLines, "count", {}, S_OK, "3"},
        BuiltinCase{"ItemsCount", onItems, "Count", {}, S_OK, "1"},
        BuiltinCase{"CountWithArgument", onForm, "Count", {OleVariant(1)}, DISP_E_BADPARAMCOUNT, ""},
        BuiltinCase{"ControlByName", onForm, "Controls", {OleVariant("panel1")}, S_OK, "<Panel1>"},
        BuiltinCase{"ControlByIndex", onForm, "Controls", {OleVariant(0)}, S_OK, "<Caption1>"},
        BuiltinCase{"ControlByDoubleIndex", onForm, "Controls", {OleVariant(1.0)}, S_OK, "<Panel1>"},
        BuiltinCase{"ControlsAreDirectChildren", onForm, "Controls", {OleVariant("OkButton")}, DISP_E_BADVARTYPE, ""},
        BuiltinCase{"ControlIndexOutside", onForm, "Controls", {OleVariant(2)}, DISP_E_EXCEPTION, ""},
        BuiltinCase{"ControlsWithoutArgument", onForm, "Controls", {}, DISP_E_BADPARAMCOUNT, ""},
        BuiltinCase{"ComponentByName", onForm, "Components", {OleVariant("OKBUTTON")}, S_OK, "<OkButton>"},
        BuiltinCase{"ComponentByIndex", onForm, "Components", {OleVariant(1)}, S_OK, "<Panel1>"},
        BuiltinCase{"ComponentMissing", onForm, "Components", {OleVariant("Nobody")}, DISP_E_BADVARTYPE, ""},
        BuiltinCase{"HasProperty", onButton, "HasProperty", {OleVariant("caption")}, S_OK, "True"},
        BuiltinCase{"HasNoProperty", onButton, "HasProperty", {OleVariant("Nonsense")}, S_OK, "False"},
        BuiltinCase{"HasPropertyOfNumber", onButton, "HasProperty", {OleVariant(1)}, DISP_E_BADVARTYPE, ""},
        BuiltinCase{"IsAncestorClass", onButton, "IsClass", {OleVariant("TWinControl")}, S_OK, "True"},
        BuiltinCase{"IsOwnClassCaseIgnored", onButton, "ISCLASS", {OleVariant("tbutton")}, S_OK, "True"},
        BuiltinCase{"IsNotOtherClass", onButton, "IsClass", {OleVariant("TEdit")}, S_OK, "False"},
        BuiltinCase{"ClassNameOfButton", onButton, "ClassName", {}, S_OK, "TButton"},
        BuiltinCase{"ClassNameOfFont", onFont, "ClassName", {}, S_OK, "TFont"},
        BuiltinCase{"ClassNameWithArgument", onFont, "ClassName", {OleVariant(1)}, DISP_E_BADPARAMCOUNT, ""},
        BuiltinCase{"AddToCollection", onItems, "Add", {}, S_OK, "<TFixtureItem>"},
        BuiltinCase{"AddLineOfNumber", onLines, "Add", {OleVariant(5)}, DISP_E_BADVARTYPE, ""},
        BuiltinCase{"AddLineWithoutText", onLines, "Add", {}, DISP_E_BADPARAMCOUNT, ""}),
    [](const auto& I) { return std::string(I.param.Id); });

// Three lines become four by appending "four", then five by inserting "zero" at 0; index 99 fails
// and leaves the five alone.
TEST_F(ControlTree, AddInsertsAndAppendsLines) {
  TScriptCall c;
  Script(ProxyOf(&Lines), "Add", DISPATCH_METHOD, {OleVariant("four")}, c);
  ASSERT_EQ(c.Result, S_OK);
  Script(ProxyOf(&Lines), "Add", DISPATCH_METHOD, {OleVariant("zero"), OleVariant(0)}, c);
  ASSERT_EQ(c.Result, S_OK);
  EXPECT_EQ(Lines.GetText(), "zero\r\none\r\ntwo\r\nthree\r\nfour\r\n");
  Script(ProxyOf(&Lines), "Add", DISPATCH_METHOD, {OleVariant("far"), OleVariant(99)}, c);
  EXPECT_EQ(c.Result, DISP_E_EXCEPTION);  // the list's own index error
  EXPECT_EQ(Lines.Count(), 5);
}

TEST_F(ControlTree, AddCreatesAnAllowedControl) {
  TScriptCall c;
  // The arguments are the name, the class and whether to hook the events.
  Script(ProxyOf(&Form), "ADD", DISPATCH_METHOD, {OleVariant("NewButton"), OleVariant("TButton"), OleVariant(true)}, c);
  ASSERT_EQ(c.Result, S_OK);
  EXPECT_EQ(c.Value.VType(), varEmpty);
  auto* made = dynamic_cast<TButton*>(Form.FindComponent("NewButton"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Parent(), &Form);
  EXPECT_EQ(Host.Added, std::vector<TComponent*>{made});
  EXPECT_EQ(Host.Named, std::vector<String>{"NewButton"});
  // TTestHost::SetHandler records published events alone, and their order is left open, so one
  // known event is looked for.
  EXPECT_NE(std::find(Host.Hooked.begin(), Host.Hooked.end(), "OnClick"), Host.Hooked.end());

  // On a panel: owned by the panel's form, placed on the panel; false leaves the events alone.
  Host.Hooked.clear();
  Script(ProxyOf(Panel), "Add", DISPATCH_METHOD, {OleVariant("Inner"), OleVariant("TEdit"), OleVariant(false)}, c);
  ASSERT_EQ(c.Result, S_OK);
  auto* edit = dynamic_cast<TEdit*>(Form.FindComponent("Inner"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Parent(), Panel);
  EXPECT_TRUE(Host.Hooked.empty());
}

// A null Message means that the error text is not compared.
struct RefusedAdd {
  const char* Id;
  std::vector<OleVariant> Args;
  bool Safe;
  HRESULT Expect;
  const char* Message;
};
class AddRefused : public ControlTree, public testing::WithParamInterface<RefusedAdd> {};

TEST_P(AddRefused, LeavesNothingBehind) {
  const RefusedAdd& c = GetParam();
  ASSERT_NE(GetClass("TMemo"), nullptr);  // registered by name, but not allowed
  Host.Safe = c.Safe;
  // Taken before the call, so a control made and then not removed on failure would show as a
  // difference.
  Integer before = Form.ComponentCount();
  TScriptCall call;
  Script(ProxyOf(&Form), "Add", DISPATCH_METHOD, c.Args, call);
  EXPECT_EQ(call.Result, c.Expect);
  if (c.Message) {
    EXPECT_EQ(BSTRToString(call.Info.bstrDescription), c.Message);
  }
  EXPECT_EQ(Form.ComponentCount(), before);
  EXPECT_TRUE(Host.Named.empty());
}

// TMemo is registered yet refused with the same text as an unknown class, and Safe refuses even
// TButton. The 1 given for the hook flag is not taken as true.
INSTANTIATE_TEST_SUITE_P(
    Proxy, AddRefused,
    testing::Values(
        RefusedAdd{"UnlistedClass", {OleVariant("M1"), OleVariant("TMemo")}, false, DISP_E_EXCEPTION, "Class TMemo not found"},
        RefusedAdd{"UnregisteredClass", {OleVariant("X1"), OleVariant("TNoSuch")}, false, DISP_E_EXCEPTION,
                   "Class TNoSuch not found"},
        RefusedAdd{"NonControlClass", {OleVariant("F1"), OleVariant("TForm")}, false, DISP_E_EXCEPTION, "Class TForm not found"},
        RefusedAdd{"SafeSubset", {OleVariant("B1"), OleVariant("TButton")}, true, DISP_E_EXCEPTION, "Class TButton not found"},
        RefusedAdd{"InvalidName", {OleVariant("1 bad"), OleVariant("TButton")}, false, DISP_E_EXCEPTION, nullptr},
        RefusedAdd{"DuplicateName", {OleVariant("OkButton"), OleVariant("TButton")}, false, DISP_E_EXCEPTION, nullptr},
        RefusedAdd{"HookNotBoolean", {OleVariant("B2"), OleVariant("TButton"), OleVariant(1)}, false, DISP_E_BADVARTYPE, nullptr},
        RefusedAdd{"ClassNotText", {OleVariant("B3"), OleVariant(1)}, false, DISP_E_BADVARTYPE, nullptr},
        RefusedAdd{"OneArgument", {OleVariant("B4")}, false, DISP_E_BADPARAMCOUNT, nullptr}),
    [](const auto& I) { return std::string(I.param.Id); });

TEST_F(ControlTree, TheApplicationSetsTheAllowList) {
  // The list belongs to this Host, so the change ends with the test; TMemo and TButton swap the
  // roles they have in the other Add tests.
  Host.Creatable.Add(TMemo::StaticClass());
  Host.Creatable.Remove(TButton::StaticClass());
  TScriptCall c;
  Script(ProxyOf(&Form), "Add", DISPATCH_METHOD, {OleVariant("Notes"), OleVariant("TMemo")}, c);
  EXPECT_EQ(c.Result, S_OK);
  Script(ProxyOf(&Form), "Add", DISPATCH_METHOD, {OleVariant("B"), OleVariant("TButton")}, c);
  EXPECT_EQ(c.Result, DISP_E_EXCEPTION);
  EXPECT_NE(Form.FindComponent("Notes"), nullptr);
  EXPECT_EQ(Form.FindComponent("B"), nullptr);
}

// ---- the enumerator ----

std::vector<String> Drain(IEnumVARIANT* E, LongWord Ask, HRESULT& Hr, LongWord& Fetched) {
  // Room for Ask elements; Next tells in Fetched how many it filled, and the rest are not read.
  std::vector<VARIANT> v(Ask);
  Hr = E->Next(Ask, v.data(), &Fetched);
  std::vector<String> r;
  for (LongWord i = 0; i < Fetched; ++i) {
    OleVariant o;
    o.Data() = v[i];  // takes the element over
    r.push_back(Shown(o));
  }
  return r;
}

TEST_F(ControlTree, EnumeratesDirectChildControls) {
  auto e = EnumOf(&Form);
  ASSERT_TRUE(e);
  HRESULT hr;
  LongWord got = 0;
  // Five asked for and two there: the two are delivered and S_FALSE tells of the shortfall.
  // OkButton is missing because it is the panel's child.
  EXPECT_EQ(Drain(e.Get(), 5, hr, got), (std::vector<String>{"<Caption1>", "<Panel1>"}));
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(got, 2u);
}

TEST_F(ControlTree, EnumeratorNextSkipResetClone) {
  auto e = EnumOf(&Lines);
  ASSERT_TRUE(e);
  HRESULT hr;
  LongWord got = 0;
  EXPECT_EQ(Drain(e.Get(), 10, hr, got), (std::vector<String>{"one", "two", "three"}));
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(Drain(e.Get(), 1, hr, got), std::vector<String>{"one"});
  EXPECT_EQ(hr, S_OK);
  // One of three lines is read, so two are left: Skip(3) fails and stays put, and Skip(1) then
  // moves to "three".
  EXPECT_EQ(e->Skip(3), S_FALSE);  // past the end: no move
  EXPECT_EQ(e->Skip(1), S_OK);
  TInterfacePtr<IEnumVARIANT> clone;
  // The clone starts at the position of its source, so both yield "three" next.
  ASSERT_EQ(e->Clone(reinterpret_cast<IEnumVARIANT**>(clone.Out())), S_OK);
  EXPECT_EQ(Drain(clone.Get(), 1, hr, got), std::vector<String>{"three"});
  EXPECT_EQ(Drain(e.Get(), 1, hr, got), std::vector<String>{"three"});  // the clone moves alone
  EXPECT_EQ(e->Skip(0), S_OK);  // exactly at the end
  EXPECT_EQ(Drain(e.Get(), 1, hr, got), std::vector<String>{});
  EXPECT_EQ(hr, S_FALSE);

  auto items = EnumOf(&Items);
  EXPECT_EQ(Drain(items.Get(), 1, hr, got), std::vector<String>{"<TFixtureItem>"});
  // An object with nothing to enumerate still gets an enumerator, an empty one; its Skip(0) gives
  // S_FALSE, unlike that of the lines at their end.
  auto none = EnumOf(&Font);
  EXPECT_EQ(Drain(none.Get(), 1, hr, got), std::vector<String>{});
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(none->Skip(0), S_FALSE);
}

}  // namespace

namespace {

TEST_F(ControlTree, AnOwnedControlFreedByItsFormDisconnectsItsProxy) {
  IDispatch* ok = ProxyOf(Ok);
  // Made while the button exists, so the empty result below shows that the enumerator does not
  // hand out a dead child.
  auto children = EnumOf(Panel);
  // Ok dangles from here on, but its proxy lives on through Held.
  delete Ok;  // owned by the form, placed on the panel
  TScriptCall c;
  Script(ok, "Caption", kGet, {}, c);
  EXPECT_EQ(c.Result, RPC_E_DISCONNECTED);
  HRESULT hr;
  LongWord got = 0;
  EXPECT_EQ(Drain(children.Get(), 1, hr, got), std::vector<String>{});  // the panel has no child left
  EXPECT_EQ(hr, S_FALSE);
  Script(ProxyOf(Panel), "Count", kGet, {}, c);
  EXPECT_EQ(Integer(c.Value), 0);
}

}  // namespace
