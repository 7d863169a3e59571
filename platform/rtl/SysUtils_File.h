// Files and paths, UTF-8 at the Linux boundary.
#pragma once

#include "System.h"
