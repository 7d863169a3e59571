/*
 * Gives small persistent and component classes their published property tables, assignment,
 * clean-up and load hooks, so that type information and streaming can be tested on known shapes. A
 * table entry names a reader and a writer, each a field or a method; object properties go through
 * setters. Components that point at another component without owning it pair FreeNotification with
 * Notification, so the pointer is cleared when the other one goes. RegisterSampleClasses has to
 * run before a component is created from its class name.
 */
#include "sample_classes.h"

namespace {
// One table serves both directions, value to name and name to value, so the two functions below
// can't disagree.
const TIdentMapEntry TintNames[] = {{tnRed, "tnRed"}, {tnGreen, "tnGreen"}, {tnWindow, "tnWindow"}};
bool TintToIdent(Integer Int, String& Ident) { return IntToIdent(Int, Ident, TintNames); }
bool IdentToTint(const String& Ident, Integer& Int) { return IdentToInt(Ident, Int, TintNames); }
}  // namespace

PTypeInfo TypeInfo_TTint() {
  // The static's initialiser runs on the first call only, so the names are registered once and
  // each caller gets the same pointer, which stands for the type's identity.
  static PTypeInfo p = [] {
    PTypeInfo t = MakeIntegerTypeInfo("TTint", otSLong, INT32_MIN, INT32_MAX);
    RegisterIntegerConsts(t, &IdentToTint, &TintToIdent);
    return t;
  }();
  return p;
}

// A set whose members are the numbers 0 to 31, built over an unnamed-in-code index type made just
// for it.
PTypeInfo TypeInfo_TBits() {
  static PTypeInfo p = MakeSetTypeInfo("TBits", MakeIntegerTypeInfo("TBitIndex", otUByte, 0, 31));
  return p;
}

// Caption is stored in FLabel: the published name and the field name differ, and only the
// published one is visible through type information.
VYX_IMPLEMENT_CLASS(TBox)
VYX_BEGIN_PUBLISHED(TBox)
  VYX_PROP(Width, FWidth, FWidth).Default(0),
  VYX_PROP(Caption, FLabel, FLabel),
VYX_END_PUBLISHED

void TBox::Assign(TPersistent* Source) {
  // A source of another class, or null, fails the cast and goes to the inherited Assign.
  if (auto* b = dynamic_cast<TBox*>(Source)) {
    FWidth = b->FWidth;
    FLabel = b->FLabel;
    return;
  }
  TPersistent::Assign(Source);
}

VYX_IMPLEMENT_CLASS(TEntry)
VYX_BEGIN_PUBLISHED(TEntry)
  VYX_PROP(Value, FValue, FValue).Default(0),
  VYX_PROP(Text, FText, FText),
VYX_END_PUBLISHED

void TEntry::Assign(TPersistent* Source) {
  // Copies only the entry's own values; its place in the collection isn't touched.
  if (auto* e = dynamic_cast<TEntry*>(Source)) {
    FValue = e->FValue;
    FText = e->FText;
    return;
  }
  TCollectionItem::Assign(Source);
}

// No entry has a Default, so the values are stored whatever they are, unlike properties that are
// left out while at their default.
VYX_IMPLEMENT_CLASS(TScalars)
VYX_BEGIN_PUBLISHED(TScalars)
  VYX_PROP(Tiny, FTiny, FTiny),
  VYX_PROP(Small, FSmall, FSmall),
  VYX_PROP(Large, FLarge, FLarge),
  VYX_PROP(Negative, FNegative, FNegative),
  VYX_PROP(Huge, FHuge, FHuge),
  VYX_PROP(Short, FShort, FShort),
  VYX_PROP(Long, FLong, FLong),
  VYX_PROP(Quoted, FQuoted, FQuoted),
  VYX_PROP(On, FOn, FOn),
  VYX_PROP(Off, FOff, FOff),
  VYX_PROP(Shade, FShade, FShade),
  VYX_PROP(Shades, FShades, FShades),
  VYX_PROP(NoShades, FNoShades, FNoShades),
  VYX_PROP(Ratio, FRatio, FRatio),
