// A storage component with nothing of its own; the design-time template storage gives it its use.
#pragma once

#include "VyxStorBase.h"

class TVyxStorTemplateStorage : public TVyxStorComponent {
  VYX_CLASS(TVyxStorTemplateStorage, TVyxStorComponent)
  using TVyxStorComponent::TVyxStorComponent;
};
