/*
 * Defines the runtime class data and the published property tables of the probe classes. The
 * values dump walks the table of TProbeObject from top to bottom, so the order of entries is part
 * of what the tests expect.
 */
#include "SysProbe.h"

// Kept in one source file because the header is included by several, and these definitions may
// exist only once.
VYX_IMPLEMENT_CLASS(TProbeNested)
VYX_IMPLEMENT_CLASS(TProbeObject)
VYX_IMPLEMENT_CLASS(TProbeItem)
VYX_IMPLEMENT_CLASS(TProbeCollection)
VYX_IMPLEMENT_CLASS(TProbeComponent)

VYX_BEGIN_PUBLISHED(TProbeNested)
  VYX_PROP(X, FX, FX),
  VYX_PROP(Name, FName, FName),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TProbeObject)
  VYX_PROP(Text, GetText, SetText).Stored(false),
  VYX_PROP(Card, FCard, FCard),
  VYX_PROP(Neg, FNeg, FNeg),
  VYX_PROP(Flag, FFlag, FFlag),
  VYX_PROP(Status, FStatus, FStatus),
  VYX_PROP(Members, FSet, FSet),
  VYX_PROP(NoMembers, FEmpty, FEmpty),
  VYX_PROP(Ratio, FFloat, FFloat),
  VYX_PROP(When, FWhen, FWhen).Type(TypeInfo_TDateTime()),
  VYX_PROP(Big, FBig, FBig),
  VYX_PROP(Letter, FChar, FChar),
  VYX_PROP(OnThing, FEvent, FEvent),
  VYX_PROP(Lines, FListPtr, FListPtr),
  VYX_PROP(Plus, FNestedPtr, FNestedPtr),
  VYX_PROP(Nothing, FNil, FNil),
  VYX_PROP(DisplayInfo, GetDisplayInfo, SetDisplayInfo).Default(7),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TProbeItem)
  VYX_PROP(Version, FVersion, SetVersion),
VYX_END_PUBLISHED

VYX_BEGIN_PUBLISHED(TProbeCollection)
  VYX_PROP(Group, FGroup, FGroup),
VYX_END_PUBLISHED
