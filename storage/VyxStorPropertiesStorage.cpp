/*
 * Carries chosen published properties of a form and its components into one value stream for a
 * vault and applies them again later. Save builds the stream in memory with SaveToStream, which
 * turns each listed name or slash path into an object, then passes it to the vault; Load fetches
 * it and goes through LoadFromStream, ReadEntry and ReadPropertyList. Both directions share
 * FProperties, as the list of what to write and as the filter for what may be set, so writer and
 * reader must cut a path at the same slash. With automatic loading and saving on, the owner form's
 * create and destroy events start the work.
 */
#include "VyxStorPropertiesStorage.h"

#include <memory>

#include "Forms.h"
#include "VyxStorBase.h"

VYX_IMPLEMENT_CLASS(TVyxStorPropertyStorageItem)
VYX_BEGIN_PUBLISHED(TVyxStorPropertyStorageItem)
  VYX_PROP(PropertyName, GetPropertyName, SetPropertyName),
  VYX_PROP(ComponentName, GetComponentName, SetComponentName),
VYX_END_PUBLISHED
VYX_IMPLEMENT_CLASS(TVyxStorPropertyStorageItems)
VYX_IMPLEMENT_CLASS(TVyxStorCustomProperty)
VYX_BEGIN_PUBLISHED(TVyxStorCustomProperty)
  VYX_PROP(Name, GetName, SetName),
  VYX_PROP(Value, GetValue, SetValue),
VYX_END_PUBLISHED
VYX_IMPLEMENT_CLASS(TVyxStorCustomProperties)
VYX_IMPLEMENT_CLASS(TVyxStorCustomPropertiesStorage)
VYX_IMPLEMENT_CLASS(TVyxStorPropertiesStorage)
VYX_BEGIN_PUBLISHED(TVyxStorPropertiesStorage)
  VYX_PROP(Properties, GetProperties, SetProperties),
  VYX_PROP(Enabled, GetEnabled, SetEnabled).Default(true),
  VYX_PROP(CustomProperties, GetCustomProperties, SetCustomProperties),
  VYX_PROP(StorageVault, GetStorageVault, SetStorageVault),
  VYX_PROP(SkipNotFoundComponents, GetSkipNotFoundComponents, SetSkipNotFoundComponents),
  VYX_PROP(AutoLoad, GetAutoLoad, SetAutoLoad).Default(true),
  VYX_PROP(AutoSave, GetAutoSave, SetAutoSave).Default(true),
  VYX_PROP(OnLoading, OnLoading, OnLoading),
  VYX_PROP(OnSaving, OnSaving, OnSaving),
  VYX_PROP(OnLoadData, OnLoadData, OnLoadData),
  VYX_PROP(OnSaveData, OnSaveData, OnSaveData),
  VYX_PROP(OnNotFound, OnNotFound, OnNotFound),
VYX_END_PUBLISHED

void TVyxStorPropertyStorageItem::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TVyxStorPropertyStorageItem*>(Source)) {
    FPropertyName = s->FPropertyName;
    FComponentName = s->FComponentName;
    return;
  }
  TCollectionItem::Assign(Source);
}

// The owner argument is dropped: this is a plain TCollection, while TVyxStorCustomProperties
// passes its owner on to TOwnedCollection.
TVyxStorPropertyStorageItems::TVyxStorPropertyStorageItems(TPersistent*)
    : TCollection(TVyxStorPropertyStorageItem::StaticClass()) {}

TVyxStorPropertyStorageItem* TVyxStorPropertyStorageItems::FindItem(const String& ComponentName,
                                                                    const String& PropertyName) const {
  // Nothing here forbids two items with the same pair of names; the first in list order is the one
  // returned.
  for (Integer i = 0; i < Count(); ++i) {
    auto* it = GetItems(i);
    if (it->GetComponentName() == ComponentName && it->GetPropertyName() == PropertyName) return it;
  }
  return nullptr;
}

void TVyxStorCustomProperty::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TVyxStorCustomProperty*>(Source)) {
    FName = s->FName;
    FValue = s->FValue;
    return;
  }
  TCollectionItem::Assign(Source);
}

TVyxStorCustomProperty* TVyxStorCustomProperties::FindItem(const String& Name) const {
  // Case-sensitive like the item search above, and the first of several equal names wins.
  for (Integer i = 0; i < Count(); ++i)
    if (GetItems(i)->GetName() == Name) return GetItems(i);
  return nullptr;
}

