// Probe classes for the framework tests: a data object with one writable value and published
// properties of every kind the values dump knows, a collection with writable items, and a component.
#pragma once

#include <vector>

#include "VyxSysBaseComponent.h"
#include "VyxSysLog.h"
#include "VyxSysObject.h"

// The ordinals serve as row IDs and as indexes into ProbeProps, so the enumeration and that array
// must keep the same order and length.
enum TProbeInfo { piFirst, piSecond, piThird };
VYX_ENUM_INFO(TProbeInfo, piFirst, piSecond, piThird)
using TProbeInfos = TSet<TProbeInfo>;
VYX_SET_INFO(TProbeInfos, TProbeInfo)
using TProbeStatusSet = TSet<TVyxSysStatusInfo>;
VYX_SET_INFO(TProbeStatusSet, TVyxSysStatusInfo)

inline TVyxSysProperty ProbeProps[3] = {{"First", "first row"}, {"Second", ""}, {"Third", "third row"}};

// Nested object published as Plus, whose properties appear in the dump as "Plus.X = 7" and
// "Plus.Name = n".
class TProbeNested : public TPersistent {
  VYX_CLASS(TProbeNested, TPersistent)
  VYX_PUBLISHED(TProbeNested)
  Integer FX = 7;
  String FName = "n";
};

// Stands in for a real data object, with PlatformText as the platform's value and FText as the
// edited copy. Refresh copies the first to the second, and Apply goes the other way through the
// change list.
class TProbeObject : public TVyxSysObject {
  VYX_CLASS(TProbeObject, TVyxSysObject)
  VYX_PUBLISHED(TProbeObject)
  TProbeObject() {
    FList.Add("a");
    // The blank makes the dump quote this entry: a,"b c".
    FList.Add("b c");
    // A virtual call in a constructor runs this class's version, so a derived class with rows of
    // its own would have to register them itself.
    RegisterProperties();
  }

  void RegisterProperties() override {
    // Lets a test tell a rebuild of the rows from a set that changed nothing.
    ++Registrations;
    VyxSysRegisterRows(Properties(), FDisplayInfo, ProbeProps);
  }
  void Refresh() override {
    DoProgress("Probe", 100, 0);
    Properties()->InvalidateProperties();
    // A pending change refers to the text about to be replaced, so it has to go along with it.
    DropChange("Probe:Text");
    FText = PlatformText;
    // Rows outside the display set don't exist and come back as null, hence the test on the
    // pointer.
    for (Integer i = 0; i < 3; ++i)
      if (TVyxSysPropertyDesc* r = Properties()->PropertyByID(i)) r->SetText("row" + IntToStr(i));
    DoProgress("", 100, 0);
  }
  void Apply() override {
    ApplyChange("Probe:Text", [&](const String& V) {
      // Throwing before anything is stored imitates a failed write, which leaves the change
      // pending.
      if (FailWrites) throw ERegistryException("Failed to set data for 'Text'");
      Written.push_back(V);
      PlatformText = V;
    });
  }
  String GetElementTitle() override { return "Probe"; }

  String GetText() const { return FText; }
  void SetText(const String& Value) {
    if (Value == FText) return;
    // Must come before the assignment, since it needs the old text.
    RememberChange("Probe:Text", FText, Value);
    FText = Value;
  }
  TProbeInfos GetDisplayInfo() const { return FDisplayInfo; }
  void SetDisplayInfo(TProbeInfos Value) {
    if (Value == FDisplayInfo) return;
    FDisplayInfo = Value;
    RegisterProperties();
  }

  Integer Registrations = 0;
  bool FailWrites = false;
  String PlatformText = "initial";
  std::vector<String> Written;

  String FText = "initial";
  // The largest 32-bit value; read as signed it would be dumped as -1.
  Cardinal FCard = 4294967295u;
  Integer FNeg = -3;
  Boolean FFlag = true;
  TVyxSysStatusInfo FStatus = siEnabled;
  TProbeStatusSet FSet{siOther, siDisabled};
  TProbeStatusSet FEmpty;
  Double FFloat = 2.5;
  TDateTime FWhen = 45000.5;
  // Too large for 32 bits, so a truncated value would show up in the dump.
  Int64 FBig = 5000000000LL;
  Char FChar = 'x';
  TNotifyEvent FEvent;
  TStringList FList;
  // Points to a member of the same object, so the pointer is valid only as long as the probe
  // itself.
  TStringList* FListPtr = &FList;
  TProbeNested FNested;
  TProbeNested* FNestedPtr = &FNested;
  TProbeNested* FNil = nullptr;
  TProbeInfos FDisplayInfo{piFirst, piSecond, piThird};
};

class TProbeItem : public TVyxSysCollectionItem {
  VYX_CLASS(TProbeItem, TVyxSysCollectionItem)
  VYX_PUBLISHED(TProbeItem)
  explicit TProbeItem(TCollection* Collection) : TVyxSysCollectionItem(Collection) { RegisterProperties(); }
  void RegisterProperties() override {
    // The base registration runs first, and the item's own row is added after it.
    TVyxSysCollectionItem::RegisterProperties();
    Properties()->Add(0, "Version", "");
  }
  String GetElementTitle() override { return "Item " + FVersion; }
  void Apply() override {
    // The key has to match the one in SetVersion character for character, or Apply would not find
    // the change.
    ApplyChange("Probe[%d]:Version", [&](const String& V) {
      if (FailWrites) throw ERegistryException("Failed to set data for 'Version'");
      Written.push_back(V);
    });
  }
  void SetVersion(const String& Value) {
    if (Value == FVersion) return;
    RememberChange("Probe[%d]:Version", FVersion, Value);
    FVersion = Value;
  }
  String FVersion = "1.0";
  bool FailWrites = false;
  std::vector<String> Written;
};

class TProbeCollection : public TVyxSysCollection {
  VYX_CLASS(TProbeCollection, TVyxSysCollection)
  VYX_PUBLISHED(TProbeCollection)
  explicit TProbeCollection(TPersistent* AOwner) : TVyxSysCollection(AOwner, TProbeItem::StaticClass()) {}
  String GetElementTitle() override { return "Probes"; }
  // The cast holds because the constructor passes TProbeItem as the item class.
  TProbeItem* Item(Integer I) const { return static_cast<TProbeItem*>(Items(I)); }
  String FGroup = "g";
};

// Component that owns a probe. The object is installed before InitSysObject, and Probe can cast it
// back because the constructor puts a TProbeObject there.
class TProbeComponent : public TVyxSysBaseComponent {
  VYX_CLASS(TProbeComponent, TVyxSysBaseComponent)
  explicit TProbeComponent(TComponent* AOwner) : TVyxSysBaseComponent(AOwner) {
    SetSysObject(new TProbeObject());
    InitSysObject();
  }
  TProbeObject* Probe() const { return static_cast<TProbeObject*>(SysObject()); }
};
