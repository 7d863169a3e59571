/*
 * Gives the header's two test classes their VYX_IMPLEMENT_CLASS part once.
 */
#include "MarkupTestUtil.h"

namespace markuptest {
VYX_IMPLEMENT_CLASS(TProbe)
VYX_IMPLEMENT_CLASS(TRecordingWriter)
}  // namespace markuptest
