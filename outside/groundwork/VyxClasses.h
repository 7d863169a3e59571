// The persistent and component bases of the core control library, and its one-instance check.
#pragma once

#include "Classes.h"

// The value of every About property: shown by the designer, never stored.
using TVyxAbout = String;

// A persistent with a change notification; owned sub-objects of the controls derive from it.
class TVyxObject : public TPersistent {
  VYX_CLASS(TVyxObject, TPersistent)
  TVyxObject() = default;

  TNotifyEvent OnChange;

 protected:
  // Raises OnChange with the object as sender.
  virtual void Changed();
};

// A component with the library's About value and an OnChange raised by Change.
class TVyxCustomComponent : public TComponent {
  VYX_CLASS(TVyxCustomComponent, TComponent)
  VYX_PUBLISHED(TVyxCustomComponent)
  explicit TVyxCustomComponent(TComponent* AOwner);

  TNotifyEvent OnChange;
  const TVyxAbout& GetAbout() const { return FAbout; }
  // Read only in effect: the designer shows it, assignments are ignored.
  void SetAbout(const TVyxAbout&) {}

 protected:
  virtual void Change();

 private:
  TVyxAbout FAbout = "groundwork";
};

// Raised when a second instance of a one-per-form class is placed on the same owner.
class VyxEOneInstError : public Exception {
  VYX_CLASS(VyxEOneInstError, Exception)
 public:
  explicit VyxEOneInstError(const String& AClassName);
};

// Raises VyxEOneInstError when Owner holds more than one component of AClass (of exactly that
// class, or also of its descendants with Descendants). Call it after the new instance joined Owner.
void VyxCheckForSameClass(TComponent* Owner, TClass AClass, Boolean Descendants);
