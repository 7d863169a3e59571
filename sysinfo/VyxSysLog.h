// VyxSysLog: the change-log component. Each applied change becomes one line,
// key ":" old " - " new " " date-time, raised as OnLog first and then appended to the sinks: a
// memo, a list box and a string list, in that order, each when set.
#pragma once

#include "VyxSysBase.h"
#include "VyxSysLogStrings.h"
#include "VyxSysObject.h"

class TMemo;
class TCustomListBox;

using TVyxSysLogChangeEvent = TVyxSysChangeLogHook;

class TVyxSysLog : public TVyxSysComponent {
  VYX_CLASS(TVyxSysLog, TVyxSysComponent)
  VYX_PUBLISHED(TVyxSysLog)
  explicit TVyxSysLog(TComponent* AOwner) : TVyxSysComponent(AOwner) {}

  // OnLog with the four values, then the line to the sinks.
  void Log(const String& PropertyDescription, const String& OldValue, const String& NewValue, TDateTime DateTime);
  void Log(const String& PropertyDescription, const String& OldValue, const String& NewValue);
  // A free line, without the event.
  void LogString(const String& S);
  // To each sink that is set; a failing string-list append loses that line only.
  void AddLogString(const String& S);
  // The line Log builds: no blank after the colon; the time is left out at exactly midnight. Control
  // characters in the three texts are written as \r, \n or \xNN, so a line stays one line (OnLog
  // gets the texts as they are).
  static String FormatLine(const String& PropertyDescription, const String& OldValue, const String& NewValue,
                           TDateTime DateTime);

  // The control sinks are not owned; a memo or list box that is freed is let go, wherever it lives.
  void SetLogMemo(TMemo* Value);
  TMemo* GetLogMemo() const { return FLogMemo; }
  void SetLogListBox(TCustomListBox* Value);
  TCustomListBox* GetLogListBox() const { return FLogListBox; }
  // Not owned; the list must outlive the log or be unset first.
  void SetLogStrings(TStrings* Value) { FLogStrings = Value; }
  TStrings* GetLogStrings() const { return FLogStrings; }

  void Notification(TComponent* AComponent, TOperation Operation) override;

  TVyxSysLogChangeEvent OnLog;

 private:
  // Moves the free notification from the old sink to the new one.
  void Relink(TComponent* Old, TComponent* New);

  TMemo* FLogMemo = nullptr;
  TCustomListBox* FLogListBox = nullptr;
  TStrings* FLogStrings = nullptr;
};
