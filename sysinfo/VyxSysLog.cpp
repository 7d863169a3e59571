#include "VyxSysLog.h"

#include "StdCtrls.h"

VYX_IMPLEMENT_CLASS(TVyxSysLog)

VYX_BEGIN_PUBLISHED(TVyxSysLog)
  VYX_PROP(OnLog, OnLog, OnLog),
VYX_END_PUBLISHED

namespace {
// A logged text with its control characters written out (\r, \n, else \xNN), so that a value
// can never break its line or make one up.
String Escaped(const String& S) {
  static const char digits[] = "0123456789ABCDEF";
  String r;
  r.reserve(S.size());
  for (char c : S) {
    Byte b = Byte(c);
    if (b >= 0x20 && b != 0x7F) r += c;
    else if (c == '\r') r += "\\r";
    else if (c == '\n') r += "\\n";
    else {
      r += "\\x";
      r += digits[b >> 4];
      r += digits[b & 15];
    }
  }
  return r;
}
}  // namespace

String TVyxSysLog::FormatLine(const String& PropertyDescription, const String& OldValue, const String& NewValue,
                              TDateTime DateTime) {
  return Escaped(PropertyDescription) + ":" + Escaped(OldValue) + " - " + Escaped(NewValue) + " " +
         DateTimeToStr(DateTime);
}

void TVyxSysLog::Log(const String& PropertyDescription, const String& OldValue, const String& NewValue,
                     TDateTime DateTime) {
  if (OnLog) OnLog(this, PropertyDescription, OldValue, NewValue, DateTime);
  AddLogString(FormatLine(PropertyDescription, OldValue, NewValue, DateTime));
}

void TVyxSysLog::Log(const String& PropertyDescription, const String& OldValue, const String& NewValue) {
  Log(PropertyDescription, OldValue, NewValue, Now());
}

void TVyxSysLog::LogString(const String& S) { AddLogString(S); }

void TVyxSysLog::AddLogString(const String& S) {
  // A failing control is a real fault and passes on; only the plain list may refuse a line.
  if (FLogMemo) FLogMemo->GetLines()->Add(S);
  if (FLogListBox) FLogListBox->GetItems()->Add(S);
  if (FLogStrings) {
    try {
      FLogStrings->Add(S);
    } catch (const Exception&) {
      // a list that refuses the line (sorted, no duplicates) loses only this line
    }
  }
}

void TVyxSysLog::Relink(TComponent* Old, TComponent* New) {
  if (Old) Old->RemoveFreeNotification(this);
  if (New) New->FreeNotification(this);
}

void TVyxSysLog::SetLogMemo(TMemo* Value) {
  if (Value == FLogMemo) return;
  Relink(FLogMemo, Value);
  FLogMemo = Value;
}

void TVyxSysLog::SetLogListBox(TCustomListBox* Value) {
  if (Value == FLogListBox) return;
  Relink(FLogListBox, Value);
  FLogListBox = Value;
}

void TVyxSysLog::Notification(TComponent* AComponent, TOperation Operation) {
  TVyxSysComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FLogMemo) FLogMemo = nullptr;
  if (AComponent == FLogListBox) FLogListBox = nullptr;
}
