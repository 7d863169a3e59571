// Classes with published properties of every kind, shared by the RTTI, component and streaming tests.
#pragma once

#include "Classes.h"
#include "TypInfo.h"
#include "Variants.h"

VYX_ENUM(TShade, shNone, shLight, shDark, shDeep)
using TShades = TSet<TShade>;
VYX_SET_INFO(TShades, TShade)

// A named integer with identifiers, as colours are.
using TTint = Integer;
PTypeInfo TypeInfo_TTint();
// Packed as blue, green, red from the high byte down, so red sits in the lowest byte. tnWindow's
// literal is above the largest signed 32-bit value and needs the cast; the constant holds
// -2147483643, and code that compares tints must expect a negative number.
constexpr TTint tnRed = 0x0000FF;
constexpr TTint tnGreen = 0x00FF00;
constexpr TTint tnWindow = Integer(0x80000005);
// A set of a subrange 0..31 held in a Cardinal.
PTypeInfo TypeInfo_TBits();

// The classes Free Pascal wrote the fixtures with, property for property.
class TBox : public TPersistent {
  VYX_CLASS(TBox, TPersistent)
  VYX_PUBLISHED(TBox)
  void Assign(TPersistent* Source) override;
  Integer FWidth = 0;
  String FLabel;
};

class TEntry : public TCollectionItem {
  VYX_CLASS(TEntry, TCollectionItem)
  VYX_PUBLISHED(TEntry)
  using TCollectionItem::TCollectionItem;
  // Collection.AssignIsADeepCopy depends on this override carrying FText from the source entry to
  // the new one.
  void Assign(TPersistent* Source) override;
  Integer FValue = 0;
  String FText;
};

class TScalars : public TComponent {
  VYX_CLASS(TScalars, TComponent)
  VYX_PUBLISHED(TScalars)
  using TComponent::TComponent;
  Integer FTiny = 0, FSmall = 0, FLarge = 0, FNegative = 0;
  Int64 FHuge = 0;
  String FShort, FLong, FQuoted;
  Boolean FOn = false, FOff = false;
  TShade FShade = shNone;
  TShades FShades, FNoShades;
  Double FRatio = 0;
};

// FBox, FEntries and FLines have no initialiser, so the constructor must set them before a setter
// runs: each setter calls Assign through its field. The setters copy contents and leave the
// pointer as it was, so the caller keeps V.
class TContainer : public TComponent {
  VYX_CLASS(TContainer, TComponent)
  VYX_PUBLISHED(TContainer)
  explicit TContainer(TComponent* AOwner);
  ~TContainer() override;
  TBox* FBox;
  TCollection* FEntries;
  TStringList* FLines;
  Integer FCount = 7;
  Boolean FEnabled = true;
  void SetBox(TBox* V) { FBox->Assign(V); }
  void SetEntries(TCollection* V) { FEntries->Assign(V); }
  // Takes the base type TStrings although the field is a TStringList, so other string lists can be
  // the source too.
  void SetLines(TStrings* V) { FLines->Assign(V); }
};

class TBlob : public TComponent {
  VYX_CLASS(TBlob, TComponent)
  explicit TBlob(TComponent* AOwner) : TComponent(AOwner) {}
  ~TBlob() override = default;
  TMemoryStream FData;

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  // ReadData and WriteData are each other's inverse over FData; a change to the format of one has
  // to be made in the other.
  void ReadData(TStream* S) { FData.LoadFromStream(S); }
  void WriteData(TStream* S) { FData.SaveToStream(S); }
};

class TLink : public TComponent {
  VYX_CLASS(TLink, TComponent)
  VYX_PUBLISHED(TLink)
  using TComponent::TComponent;
  // A reference to a component that may have another owner or none. Set it through SetTarget,
  // which also registers for the free notice; Notification then sets it back to null when the
  // target is deleted.
  TComponent* FTarget = nullptr;
  TNotifyEvent FOnFire;
  Integer FLevel = 0;
  void SetTarget(TComponent* Value);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  Integer LoadedCount = 0;
  bool TargetSetAtLoaded = false;
  void Loaded() override;
};

