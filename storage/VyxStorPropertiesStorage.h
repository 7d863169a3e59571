// The properties storage: chosen published properties of a form and its components, written as
// one component-stream value list that a vault stores, and applied again on loading.
//
// The stream: a list of entries, each a string (the component's name, or name "/" path for a
// property path) and a list of property names with their values. Loading applies only what the
// storage lists in Properties (and CustomProperties): an edited vault cannot set anything else.
#pragma once

#include "Variants.h"
#include "VyxStorFormHook.h"

class TVyxStorPropertyStorageItem : public TCollectionItem {
  VYX_CLASS(TVyxStorPropertyStorageItem, TCollectionItem)
  VYX_PUBLISHED(TVyxStorPropertyStorageItem)
  explicit TVyxStorPropertyStorageItem(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  const String& GetPropertyName() const { return FPropertyName; }
  void SetPropertyName(const String& Value) { FPropertyName = Value; }
  const String& GetComponentName() const { return FComponentName; }
  void SetComponentName(const String& Value) { FComponentName = Value; }

 private:
  String FPropertyName;
  String FComponentName;
};

class TVyxStorPropertyStorageItems : public TCollection {
  VYX_CLASS(TVyxStorPropertyStorageItems, TCollection)
  explicit TVyxStorPropertyStorageItems(TPersistent* AOwner = nullptr);
  TVyxStorPropertyStorageItem* Add() { return static_cast<TVyxStorPropertyStorageItem*>(TCollection::Add()); }
  TVyxStorPropertyStorageItem* GetItems(Integer Index) const {
    return static_cast<TVyxStorPropertyStorageItem*>(GetItem(Index));
  }
  // Exact, case-sensitive match of both names; nullptr when none.
  TVyxStorPropertyStorageItem* FindItem(const String& ComponentName, const String& PropertyName) const;
};

class TVyxStorCustomProperty : public TCollectionItem {
  VYX_CLASS(TVyxStorCustomProperty, TCollectionItem)
  VYX_PUBLISHED(TVyxStorCustomProperty)
  explicit TVyxStorCustomProperty(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  const String& GetName() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  const Variant& GetValue() const { return FValue; }
  void SetValue(const Variant& Value) { FValue = Value; }

 private:
  String FName;
  Variant FValue;
};

class TVyxStorCustomProperties : public TOwnedCollection {
  VYX_CLASS(TVyxStorCustomProperties, TOwnedCollection)
  explicit TVyxStorCustomProperties(TPersistent* AOwner)
      : TOwnedCollection(AOwner, TVyxStorCustomProperty::StaticClass()) {}
  TVyxStorCustomProperty* Add() { return static_cast<TVyxStorCustomProperty*>(TCollection::Add()); }
  TVyxStorCustomProperty* GetItems(Integer Index) const { return static_cast<TVyxStorCustomProperty*>(GetItem(Index)); }
  TVyxStorCustomProperty* FindItem(const String& Name) const;
};

using TVyxNotFoundEventNotify = TEvent<void(TObject* Sender, const String& CompName, Boolean& RaiseException)>;
VYX_EVENT_INFO(TVyxNotFoundEventNotify, "Sender", "CompName", "RaiseException")

class TVyxAbstractStorageVault;

class TVyxStorCustomPropertiesStorage : public TVyxStorFormHook {
  VYX_CLASS(TVyxStorCustomPropertiesStorage, TVyxStorFormHook)
  explicit TVyxStorCustomPropertiesStorage(TComponent* AOwner);
  ~TVyxStorCustomPropertiesStorage() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void SaveToStream(TStream* Stream);
  virtual void LoadFromStream(TStream* Stream);
  virtual void Save();
  virtual void Load();

  void OwnerFormCreate(TObject* Sender) override;
  void OwnerFormDestroy(TObject* Sender) override;
  void ComponentNotFound(TObject* Sender, const String& CompName, Boolean& RaiseException);
  virtual void DoOnLoadData(TObject* Sender, TMemoryStream*& Stream);
  virtual void DoOnSaveData(TObject* Sender, TMemoryStream*& Stream);

  // The component a stored name stands for, from the owner form: the form, one of its
  // components, a component of another open form ("Form.Component"), or a component of a frame
  // on an open form (a plain name); nullptr if none.
  TComponent* ResolveComponentName(const String& Name);

  TVyxStorPropertyStorageItems* GetProperties() const { return FProperties; }
  void SetProperties(TVyxStorPropertyStorageItems* Value) { FProperties->Assign(Value); }
  TVyxStorCustomProperties* GetCustomProperties() const { return FCustomProperties; }
  void SetCustomProperties(TVyxStorCustomProperties* Value) { FCustomProperties->Assign(Value); }
  TVyxAbstractStorageVault* GetStorageVault() const { return FStorageVault; }
  void SetStorageVault(TVyxAbstractStorageVault* Value);
  Boolean GetEnabled() const { return FEnabled; }
  void SetEnabled(Boolean Value) { FEnabled = Value; }
  Boolean GetAutoLoad() const { return FAutoLoad; }
  void SetAutoLoad(Boolean Value) { FAutoLoad = Value; }
  Boolean GetAutoSave() const { return FAutoSave; }
  void SetAutoSave(Boolean Value) { FAutoSave = Value; }
  Boolean GetSkipNotFoundComponents() const { return FSkipNotFoundComponents; }
  void SetSkipNotFoundComponents(Boolean Value) { FSkipNotFoundComponents = Value; }

  TNotifyEvent OnNoStorageData;
  TVyxStorStreamEvent OnLoadData;
  TVyxStorStreamEvent OnSaveData;
  TVyxNotFoundEventNotify OnNotFound;

 private:
  class TWriterImpl;
  class TReaderImpl;
  void WritePlainItem(TWriterImpl& W, const String& ComponentName, const String& PropertyName);
  void WritePathItem(TWriterImpl& W, const String& ComponentName, const String& Path);
  void ReadEntry(TReaderImpl& R);
  void ReadPropertyList(TReaderImpl& R, TPersistent* Instance, const String& Entry);
  bool IsListed(const String& Entry, const String& Property) const;

  TVyxStorPropertyStorageItems* FProperties;
  TVyxAbstractStorageVault* FStorageVault = nullptr;
  TVyxStorCustomProperties* FCustomProperties;
  Boolean FEnabled = true;
  Boolean FAutoLoad = true;
  Boolean FAutoSave = true;
  Boolean FSkipNotFoundComponents = false;
};

class TVyxStorPropertiesStorage : public TVyxStorCustomPropertiesStorage {
  VYX_CLASS(TVyxStorPropertiesStorage, TVyxStorCustomPropertiesStorage)
  VYX_PUBLISHED(TVyxStorPropertiesStorage)
  using TVyxStorCustomPropertiesStorage::TVyxStorCustomPropertiesStorage;
};
