// Writing outputs on Windows.
#pragma once

#include "pellam_run.h"

OutputAccess WindowsOutputAccess();
