// Contnrs: TObjectList, TClassList, and the stacks and queues, which live with the other lists.
#pragma once

#include "Classes.h"
