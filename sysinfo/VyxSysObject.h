// VyxSysObject: the data object base with its rows, change recording and values dump, the shared
// enumerations with their texts, and the collections and items that share the same contract.
//
// Construction: C++ runs the most derived RegisterProperties only after the base constructors, so
// every concrete data object (and item) calls RegisterProperties() as the last step of its own
// constructor, after setting its display set.
//
// Lifetime: each instance starts with the reference count 1, which stands for its owner. The owner
// lets go with ReleaseByOwner(): the instance dies then, or with the last view reference still held.
// Destroy() is the refusing form: it raises EInvalidPointer "Invalid pointer operation" while a
// reference beyond the owner's is held, and leaves the instance alone.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "Classes.h"
#include "Registry.h"
#include "Variants.h"
#include "VyxSysBase.h"
#include "VyxSysPropertyDesc.h"

// ---- Shared enumerations ------------------------------------------------------------------------

enum TVyxSysAvailability {
  aUnDefined, aOther, aUnknown, aRunning, aWarning, aInTest, aNotApplicable, aPowerOff, aOffLine, aOffDuty,
  aDegraded, aNotInstalled, aInstallError, aPowerSaveUnknown, aPowerSaveLowPowerMode, aPowerSaveStandby, aPowerCycle,
  aPowerSaveWarning
};
VYX_ENUM_INFO(TVyxSysAvailability, aUnDefined, aOther, aUnknown, aRunning, aWarning, aInTest, aNotApplicable,
              aPowerOff, aOffLine, aOffDuty, aDegraded, aNotInstalled, aInstallError, aPowerSaveUnknown,
              aPowerSaveLowPowerMode, aPowerSaveStandby, aPowerCycle, aPowerSaveWarning)
String SysAvailabilityToStr(TVyxSysAvailability Value);

enum TVyxSysPowerManagementCapability {
  pmUnknown, pmNotSupported, pmDisabled, pmEnabled, pmPowerSavingModesEnteredAutomatically, pmPowerStateSettable,
  pmPowerCyclingSupported, pmTimedPowerOnSupported
};
VYX_ENUM_INFO(TVyxSysPowerManagementCapability, pmUnknown, pmNotSupported, pmDisabled, pmEnabled,
              pmPowerSavingModesEnteredAutomatically, pmPowerStateSettable, pmPowerCyclingSupported,
              pmTimedPowerOnSupported)
using TVyxSysPowerManagementCapabilities = TSet<TVyxSysPowerManagementCapability>;
VYX_SET_INFO(TVyxSysPowerManagementCapabilities, TVyxSysPowerManagementCapability)
// Each member in enumeration order as a blank and its text, so a non-empty result begins with a blank.
String SysPowerManagementCapabilitiesToStr(TVyxSysPowerManagementCapabilities Value);

enum TVyxSysStatusInfo { siUndefined, siOther, siUnknown, siEnabled, siDisabled, siNotApplicable };
VYX_ENUM_INFO(TVyxSysStatusInfo, siUndefined, siOther, siUnknown, siEnabled, siDisabled, siNotApplicable)
String SysStatusInfoToStr(TVyxSysStatusInfo Value);

// "true" or "false": the change text of a Boolean value (SysUtils' BoolToStr gives "-1"/"0").
String VyxSysBoolToStr(Boolean Value);

using TVyxOnFilterPropName = TEvent<void(const String& Name, Boolean& Cancel)>;
// The hook through which applied changes leave an object: (Sender, key, old text, new text, time).
using TVyxSysChangeLogHook =
    TEvent<void(TObject* Sender, const String& PropertyDescription, const String& OldValue, const String& NewValue,
                TDateTime DateTime)>;

// One pending change: the first old text and the latest new text under a key. A collection item's
// change belongs to the item (Item is its ID, -1 for none) and its Key is the item's key pattern,
// which gets the item's index only when the change is looked up or logged, so deleting or moving
// other items never hands it to another item.
class TPropChange : public TObject {
  VYX_CLASS(TPropChange, TObject)
  TPropChange(const String& AKey, const String& AOldValue, const String& ANewValue, Integer AItem = -1)
      : Key(AKey), OldValue(AOldValue), NewValue(ANewValue), Item(AItem) {}
  String Key;
  String OldValue;
  String NewValue;
  Integer Item = -1;
};

// The change list of an object or collection, in the order of first recording; keys compare exactly.
class TVyxSysChangeList {
 public:
  // Appends, updates the new text, or drops the change when the value is back at its first text.
  void Remember(const String& Key, const String& OldValue, const String& NewValue, Integer Item = -1);
  TPropChange* Find(const String& Key, Integer Item = -1) const;
  // Removes the change and hands it over; nullptr when there is none.
  std::unique_ptr<TPropChange> Take(const String& Key, Integer Item = -1);
  // Removes the given change (one of this list's) and hands it over.
  std::unique_ptr<TPropChange> Take(const TPropChange* Change);
  void Clear() { FItems.clear(); }
  Integer Count() const { return Integer(FItems.size()); }
  TPropChange* Get(Integer Index) const { return FItems[size_t(Index)].get(); }

