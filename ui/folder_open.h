// The selected folder, or its parent, opened in the file manager.
#pragma once

#include <windows.h>

// Opens the selected folder, or its parent, in the file manager; nothing while a job runs.
void OnOpenFolder(bool parent);
