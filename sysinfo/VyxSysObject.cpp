/*
 * Gives the data objects, collections and collection items their common behaviour: pending
 * changes, logging, property rows, value dumps and reference counting. A setter's change is kept
 * in a TVyxSysChangeList until it is applied; ApplyChange then writes the new value, takes the
 * entry off the list and passes it to the FChangeLog hook. Items keep no list of their own but
 * store their changes in their collection's list, marked with the item's ID. Owners let go through
 * ReleaseByOwner, which cuts the links back to them, as an object may live on while others hold
 * references.
 */
#include "VyxSysObject.h"

#include "VyxSysBaseComponent.h"

VYX_IMPLEMENT_CLASS(TPropChange)
VYX_IMPLEMENT_CLASS(TVyxSysObject)
VYX_IMPLEMENT_CLASS(TVyxSysBaseCollection)
VYX_IMPLEMENT_CLASS(TVyxSysCollection)
VYX_IMPLEMENT_CLASS(TVyxSysBaseCollectionItem)
VYX_IMPLEMENT_CLASS(TVyxSysCollectionItem)

// ---- Texts ----------------------------------------------------------------------------------------

String SysAvailabilityToStr(TVyxSysAvailability Value) {
  // The enum value is the index, so the texts must keep the enum's order. A value outside 0 to 17
  // gives an empty string; the signed test comes first to catch negative values.
  static const TVyxResString* const texts[] = {
      &sVyxSysAvailabilityUnDefined,     &sVyxSysAvailabilityOther,
      &sVyxSysAvailabilityUnknown,       &sVyxSysAvailabilityRunning,
      &sVyxSysAvailabilityWarning,       &sVyxSysAvailabilityInTest,
      &sVyxSysAvailabilityNotApplicable, &sVyxSysAvailabilityPowerOff,
      &sVyxSysAvailabilityOffLine,       &sVyxSysAvailabilityOffDuty,
      &sVyxSysAvailabilityDegraded,      &sVyxSysAvailabilityNotInstalled,
      &sVyxSysAvailabilityInstallError,  &sVyxSysAvailabilityPowerSaveUnknown,
      &sVyxSysAvailabilityPowerSaveLowPowerMode, &sVyxSysAvailabilityPowerSaveStandby,
      &sVyxSysAvailabilityPowerCycle,    &sVyxSysAvailabilityPowerSaveWarning};
  if (Integer(Value) < 0 || size_t(Value) >= std::size(texts)) return String();
  return *texts[Value];
}

String SysPowerManagementCapabilitiesToStr(TVyxSysPowerManagementCapabilities Value) {
  static const TVyxResString* const texts[] = {
      &sVyxSysPMCpmUnknown,        &sVyxSysPMCpmNotSupported,
      &sVyxSysPMCpmDisabled,       &sVyxSysPMCpmEnabled,
      &sVyxSysPMCpmPowerSavingModesEnteredAutomatically, &sVyxSysPMCpmPowerStateSettable,
      &sVyxSysPMCpmPowerCyclingSupported, &sVyxSysPMCpmTimedPowerOnSupported};
  String r;
  // Each name found is added with a blank in front, so a filled result starts with a blank, and an
  // empty set gives an empty string.
  for (size_t i = 0; i < std::size(texts); ++i)
    if (Value.Contains(TVyxSysPowerManagementCapability(i))) r += " " + String(*texts[i]);
  return r;
}

String SysStatusInfoToStr(TVyxSysStatusInfo Value) {
  static const TVyxResString* const texts[] = {&sVyxSysSIUndefined, &sVyxSysSIOther,    &sVyxSysSIUnknown,
                                                &sVyxSysSIEnabled,   &sVyxSysSIDisabled, &sVyxSysSINotApplicable};
  if (Integer(Value) < 0 || size_t(Value) >= std::size(texts)) return String();
  return *texts[Value];
}

String VyxSysBoolToStr(Boolean Value) { return Value ? "true" : "false"; }

// ---- Change list --------------------------------------------------------------------------------

