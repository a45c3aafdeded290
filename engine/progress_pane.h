// A job's progress text, handed to the report of the record the job runs on.
#pragma once

#include "base/app_context.h"

// Hands text to the record's report as the job's progress; nothing when there is no report.
void ShowInProgressPane(const AppContext& context, const char* text);