 private:
  std::vector<std::unique_ptr<TPropChange>> FItems;
};

// The values dump: one line per published property of Instance (see TVyxSysObject::GetValues),
// appended to Strings. Filter sees bare property names and may cancel their lines.
void VyxSysListValues(TObject* Instance, TStrings* Strings, const String& Prefix, const TVyxOnFilterPropName& Filter,
                      Boolean WithType);

// The reference count of the package's interface classes; 1 stands for the owner.
class TVyxSysRefCount {
 public:
  Integer AddRef() { return ++FCount; }
  Integer Release() { return --FCount; }
  Integer Count() const { return FCount.load(); }

 private:
  std::atomic<Integer> FCount{1};
};

// ---- The data object ----------------------------------------------------------------------------

class TVyxSysObject : public TPersistent, public IVyxSysPublisher, public IVyxSysDescriptor, public TInterfaceHost {
  VYX_CLASS(TVyxSysObject, TPersistent)
  TVyxSysObject();
  ~TVyxSysObject() override;

  // The apply-at-once switch (only objects that honour it look at it).
  Boolean ApplyOnSet = false;
  // Getters re-read the platform first when set; nothing in the package sets it.
  Boolean LiveRead = false;

  virtual void RegisterProperties() {}
  virtual void DoFilterProperty(const String& Name, Boolean& Cancel);
  virtual void GetValues(TStrings* Strings);
  virtual void GetValuesEx(TStrings* Strings);
  virtual void Init();
  virtual void Refresh() = 0;
  virtual void Apply() = 0;
  String GetElementTitle() override { return String(); }
  String GetElementDescription() override { return String(); }
  TVyxSysInfoType GetElementType() override { return itUnknown; }
  Integer GetPropertiesCount() override;
  Boolean GetPropAvailability(Integer Index) override;
  TVyxSysPropertyType GetPropType(Integer Index) override;
  Variant GetPropValue(Integer Index) override;
  String GetPropText(Integer Index) override;
  String GetPropTitle(Integer Index) override;
  String GetPropDescription(Integer Index) override;
  virtual Boolean isPropertyAvailable(const String& Name);
  virtual String getPropertyDescription(const String& Name);
  virtual String getPropertyHint(const String& Name);

  void SetOwner(TPersistent* Value) { FOwner = Value; }
  TPersistent* Owner() const { return FOwner; }
  void SetChangeLog(const TVyxSysChangeLogHook& Hook) { FChangeLog = Hook; }
  void DoProgress(const String& Caption, Integer Max, Integer Position);
  void RememberChange(const String& Key, const String& OldValue, const String& NewValue);
  Boolean PropChanged(const String& Key) const;
  // Reports the pending change under Key to the hook and removes it; nothing when there is none.
  void WriteToLog(const String& Key);
  void ClearChanges();
  const TVyxSysChangeList& Changes() const { return FChanges; }
  void Log(const String& Key, const String& OldValue, const String& NewValue);
  void LogChange(const String& Key, const String& OldValue, const String& NewValue, TDateTime DateTime);
  // Has the hook's shape, so a containing object can chain a contained object's hook to its own.
  void DoLog(TObject* Sender, const String& Key, const String& OldValue, const String& NewValue, TDateTime DateTime);
  Boolean Initialized() const { return FInitialized; }
  TVyxSysPropertiesDesc* Properties() const { return FProperties; }

  // How Apply handles one writable value: when a change is pending, Write gets the recorded new text;
  // only when it returns does the change reach the log and leave the list. A write that raises keeps
  // the change pending and passes the exception on, so a failed write is never logged as applied.
  void ApplyChange(const String& Key, const std::function<void(const String& NewValue)>& Write);
  // What Refresh does for each value it reads again: a pending change of it is dropped, so Apply
  // never writes an old value under a new log line.
  void DropChange(const String& Key);

  void OpenRegistry(Boolean ReadOnly);
  void CloseRegistry();
  void SetRegistryRootKey(Cardinal Key);
  Boolean OpenRegistrySubKey(const String& Key);
  void CloseRegistrySubKey();
  void SetRegistry(TRegistry*) {}
  TRegistry* Registry() const { return FRegistry; }

  // "true"/"false" inside the data objects' setters.
  static String BoolToStr(Boolean Value) { return VyxSysBoolToStr(Value); }

  bool GetInterface(const TGUID& IID, void** Obj) override;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return FRefCount.AddRef(); }
  Integer _Release() override;
  Integer RefCount() const { return FRefCount.Count(); }
  void ReleaseByOwner();
  void Destroy();

 protected:
  TPersistent* GetOwner() override { return FOwner; }
  void SetInitialized(Boolean Value) { FInitialized = Value; }

 private:
  TPersistent* FOwner = nullptr;
  TVyxSysChangeLogHook FChangeLog;
  TRegistry* FRegistry = nullptr;
  TVyxSysChangeList FChanges;
  Boolean FInitialized = false;
  TVyxSysRefCount FRefCount;
  TVyxSysPropertiesDesc* FProperties;
};