// ---- the storage's filers -------------------------------------------------------------------------

namespace {
// Tells which objects can be empty lists; WriteListedProperty stores those explicitly so that
// loading can empty the target.
bool IsListLike(TObject* O) { return dynamic_cast<TCollection*>(O) || dynamic_cast<TStrings*>(O); }

// The object a path segment leads to from Obj: "Item(n)" picks an item of a collection, any other
// segment names a published object property. nullptr when the segment leads nowhere.
TPersistent* WalkSegment(TPersistent* Obj, const String& Seg, bool IndexOnlyInCollections) {
  // For "Item(2)" open is 4 and close is 6, so the text between is "2" and the third item is
  // returned; the word before the parenthesis is not checked. The search for ')' starts at '(' so
  // that an earlier ')' cannot give a negative length.
  size_t open = Seg.find('('), close = Seg.find(')', open == String::npos ? 0 : open);
  auto* coll = dynamic_cast<TCollection*>(Obj);
  // When saving, the flag is false and a parenthesis on anything but a collection ends the walk.
  // When loading, it is true and such a segment is tried as a property name instead.
  if (open != String::npos && close != String::npos && (coll || !IndexOnlyInCollections)) {
    Integer idx;
    if (!coll || !TryStrToInt(Seg.substr(open + 1, close - open - 1), idx) || idx < 0 || idx >= coll->Count())
      return nullptr;
    return coll->Items(idx);
  }
  PPropInfo p = GetPropInfo(Obj, Seg);
  // Only a readable property of class kind can be walked through; an ordinal or string property
  // ends the path here.
  if (!p || p->PropType->Kind != tkClass || !p->HasGetter) return nullptr;
  return dynamic_cast<TPersistent*>(GetObjectProp(Obj, p));
}

std::vector<String> SplitPath(const String& Path) {
  std::vector<String> r;
  size_t i = 0;
  for (;;) {
    // "Columns/Item(0)/Width" gives three segments. A path without a slash gives one and an empty
    // path gives one empty segment, so the result has at least one element and WritePathItem may
    // call back() on it.
    size_t s = Path.find('/', i);
    r.push_back(Path.substr(i, s == String::npos ? String::npos : s - i));
    if (s == String::npos) break;
    i = s + 1;
  }
  return r;
}
}  // namespace

class TVyxStorCustomPropertiesStorage::TWriterImpl : public TWriter {
 public:
  using TWriter::TWriter;
  // Defined properties are written whenever they can be, so an empty list is stored as empty.
  void DefineProperty(const String& Name, TReaderProc ReadData, TWriterProc WriteData, bool) override {
    TWriter::DefineProperty(Name, ReadData, WriteData, WriteData.Assigned());
  }
  void DefineBinaryProperty(const String& Name, TStreamProc ReadData, TStreamProc WriteData, bool) override {
    TWriter::DefineBinaryProperty(Name, ReadData, WriteData, WriteData.Assigned());
  }