void TVyxSysChangeList::Remember(const String& Key, const String& OldValue, const String& NewValue, Integer Item) {
  // An entry is identified by key and item together, and its first old value is kept. After A to B
  // and then B to C the entry reads A to C; a further change to A removes it, as nothing is left
  // to apply.
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->Key != Key || FItems[i]->Item != Item) continue;
    if (NewValue == FItems[i]->OldValue)
      FItems.erase(FItems.begin() + Integer(i));  // back where it started
    else
      FItems[i]->NewValue = NewValue;
    return;
  }
  FItems.push_back(std::make_unique<TPropChange>(Key, OldValue, NewValue, Item));
}

// The list keeps ownership. The pointer is good only until the entry is taken, cleared, or removed
// by a Remember that returns to the old value.
TPropChange* TVyxSysChangeList::Find(const String& Key, Integer Item) const {
  for (auto& c : FItems)
    if (c->Key == Key && c->Item == Item) return c.get();
  return nullptr;
}

std::unique_ptr<TPropChange> TVyxSysChangeList::Take(const String& Key, Integer Item) {
  return Take(Find(Key, Item));
}

// Compares addresses only, so a null or outdated pointer matches nothing and gives null. That lets
// the overload above pass on a failed Find unchecked.
std::unique_ptr<TPropChange> TVyxSysChangeList::Take(const TPropChange* Change) {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Change) {
      // The entry must be moved out before the erase, which would otherwise destroy the change
      // along with its slot.
      std::unique_ptr<TPropChange> c = std::move(FItems[i]);
      FItems.erase(FItems.begin() + Integer(i));
      return c;
    }
  return nullptr;
}

// ---- Values dump --------------------------------------------------------------------------------

void VyxSysListValues(TObject* Instance, TStrings* Strings, const String& Prefix, const TVyxOnFilterPropName& Filter,
                      Boolean WithType) {
  // Each property with a getter becomes one line, and nested objects and collection items are
  // listed by recursion under a longer prefix. Object properties must therefore not lead back to
  // an object already being listed, or the recursion would not end.
  if (!Instance || !Strings) return;
  for (PPropInfo p : GetPropList(Instance)) {
    if (!p->HasGetter) continue;
    PTypeInfo t = p->PropType;
    TTypeKind kind = t ? t->Kind : tkUnknown;
    String text;
    switch (kind) {
      case tkInteger: {
        // An unsigned property keeps its value: a lifetime of 4294967295 is not -1.
        Int64 v = GetInt64Prop(Instance, p);
        // Only otULong is read as unsigned; other ordinal types are cut to a signed 32-bit number,
        // so the same bits print as -1 there.
        text = t->Data.OrdType == otULong ? IntToStr(Int64(uint32_t(v))) : IntToStr(Int64(Integer(v)));
        break;
      }
      case tkString:
      case tkLString:
      case tkWString: text = GetStrProp(Instance, p); break;
      case tkChar:
      case tkWChar: break;
      case tkEnumeration: text = GetEnumName(t, GetOrdProp(Instance, p)); break;
      case tkFloat: text = FloatToStr(GetFloatProp(Instance, p)); break;
      case tkSet: text = "[" + GetSetProp(Instance, p, false) + "]"; break;
      case tkInt64: text = IntToStr(GetInt64Prop(Instance, p)); break;
      case tkClass: {
        TObject* o = GetObjectProp(Instance, p);
        // A string list is a class too, but is written as one line of comma text. This test must
        // come before the recursion, which would list the object's properties instead.
        if (auto* s = dynamic_cast<TStrings*>(o)) {
          text = s->CommaText();
          break;
        }
        // A nested object lists its own properties under the property's name; no line for it.
        if (o) VyxSysListValues(o, Strings, Prefix + p->Name + ".", Filter, WithType);
        // Skips the filter as well, so a nested object cannot be left out by its own property
        // name; the filter is asked only about the properties inside it.
        continue;
      }
      case tkMethod:
      case tkVariant:
      case tkArray:
      case tkRecord:
      case tkInterface:
      case tkDynArray: text = "UNKNOWN"; break;
      default: break;
    }
    Boolean cancel = false;
    // The filter gets the bare name without the prefix, so one name is dropped at every depth. The
    // getter has already run by now, even for a property that is left out.
    if (Filter) Filter(p->Name, cancel);
    if (cancel) continue;
    if (WithType)
      Strings->Add(Prefix + p->Name + ": " + (t ? t->Name : String()) + " = " + text);
    else
      Strings->Add(Prefix + p->Name + " = " + text);
  }
  // Items follow the collection's own properties, with prefixes such as "Item[0]." for the first.
  if (auto* c = dynamic_cast<TCollection*>(Instance))
    for (Integer i = 0; i < c->Count(); ++i)
      VyxSysListValues(c->Items(i), Strings, Prefix + "Item[" + IntToStr(i) + "].", Filter, WithType);
}

