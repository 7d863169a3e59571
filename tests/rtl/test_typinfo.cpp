/*
 * Checks published type information by reading and writing sample objects through it by name, then
 * comparing the outcome with the objects' own fields. The usual path starts from a class or
 * instance plus a property name, which yields a PPropInfo; its PropType describes the type, and
 * the Get or Set call for that kind moves the value. The classes declared here add an interface
 * property, an event with named parameters and a redeclared property, while the other cases use
 * the classes from sample_classes.h. Objects are local to each test, so the tests don't depend on
 * running in a given order.
 */
#include <gtest/gtest.h>

#include "sample_classes.h"

// An event type of its own with parameter names, and an interface property.
using TProbeEvent = TEvent<void(TObject*, Integer, WideString&)>;
// Only the parameter names are given here. The type names and the var flag that the test reads
// back, such as WideString with pfVar for "Text", match the signature in the alias above.
VYX_EVENT_INFO(TProbeEvent, "Sender", "Count", "Text")

struct IProbe : IInterface {
  VYX_INTERFACE(IProbe, IInterface, "{6B1D2C30-1F0A-4E55-9A77-3C2B1D0E4F81}")
  virtual Integer Value() = 0;
};
VYX_INTERFACE_INFO(IProbe)

namespace {

// Supports IProbe, so it is accepted by THolder's Probe property. Its inherited reference count
// lets the test see who holds it.
class TProbe : public TInterfacedObject, public IProbe {
  VYX_CLASS(TProbe, TInterfacedObject)
  VYX_INTERFACES(IProbe)
  Integer Value() override { return 5; }
};
VYX_IMPLEMENT_CLASS(TProbe)

class TPlain : public TInterfacedObject {
  // Counted like TProbe but without IProbe in its declaration, which makes it the object that the
  // Probe property has to refuse.
  VYX_CLASS(TPlain, TInterfacedObject)
};
VYX_IMPLEMENT_CLASS(TPlain)

class THolder : public TPersistent {
  VYX_CLASS(THolder, TPersistent)
  VYX_PUBLISHED(THolder)
  TInterfacePtr<IProbe> FProbe;
  // Filled in by no test; it exists so that OnProbe has a type to describe.
  TProbeEvent FOnProbe;
};
VYX_IMPLEMENT_CLASS(THolder)
VYX_BEGIN_PUBLISHED(THolder)
  VYX_PROP(Probe, FProbe, FProbe),
  VYX_PROP(OnProbe, FOnProbe, FOnProbe),
VYX_END_PUBLISHED

// Redeclares an inherited property with another default; it keeps its place.
class TLevelFive : public TLink {
  VYX_CLASS(TLevelFive, TLink)
  VYX_PUBLISHED(TLevelFive)
  explicit TLevelFive(TComponent* AOwner) : TLink(AOwner) { FLevel = 5; }
  // The one property that is new at this level, so it must be listed after everything inherited.
  Integer FExtra = 0;
};
VYX_IMPLEMENT_CLASS(TLevelFive)
VYX_BEGIN_PUBLISHED(TLevelFive)
  VYX_PROP(Level, FLevel, FLevel).Default(5),
  VYX_PROP(Extra, FExtra, FExtra).Default(0),
VYX_END_PUBLISHED

TEST(TypInfo, RedeclaredPropertyKeepsItsPlace) {
  std::vector<String> names;
  for (PPropInfo p : GetPropList(TLevelFive::StaticClass())) names.push_back(p->Name);
  // Level stays at index 4, where TLink put it, although TLevelFive declares it again. Appending
  // the redeclaration would give two Level entries or move it behind OnFire's successors.
  EXPECT_EQ(names, (std::vector<String>{"Name", "Tag", "Target", "OnFire", "Level", "Extra"}));
  // The redeclaration replaces the default for the derived class only: 5 here, still 0 when asked
  // through TLink.
  EXPECT_EQ(GetPropInfo(TLevelFive::StaticClass(), "Level")->Default, 5);
  EXPECT_EQ(GetPropInfo(TLink::StaticClass(), "Level")->Default, 0);
}

TEST(TypInfo, InterfacePropertiesAndNamedEvents) {
  THolder h;
  PPropInfo p = GetPropInfo(&h, "Probe");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->PropType->Kind, tkInterface);
  EXPECT_EQ(p->PropType->Name, "IProbe");
  EXPECT_EQ(p->PropType->Data.Guid, "{6B1D2C30-1F0A-4E55-9A77-3C2B1D0E4F81}");
  TInterfacePtr<IProbe> probe(new TProbe);
  // The property takes any IUnknown and finds IProbe on it. The temporary pointer is gone at the
  // end of this statement, so it doesn't show in the count checked below.
  SetInterfaceProp(&h, p, TInterfacePtr<IUnknown>(probe.Get()));
  EXPECT_EQ(h.FProbe.Get(), probe.Get());
  // One reference belongs to the local probe and one to h.FProbe.
  EXPECT_EQ(static_cast<TProbe*>(probe.Get())->RefCount(), 2);
  EXPECT_EQ(GetInterfaceProp(&h, "Probe").Get(), static_cast<IUnknown*>(probe.Get()));
  TInterfacePtr<IUnknown> plain(static_cast<IInterface*>(new TPlain));
  // TPlain has no IProbe, so the call throws, and the next check shows that the earlier value was
  // left in place.
  EXPECT_THROW(SetInterfaceProp(&h, p, plain), EPropertyError);
  EXPECT_EQ(h.FProbe.Get(), probe.Get());
  // Setting nullptr releases the holder's reference, taking the count from 2 back to 1.
  SetInterfaceProp(&h, p, nullptr);
  EXPECT_EQ(static_cast<TProbe*>(probe.Get())->RefCount(), 1);