  // One listed property, whatever its default; nested objects follow the writer's own rules.
  void WriteListedProperty(TPersistent* Instance, PPropInfo P) {
    // A write-only property cannot be read, so nothing is written, not even its name; a name
    // without a value would put the reader out of step.
    if (!P->HasGetter || !P->PropType) return;
    switch (P->PropType->Kind) {
      case tkInteger: {
        // The value is written by its identifier when the type has one registered. Otherwise an
        // unsigned 32-bit type is widened first: a stored -1 goes out as 4294967295 and not as a
        // negative number.
        Integer v = GetOrdProp(Instance, P);
        WritePropName(P->Name);
        String ident;
        if (TIntToIdent f = FindIntToIdent(P->PropType); f && f(v, ident)) WriteIdent(ident);
        else if (P->PropType->Data.OrdType == otULong) WriteInteger(Int64(uint32_t(v)));
        else WriteInteger(v);
        break;
      }
      case tkChar: WritePropName(P->Name); WriteChar(Char(GetOrdProp(Instance, P))); break;
      case tkWChar: WritePropName(P->Name); WriteWideChar(WideChar(GetOrdProp(Instance, P))); break;
      case tkEnumeration: WritePropName(P->Name); WriteIdent(GetEnumName(P->PropType, GetOrdProp(Instance, P))); break;
      case tkFloat: WritePropName(P->Name); WriteFloat(GetFloatProp(Instance, P)); break;
      case tkString:
      case tkLString:
      case tkWString: WritePropName(P->Name); WriteString(GetStrProp(Instance, P)); break;
      case tkSet: WritePropName(P->Name); WriteSet(P->PropType, GetOrdProp(Instance, P)); break;
      case tkInt64: WritePropName(P->Name); WriteInteger(GetInt64Prop(Instance, P)); break;
      case tkVariant: WritePropName(P->Name); WriteVariant(GetVariantProp(Instance, P)); break;
      case tkMethod: {
        // An empty handler is written as nil instead of being left out, so the stream records that
        // the event was unassigned.
        TMethod m = GetMethodProp(Instance, P);
        if (!m.Code) {
          WritePropName(P->Name);
          WriteValue(vaNil);
          break;
        }
        // A handler the root does not publish has no name to be stored under.
        String name = GetMethodName(m);
        if (!name.empty()) {
          WritePropName(P->Name);
          WriteIdent(name);
        }
        break;
      }
      case tkClass: {
        // A class property takes one of three forms: nil, a reference by name for a component that
        // stands on its own, or the object's content for a subcomponent or other persistent
        // object.
        TObject* o = GetObjectProp(Instance, P);
        if (!o) {
          WritePropName(P->Name);
          WriteValue(vaNil);
          break;
        }
        auto* comp = dynamic_cast<TComponent*>(o);
        // A subcomponent belongs to the object that publishes it, so it falls through to be
        // written by content; a name is enough for any other component.
        if (comp && !comp->ComponentStyle().Contains(csSubComponent)) {
          String ref = GetComponentValue(comp);
          WritePropName(P->Name);
          if (ref.empty()) WriteValue(vaNil);
          else WriteIdent(ref);
          break;
        }
        if (!dynamic_cast<TPersistent*>(o)) break;
        // WriteProperty may decide that there is nothing to store. An unmoved position shows this,
        // and for a list an explicit empty list is then written, which ReadPropertyList recognises
        // after clearing the target.
        Int64 before = Position();
        WriteProperty(Instance, P);
        if (Position() == before && IsListLike(o)) {
          WritePropName(P->Name);
          WriteListBegin();
          WriteListEnd();
        }
        break;
      }
      default: break;  // kinds without a stream form are left out whole
    }
  }
};

class TVyxStorCustomPropertiesStorage::TReaderImpl : public TReader {
 public:
  using TReader::TReader;
};

// ---- the storage ----------------------------------------------------------------------------------

TVyxStorCustomPropertiesStorage::TVyxStorCustomPropertiesStorage(TComponent* AOwner)
    : TVyxStorFormHook(AOwner),
      FProperties(new TVyxStorPropertyStorageItems(this)),
      FCustomProperties(new TVyxStorCustomProperties(this)) {}

// The two collections are owned and freed here; the vault is only referred to and is left alone.
TVyxStorCustomPropertiesStorage::~TVyxStorCustomPropertiesStorage() {
  delete FCustomProperties;
  delete FProperties;
}

void TVyxStorCustomPropertiesStorage::Notification(TComponent* AComponent, TOperation Operation) {
  // The vault may be destroyed before this component. Dropping the pointer makes later Save and
  // Load calls return at once instead of using a dead object.
  if (Operation == opRemove && AComponent == FStorageVault) FStorageVault = nullptr;
  TVyxStorFormHook::Notification(AComponent, Operation);
}

void TVyxStorCustomPropertiesStorage::SetStorageVault(TVyxAbstractStorageVault* Value) {
  if (Value == FStorageVault) return;
  // The notification is moved from the old vault to the new one, since Notification relies on it
  // to learn that the vault is going away.
  if (FStorageVault) FStorageVault->RemoveFreeNotification(this);
  FStorageVault = Value;
  if (Value) Value->FreeNotification(this);
}

