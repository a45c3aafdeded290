// Writing outputs on Linux.
#pragma once

#include "pellam_run.h"

OutputAccess PosixOutputAccess();