  PTypeInfo e = PropType(GetPropInfo(&h, "OnProbe"));
  EXPECT_EQ(e->Name, "TProbeEvent");
  ASSERT_EQ(e->Data.Params.size(), 3u);
  EXPECT_EQ(e->Data.Params[1].ParamName, "Count");
  EXPECT_EQ(e->Data.Params[1].TypeName, "Integer");
  EXPECT_EQ(e->Data.Params[2].ParamName, "Text");
  EXPECT_EQ(e->Data.Params[2].TypeName, "WideString");
  // Flags is a bit set indexed by the pf constants, so a parameter passed by reference has exactly
  // the pfVar bit set.
  EXPECT_EQ(e->Data.Params[2].Flags, TParamFlags(1u << pfVar));
}

// Reduces a property list to its names, keeping the order, so that a whole list can be compared at
// once.
std::vector<String> Names(const std::vector<PPropInfo>& L) {
  std::vector<String> r;
  for (PPropInfo p : L) r.push_back(p->Name);
  return r;
}

TEST(TypInfo, PropListIsInheritedFirstInDeclarationOrder) {
  auto names = Names(GetPropList(TLink::StaticClass()));
  EXPECT_EQ(names, (std::vector<String>{"Name", "Tag", "Target", "OnFire", "Level"}));
  EXPECT_EQ(GetPropCount(TLink::StaticClass()), 5);
  // Lookup ignores case, and NameIndex is the zero-based place in the list above: Level is the
  // fifth name, so 4.
  EXPECT_EQ(GetPropInfo(TLink::StaticClass(), "level")->NameIndex, 4);
  // The kind filter is a bit mask; with only the tkMethod bit set, OnFire alone is left of the
  // five.
  EXPECT_EQ(Names(GetPropList(TLink::StaticClass(), TypeKindBit(tkMethod))), (std::vector<String>{"OnFire"}));
  // The third argument switches from declaration order to order by name.
  EXPECT_EQ(Names(GetPropList(TLink::StaticClass(), tkAny, true)),
            (std::vector<String>{"Level", "Name", "OnFire", "Tag", "Target"}));
  // A class without a table of its own inherits its parent's.
  EXPECT_TRUE(GetPropList(TPanelRoot::StaticClass()).size() == 2);
}

TEST(TypInfo, PublishedInformationPresence) {
  EXPECT_TRUE(HasPublishedInfo(TPersistent::StaticClass()));
  EXPECT_TRUE(HasPublishedInfo(TKinds::StaticClass()));
  EXPECT_FALSE(HasPublishedInfo(TSilent::StaticClass()));
  EXPECT_FALSE(HasPublishedInfo(TObject::StaticClass()));
  EXPECT_FALSE(HasPublishedInfo(Exception::StaticClass()));
}