namespace {
// The name rule from Root: the root itself, a direct component, then the open forms in screen
// order ("Form.Rest" resolves Rest from that form; a plain name is looked for on the forms'
// frames). Each step drops one dotted part, so a hostile name cannot recurse without end.
TComponent* ResolveFrom(TComponent* Root, const String& Name) {
  size_t dot = Name.find('.');
  // Without a dot, substr(0, npos) takes the whole name. From Form1, "Form2.Edit1" has the first
  // part "Form2"; if neither the root nor a component of it has that name, the open form Form2 is
  // found and "Edit1" is resolved from there.
  String first = Name.substr(0, dot);
  if (SameText(first, Root->Name())) return Root;
  if (TComponent* c = Root->FindComponent(first)) return c;
  TScreen* screen = Screen();
  for (Integer i = 0; i < screen->GetFormCount(); ++i) {
    TCustomForm* form = screen->GetForm(i);
    if (dot != String::npos) {
      if (SameText(form->Name(), first)) return ResolveFrom(form, Name.substr(dot + 1));
      // A dotted name has to match a form, so the frames are searched for plain names only.
      continue;
    }
    for (Integer j = 0; j < form->ComponentCount(); ++j) {
      if (auto* frame = dynamic_cast<TFrame*>(form->GetComponent(j)))
        if (TComponent* c = frame->FindComponent(first)) return c;
    }
  }
  return nullptr;
}
}  // namespace

TComponent* TVyxStorCustomPropertiesStorage::ResolveComponentName(const String& Name) {
  TComponent* root = GetOwnerForm();
  return root ? ResolveFrom(root, Name) : nullptr;
}

void TVyxStorCustomPropertiesStorage::WritePlainItem(TWriterImpl& W, const String& ComponentName,
                                                     const String& PropertyName) {
  // The component is looked up again for each item, so two properties of one component give two
  // entries with the same name.
  TComponent* c = ResolveComponentName(ComponentName);
  if (!c) {
    if (FSkipNotFoundComponents) return;
    // The exception leaves SaveToStream before Save has called the vault, so a failed save does
    // not hand over a partial stream.
    throw EFilerError("Component '" + ComponentName + "' not found.");
  }
  PPropInfo p = GetPropInfo(c, PropertyName);
  if (!p) {
    if (FSkipNotFoundComponents) return;
    throw EFilerError("Property '" + ComponentName + "." + PropertyName + "' not exists.");
  }
  // The string and the list form one entry. The list is closed even when WriteListedProperty wrote
  // nothing, which keeps the stream readable.
  W.WriteString(ComponentName);
  W.WriteListBegin();
  W.WriteListedProperty(c, p);
  W.WriteListEnd();
}

void TVyxStorCustomPropertiesStorage::WritePathItem(TWriterImpl& W, const String& ComponentName, const String& Path) {
  TComponent* root = GetOwnerForm();
  if (!root) return;
  TPersistent* obj = SameText(ComponentName, root->Name()) ? root : root->FindComponent(ComponentName);
  // Unlike a plain item, a path that leads nowhere is left out without an exception, whatever
  // FSkipNotFoundComponents says. Other open forms are not searched either.
  if (!obj) return;
  std::vector<String> segs = SplitPath(Path);
  // Walks all segments but the last, which names the property itself and is looked up below with
  // its exact case.
  for (size_t i = 0; i + 1 < segs.size() && obj; ++i) obj = WalkSegment(obj, segs[i], false);
  if (!obj) return;
  PPropInfo prop = nullptr;
  for (PPropInfo p : GetPropList(obj))
    if (p->Name == segs.back()) {
      prop = p;
      break;
    }
  if (!prop) return;
  // Component "Grid1" with path "Columns/Item(0)/Width" becomes the entry "Grid1/Columns/Item(0)"
  // holding the property Width. IsListed and ReadEntry cut at the last slash in the same way.
  W.WriteString(ComponentName + "/" + Path.substr(0, Path.rfind('/')));
  W.WriteListBegin();
  W.WriteListedProperty(obj, prop);
  W.WriteListEnd();
}

void TVyxStorCustomPropertiesStorage::SaveToStream(TStream* Stream) {
  TWriterImpl w(Stream, 4096);
  w.SetRoot(GetOwnerForm());
  w.WriteListBegin();
  for (Integer i = 0; i < FProperties->Count(); ++i) {
    auto* it = FProperties->GetItems(i);
    if (it->GetPropertyName().find('/') == String::npos) WritePlainItem(w, it->GetComponentName(), it->GetPropertyName());
    else WritePathItem(w, it->GetComponentName(), it->GetPropertyName());
  }
  // Custom properties travel as an ordinary entry under this component's own name, so the literal
  // must equal the published property name and the one in IsListed. When there are none, no entry
  // is written, and loading then leaves the current ones as they are.
  if (FCustomProperties->Count() > 0) WritePlainItem(w, Name(), "CustomProperties");
  w.WriteListEnd();
  w.FlushBuffer();
}