// ---- TVyxSysObject ------------------------------------------------------------------------------

TVyxSysObject::TVyxSysObject() : FProperties(new TVyxSysPropertiesDesc()) {}

// The registry object and the property list are owned through plain pointers and must be freed
// here. Closing the registry also covers a caller that left it open.
TVyxSysObject::~TVyxSysObject() {
  CloseRegistry();
  FOwner = nullptr;
  FChanges.Clear();
  delete FProperties;
}

// Used as the filter of both dumps below. It keeps the choice of rows out of the values, in nested
// objects too.
void TVyxSysObject::DoFilterProperty(const String& Name, Boolean& Cancel) {
  if (Name == "DisplayInfo") Cancel = true;
}

void TVyxSysObject::GetValues(TStrings* Strings) {
  VyxSysListValues(this, Strings, "", TVyxOnFilterPropName::Bind<&TVyxSysObject::DoFilterProperty>(this), false);
}

void TVyxSysObject::GetValuesEx(TStrings* Strings) {
  VyxSysListValues(this, Strings, "", TVyxOnFilterPropName::Bind<&TVyxSysObject::DoFilterProperty>(this), true);
}

void TVyxSysObject::Init() { FInitialized = true; }

Integer TVyxSysObject::GetPropertiesCount() { return FProperties->Count(); }

// Index is a position in FProperties, not a row ID. This and the text getters below answer a
// position out of range with false or an empty string instead of raising an error.
Boolean TVyxSysObject::GetPropAvailability(Integer Index) {
  if (Index < 0 || Index >= FProperties->Count()) return false;
  return FProperties->GetItem(Index)->Available;
}

// This and GetPropValue give the same answer for every index; the usable content is in the text
// getters.
TVyxSysPropertyType TVyxSysObject::GetPropType(Integer) { return ptUnknown; }

Variant TVyxSysObject::GetPropValue(Integer) { return Variant(0); }

String TVyxSysObject::GetPropText(Integer Index) {
  if (Index < 0 || Index >= FProperties->Count()) return String();
  return FProperties->GetItem(Index)->Text();
}

String TVyxSysObject::GetPropTitle(Integer Index) {
  if (Index < 0 || Index >= FProperties->Count()) return String();
  return FProperties->GetItem(Index)->Title;
}

String TVyxSysObject::GetPropDescription(Integer Index) {
  if (Index < 0 || Index >= FProperties->Count()) return String();
  return FProperties->GetItem(Index)->Description;
}

Boolean TVyxSysObject::isPropertyAvailable(const String&) { return true; }
String TVyxSysObject::getPropertyDescription(const String&) { return String(); }
String TVyxSysObject::getPropertyHint(const String&) { return String(); }

void TVyxSysObject::DoProgress(const String& Caption, Integer Max, Integer Position) {
  // Without an owner, or with one of another class, the cast gives null and the progress is
  // dropped.
  if (auto* c = dynamic_cast<TVyxSysBaseComponent*>(FOwner)) c->DoProgress(Caption, Max, Position);
}

void TVyxSysObject::RememberChange(const String& Key, const String& OldValue, const String& NewValue) {
  FChanges.Remember(Key, OldValue, NewValue);
}

