/*
 * Registers the template storage component with the class system and adds no behaviour.
 */
#include "VyxStorTemplateStorage.h"

VYX_IMPLEMENT_CLASS(TVyxStorTemplateStorage)