bool TVyxStorCustomPropertiesStorage::IsListed(const String& Entry, const String& Property) const {
  for (Integer i = 0; i < FProperties->Count(); ++i) {
    auto* it = FProperties->GetItems(i);
    const String& pn = it->GetPropertyName();
    // The part before the last slash belongs to the entry name and the part after it is the
    // property. Entry names and plain properties compare without case, but the last part of a path
    // compares exactly, as in WritePathItem.
    size_t slash = pn.rfind('/');
    if (slash == String::npos) {
      if (SameText(Entry, it->GetComponentName()) && SameText(Property, pn)) return true;
    } else if (SameText(Entry, it->GetComponentName() + "/" + pn.substr(0, slash)) && Property == pn.substr(slash + 1)) {
      return true;
    }
  }
  return SameText(Entry, Name()) && SameText(Property, "CustomProperties");
}

void TVyxStorCustomPropertiesStorage::ReadPropertyList(TReaderImpl& R, TPersistent* Instance, const String& Entry) {
  if (R.NextValue() == vaNull) {
    R.ReadValue();
    return;
  }
  R.ReadListBegin();
  while (!R.EndOfList()) {
    // The position is kept because the name is read here only to be checked; ReadProperty needs to
    // read it again.
    Int64 pos = R.Position();
    String name = R.ReadStr();
    // Nested values arrive under dotted names. For "Font.Size" only "Font" is looked up, so
    // listing an object property admits everything stored beneath it.
    String first = name.substr(0, name.find('.'));
    if (!IsListed(Entry, first)) {
      R.SkipValue();
      continue;
    }
    PPropInfo p = GetPropInfo(Instance, first);
    if (p && p->PropType->Kind == tkClass && p->HasGetter) {
      TObject* o = GetObjectProp(Instance, p);
      // The list is emptied first so that the stored items replace the present ones instead of
      // being added to them.
      if (auto* c = dynamic_cast<TCollection*>(o)) c->Clear();
      else if (auto* s = dynamic_cast<TStrings*>(o)) s->Clear();
    }
    TValueType t = R.NextValue();
    // Steps over the opening mark to see whether the list ends at once. If it does, the cleared
    // target is already right and only the end mark is consumed.
    if (t == vaList || t == vaCollection) R.ReadValue();
    if (R.NextValue() == vaNull) {
      R.ReadValue();
      continue;
    }
    // Goes back to before the property name, undoing the look ahead, so that the reader handles
    // the whole pair itself.
    R.SetPosition(pos);
    R.ReadProperty(Instance);
  }
  R.ReadListEnd();
}

void TVyxStorCustomPropertiesStorage::ReadEntry(TReaderImpl& R) {
  String name = R.ReadString();
  bool listed = false;
  for (Integer i = 0; i < FProperties->Count() && !listed; ++i) {
    auto* it = FProperties->GetItems(i);
    const String& pn = it->GetPropertyName();
    size_t slash = pn.rfind('/');
    // This test covers only the object an entry is for; ReadPropertyList then checks each property
    // with IsListed.
    listed = SameText(name, slash == String::npos ? it->GetComponentName()
                                                  : it->GetComponentName() + "/" + pn.substr(0, slash));
  }
  if (SameText(name, Name())) listed = true;
  TPersistent* target = nullptr;
  if (listed) {
    size_t slash = name.find('/');
    if (slash != String::npos) {
      String part = name.substr(0, slash);
      TComponent* root = GetOwnerForm();
      // Paths start at the owner form or one of its direct components, the same places
      // WritePathItem starts from. Plain names go through the wider ResolveComponentName.
      TPersistent* obj = root && SameText(part, root->Name()) ? root : (root ? root->FindComponent(part) : nullptr);
      if (!obj) throw EFilerError("Can't find component " + part);
      std::vector<String> segs = SplitPath(name.substr(slash + 1));
      for (const String& s : segs) {
        obj = WalkSegment(obj, s, true);
        if (!obj) throw EFilerError("Invalid property path " + name);
      }
      target = obj;
    } else {
      target = ResolveComponentName(name);
      if (!target) {
        // FSkipNotFoundComponents gives only the default answer; an OnNotFound handler can turn it
        // either way. When nothing is raised, target stays null and the entry is skipped below.
        Boolean raise = !FSkipNotFoundComponents;
        ComponentNotFound(this, name, raise);
        if (raise) throw EFilerError("Can't find component " + name);
      }
    }
  }
  if (target) {
    ReadPropertyList(R, target, name);
    return;
  }
  // An entry the storage does not list, or whose component is gone: passed over whole.
  if (R.NextValue() == vaNull) {
    R.ReadValue();
    return;
  }
  // Entries carry no length, so each name and value has to be read past to reach the next entry.
  R.ReadListBegin();
  while (!R.EndOfList()) {
    R.ReadStr();
    R.SkipValue();
  }
  R.ReadListEnd();
}