// One expected row: a published property of TKinds with the kind and type name it must report.
struct KindCase {
  const char* Prop;
  TTypeKind Kind;
  const char* TypeName;
};

TEST(TypInfo, TypeInfosOfEveryKind) {
  const KindCase cases[] = {
      {"Int", tkInteger, "Integer"},      {"AByte", tkInteger, "Byte"},         {"ACardinal", tkInteger, "Cardinal"},
      {"AInt64", tkInt64, "Int64"},       {"Bool", tkEnumeration, "Boolean"},   {"AChar", tkChar, "Char"},
      {"AWideChar", tkWChar, "WideChar"}, {"Shade", tkEnumeration, "TShade"},   {"Shades", tkSet, "TShades"},
      {"Bits", tkSet, "TBits"},           {"ASingle", tkFloat, "Single"},       {"ACurrency", tkFloat, "Currency"},
      {"When", tkFloat, "TDateTime"},     {"Text", tkLString, "String"},        {"Wide", tkWString, "WideString"},
      {"Var", tkVariant, "Variant"},      {"Tint", tkInteger, "TTint"},         {"Box", tkClass, "TBox"},
      {"Entries", tkClass, "TOwnedCollection"}, {"Buddy", tkClass, "TComponent"}, {"OnChange", tkMethod, "TNotifyEvent"},
  };
  TKinds k(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Prop);
    // Looks the property up afresh for each row and stops at a missing one, since the checks after
    // it dereference the pointer.
    PPropInfo p = GetPropInfo(&k, c.Prop);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PropType->Kind, c.Kind);
    EXPECT_EQ(p->PropType->Name, c.TypeName);
    // Asks the same question by name, so both ways of reaching the kind have to agree.
    EXPECT_TRUE(PropIsType(&k, c.Prop, c.Kind));
  }
  // Byte, Integer and Cardinal share tkInteger; OrdType and the range tell them apart, here
  // unsigned with a maximum of 255.
  const TTypeData* d = GetTypeData(PropType(&k, "AByte"));
  EXPECT_EQ(d->OrdType, otUByte);
  EXPECT_EQ(d->MaxValue, 255);
  EXPECT_EQ(GetTypeData(PropType(&k, "ASingle"))->FloatType, ftSingle);
  EXPECT_EQ(GetTypeData(PropType(&k, "ACurrency"))->FloatType, ftCurr);
  // A TDateTime is tkFloat like a Double, so the kind alone can't identify it.
  EXPECT_TRUE(IsDateTimeType(PropType(&k, "When")));
  EXPECT_FALSE(IsDateTimeType(PropType(&k, "ADouble")));
  // A set's CompType leads to the enumeration of its elements.
  EXPECT_EQ(GetTypeData(PropType(&k, "Shades"))->CompType->Name, "TShade");
  EXPECT_EQ(GetTypeData(PropType(&k, "Box"))->ClassType, TBox::StaticClass());
  const TTypeData* m = GetTypeData(PropType(&k, "OnChange"));
  ASSERT_EQ(m->Params.size(), 1u);
  EXPECT_EQ(m->Params[0].ParamName, "Sender");
  EXPECT_EQ(m->Params[0].TypeName, "TObject");
}

