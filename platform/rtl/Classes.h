// Classes: lists, string lists, streams, threads, persistent objects, components, collections
// and component streaming.
#pragma once

#include "SysUtils.h"
#include "Types.h"

#if __has_include("Classes_Lists.h")
#include "Classes_Lists.h"
#endif
#if __has_include("Classes_Strings.h")
#include "Classes_Strings.h"
#endif
#if __has_include("Classes_Streams.h")
#include "Classes_Streams.h"
#endif
#if __has_include("Classes_Thread.h")
#include "Classes_Thread.h"
#endif
#if __has_include("Classes_Persistent.h")
#include "Classes_Persistent.h"
#endif
#if __has_include("Classes_Component.h")
#include "Classes_Component.h"
#endif
#if __has_include("Classes_Collection.h")
#include "Classes_Collection.h"
#endif
#if __has_include("Classes_TextForm.h")
#include "Classes_TextForm.h"
#endif
#if __has_include("Classes_Streaming.h")
#include "Classes_Streaming.h"
#endif
