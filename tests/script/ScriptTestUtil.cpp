/*
 * Registers the fixture classes with their published members, and makes the calls by which the
 * tests drive an IDispatch as a script engine would. Script chains LookUp and InvokeId and reports
 * through one TScriptCall, whose Result holds the lookup's error when the name is not found.
 * PersistentOf goes the other way, from a returned value back to the object behind it.
 */
#include "ScriptTestUtil.h"

#include <algorithm>

VYX_IMPLEMENT_CLASS(TFixtureItem)
VYX_IMPLEMENT_CLASS(TFixture)
VYX_IMPLEMENT_CLASS(TCountedList)

namespace {
PTypeInfo RangeSetType() {
  // A set over 3..6 kept in a byte; the static builds the type record once and hands out the same
  // pointer afterwards.
  static PTypeInfo t = MakeSetTypeInfo("TFixtureRange", MakeIntegerTypeInfo("TFixtureRangeBase", otUByte, 3, 6));
  return t;
}
}  // namespace

VYX_BEGIN_PUBLISHED(TFixtureItem)
  VYX_PROP(Caption, FCaption, FCaption),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TFixture)
  VYX_PROP(Number, FNumber, FNumber),
  VYX_PROP(Letter, FLetter, FLetter),
  VYX_PROP(Shade, FShade, FShade),
  VYX_PROP(Flag, FFlag, FFlag),
  VYX_PROP(When, FWhen, FWhen).Type(TypeInfo_TDateTime()),
  VYX_PROP(Ratio, FRatio, FRatio),
  VYX_PROP(Caption, FCaption, FCaption),
  VYX_PROP(Wide, FWide, FWide),
  VYX_PROP(Shades, FShades, FShades),
  VYX_PROP(Range, FRange, FRange).Type(RangeSetType()),
  VYX_PROP(Color, FColor, FColor).Type(TypeInfo_TColor()),
  VYX_PROP(Cursor, FCursor, FCursor).Type(TypeInfo_TCursor()),
  VYX_PROP(Lines, FLines, SetLines),
  VYX_PROP(Items, FItems, FItems),
  VYX_PROP(Font, FFont, SetFont),
  VYX_PROP(Buddy, FBuddy, FBuddy),
  VYX_PROP(Data, FData, FData),
  VYX_PROP(Strict, FStrict, SetStrict),
  VYX_PROP_RO(Fixed, GetFixed),
  VYX_METHOD(Ping),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TCountedList)
  VYX_PROP(Count, FCount, FCount),
  VYX_METHOD(Ping),
VYX_END_PUBLISHED

TFixture::TFixture(TComponent* AOwner)
    : TComponent(AOwner), FLines(new TStringList), FItems(new TOwnedCollection(this, TFixtureItem::StaticClass())),
      FFont(new TFont) {}

TFixture::~TFixture() {
  delete FFont;
  delete FItems;
  delete FLines;
}

void TFixture::SetStrict(const String& Value) {
  // Thrown before the assignment, so a refused value leaves FStrict as it was.
  if (Value.empty()) throw Exception("Strict may not be empty");
  FStrict = Value;
}

HRESULT LookUp(IDispatch* D, const String& Name, DISPID& Id) {
  WideString w = AnsiToWide(Name);
  const WideChar* names[] = {w.c_str()};
  return D->GetIDsOfNames(GUID_NULL, names, 1, 0, &Id);
}

void InvokeId(IDispatch* D, DISPID Id, Word Flags, std::vector<OleVariant> Args, TScriptCall& Out) {
  std::vector<VARIANT> raw;
  // DISPPARAMS wants the last argument first: {a, b} goes out as {b, a}. The copies are bitwise,
  // so Args must live until Invoke returns.
  for (auto it = Args.rbegin(); it != Args.rend(); ++it) raw.push_back(it->Data());  // borrowed from Args
  // A put has to name its value DISPID_PROPERTYPUT; DISPATCH_PROPERTYPUTREF lacks the kPut bit and
  // goes out unnamed.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS p{raw.empty() ? nullptr : raw.data(), Flags & kPut ? &named : nullptr, Integer(raw.size()),
               Flags & kPut ? 1 : 0};
  ClearExcepInfo(Out.Info);
  Out.Value = OleVariant();
  Out.Result = D->Invoke(Id, GUID_NULL, 0, Flags, &p, &Out.Value.Data(), &Out.Info, nullptr);
}

void Script(IDispatch* D, const String& Name, Word Flags, std::vector<OleVariant> Args, TScriptCall& Out) {
  DISPID id = 0;
  Out.Result = LookUp(D, Name, id);
  // After a failed lookup Value and Info still hold what an earlier call left in Out.
  if (Out.Result == S_OK) InvokeId(D, id, Flags, std::move(Args), Out);
}

OleVariant RawVariant(VARTYPE VT, Int64 Data) {
  OleVariant v;
  v.Data().VType = VT;
  v.Data().VInt64 = Data;
  return v;
}

TPersistent* PersistentOf(const OleVariant& V) {
  if (V.VType() != varDispatch || !V.Data().VDispatch) return nullptr;
  TInterfacePtr<IVyxQueryPersistent> q;
  if (V.Data().VDispatch->QueryInterface(IVyxQueryPersistent::IID, q.Out()) != S_OK) return nullptr;
  // Gives nullptr too when the proxy's object has died.
  return q->GetPersistent();
}
