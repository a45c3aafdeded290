// The one record that the window, the commands and the job thread share.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "base/options.h"

// The engine's report interface; the record only carries it.
class JobReport;

struct AppContext {
  HINSTANCE instance;
  HWND mainWindow;
  HFONT uiFont;
  int32_t includeSubfolders;
  char folder[kPathSize];
  char resizeToolPath[kPathSize];
  char dedupToolPath[kPathSize];
  char checkerPath[kPathSize];
  HWND progressWindow;
  // Where the job's texts go; set with the window. Null reports nothing.
  JobReport* report;
  // Set by the window, polled by the job.
  std::atomic<uint8_t> abortRequested;
  // Set by StartJob; the job clears it last with a release store.
  std::atomic<uint8_t> busy;
  JobKind jobKind;
  DateFilter dateFilter;
  DurationMargin durationMargin;
  ErrorAction errorAction;
  int32_t targetCount;
  int32_t deleteCount;
  int32_t failedCount;
  int32_t scannedCount;
  FILETIME cutoffTime;
};

static_assert(sizeof(std::atomic<uint8_t>) == 1, "the flags are single bytes");

// Set by the main window at WM_CREATE; the record itself lives until the process ends.
extern AppContext* appContext;

// Running job threads; changed only with InterlockedIncrement and InterlockedDecrement.
extern volatile LONG runningJobs;

// Zeroes the record and gives it the values a fresh start has.
void InitAppContext(AppContext& context, HINSTANCE instance);

inline bool IsBusy(const AppContext& context) {
  return context.busy.load(std::memory_order_acquire) != 0;
}

inline bool IsAbortRequested(const AppContext& context) {
  return context.abortRequested.load(std::memory_order_acquire) != 0;
}
