// The font of every control: the message-box font, as the other tools' windows use it too.
#pragma once

#include <windows.h>

// The caller deletes it with DeleteObject once its windows are gone.
HFONT CreateUiFont();
