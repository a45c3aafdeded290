// The routine that runs one job, a check or a sweep, on a thread of its own.
#pragma once

// Started as _beginthread(JobThread, 0, record) with the AppContext's address.
// Clears busy as its very last action.
void __cdecl JobThread(void* record);
