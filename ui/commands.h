// The main window's commands: dispatch, option capture, starting a job, ending the program.
#pragma once

#include <windows.h>

#include "base/options.h"

// WM_COMMAND: one action per identifier of the low word; always 0.
LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Reads the three radio rows of window into the record.
void CaptureOptions(HWND window);

// Copies the history list's selected text into the record's folder; "" when nothing is selected.
void ReadSelectedFolder();

// Hands a job of kind to a new job thread; the job clears busy when it ends.
void StartJob(JobKind kind);
