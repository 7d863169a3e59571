#include "VyxSysLog.h"

VYX_IMPLEMENT_CLASS(TVyxSysLog)

VYX_BEGIN_PUBLISHED(TVyxSysLog)
  VYX_PROP(OnLog, OnLog, OnLog),
VYX_END_PUBLISHED

String TVyxSysLog::FormatLine(const String& PropertyDescription, const String& OldValue, const String& NewValue,
                              TDateTime DateTime) {
  return PropertyDescription + ":" + OldValue + " - " + NewValue + " " + DateTimeToStr(DateTime);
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
  if (FLogStrings) {
    try {
      FLogStrings->Add(S);
    } catch (const Exception&) {
      // a list that refuses the line (sorted, no duplicates) loses only this line
    }
  }
}