Boolean TVyxSysObject::PropChanged(const String& Key) const { return FChanges.Find(Key) != nullptr; }

// The change is taken off the list before the hook runs, so a hook that asks PropChanged sees it
// as done, and a second call logs nothing. Without a pending change nothing happens.
void TVyxSysObject::WriteToLog(const String& Key) {
  std::unique_ptr<TPropChange> c = FChanges.Take(Key);
  if (c) Log(c->Key, c->OldValue, c->NewValue);
}

void TVyxSysObject::ClearChanges() { FChanges.Clear(); }

void TVyxSysObject::Log(const String& Key, const String& OldValue, const String& NewValue) {
  LogChange(Key, OldValue, NewValue, Now());
}

void TVyxSysObject::LogChange(const String& Key, const String& OldValue, const String& NewValue, TDateTime DateTime) {
  // Without a hook the change is dropped silently; WriteToLog has removed it from the list by
  // then.
  if (FChangeLog) FChangeLog(this, Key, OldValue, NewValue, DateTime);
}

// Has the shape of the hook itself, so it can receive the changes of another object. They go on
// with this object as sender and with their original time.
void TVyxSysObject::DoLog(TObject*, const String& Key, const String& OldValue, const String& NewValue,
                          TDateTime DateTime) {
  LogChange(Key, OldValue, NewValue, DateTime);
}

void TVyxSysObject::ApplyChange(const String& Key, const std::function<void(const String&)>& Write) {
  TPropChange* c = FChanges.Find(Key);
  if (!c) return;
  // The write comes before the log, so if Write throws, the change stays pending and is not
  // logged. Write receives a reference into the list entry and must not remove that entry while it
  // still uses the value.
  Write(c->NewValue);
  WriteToLog(Key);
}

// The returned pointer is discarded, which frees the change without writing or logging it.
void TVyxSysObject::DropChange(const String& Key) { FChanges.Take(Key); }

void TVyxSysObject::OpenRegistry(Boolean ReadOnly) {
  // A second call keeps the registry object that is there, along with its access mode. To go from
  // reading to writing, call CloseRegistry first.
  if (FRegistry) return;
  FRegistry = ReadOnly ? new TRegistry(KEY_READ) : new TRegistry();
}

void TVyxSysObject::CloseRegistry() { FreeAndNil(FRegistry); }

void TVyxSysObject::SetRegistryRootKey(Cardinal Key) {
  if (FRegistry) FRegistry->SetRootKey(HKEY(Key));
}

// The false asks TRegistry not to create a missing key. The result is also false when OpenRegistry
// has not been called.
Boolean TVyxSysObject::OpenRegistrySubKey(const String& Key) { return FRegistry && FRegistry->OpenKey(Key, false); }

void TVyxSysObject::CloseRegistrySubKey() {
  if (FRegistry) FRegistry->CloseKey();
}

bool TVyxSysObject::GetInterface(const TGUID& IID, void** Obj) {
  return vyx_detail::FindInterface<IVyxSysPublisher, IVyxSysDescriptor>(this, IID, Obj);
}

