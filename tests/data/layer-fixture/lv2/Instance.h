// A boundary that holds the concrete plug-in: layer_check must refuse it.
#include "plugin/Frizzet.h"
