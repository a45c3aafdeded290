// The shared record's globals and its fresh state.
#include "base/app_context.h"

#include <cstring>

AppContext* appContext = nullptr;
volatile LONG runningJobs = 0;

void InitAppContext(AppContext& context, HINSTANCE instance) {
  // The atomics are single bytes without padding, so zeroing the bytes is a valid reset.
  std::memset(static_cast<void*>(&context), 0, sizeof(context));
  context.instance = instance;
  context.folder[0] = '\0';
  context.includeSubfolders = 1;
}