class TPanelRoot : public TComponent {
  VYX_CLASS(TPanelRoot, TComponent)
  VYX_PUBLISHED(TPanelRoot)
  using TComponent::TComponent;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // Keeps the sender's bare pointer, so an entry may be compared but not followed once that sender
  // is freed.
  void FireHandler(TObject* Sender) { Fired.push_back(Sender); }
  void OtherHandler(TObject*) {}
  // Samples LoadedCount at the moment of the call: the flag is true only if the count had already
  // risen above zero. A second call overwrites the flag with a new sample.
  void DoCreate() override { ++Created; CreatedAfterLoaded = LoadedCount > 0; }
  void Loaded() override;
  std::vector<TObject*> Fired;
  Integer Created = 0;
  Integer LoadedCount = 0;
  bool CreatedAfterLoaded = false;
};

// Every kind at once, with index, stored predicate, defaults and a read-only property.
class TKinds : public TComponent {
  VYX_CLASS(TKinds, TComponent)
  VYX_PUBLISHED(TKinds)
  explicit TKinds(TComponent* AOwner);
  ~TKinds() override;

  Integer FInt = 0;
  Byte FByte = 0;
  ShortInt FShortInt = 0;
  SmallInt FSmallInt = 0;
  Word FWord = 0;
  Cardinal FCardinal = 0;
  Int64 FInt64 = 0;
  Boolean FBool = false;
  // The initial values of FVisible, FShade, FShades and FTint must equal the declared defaults
  // noted beside them. Streaming leaves out a property that equals its default, so with a
  // different start value the reader would end up with the wrong one.
  Boolean FVisible = true;  // default True
  Char FChar = 'A';
  WideChar FWideChar = u'A';
  TShade FShade = shLight;  // default shLight
  TShades FShades{shLight};  // default [shLight]
  Cardinal FBits = 0;
  Single FSingle = 0;
  Double FDouble = 0;
  Extended FExtended = 0;
  Currency FCurrency;
  TDateTime FWhen = 0;
  String FText;
  WideString FWide;
  Variant FVar;
  TTint FTint = tnWindow;  // default tnWindow
  // FBox, FEntries and FLines are left for the constructor to set, as in TContainer.
  TBox* FBox;
  TOwnedCollection* FEntries;
  TStringList* FLines;
  TComponent* FBuddy = nullptr;
  TNotifyEvent FOnChange;
  Integer FCoords[2] = {0, 0};
  String FHidden;  // stored only when not "hide"
  Integer FNeverStored = 0;

  // Index selects the element, so one pair of accessors serves both coordinates. It must be 0 or
  // 1, the bounds of FCoords.
  Integer GetCoord(Integer Index) const { return FCoords[Index]; }
  void SetCoord(Integer Index, Integer Value) { FCoords[Index] = Value; }
  Integer GetCount() const { return 42; }
  // False just for the exact text "hide"; an empty string still counts as stored.
  bool IsHiddenStored() const { return FHidden != "hide"; }
  void SetBox(TBox* V) { FBox->Assign(V); }
  void SetEntries(TOwnedCollection* V) { FEntries->Assign(V); }
  void SetLines(TStringList* V) { FLines->Assign(V); }
  // Goes with Notification in the same way as SetTarget in TLink: a buddy set here is cleared from
  // FBuddy when it is deleted, even if it belongs to another owner.
  void SetBuddy(TComponent* Value);
  void Notification(TComponent* AComponent, TOperation Operation) override;
};

// Publishes no information at all, though its parent does.
class TSilent : public TKinds {
  VYX_CLASS(TSilent, TKinds)
  VYX_NO_PUBLISHED(TSilent)
  using TKinds::TKinds;
};

// Call this before reading a component stream that names these classes, since the reader has to
// find a class by its name.
void RegisterSampleClasses();
// When set, Loaded of TLink and TPanelRoot appends the component's name.
extern std::vector<String>* LoadedLog;
