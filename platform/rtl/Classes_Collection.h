// TCollection, TCollectionItem and TOwnedCollection: owned lists of persistent items that stream
// as collection values.
#pragma once

#include <vector>

#include "Classes_Persistent.h"

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  VYX_CLASS(TCollectionItem, TPersistent)
  using TCtorArg = TCollection;

  // Joins Collection (when given) at its end.
  explicit TCollectionItem(TCollection* Collection);
  // Leaves the collection: freeing an item removes it, and the items after it move up.
  ~TCollectionItem() override;

  TCollection* GetCollection() const { return FCollection; }
  TCollection* Collection() const { return FCollection; }
  virtual void SetCollection(TCollection* Value);
  Integer GetID() const { return FID; }
  Integer ID() const { return FID; }
  // The current position in the collection; -1 outside one.
  Integer GetIndex() const;
  Integer Index() const { return GetIndex(); }
  virtual void SetIndex(Integer Value);
  virtual String GetDisplayName();
  virtual void SetDisplayName(const String& Value);
  String DisplayName() { return GetDisplayName(); }
  String GetNamePath() override;  // "Owner.Prop[i]"

 protected:
  TPersistent* GetOwner() override;
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  Integer FID = 0;
};

class TCollection : public TPersistent {
  VYX_CLASS(TCollection, TPersistent)
  // ItemClass is a TCollectionItem descendant; Add builds it through its class reference.
  explicit TCollection(TClass ItemClass);
  TCollection() : TCollection(TCollectionItem::StaticClass()) {}
  ~TCollection() override;

  TCollectionItem* Add();
  TCollectionItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  // Raises EListError "List index out of bounds (%d)" out of range.
  TCollectionItem* GetItem(Integer Index) const;
  TCollectionItem* Items(Integer Index) const { return GetItem(Index); }
  // Assigns Value to the item at Index.
  void SetItem(Integer Index, TCollectionItem* Value);
  Integer GetCount() const { return Integer(FItems.size()); }
  Integer Count() const { return GetCount(); }
  TCollectionItem* FindItemID(Integer ID) const;
  TClass ItemClass() const { return FItemClass; }
  virtual void BeginUpdate();
  virtual void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }
  // A deep copy: Clear, then Add and Assign for every item of Source.
  void Assign(TPersistent* Source) override;
  String GetNamePath() override;
  TPersistent* Owner() { return GetOwner(); }

 protected:
  // Item changed, or every item when Item is nullptr; called when no update is pending.
  virtual void Update(TCollectionItem* Item);
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  virtual void SetItemName(TCollectionItem* Item);
  void Changed();
  // The name of the owner's published property that holds this collection.
  String GetPropName();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
  String FPropName;
};

// A collection whose owner is given (GetOwner), as components hold theirs.
class TOwnedCollection : public TCollection {
  VYX_CLASS(TOwnedCollection, TCollection)
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}

 protected:
  TPersistent* GetOwner() override { return FOwner; }

 private:
  TPersistent* FOwner;
};