TEST(TypInfo, OrdinalEnumAndSetAccess) {
  TKinds k(nullptr);
  SetOrdProp(&k, "Int", -5);
  EXPECT_EQ(k.FInt, -5);
  EXPECT_EQ(GetOrdProp(&k, "int"), -5);
  k.FCardinal = 0xFFFFFFFFu;
  EXPECT_EQ(GetOrdProp(&k, "ACardinal"), -1);  // unsigned 32 bits read as the signed ordinal
  // The reverse direction keeps the bit pattern: -2 becomes 4294967294, which is 0xFFFFFFFE.
  SetOrdProp(&k, "ACardinal", -2);
  EXPECT_EQ(k.FCardinal, 0xFFFFFFFEu);
  k.FChar = char(0xE9);
  // The char is read as unsigned, giving 233. Sign extension would give -23 where char is signed.
  EXPECT_EQ(GetOrdProp(&k, "AChar"), 0xE9);

  // Enumeration names are matched without regard to case, but reading back yields the declared
  // spelling.
  SetEnumProp(&k, "Shade", "SHDARK");
  EXPECT_EQ(k.FShade, shDark);
  EXPECT_EQ(GetEnumProp(&k, "Shade"), "shDark");
  EXPECT_THROW(SetEnumProp(&k, "Shade", "shPurple"), EPropertyError);
  SetEnumProp(&k, "Bool", "true");
  EXPECT_TRUE(k.FBool);

  SetSetProp(&k, "Shades", "[shDeep, shNone]");
  // The order of the names in the text doesn't matter; reading back lists them in the order of the
  // enumeration.
  EXPECT_EQ(k.FShades, (TShades{shNone, shDeep}));
  EXPECT_EQ(GetSetProp(&k, "Shades"), "shNone,shDeep");
  EXPECT_EQ(GetSetProp(&k, "Shades", true), "[shNone,shDeep]");
  SetSetProp(&k, "Shades", "[]");
  EXPECT_TRUE(k.FShades.Empty());
  try {
    SetSetProp(&k, "Shades", "shLight,shBogus");
    FAIL();
  } catch (EPropertyError& e) {
    // The message names the element that failed, not the whole text, and shLight before it is not
    // at fault.
    EXPECT_EQ(e.Message(), "Invalid property element: shBogus");
  }
  // A set over plain numbers uses the numbers as element names. Bits 0, 5 and 31 add up to 1 +
  // 0x20 + 0x80000000 = 0x80000021.
  SetSetProp(&k, "Bits", "0,5,31");
  EXPECT_EQ(k.FBits, 0x80000021u);
  EXPECT_EQ(GetSetProp(&k, "Bits"), "0,5,31");

  EXPECT_EQ(GetEnumName(TypeInfo_Boolean(), 1), "True");
  EXPECT_EQ(GetEnumName(VyxTypeInfoOf(static_cast<TShade*>(nullptr)), 9), "");
  EXPECT_EQ(GetEnumValue(TypeInfo_Boolean(), "FALSE"), 0);
  // An integer type has no names, so the text is read as a number.
  EXPECT_EQ(GetEnumValue(TypeInfo_Integer(), "12"), 12);
}

TEST(TypInfo, IndexedStringFloatObjectAccess) {
  TKinds k(nullptr);
  SetOrdProp(&k, "Top", 17);
  // Top is an indexed property: its write lands in element 1 of FCoords and must leave element 0
  // alone.
  EXPECT_EQ(k.FCoords[1], 17);
  EXPECT_EQ(k.FCoords[0], 0);
  EXPECT_EQ(GetOrdProp(&k, "Top"), 17);

  SetStrProp(&k, "Text", "abc");
  EXPECT_EQ(k.FText, "abc");
  // The single byte E9 widens to U+00E9 and narrows back to the same byte.
  SetStrProp(&k, "Wide", "caf\xE9");
  EXPECT_EQ(k.FWide, u"caf\u00E9");
  EXPECT_EQ(GetStrProp(&k, "Wide"), "caf\xE9");
  EXPECT_EQ(GetWideStrProp(&k, "Text"), u"abc");

  SetFloatProp(&k, "ACurrency", 12.3456L);
  // Currency holds ten-thousandths in an integer, so 12.3456 is stored as 123456.
  EXPECT_EQ(k.FCurrency.Raw, 123456);
  EXPECT_DOUBLE_EQ(double(GetFloatProp(&k, "ACurrency")), 12.3456);
  SetFloatProp(&k, "ASingle", 0.5L);
  EXPECT_EQ(k.FSingle, 0.5f);
  // The value needs more than 32 bits, so a cut to Integer on the way would show.
  SetInt64Prop(&k, "AInt64", 5000000000LL);
  EXPECT_EQ(GetInt64Prop(&k, "AInt64"), 5000000000LL);

  TComponent other(nullptr);
  SetObjectProp(&k, "Buddy", &other);
  EXPECT_EQ(k.FBuddy, &other);
  EXPECT_EQ(GetObjectProp(&k, "Buddy"), &other);
  // The optional class is a filter: other is a TComponent but no TKinds, so the result is nullptr
  // instead of an error.
  EXPECT_EQ(GetObjectProp(&k, "Buddy", TKinds::StaticClass()), nullptr);
  TBox box;
  EXPECT_THROW(SetObjectProp(&k, "Buddy", &box), EPropertyError);  // a TBox is no TComponent
  // Locals are destroyed in reverse order, so other goes before k; clearing Buddy keeps k from
  // holding a dead pointer.
  SetObjectProp(&k, "Buddy", nullptr);
  EXPECT_EQ(GetObjectPropClass(GetPropInfo(&k, "Box")), TBox::StaticClass());
}