// Fills the rows of Properties for the members of a display set, in enumeration order, from a table.
template <class E, size_t N>
void VyxSysRegisterRows(TVyxSysPropertiesDesc* Properties, TSet<E> DisplayInfo, const TVyxSysProperty (&Table)[N]) {
  Properties->Clear();
  for (size_t i = 0; i < N; ++i)
    if (DisplayInfo.Contains(E(i))) Properties->Add(Integer(i), Table[i].Title, Table[i].Description);
}

// ---- Collections and items ----------------------------------------------------------------------

class TVyxSysBaseCollection : public TCollection, public IVyxSysDescriptor, public IVyxSysContainer,
                              public TInterfaceHost {
  VYX_CLASS(TVyxSysBaseCollection, TCollection)
  TVyxSysBaseCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}

  Integer GetElementCount() override { return Count(); }
  TObject* GetElement(Integer Index) override;
  String GetElementTitle() override { return String(); }
  String GetElementDescription() override { return String(); }
  TVyxSysInfoType GetElementType() override { return itUnknown; }
  void DoProgress(const String& Caption, Integer Max, Integer Position);

  bool GetInterface(const TGUID& IID, void** Obj) override;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return FRefCount.AddRef(); }
  Integer _Release() override;
  Integer RefCount() const { return FRefCount.Count(); }
  void ReleaseByOwner();

 protected:
  TPersistent* GetOwner() override { return FOwner; }

 private:
  TPersistent* FOwner;
  TVyxSysRefCount FRefCount;
};

class TVyxSysCollection : public TVyxSysBaseCollection {
  VYX_CLASS(TVyxSysCollection, TVyxSysBaseCollection)
  TVyxSysCollection(TPersistent* AOwner, TClass ItemClass) : TVyxSysBaseCollection(AOwner, ItemClass) {}

  // Every item's Apply, from index 0; an item that is not a TVyxSysCollectionItem raises EInvalidCast.
  virtual void Apply();
  virtual void GetValues(TStrings* Strings);
  virtual void GetValuesEx(TStrings* Strings);

  void SetChangeLog(const TVyxSysChangeLogHook& Hook) { FChangeLog = Hook; }
  void RememberChange(const String& Key, const String& OldValue, const String& NewValue);
  Boolean PropChanged(const String& Key) const;
  void WriteToLog(const String& Key);
  void ClearChanges() { FChanges.Clear(); }
  const TVyxSysChangeList& Changes() const { return FChanges; }
  void Log(const String& Key, const String& OldValue, const String& NewValue);
  void LogChange(const String& Key, const String& OldValue, const String& NewValue, TDateTime DateTime);
  // The key a change is known by now: an item's change has the item's present index in it; ""
  // when the item is gone.
  String KeyOf(const TPropChange& Change) const;

 private:
  friend class TVyxSysCollectionItem;
  TVyxSysChangeList FChanges;
  TVyxSysChangeLogHook FChangeLog;
};

class TVyxSysBaseCollectionItem : public TCollectionItem, public IVyxSysPublisher, public IVyxSysDescriptor,
                                  public TInterfaceHost {
  VYX_CLASS(TVyxSysBaseCollectionItem, TCollectionItem)
  explicit TVyxSysBaseCollectionItem(TCollection* Collection);
  ~TVyxSysBaseCollectionItem() override;

  // The base clears the rows; items fill them like data objects.
  virtual void RegisterProperties();
  String GetElementTitle() override { return String(); }
  String GetElementDescription() override { return String(); }
  TVyxSysInfoType GetElementType() override { return itUnknown; }
  Integer GetPropertiesCount() override;
  Boolean GetPropAvailability(Integer Index) override;
  TVyxSysPropertyType GetPropType(Integer Index) override;
  Variant GetPropValue(Integer Index) override;
  String GetPropText(Integer Index) override;
  String GetPropTitle(Integer Index) override;
  String GetPropDescription(Integer Index) override;
  TVyxSysPropertiesDesc* Properties() const { return FProperties; }

  bool GetInterface(const TGUID& IID, void** Obj) override;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return FRefCount.AddRef(); }
  Integer _Release() override;
  Integer RefCount() const { return FRefCount.Count(); }

 private:
  TVyxSysPropertiesDesc* FProperties;
  TVyxSysRefCount FRefCount;
};

class TVyxSysCollectionItem : public TVyxSysBaseCollectionItem {
  VYX_CLASS(TVyxSysCollectionItem, TVyxSysBaseCollectionItem)
  explicit TVyxSysCollectionItem(TCollection* Collection) : TVyxSysBaseCollectionItem(Collection) {}

  virtual void Apply() {}
  // Changes are kept by the owning collection (which must be a TVyxSysCollection: EInvalidCast
  // otherwise) for this item; they are logged under the key with the item's index at that time in
  // its first placeholder.
  Boolean PropChanged(const String& Key);
  void RememberChange(const String& Key, const String& OldValue, const String& NewValue);
  void WriteToLog(const String& Key);
  String ItemKey(const String& Key) const;
  // As TVyxSysObject::ApplyChange, for the item's own keys.
  void ApplyChange(const String& Key, const std::function<void(const String& NewValue)>& Write);

 protected:
  TVyxSysCollection* SysCollection() const;
};