VYX_END_PUBLISHED

VYX_IMPLEMENT_CLASS(TContainer)
VYX_BEGIN_PUBLISHED(TContainer)
  VYX_PROP(Box, FBox, SetBox),
  VYX_PROP(Entries, FEntries, SetEntries),
  VYX_PROP(Lines, FLines, SetLines).Type(TypeInfo_Class(TStrings::StaticClass())),
  VYX_PROP(Count, FCount, FCount).Default(7),
  VYX_PROP(Enabled, FEnabled, FEnabled).Default(true),
VYX_END_PUBLISHED

TContainer::TContainer(TComponent* AOwner)
    : TComponent(AOwner), FBox(new TBox), FEntries(new TCollection(TEntry::StaticClass())), FLines(new TStringList) {}

// Frees the three objects created in the constructor; they are plain persistents, not components,
// so the component's owner mechanism doesn't cover them.
TContainer::~TContainer() {
  delete FBox;
  delete FEntries;
  delete FLines;
}

VYX_IMPLEMENT_CLASS(TBlob)

void TBlob::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // Data isn't in a published table; it is streamed through these two callbacks. The last argument
  // has it written only when there are bytes to write.
  Filer->DefineBinaryProperty("Data", TStreamProc::Bind<&TBlob::ReadData>(this),
                              TStreamProc::Bind<&TBlob::WriteData>(this), FData.Size() > 0);
}

VYX_IMPLEMENT_CLASS(TLink)
VYX_BEGIN_PUBLISHED(TLink)
  VYX_PROP(Target, FTarget, SetTarget),
  VYX_PROP(OnFire, FOnFire, FOnFire),
  VYX_PROP(Level, FLevel, FLevel).Default(0),
VYX_END_PUBLISHED

void TLink::SetTarget(TComponent* Value) {
  // Setting the same target again must do nothing. Otherwise the old target is unsubscribed before
  // the new one is subscribed, so a component that is no longer the target doesn't keep this link
  // on its list.
  if (FTarget == Value) return;
  if (FTarget) FTarget->RemoveFreeNotification(this);
  FTarget = Value;
  if (FTarget) FTarget->FreeNotification(this);
}

void TLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Clears the field directly instead of calling SetTarget, which would call back into a component
  // that is being destroyed.
  if (Operation == opRemove && AComponent == FTarget) FTarget = nullptr;
}

// Null unless a test points it at a vector of its own. TPanelRoot and TLink both append their
// names in Loaded, so the vector shows the order of those calls across objects.
std::vector<String>* LoadedLog = nullptr;

void TPanelRoot::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
  if (LoadedLog) LoadedLog->push_back(Name());
}

void TLink::Loaded() {
  TComponent::Loaded();
  if (LoadedLog) LoadedLog->push_back(Name());
  ++LoadedCount;
  // Records whether the reference to the target had been resolved by the time Loaded ran.
  TargetSetAtLoaded = FTarget != nullptr;
}

// Publishes two methods by name, so that event properties such as OnFire can be tied to them by
// name.
VYX_IMPLEMENT_CLASS(TPanelRoot)
VYX_BEGIN_PUBLISHED(TPanelRoot)
  VYX_METHOD(FireHandler),
  VYX_METHOD(OtherHandler),
VYX_END_PUBLISHED

void TPanelRoot::GetChildren(const TGetChildProc& Proc, TComponent*) {
  // Passes on every owned component in index order and ignores the root argument.
  for (Integer i = 0; i < ComponentCount(); ++i) Proc(Components(i));
}