HRESULT TVyxSysObject::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  // The reference is counted only after a successful lookup; a failed one hands back null and
  // leaves the count alone.
  if (GetInterface(IID, Obj)) {
    _AddRef();
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

Integer TVyxSysObject::_Release() {
  // The new count is kept in a local because FRefCount no longer exists after the delete.
  Integer r = FRefCount.Release();
  if (r == 0) delete this;
  return r;
}

// Owner and hook are cleared before the release, since other references may keep the object alive
// after its owner is gone. Later progress and log calls then find no target. If this was the last
// reference, the object is deleted here, so the owner must not use its pointer again.
void TVyxSysObject::ReleaseByOwner() {
  FOwner = nullptr;
  FChangeLog = nullptr;
  _Release();
}

void TVyxSysObject::Destroy() {
  // A count above 1 means that someone else still holds a reference, so deleting now would leave
  // them with a dead pointer.
  if (FRefCount.Count() > 1) throw EInvalidPointer("Invalid pointer operation");
  delete this;
}

// ---- Collections ----------------------------------------------------------------------------------

TObject* TVyxSysBaseCollection::GetElement(Integer Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  return Items(Index);
}

void TVyxSysBaseCollection::DoProgress(const String& Caption, Integer Max, Integer Position) {
  // Works as in TVyxSysObject: an owner of another class, or none after ReleaseByOwner, means no
  // report.
  if (auto* c = dynamic_cast<TVyxSysBaseComponent*>(GetOwner())) c->DoProgress(Caption, Max, Position);
}

bool TVyxSysBaseCollection::GetInterface(const TGUID& IID, void** Obj) {
  return vyx_detail::FindInterface<IVyxSysDescriptor, IVyxSysContainer>(this, IID, Obj);
}

HRESULT TVyxSysBaseCollection::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  if (GetInterface(IID, Obj)) {
    _AddRef();
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

Integer TVyxSysBaseCollection::_Release() {
  Integer r = FRefCount.Release();
  if (r == 0) delete this;
  return r;
}

void TVyxSysBaseCollection::ReleaseByOwner() {
  FOwner = nullptr;
  _Release();
}

// Items are applied in index order, and an exception from one stops the loop with the later items
// not yet applied.
void TVyxSysCollection::Apply() {
  for (Integer i = 0; i < Count(); ++i) As<TVyxSysCollectionItem>(Items(i))->Apply();
}

void TVyxSysCollection::GetValues(TStrings* Strings) { VyxSysListValues(this, Strings, "", nullptr, false); }

void TVyxSysCollection::GetValuesEx(TStrings* Strings) { VyxSysListValues(this, Strings, "", nullptr, true); }

void TVyxSysCollection::RememberChange(const String& Key, const String& OldValue, const String& NewValue) {
  FChanges.Remember(Key, OldValue, NewValue);
}

String TVyxSysCollection::KeyOf(const TPropChange& Change) const {
  // A negative item marks a change of the collection itself, whose key is used as it stands.
  // Otherwise the item is looked up by ID and fills in its present index: at index 2,
  // "Uninstall[%d]:Publisher" becomes "Uninstall[2]:Publisher". If the item is gone, the key is
  // empty.
  if (Change.Item < 0) return Change.Key;
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->ID() == Change.Item) {
      auto* item = dynamic_cast<TVyxSysCollectionItem*>(Items(i));
      return item ? item->ItemKey(Change.Key) : String();
    }
  return String();
}

// Expects the filled key with the index in it, whereas the item's own PropChanged takes the key
// with its placeholder.
Boolean TVyxSysCollection::PropChanged(const String& Key) const {
  for (Integer i = 0; i < FChanges.Count(); ++i)
    if (KeyOf(*FChanges.Get(i)) == Key) return true;
  return false;
}

void TVyxSysCollection::WriteToLog(const String& Key) {
  for (Integer i = 0; i < FChanges.Count(); ++i) {
    TPropChange* p = FChanges.Get(i);
    // The key is worked out while the change is still in the list, as p belongs to the list until
    // Take.
    String key = KeyOf(*p);
    if (key != Key) continue;
    std::unique_ptr<TPropChange> c = FChanges.Take(p);
    Log(key, c->OldValue, c->NewValue);
    // Only the first match is logged. Taking it has also moved the later entries down by one, so
    // the loop must not go on with this index.
    return;
  }
}

void TVyxSysCollection::Log(const String& Key, const String& OldValue, const String& NewValue) {
  LogChange(Key, OldValue, NewValue, Now());
}

void TVyxSysCollection::LogChange(const String& Key, const String& OldValue, const String& NewValue,
                                  TDateTime DateTime) {
  if (FChangeLog) FChangeLog(this, Key, OldValue, NewValue, DateTime);
}

// ---- Items ----------------------------------------------------------------------------------------

TVyxSysBaseCollectionItem::TVyxSysBaseCollectionItem(TCollection* Collection)
    : TCollectionItem(Collection), FProperties(new TVyxSysPropertiesDesc()) {
  // While this constructor runs, the call reaches the version of this class, which only clears the
  // list. A derived class has to register its own rows from its own constructor.
  RegisterProperties();
}

TVyxSysBaseCollectionItem::~TVyxSysBaseCollectionItem() { delete FProperties; }

void TVyxSysBaseCollectionItem::RegisterProperties() { FProperties->Clear(); }

Integer TVyxSysBaseCollectionItem::GetPropertiesCount() { return FProperties->Count(); }

Boolean TVyxSysBaseCollectionItem::GetPropAvailability(Integer Index) {
  if (Index < 0 || Index >= FProperties->Count()) return false;
  return FProperties->GetItem(Index)->Available;
}

TVyxSysPropertyType TVyxSysBaseCollectionItem::GetPropType(Integer) { return ptUnknown; }

Variant TVyxSysBaseCollectionItem::GetPropValue(Integer) { return Variant(0); }

String TVyxSysBaseCollectionItem::GetPropText(Integer Index) {
  if (Index < 0 || Index >= FProperties->Count()) return String();
  return FProperties->GetItem(Index)->Text();
}

String TVyxSysBaseCollectionItem::GetPropTitle(Integer Index) {
  if (Index < 0 || Index >= FProperties->Count()) return String();
  return FProperties->GetItem(Index)->Title;
}

String TVyxSysBaseCollectionItem::GetPropDescription(Integer Index) {
  if (Index < 0 || Index >= FProperties->Count()) return String();
  return FProperties->GetItem(Index)->Description;
}

bool TVyxSysBaseCollectionItem::GetInterface(const TGUID& IID, void** Obj) {
  return vyx_detail::FindInterface<IVyxSysPublisher, IVyxSysDescriptor>(this, IID, Obj);
}

HRESULT TVyxSysBaseCollectionItem::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  if (GetInterface(IID, Obj)) {
    _AddRef();
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

Integer TVyxSysBaseCollectionItem::_Release() {
  Integer r = FRefCount.Release();
  if (r == 0) delete this;
  return r;
}

TVyxSysCollection* TVyxSysCollectionItem::SysCollection() const { return As<TVyxSysCollection>(Collection()); }

// The index is read at the time of the call, so the same change is logged under a new number if
// the item has moved since it was remembered.
String TVyxSysCollectionItem::ItemKey(const String& Key) const { return VyxFillText(Key, {IntToStr(GetIndex())}); }

Boolean TVyxSysCollectionItem::PropChanged(const String& Key) {
  TVyxSysCollection* c = SysCollection();
  return c && c->FChanges.Find(Key, ID()) != nullptr;
}

void TVyxSysCollectionItem::RememberChange(const String& Key, const String& OldValue, const String& NewValue) {
  // The change is stored under the unfilled key and the item's ID, so a shift of indexes cannot
  // tie it to another item. Without a collection there is nowhere to keep it, and it is dropped.
  if (TVyxSysCollection* c = SysCollection()) c->FChanges.Remember(Key, OldValue, NewValue, ID());
}

void TVyxSysCollectionItem::WriteToLog(const String& Key) {
  TVyxSysCollection* c = SysCollection();
  if (!c) return;
  std::unique_ptr<TPropChange> p = c->FChanges.Take(Key, ID());
  // Logs through the collection, so the hook sees the collection as sender and the filled key
  // tells which item changed.
  if (p) c->Log(ItemKey(Key), p->OldValue, p->NewValue);
}

void TVyxSysCollectionItem::ApplyChange(const String& Key, const std::function<void(const String&)>& Write) {
  TVyxSysCollection* c = SysCollection();
  if (!c) return;
  TPropChange* p = c->FChanges.Find(Key, ID());
  if (!p) return;
  // Same order as in TVyxSysObject: a Write that throws leaves the change pending. WriteToLog then
  // looks it up again by key and ID, so p is not needed after the write.
  Write(p->NewValue);
  WriteToLog(Key);
}
