/*
 * Ties one data object to the component system. InitSysObject connects the object's change hook to
 * DoLog, which passes each change on to the log currently set, and Refresh runs the object's own
 * refresh between two events. InitSysObject does nothing until a descendant has handed its object
 * over through SetSysObject.
 */
#include "VyxSysBaseComponent.h"

#include "VyxSysLog.h"

VYX_IMPLEMENT_CLASS(TVyxSysBaseComponent)

VYX_BEGIN_PUBLISHED(TVyxSysBaseComponent)
  VYX_PROP(AutoRetrieve, GetAutoRetrieve, SetAutoRetrieve).Default(0),
  VYX_PROP(OnRefresh, OnRefresh, OnRefresh),
  VYX_PROP(OnAfterRefresh, OnAfterRefresh, OnAfterRefresh),
  VYX_PROP(OnProgress, OnProgress, OnProgress),
VYX_END_PUBLISHED

TVyxSysBaseComponent::TVyxSysBaseComponent(TComponent* AOwner) : TVyxSysComponent(AOwner) {}

TVyxSysBaseComponent::~TVyxSysBaseComponent() {
  if (FSysObject) {
    // The hook goes before the release: if anything else still holds the object afterwards, a hook
    // left in place would call DoLog on a destroyed component.
    FSysObject->SetChangeLog(nullptr);
    TVyxSysObject* o = FSysObject;
    FSysObject = nullptr;
    o->ReleaseByOwner();
  }
  SetLog(nullptr);
}

void TVyxSysBaseComponent::Loaded() {
  TVyxSysComponent::Loaded();
  // Waits for the end of streaming, so that OnRefresh and OnAfterRefresh handlers set in the form
  // are already assigned.
  if (FAutoRetrieve) Refresh();
}

void TVyxSysBaseComponent::Notification(TComponent* AComponent, TOperation Operation) {
  TVyxSysComponent::Notification(AComponent, Operation);
  // The log is already being destroyed here, so the pointer is cleared directly; SetLog would call
  // RemoveFreeNotification on it.
  if (Operation == opRemove && AComponent && AComponent == static_cast<TComponent*>(FSysLog)) FSysLog = nullptr;
}

void TVyxSysBaseComponent::RefreshIt() {
  if (FSysObject) FSysObject->Refresh();
}

Boolean TVyxSysBaseComponent::GetRetrieved() { return FRetrieved; }

TObject* TVyxSysBaseComponent::GetElement(Integer) { return FSysObject; }

void TVyxSysBaseComponent::Refresh() {
  if (OnRefresh) OnRefresh(this);
  RefreshIt();
  SetRetrieved();
  if (OnAfterRefresh) OnAfterRefresh(this);
}

void TVyxSysBaseComponent::InitSysObject() {
  if (!FSysObject) return;
  FSysObject->SetChangeLog(TVyxSysChangeLogHook::Bind<&TVyxSysBaseComponent::DoLog>(this));
  FSysObject->SetOwner(this);
  FSysObject->Init();
}

void TVyxSysBaseComponent::DoLog(TObject*, const String& Key, const String& OldValue, const String& NewValue,
                                 TDateTime DateTime) {
  if (FSysLog) FSysLog->Log(Key, OldValue, NewValue, DateTime);
}

void TVyxSysBaseComponent::DoProgress(const String& Caption, Integer Max, Integer Position) {
  if (OnProgress) OnProgress(this, Caption, Max, Position);
}

void TVyxSysBaseComponent::SetLog(TVyxSysLog* Value) {
  if (Value == FSysLog) return;
  if (FSysLog) FSysLog->RemoveFreeNotification(this);
  FSysLog = Value;
  if (FSysLog) FSysLog->FreeNotification(this);
}

bool TVyxSysBaseComponent::GetInterface(const TGUID& IID, void** Obj) {
  return vyx_detail::FindInterface<IVyxSysContainer, IVyxSysDescriptor>(this, IID, Obj);
}

HRESULT TVyxSysBaseComponent::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_POINTER;
  if (GetInterface(IID, Obj)) {
    _AddRef();
    return S_OK;
  }
  *Obj = nullptr;
  return E_NOINTERFACE;
}

Integer TVyxSysBaseComponent::_Release() {
  // The count is kept in a local because FRefCount is gone after delete this.
  Integer r = FRefCount.Release();
  if (r == 0) delete this;
  return r;
}
