/*
 * Places a component between its owner form and the form's create, close-query and destroy
 * handlers. Loaded calls SetEvents outside the designer, which saves the form's three handlers and
 * installs the hook's own. Each of these calls the saved handler, and the create one then raises
 * OnLoading. Unhook, run from the destructor, puts the saved handlers back.
 */
#include "VyxStorFormHook.h"

VYX_IMPLEMENT_CLASS(TVyxStorFormHook)

namespace {
// Returns null unless the property is readable, writable and of exactly the named event type,
// since a handler with another signature could not be called correctly.
PPropInfo EventProp(TComponent* Owner, const char* Name, const char* TypeName) {
  PPropInfo p = GetPropInfo(Owner, Name, tkMethods);
  if (!p || !p->HasGetter || !p->HasSetter || !p->PropType || p->PropType->Name != TypeName) return nullptr;
  return p;
}
}  // namespace

TVyxStorFormHook::~TVyxStorFormHook() { Unhook(); }

void TVyxStorFormHook::Unhook() {
  TComponent* form = GetOwnerForm();
  // A form already being destroyed is left untouched.
  if (!FHooked || !form || form->ComponentState().Contains(csDestroying)) return;
  FHooked = false;
  const std::pair<const char*, const TMethodValue*> events[] = {
      {"OnCreate", &FSavedCreate}, {"OnDestroy", &FSavedDestroy}, {"OnCloseQuery", &FSavedCloseQuery}};
  for (auto [name, saved] : events) {
    PPropInfo p = GetPropInfo(form, name, tkMethods);
    // A handler set after the hook's stays; only the hook's own is replaced.
    if (p && GetMethodProp(form, p).Data == this) SetMethodValue(form, p, *saved);
  }
}

void TVyxStorFormHook::Loaded() {
  TVyxStorComponent::Loaded();
  if (!ComponentState().Contains(csDesigning)) SetEvents();
}

void TVyxStorFormHook::SetEvents() {
  TComponent* form = GetOwnerForm();
  // A second pass would save the hook's own handlers as the earlier ones, and each would then call
  // itself without end.
  if (!form || FHooked) return;
  PPropInfo create = EventProp(form, "OnCreate", "TNotifyEvent");
  PPropInfo destroy = EventProp(form, "OnDestroy", "TNotifyEvent");
  PPropInfo close = EventProp(form, "OnCloseQuery", "TCloseQueryEvent");
  // All three properties are found before one is changed, so the form is hooked completely or not
  // at all.
  if (!create || !destroy || !close) return;
  FSavedCloseQuery = GetMethodValue(form, close);
  auto c = TVyxStorCloseQueryEvent::Bind<&TVyxStorFormHook::OwnerFormClose>(this);
  SetMethodValue(form, close, TMethodValue{c.Method(), c.Holder()});
  FSavedCreate = GetMethodValue(form, create);
  auto n = TNotifyEvent::Bind<&TVyxStorFormHook::OwnerFormCreate>(this);
  SetMethodValue(form, create, TMethodValue{n.Method(), n.Holder()});
  FSavedDestroy = GetMethodValue(form, destroy);
  auto d = TNotifyEvent::Bind<&TVyxStorFormHook::OwnerFormDestroy>(this);
  SetMethodValue(form, destroy, TMethodValue{d.Method(), d.Holder()});
  FHooked = true;
}

void TVyxStorFormHook::OwnerFormCreate(TObject* Sender) {
  // The form's handler runs first and outside the try, so its exceptions still reach the form.
  if (FSavedCreate.Method.Code) TNotifyEvent(FSavedCreate.Method, FSavedCreate.Holder)(Sender);
  // The load that follows reports its own errors; this early notice may not stop the form.
  try {
    DoOnLoading();
  } catch (Exception&) {
  }
}

// CanClose is passed on by reference, so the earlier handler can still refuse the close. Without
// such a handler it keeps the value it came with.
void TVyxStorFormHook::OwnerFormClose(TObject* Sender, Boolean& CanClose) {
  if (FSavedCloseQuery.Method.Code)
    TVyxStorCloseQueryEvent(FSavedCloseQuery.Method, FSavedCloseQuery.Holder)(Sender, CanClose);
}

void TVyxStorFormHook::OwnerFormDestroy(TObject* Sender) {
  if (FSavedDestroy.Method.Code) TNotifyEvent(FSavedDestroy.Method, FSavedDestroy.Holder)(Sender);
}

void TVyxStorFormHook::DoOnLoading() {
  if (OnLoading) OnLoading(this);
}

void TVyxStorFormHook::DoOnSaving() {
  if (OnSaving) OnSaving(this);
}
