// Lets a storage component follow the life of the form that owns it: once the form is read, the
// hook takes over the form's OnCreate, OnCloseQuery and OnDestroy and passes each on to the
// handler the form had before.
//
// A form is an owner that publishes OnCreate and OnDestroy as TNotifyEvent and OnCloseQuery as
// TCloseQueryEvent; the hook finds and sets them through their published properties, so it works
// with any form class that follows that shape.
#pragma once

#include "VyxStorBase.h"

using TVyxStorCloseQueryEvent = TEvent<void(TObject* Sender, Boolean& CanClose)>;

class TVyxStorFormHook : public TVyxStorComponent {
  VYX_CLASS(TVyxStorFormHook, TVyxStorComponent)
  explicit TVyxStorFormHook(TComponent* AOwner) : TVyxStorComponent(AOwner) {}
  // Gives the form back the handlers it had, so a hook freed before its form leaves nothing
  // behind that points at it.
  ~TVyxStorFormHook() override;

  TComponent* GetOwnerForm() const { return Owner(); }
  void Loaded() override;
  // Installs the handlers when the owner is a form.
  void SetEvents();
  bool Hooked() const { return FHooked; }

  virtual void OwnerFormCreate(TObject* Sender);
  virtual void OwnerFormClose(TObject* Sender, Boolean& CanClose);
  virtual void OwnerFormDestroy(TObject* Sender);
  virtual void DoOnLoading();
  virtual void DoOnSaving();

  TNotifyEvent OnLoading;
  TNotifyEvent OnSaving;

 private:
  void Unhook();
  bool FHooked = false;
  TMethodValue FSavedCreate;
  TMethodValue FSavedDestroy;
  TMethodValue FSavedCloseQuery;
};
