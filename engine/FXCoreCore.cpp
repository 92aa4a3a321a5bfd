#include "FXCoreCore.h"