TEST(TypInfo, VariantAndPropValue) {
  TKinds k(nullptr);
  SetVariantProp(&k, "Var", Variant(7));
  EXPECT_EQ(VarType(k.FVar), varInteger);
  EXPECT_EQ(GetVariantProp(&k, "Var").AsInteger(), 7);
  SetPropValue(&k, "Shade", Variant("shDeep"));
  EXPECT_EQ(k.FShade, shDeep);
  EXPECT_EQ(VarToStr(GetPropValue(&k, "Shade")), "shDeep");
  // With false as the last argument an enumeration comes back as its ordinal instead of its name.
  EXPECT_EQ(GetPropValue(&k, "Shade", false).AsInteger(), 3);
  SetPropValue(&k, "Int", Variant("41"));
  EXPECT_EQ(k.FInt, 41);
  k.FWhen = 2.5;
  // The property's type decides the variant's type: a TDateTime field becomes varDate, not
  // varDouble.
  EXPECT_EQ(VarType(GetPropValue(&k, "When")), varDate);
  EXPECT_EQ(VarToStr(GetPropValue(&k, "Shades")), "shLight");
}

TEST(TypInfo, ErrorsOfKindAccessAndNames) {
  TKinds k(nullptr);
  EXPECT_THROW(GetStrProp(&k, "Int"), EPropertyError);
  EXPECT_THROW(GetOrdProp(&k, "Text"), EPropertyError);
  // Count can be read but not written, and the refusal has its own exception class.
  EXPECT_THROW(SetOrdProp(&k, "Count", 1), EPropReadOnly);
  EXPECT_EQ(GetOrdProp(&k, "Count"), 42);
  EXPECT_TRUE(IsReadOnlyProp(GetPropInfo(&k, "Count")));
  try {
    GetOrdProp(&k, "Nope");
    FAIL();
  } catch (EPropertyError& e) {
    EXPECT_EQ(e.Message(), "Unknown property: 'Nope'");
  }
  EXPECT_FALSE(IsPublishedProp(&k, "Nope"));
  EXPECT_TRUE(IsPublishedProp(&k, "nAmE"));
}

TEST(TypInfo, StoredAndDefaults) {
  TKinds k(nullptr);
  // The answer for Hidden follows the object's current state: it flips as soon as FHidden holds
  // "hide".
  EXPECT_TRUE(IsStoredProp(&k, "Hidden"));
  k.FHidden = "hide";
  EXPECT_FALSE(IsStoredProp(&k, "Hidden"));
  EXPECT_FALSE(IsStoredProp(&k, "NeverStored"));
  EXPECT_FALSE(IsStoredProp(&k, "Name"));
  EXPECT_EQ(GetPropInfo(&k, "Visible")->Default, 1);
  // A property without a declared default reports the NoDefault marker, which differs from a
  // default of 0.
  EXPECT_EQ(GetPropInfo(&k, "Int")->Default, NoDefault);
}

