/*
 * Gives the storage tests' form and controls their published names, some bound straight to a field
 * and others to a setter, and implements the events around them. Text read into a form reaches the
 * fields through these tables, so RegisterStorTestClasses has to run first for the class names in
 * the text to resolve. DoCreate, CloseQuery and the destructor fire whatever handler sits in the
 * event fields, which is where a storage's form hook puts itself.
 */
#include "StorTestForm.h"

#include "VyxStorPropertiesStorage.h"
#include "VyxStorXMLVault.h"

VYX_IMPLEMENT_CLASS(TStorTestForm)
VYX_BEGIN_PUBLISHED(TStorTestForm)
  VYX_PROP(Caption, FCaption, FCaption),
  VYX_PROP(Font, FFont, SetFont),
  VYX_PROP(Color, FColor, FColor).Type(TypeInfo_TColor()).Default(0x00C0C0C0),
  VYX_PROP(Width, FWidth, FWidth).Default(300),
  VYX_PROP(OnCreate, FOnCreate, FOnCreate),
  VYX_PROP(OnDestroy, FOnDestroy, FOnDestroy),
  VYX_PROP(OnCloseQuery, FOnCloseQuery, FOnCloseQuery),
  VYX_METHOD(FormCreate),
  VYX_METHOD(FormLoading),
VYX_END_PUBLISHED

VYX_IMPLEMENT_CLASS(TStorTestMemo)
VYX_BEGIN_PUBLISHED(TStorTestMemo)
  VYX_PROP(Lines, FLines, SetLines),
  VYX_PROP(Hint, FHint, FHint),
VYX_END_PUBLISHED

VYX_IMPLEMENT_CLASS(TStorTestColumn)
VYX_BEGIN_PUBLISHED(TStorTestColumn)
  VYX_PROP(Width, FWidth, FWidth).Default(64),
  VYX_PROP(Title, FTitle, FTitle),
VYX_END_PUBLISHED

VYX_IMPLEMENT_CLASS(TStorTestGrid)
VYX_BEGIN_PUBLISHED(TStorTestGrid)
  VYX_PROP(Columns, FColumns, SetColumns),
VYX_END_PUBLISHED

VYX_IMPLEMENT_CLASS(TStorTestLink)
VYX_BEGIN_PUBLISHED(TStorTestLink)
  VYX_PROP(Target, FTarget, SetTarget),
  VYX_PROP(OnFire, FOnFire, FOnFire),
VYX_END_PUBLISHED

TStorTestForm::TStorTestForm(TComponent* AOwner) : TComponent(AOwner), FFont(new TFont) {}

// OnDestroy goes first because its handler may still read the components and FFont, as a hooked
// storage does when it saves. The components are freed here, not left to the base destructor, so
// FFont and the form's other members outlive them.
TStorTestForm::~TStorTestForm() {
  if (FOnDestroy) FOnDestroy(this);
  Destroying();
  DestroyComponents();
  delete FFont;
}

void TStorTestForm::DoCreate() {
  if (FOnCreate) FOnCreate(this);
}

bool TStorTestForm::CloseQuery() {
  // Starts true, so a form with no handler may close; a handler vetoes by clearing it.
  Boolean can = true;
  if (FOnCloseQuery) FOnCloseQuery(this, can);
  return can;
}

void TStorTestForm::FormCreate(TObject*) {
  ++CreateCalls;
  Log.push_back("form create");
}

void TStorTestForm::FormLoading(TObject*) { Log.push_back("loading, caption " + FCaption); }

void TStorTestColumn::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TStorTestColumn*>(Source)) {
    FWidth = c->FWidth;
    FTitle = c->FTitle;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TStorTestLink::SetTarget(TComponent* V) {
  if (V == FTarget) return;
  if (FTarget) FTarget->RemoveFreeNotification(this);
  FTarget = V;
  if (V) V->FreeNotification(this);
}

void TStorTestLink::Notification(TComponent* AComponent, TOperation Operation) {
  // The target can be freed before the link. Without this, FTarget would dangle and the next
  // change of target would call into a freed object.
  if (Operation == opRemove && AComponent == FTarget) FTarget = nullptr;
  TComponent::Notification(AComponent, Operation);
}

VYX_IMPLEMENT_CLASS(TStorTestKinds)
VYX_BEGIN_PUBLISHED(TStorTestKinds)
  VYX_PROP(Big, FBig, FBig),
  VYX_PROP(Ratio, FRatio, FRatio),
  VYX_PROP(Small, FSmall, FSmall),
  VYX_PROP(Price, FPrice, FPrice),
  VYX_PROP(When, FWhen, FWhen).Type(TypeInfo_TDateTime()),
  VYX_PROP(Wide, FWide, FWide),
  VYX_PROP(Long, FLong, FLong),
  VYX_PROP(Flag, FFlag, FFlag).Default(false),
  VYX_PROP(Data, GetData, SetData),
VYX_END_PUBLISHED

VYX_IMPLEMENT_CLASS(TStorTestBlob)

void TStorTestBlob::DefineProperties(TFiler* Filer) {
  // The last argument says whether there is anything to write, so an empty Lines leaves no Bytes
  // entry.
  Filer->DefineBinaryProperty("Bytes", TStreamProc::Bind<&TStorTestBlob::ReadBlob>(this),
                              TStreamProc::Bind<&TStorTestBlob::WriteBlob>(this), Lines.Count() > 0);
}

void RegisterStorTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClasses({TStorTestForm::StaticClass(), TStorTestMemo::StaticClass(), TStorTestGrid::StaticClass(),
                   TStorTestLink::StaticClass()});
}
