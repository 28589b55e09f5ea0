// A plug-in that reaches up into a format boundary: layer_check must refuse it.
#include "lv2/Instance.h"
