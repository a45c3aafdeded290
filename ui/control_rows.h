// Creating and placing the controls of one band, and the tooltip control for the buttons.
#pragma once

#include <windows.h>

#include "ui/control_table.h"

// Creates the row's controls as children of parent, in table order, into handles
// (row.count slots); every button gets its check state and, when tooltipWindow
// exists, a tool with its caption.
void CreateRow(const ControlRow& row, HWND parent, HWND tooltipWindow, ControlHandle* handles);

// Moves the row's controls to where the parent's current client width puts them.
void LayoutRow(const ControlRow& row, const ControlHandle* handles, HWND parent);

// The tooltip control, left inactive until the rows are built.
HWND CreateTooltipWindow(HWND parent, HINSTANCE instance);
