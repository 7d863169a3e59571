// TComponent: ownership, names, free notification, component state and the streaming hooks.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "Classes_Persistent.h"
#include "Interfaces.h"
#include "TypInfo.h"

class TReader;
class TWriter;
class TComponent;

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : Byte {
  csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups,
  csFreeNotification, csInline, csDesignInstance
};
VYX_ENUM_INFO(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
              csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateFlag>;
VYX_SET_INFO(TComponentState, TComponentStateFlag)

enum TComponentStyleFlag : Byte { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
VYX_ENUM_INFO(TComponentStyleFlag, csInheritable, csCheckPropAvail, csSubComponent, csTransient)
using TComponentStyle = TSet<TComponentStyleFlag>;
VYX_SET_INFO(TComponentStyle, TComponentStyleFlag)

using TComponentClass = TClass;  // of a TComponent descendant
using TGetChildProc = std::function<void(TComponent* Child)>;

// A component is freed by its owner (or by whoever made it without one); interface references
// to it are not counted.
class TComponent : public TPersistent, public TNoRefCountInterface {
  VYX_CLASS(TComponent, TPersistent)
  VYX_PUBLISHED(TComponent)
  using TCtorArg = TComponent;

  explicit TComponent(TComponent* AOwner);
  // Notifies the free-notification partners, frees the owned components (last first), then
  // leaves the owner. A derived destructor that needs csDestroying first calls Destroying().
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  Integer GetComponentCount() const { return Integer(FComponents.size()); }
  Integer ComponentCount() const { return GetComponentCount(); }
  // Raises EListError "List index out of bounds (%d)" out of range.
  TComponent* GetComponent(Integer Index) const;
  TComponent* Components(Integer Index) const { return GetComponent(Index); }
  Integer GetComponentIndex() const;
  void SetComponentIndex(Integer Value);
  const String& GetName() const { return FName; }
  const String& Name() const { return FName; }
  // Raises EComponentError "'%s' is not a valid component name" or "A component named %s already exists".
  virtual void SetName(const String& NewName);
  Integer GetTag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  Integer Tag() const { return FTag; }
  Integer GetDesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(Integer Value) { FDesignInfo = Value; }
  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }

  // The owned component with this name, case-insensitively; nullptr for "" or none.
  TComponent* FindComponent(const String& AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();
  void Destroying();
  // AComponent gets opRemove when this component is freed, and this one when AComponent is.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  String GetNamePath() override;
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  virtual TComponent* GetParentComponent();
  virtual bool HasParent();
  virtual void SetParentComponent(TComponent* Value);
  virtual TComponent* GetChildOwner();
  virtual TComponent* GetChildParent();
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void ValidateContainer(TComponent* AComponent);
  virtual void ValidateInsert(TComponent* AComponent);
  virtual void SetChildOrder(TComponent* Child, Integer Order);
  virtual void Updating();
  virtual void Updated();

  // State switches; public so that tests and the form reader can set them.
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetLoading(bool Value);
  void SetInline(bool Value);
  void SetAncestor(bool Value);
  void SetSubComponent(bool Value);
  void SetComponentStyle(TComponentStyle Value) { FComponentStyle = Value; }

  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Runs once after all properties of every component read with it are set; clears csLoading.
  virtual void Loaded();
  // Runs on a root after it was built from its stored form and every component got Loaded (a
  // form fires OnCreate here).
  virtual void DoCreate() {}

 protected:
  TPersistent* GetOwner() override { return FOwner; }
  void DefineProperties(TFiler* Filer) override;
  void ChangeName(const String& NewName);
  virtual void SetReference(bool Enable);
  void SetState(TComponentStateFlag Flag, bool On);

 private:
  friend class TReader;
  friend class TWriter;
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  void ReadLeft(TReader* Reader);
  void ReadTop(TReader* Reader);
  void WriteLeft(TWriter* Writer);
  void WriteTop(TWriter* Writer);

  TComponent* FOwner = nullptr;
  String FName;
  Integer FTag = 0;
  Integer FDesignInfo = 0;
  std::vector<TComponent*> FComponents;
  std::unordered_map<String, TComponent*> FNameIndex;  // owned components by upper-cased name
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState;
  TComponentStyle FComponentStyle{csInheritable};
};

// Lookup of components by a name that is not under the current root ("Form2" in "Form2.Button1").
using TFindGlobalComponent = TComponent* (*)(const String& Name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc);
TComponent* FindGlobalComponent(const String& Name);

// The name of a new component: Base + the first number that is unique among Owner's components.
String UniqueComponentName(TComponent* Owner, const String& Base);
