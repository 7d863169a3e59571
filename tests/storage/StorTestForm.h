// A small form and controls for the storage tests: published properties of the kinds the
// properties storage keeps (a font, a string list, a collection, a component reference), and
// the form's OnCreate, OnCloseQuery and OnDestroy as the form hook finds them.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <vector>

using TCloseQueryEvent = TEvent<void(TObject* Sender, Boolean& CanClose)>;
VYX_EVENT_INFO(TCloseQueryEvent, "Sender", "CanClose")

class TStorTestForm : public TComponent {
  VYX_CLASS(TStorTestForm, TComponent)
  VYX_PUBLISHED(TStorTestForm)
  explicit TStorTestForm(TComponent* AOwner);
  // Fires OnDestroy while the form's components still exist, as forms do.
  ~TStorTestForm() override;
  void DoCreate() override;
  bool CloseQuery();
  void SetFont(TFont* V) { FFont->Assign(V); }
  void FormCreate(TObject* Sender);
  void FormLoading(TObject* Sender);
  std::vector<String> Log;

  String FCaption;
  TFont* FFont;
  TColor FColor = 0x00C0C0C0;
  Integer FWidth = 300;
  TNotifyEvent FOnCreate, FOnDestroy;
  TCloseQueryEvent FOnCloseQuery;
  Integer CreateCalls = 0;
};

class TStorTestMemo : public TComponent {
  VYX_CLASS(TStorTestMemo, TComponent)
  VYX_PUBLISHED(TStorTestMemo)
  explicit TStorTestMemo(TComponent* AOwner) : TComponent(AOwner), FLines(new TStringList) {}
  ~TStorTestMemo() override { delete FLines; }
  void SetLines(TStrings* V) { FLines->Assign(V); }
  TStringList* FLines;
  String FHint;
};

class TStorTestColumn : public TCollectionItem {
  VYX_CLASS(TStorTestColumn, TCollectionItem)
  VYX_PUBLISHED(TStorTestColumn)
  using TCollectionItem::TCollectionItem;
  void Assign(TPersistent* Source) override;
  Integer FWidth = 64;
  String FTitle;
};

class TStorTestGrid : public TComponent {
  VYX_CLASS(TStorTestGrid, TComponent)
  VYX_PUBLISHED(TStorTestGrid)
  explicit TStorTestGrid(TComponent* AOwner)
      : TComponent(AOwner), FColumns(new TOwnedCollection(this, TStorTestColumn::StaticClass())) {}
  ~TStorTestGrid() override { delete FColumns; }
  void SetColumns(TCollection* V) { FColumns->Assign(V); }
  TStorTestColumn* Column(Integer I) const { return static_cast<TStorTestColumn*>(FColumns->Items(I)); }
  TCollection* FColumns;
};

class TStorTestLink : public TComponent {
  VYX_CLASS(TStorTestLink, TComponent)
  VYX_PUBLISHED(TStorTestLink)
  using TComponent::TComponent;
  void SetTarget(TComponent* V);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TComponent* FTarget = nullptr;
  TNotifyEvent FOnFire;
};

// Binary data through a defined property, as pictures keep theirs.
class TStorTestBlob : public TPersistent {
  VYX_CLASS(TStorTestBlob, TPersistent)
  TStorTestBlob() = default;
  TStringList Lines;  // stands for the bytes

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadBlob(TStream* S) { Lines.LoadFromStream(S); }
  void WriteBlob(TStream* S) { Lines.SaveToStream(S); }
};

// One published property of each value kind the vault's property trees hold.
class TStorTestKinds : public TComponent {
  VYX_CLASS(TStorTestKinds, TComponent)
  VYX_PUBLISHED(TStorTestKinds)
  using TComponent::TComponent;
  Int64 FBig = 0;
  Double FRatio = 0;
  Single FSmall = 0;
  Currency FPrice;
  TDateTime FWhen = 0;
  WideString FWide;
  String FLong;
  Boolean FFlag = false;
  TStorTestBlob FData;
  TStorTestBlob* GetData() { return &FData; }
  void SetData(TStorTestBlob* V) { FData.Lines.Assign(&V->Lines); }
};

void RegisterStorTestClasses();
