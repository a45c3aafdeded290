// Resource identifiers shared by Orsett and its resource script.
#pragma once

#define IDI_ORSETT 1