void TVyxStorCustomPropertiesStorage::LoadFromStream(TStream* Stream) {
  TComponent* root = GetOwnerForm();
  TReaderImpl r(Stream, 4096);
  // Must be matched by EndGlobalLoading on both ways out, which is why the handler repeats the
  // closing steps before throwing again.
  BeginGlobalLoading();
  try {
    r.ReadListBegin();
    r.SetRoot(root);
    while (!r.EndOfList()) ReadEntry(r);
    r.ReadListEnd();
    GlobalFixupReferences();
  } catch (...) {
    GlobalFixupReferences();
    RemoveFixupReferences(root, String());
    EndGlobalLoading();
    throw;
  }
  // References that name nothing any more are dropped, not left pending.
  RemoveFixupReferences(root, String());
  EndGlobalLoading();
}

void TVyxStorCustomPropertiesStorage::Save() {
  // Without a vault or when disabled, no event fires either.
  if (!FStorageVault || !FEnabled) return;
  DoOnSaving();
  TMemoryStream* s = new TMemoryStream;
  try {
    SaveToStream(s);
    // DoOnSaveData gets the stream at its start. It takes the pointer by reference, so the vault
    // call and the delete act on whatever stream it leaves in s.
    s->SetPosition(0);
    DoOnSaveData(this, s);
    FStorageVault->Save(s);
  } catch (...) {
    delete s;
    throw;
  }
  delete s;
}

void TVyxStorCustomPropertiesStorage::Load() {
  if (!FStorageVault || !FEnabled) return;
  DoOnLoading();
  TMemoryStream* s = new TMemoryStream;
  try {
    FStorageVault->Load(s);
    DoOnLoadData(this, s);
    // The vault and the handler may leave the position anywhere, so reading starts over from the
    // beginning.
    s->SetPosition(0);
    // An empty stream has no list mark to read; it counts as nothing saved yet and goes to
    // OnNoStorageData.
    if (s->Size() > 0) LoadFromStream(s);
    else if (OnNoStorageData) OnNoStorageData(this);
  } catch (...) {
    delete s;
    throw;
  }
  delete s;
}

void TVyxStorCustomPropertiesStorage::OwnerFormCreate(TObject* Sender) {
  TVyxStorFormHook::OwnerFormCreate(Sender);
  if (FAutoLoad) Load();
}

void TVyxStorCustomPropertiesStorage::OwnerFormDestroy(TObject* Sender) {
  // Saving comes before the inherited handling, while the form's components are still there to be
  // read.
  if (FAutoSave) Save();
  TVyxStorFormHook::OwnerFormDestroy(Sender);
}

void TVyxStorCustomPropertiesStorage::ComponentNotFound(TObject*, const String& CompName, Boolean& RaiseException) {
  // With no handler assigned the flag keeps the value the caller put in.
  if (OnNotFound) OnNotFound(this, CompName, RaiseException);
}

void TVyxStorCustomPropertiesStorage::DoOnLoadData(TObject* Sender, TMemoryStream*& Stream) {
  if (OnLoadData) OnLoadData(Sender, Stream);
}

void TVyxStorCustomPropertiesStorage::DoOnSaveData(TObject* Sender, TMemoryStream*& Stream) {
  if (OnSaveData) OnSaveData(Sender, Stream);
}
