// The text container: named pieces of markup that labels and panels show by index, with change
// links that tell every linked control about any change of the items.
#pragma once

#include <vector>

#include "VyxTextObject.h"

class TVyxTextContainer;

// A control's registration with a container; the control owns it.
class TVyxTextChangeLink : public TObject {
  VYX_CLASS(TVyxTextChangeLink, TObject)
  TVyxTextChangeLink() = default;
  // Unregisters from the container it is registered with.
  ~TVyxTextChangeLink() override;

  // Raises OnChange with the container as sender.
  virtual void Change();

  TVyxTextContainer* GetContainer() const { return FContainer; }
  void SetContainer(TVyxTextContainer* Value) { FContainer = Value; }

  TNotifyEvent OnChange;

 private:
  TVyxTextContainer* FContainer = nullptr;
};

class TVyxTextListItem : public TCollectionItem {
  VYX_CLASS(TVyxTextListItem, TCollectionItem)
  VYX_PUBLISHED(TVyxTextListItem)
  explicit TVyxTextListItem(TCollection* Collection);
  ~TVyxTextListItem() override;

  void Assign(TPersistent* Source) override;

  const String& GetName() const { return FName; }
  void SetName(const String& Value);
  TVyxStrings* GetLines() const { return FLines; }
  void SetLines(TVyxStrings* Value) { FLines->Assign(Value); }
  String GetDisplayName() override;

 private:
  void LinesChange(TObject* Sender);

  String FName;
  TVyxStrings* FLines;
};

class TVyxTextListItems : public TCollection {
  VYX_CLASS(TVyxTextListItems, TCollection)
  // Raises EInvalidCast when AOwner is not a TVyxTextContainer.
  explicit TVyxTextListItems(TComponent* AOwner);

  TVyxTextListItem* Add() { return static_cast<TVyxTextListItem*>(TCollection::Add()); }
  // Index errors raise EListError.
  TVyxTextListItem* GetItem(Integer Index) const { return static_cast<TVyxTextListItem*>(TCollection::GetItem(Index)); }
  void SetItem(Integer Index, TVyxTextListItem* Value) { TCollection::SetItem(Index, Value); }
  TVyxTextListItem* Items(Integer Index) const { return GetItem(Index); }
  // The index of the first item named exactly Name (case-sensitive), or -1.
  Integer GetItemByName(const String& Name) const;
  TVyxTextContainer* GetContainer() const { return FContainer; }

 protected:
  TPersistent* GetOwner() override;
  void Update(TCollectionItem* Item) override;

 private:
  TVyxTextContainer* FContainer;
};

class TVyxTextContainer : public TVyxCustomComponent {
  VYX_CLASS(TVyxTextContainer, TVyxCustomComponent)
  VYX_PUBLISHED(TVyxTextContainer)
  explicit TVyxTextContainer(TComponent* AOwner);
  // Detaches every link (last registered first) without notifying, then frees the items.
  ~TVyxTextContainer() override;

  // Made on first use.
  TVyxTextListItems* GetItems();
  // Copies Value's items into the container's own collection; the pointer is never taken over.
  void SetItems(TVyxTextListItems* Value);
  Integer GetCount() const;
  Integer GetNamedIndex(const String& Name) const;

  // A link registers once: registering it again changes nothing.
  void RegisterChanges(TVyxTextChangeLink* Link);
  // Nothing when Link is not registered here.
  void UnRegisterChanges(TVyxTextChangeLink* Link);
  Integer GetLinkCount() const { return Integer(FLinks.size()); }

  // Raises OnChange, then every link's Change in registration order; nothing while loading or
  // being destroyed.
  void Change() override;

 private:
  TVyxTextListItems* FItems = nullptr;
  std::vector<TVyxTextChangeLink*> FLinks;
};