// Covers the property kinds in one class. Left and Top share one getter and setter and are told
// apart by index 0 or 1. Hidden asks a method whether to be stored, NeverStored is fixed at no,
// and Count has no writer.
VYX_IMPLEMENT_CLASS(TKinds)
VYX_BEGIN_PUBLISHED(TKinds)
  VYX_PROP(Int, FInt, FInt),
  VYX_PROP(AByte, FByte, FByte).Default(0),
  VYX_PROP(AShortInt, FShortInt, FShortInt).Default(0),
  VYX_PROP(ASmallInt, FSmallInt, FSmallInt).Default(0),
  VYX_PROP(AWord, FWord, FWord).Default(0),
  VYX_PROP(ACardinal, FCardinal, FCardinal).Default(0),
  VYX_PROP(AInt64, FInt64, FInt64),
  VYX_PROP(Bool, FBool, FBool).Default(false),
  VYX_PROP(Visible, FVisible, FVisible).Default(true),
  VYX_PROP(AChar, FChar, FChar).Default('A'),
  VYX_PROP(AWideChar, FWideChar, FWideChar).Default('A'),
  VYX_PROP(Shade, FShade, FShade).Default(shLight),
  VYX_PROP(Shades, FShades, FShades).Default(TShades{shLight}),
  VYX_PROP(Bits, FBits, FBits).Type(TypeInfo_TBits()).Default(0),
  VYX_PROP(ASingle, FSingle, FSingle),
  VYX_PROP(ADouble, FDouble, FDouble),
  VYX_PROP(AExtended, FExtended, FExtended),
  VYX_PROP(ACurrency, FCurrency, FCurrency),
  VYX_PROP(When, FWhen, FWhen).Type(TypeInfo_TDateTime()),
  VYX_PROP(Text, FText, FText),
  VYX_PROP(Wide, FWide, FWide),
  VYX_PROP(Var, FVar, FVar),
  VYX_PROP(Tint, FTint, FTint).Type(TypeInfo_TTint()).Default(tnWindow),
  VYX_PROP(Box, FBox, SetBox),
  VYX_PROP(Entries, FEntries, SetEntries),
  VYX_PROP(Lines, FLines, SetLines),
  VYX_PROP(Buddy, FBuddy, SetBuddy),
  VYX_PROP(OnChange, FOnChange, FOnChange),
  VYX_PROP(Left, GetCoord, SetCoord).Index(0).Default(0),
  VYX_PROP(Top, GetCoord, SetCoord).Index(1).Default(0),
  VYX_PROP(Hidden, FHidden, FHidden).Stored(&TKinds::IsHiddenStored),
  VYX_PROP(NeverStored, FNeverStored, FNeverStored).Stored(false),
  VYX_PROP_RO(Count, GetCount),
VYX_END_PUBLISHED

VYX_IMPLEMENT_CLASS(TSilent)
VYX_BEGIN_NO_PUBLISHED(TSilent)

TKinds::TKinds(TComponent* AOwner)
    : TComponent(AOwner),
      FBox(new TBox),
      FEntries(new TOwnedCollection(this, TEntry::StaticClass())),
      FLines(new TStringList) {}

// FBuddy isn't deleted: it is a reference to a component that belongs to someone else. The
// collection has this component as its owner but is still freed here by hand.
TKinds::~TKinds() {
  delete FBox;
  delete FEntries;
  delete FLines;
}

// Follows the same order as TLink::SetTarget: leave the old buddy, then subscribe to the new one.
void TKinds::SetBuddy(TComponent* Value) {
  if (FBuddy == Value) return;
  if (FBuddy) FBuddy->RemoveFreeNotification(this);
  FBuddy = Value;
  if (FBuddy) FBuddy->FreeNotification(this);
}

void TKinds::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Compares the pointer because notices about other components arrive here too and must leave the
  // buddy alone.
  if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

// TBox and TEntry aren't in the list: boxes are made by their component's constructor and entries
// by the collection, which is given the class directly.
void RegisterSampleClasses() {
  RegisterClasses({TScalars::StaticClass(), TContainer::StaticClass(), TBlob::StaticClass(), TLink::StaticClass(),
                   TPanelRoot::StaticClass(), TKinds::StaticClass(), TComponent::StaticClass()});
}
