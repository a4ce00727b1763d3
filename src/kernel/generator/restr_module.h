// The module interfaces live with the restriction modules that implement them.
#pragma once

#include "kernel/restrictions/restr_module.h"
