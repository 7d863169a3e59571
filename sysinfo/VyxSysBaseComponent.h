// VyxSysBaseComponent: the component that owns one data object, refreshes it with events and routes
// its applied changes to a change-log component.
#pragma once

#include "VyxSysBase.h"
#include "VyxSysObject.h"

class TVyxSysLog;

using TVyxSysComponentOnProgress = TEvent<void(TObject* aSender, const String& aCaption, Integer aMax, Integer aPosition)>;

class TVyxSysBaseComponent : public TVyxSysComponent, public IVyxSysContainer, public IVyxSysDescriptor {
  VYX_CLASS(TVyxSysBaseComponent, TVyxSysComponent)
  VYX_PUBLISHED(TVyxSysBaseComponent)
  explicit TVyxSysBaseComponent(TComponent* AOwner);
  // Disconnects and lets go of the owned object.
  ~TVyxSysBaseComponent() override;

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void RefreshIt();
  virtual Boolean GetRetrieved();
  Integer GetElementCount() override { return 1; }
  // The owned data object, whatever Index is.
  TObject* GetElement(Integer Index) override;
  String GetElementTitle() override { return cVyxSysInfoTitle; }
  String GetElementDescription() override { return cVyxSysInfoDesc; }
  TVyxSysInfoType GetElementType() override { return itSystemInfoGroup; }

  // OnRefresh, RefreshIt, the retrieved flag, OnAfterRefresh; an exception of the refresh passes on
  // and leaves the flag as it was, without OnAfterRefresh.
  void Refresh();
  // Connects the owned object: its change-log hook to DoLog, its owner to this component, then Init.
  void InitSysObject();
  void DoLog(TObject* Sender, const String& Key, const String& OldValue, const String& NewValue, TDateTime DateTime);
  void DoProgress(const String& Caption, Integer Max, Integer Position);
  // The log is followed by free notification, so a log freed anywhere is let go at once.
  void SetLog(TVyxSysLog* Value);
  TVyxSysLog* GetLog() const { return FSysLog; }
  void SetRetrieved() { FRetrieved = true; }

  Boolean GetAutoRetrieve() const { return FAutoRetrieve; }
  void SetAutoRetrieve(Boolean Value) { FAutoRetrieve = Value; }
  TNotifyEvent OnRefresh;
  TNotifyEvent OnAfterRefresh;
  TVyxSysComponentOnProgress OnProgress;
  TVyxSysObject* SysObject() const { return FSysObject; }

  bool GetInterface(const TGUID& IID, void** Obj) override;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return FRefCount.AddRef(); }
  Integer _Release() override;
  Integer RefCount() const { return FRefCount.Count(); }

 protected:
  // For descendants' constructors: the object they created (owned from here on).
  void SetSysObject(TVyxSysObject* Value) { FSysObject = Value; }

 private:
  TVyxSysLog* FSysLog = nullptr;
  Boolean FRetrieved = false;
  Boolean FAutoRetrieve = false;
  TVyxSysObject* FSysObject = nullptr;
  TVyxSysRefCount FRefCount;
};
