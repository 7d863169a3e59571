/*
 * Keeps an ordered list of items that the collection owns, with a link on both sides: the
 * collection stores item pointers and the item stores its collection. Joining and leaving go
 * through InsertItem and RemoveItem, whether started by Add, SetCollection or an item's
 * destructor, so deleting an item is enough to take it off the list. Changes end in Changed, which
 * calls the virtual Update while FUpdateCount is zero; BeginUpdate and EndUpdate bracket a batch.
 */
#include "Classes.h"

#include <algorithm>

VYX_IMPLEMENT_CLASS(TCollectionItem)
VYX_IMPLEMENT_CLASS(TCollection)
VYX_IMPLEMENT_CLASS(TOwnedCollection)

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  // InsertItem does not detach an item from an earlier collection, so that happens first or two
  // lists would hold it.
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::GetIndex() const {
  if (!FCollection) return -1;
  // From the back: items are added, moved and freed mostly there, so building or freeing a long
  // collection stays linear.
  auto& v = FCollection->FItems;
  auto it = std::find(v.rbegin(), v.rend(), this);
  return it == v.rend() ? -1 : Integer(v.rend() - it) - 1;
}

// Value is the final position: a move from 0 to 2 turns A B C into B C A. The count itself is out
// of range, and an item outside a collection returns without an error.
void TCollectionItem::SetIndex(Integer Value) {
  Integer cur = GetIndex();
  if (cur < 0 || cur == Value) return;
  auto& v = FCollection->FItems;
  if (Value < 0 || Value >= Integer(v.size())) throw EListError("List index out of bounds (%d)", {Value});
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
  Changed(true);
}

String TCollectionItem::GetDisplayName() { return ClassName(); }
void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

String TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  return Format("%s[%d]", {FCollection->GetNamePath(), GetIndex()});
}

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
  FUpdateCount = 1;  // no Update calls from a collection being torn down
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  TObject* o = FItemClass->Create(this);
  auto* item = dynamic_cast<TCollectionItem*>(o);
  if (!item) {
    delete o;
    throw EInvalidCast("Invalid class typecast");
  }
  if (item->FCollection != this) item->SetCollection(this);
  return item;
}

TCollectionItem* TCollection::Insert(Integer Index) {
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(Integer Index) {
  TCollectionItem* item = GetItem(Index);
  // The item is still whole and listed here. The cnExtracting that follows comes from
  // ~TCollectionItem, when the derived part of the item is already gone.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::GetItem(Integer Index) const {
  if (Index < 0 || Index >= Integer(FItems.size())) throw EListError("List index out of bounds (%d)", {Index});
  return FItems[size_t(Index)];
}

void TCollection::SetItem(Integer Index, TCollectionItem* Value) { GetItem(Index)->Assign(Value); }

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* i : FItems)
    if (i->FID == ID) return i;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

// Calls nest: after two BeginUpdate calls the first EndUpdate leaves the count at 1 and stays
// silent, the second reaches 0 and calls Update(nullptr).
void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (!src) return TPersistent::Assign(Source);
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    // The new items are of this collection's item class, not the source's, and get new IDs.
    for (TCollectionItem* i : src->FItems) Add()->Assign(i);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TCollection::GetPropName() {
  TPersistent* owner = GetOwner();
  if (!owner) return String();
  for (PPropInfo p : GetPropList(owner, TypeKindBit(tkClass))) {
    if (!p->HasGetter) continue;
    if (GetObjectProp(owner, p) == this) return p->Name;
  }
  return String();
}

String TCollection::GetNamePath() {
  String r = ClassName();
  TPersistent* owner = GetOwner();
  if (!owner) return r;
  String s = owner->GetNamePath();
  if (s.empty()) return r;
  // A name once found is kept, while a failed search is repeated on the next call. Owner path
  // "ListView1" and property "Columns" give "ListView1.Columns".
  if (FPropName.empty()) FPropName = GetPropName();
  if (FPropName.empty()) return r;
  return s + "." + FPropName;
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}
void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // IDs count up and are not reused: with 0, 1 and 2 present, deleting 1 and adding an item gives
  // 3.
  Item->FID = FNextID++;
  SetItemName(Item);
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  auto it = std::find(FItems.rbegin(), FItems.rend(), Item);
  // The base() of a reverse iterator points one past its element, so step on once to reach the
  // element itself.
  if (it != FItems.rend()) FItems.erase(std::next(it).base());
  Item->FCollection = nullptr;
  Changed();
}