TEST(TypInfo, MethodsByNameAndEventsRoundTrip) {
  TPanelRoot root(nullptr);
  void* code = MethodAddress(&root, "firehandler");
  ASSERT_NE(code, nullptr);
  // Published lookup and Bind must yield the same code address; finding a handler's name from a
  // bound event relies on it.
  EXPECT_EQ(code, TNotifyEvent::Bind<&TPanelRoot::FireHandler>(&root).Method().Code);
  EXPECT_EQ(MethodName(&root, code), "FireHandler");
  EXPECT_EQ(MethodAddress(&root, "Missing"), nullptr);
  EXPECT_EQ(MethodAddress(&root, String(300, 'x')), nullptr);
  EXPECT_EQ(MethodName(&root, TNotifyEvent::Bind<&TPanelRoot::OtherHandler>(&root).Method().Code), "OtherHandler");

  TLink link(nullptr);
  // Code and object together form the event, so firing it must reach this root and pass link as
  // the sender.
  SetMethodProp(&link, "OnFire", TMethod{code, &root});
  link.FOnFire(&link);
  ASSERT_EQ(root.Fired.size(), 1u);
  EXPECT_EQ(root.Fired[0], &link);
  EXPECT_TRUE(link.FOnFire == TNotifyEvent::Bind<&TPanelRoot::FireHandler>(&root));

  // A bound callable survives a copy through RTTI.
  int calls = 0;
  {
    // src ends with this block, while the copied closure must live on in link. It captures calls
    // by reference, and calls outlives both.
    TLink src(nullptr);
    src.FOnFire = [&calls](TObject*) { ++calls; };
    SetMethodValue(&link, GetPropInfo(&link, "OnFire"), GetMethodValue(&src, GetPropInfo(&src, "OnFire")));
  }
  link.FOnFire(nullptr);
  EXPECT_EQ(calls, 1);
}

// Receives an event of whatever signature as an array of argument addresses and remembers the type
// and first argument.
class RecordingHandler : public TGenericMethodHandler {
 public:
  void Invoke(PTypeInfo EventType, void** Args, void*) override {
    Type = EventType;
    // Args[0] is the address of the argument, not the argument itself, hence the extra level of
    // pointer.
    Sender = *static_cast<TObject**>(Args[0]);
  }
  PTypeInfo Type = nullptr;
  TObject* Sender = nullptr;
};

TEST(TypInfo, GenericHandlerBindsToAnyEvent) {
  TLink link(nullptr);
  RecordingHandler h;
  PPropInfo p = GetPropInfo(&link, "OnFire");
  SetMethodProp(&link, p, GetTypeData(p->PropType)->MakeGenericMethod(&h));
  link.FOnFire(&link);
  EXPECT_EQ(h.Sender, &link);
  EXPECT_EQ(h.Type, p->PropType);

  // A var parameter reaches the handler as the caller's variable.
  using TCloseQuery = TEvent<void(TObject*, bool&)>;
  struct Setter : TGenericMethodHandler {
    // Writing through Args[1] changes the caller's own bool, so canClose turns from true to false.
    void Invoke(PTypeInfo, void** Args, void*) override { *static_cast<bool*>(Args[1]) = false; }
  } s;
  PTypeInfo t = vyx_typinfo::DefaultTypeInfo<TCloseQuery>();
  ASSERT_EQ(t->Kind, tkMethod);
  ASSERT_EQ(t->Data.Params.size(), 2u);
  EXPECT_EQ(t->Data.Params[1].Flags, TParamFlags(1u << pfVar));
  EXPECT_EQ(t->Data.Params[1].TypeName, "Boolean");
  TCloseQuery ev(t->Data.MakeGenericMethod(&s));
  bool canClose = true;
  ev(nullptr, canClose);
  EXPECT_FALSE(canClose);
}

TEST(TypInfo, IdentifierMaps) {
  Integer v = 0;
  // The type information hands out the mapping function, which is then called with the name in any
  // case.
  EXPECT_TRUE(FindIdentToInt(TypeInfo_TTint())("TNGREEN", v));
  EXPECT_EQ(v, tnGreen);
  String s;
  EXPECT_TRUE(FindIntToIdent(TypeInfo_TTint())(tnWindow, s));
  EXPECT_EQ(s, "tnWindow");
  EXPECT_FALSE(FindIntToIdent(TypeInfo_TTint())(12345, s));
  // Plain Integer has no identifier map, so callers must test for nullptr before calling.
  EXPECT_EQ(FindIntToIdent(TypeInfo_Integer()), nullptr);
  // Blanks are trimmed and an explicit value is dropped: " b = 1 " becomes "b".
  EXPECT_EQ(SplitEnumNames(" a, b = 1 ,c "), (std::vector<String>{"a", "b", "c"}));
}

}  // namespace
