// The job thread against a real window: its texts in order, the cutoff, and busy cleared last.
#include "engine/job_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/date_cutoff.h"
#include "testing/engine_test_tree.h"
#include "testing/job_test_window.h"

namespace {

using Texts = std::vector<std::pair<int, std::string>>;

// Keeps the recorded order but drops each text's running count and busy flag, so a whole job's
// output can be compared with one expected list.
Texts TargetsAndTexts(const std::vector<WindowText>& texts) {
  Texts result;
  for (const WindowText& text : texts) result.push_back({text.target, text.text});
  return result;
}

// The high half is widened to 64 bits before the shift; shifting a 32-bit DWORD by 32 would be
// undefined.
ULONGLONG CountOf(const FILETIME& time) {
  return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The cutoff the platform's own calendar gives for now.
ULONGLONG PlatformCutoff(DateFilter filter) {
  // DateFilter::All takes the same path as Today, so today's midnight is expected for it too.
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (filter == DateFilter::SincePreviousDay) {
    FILETIME time;
    SystemTimeToFileTime(&now, &time);
    // FILETIME counts units of 100 ns, so one day is 24 * 60 * 60 * 10,000,000 = 864,000,000,000.
    // Subtracting from the count leaves month and year ends to the platform: 1 March 2012 becomes
    // 29 February 2012.
    ULONGLONG dayBefore = CountOf(time) - 864000000000ULL;
    time.dwLowDateTime = static_cast<DWORD>(dayBefore);
    time.dwHighDateTime = static_cast<DWORD>(dayBefore >> 32);
    FileTimeToSystemTime(&time, &now);
  }
  now.wHour = now.wMinute = now.wSecond = now.wMilliseconds = 0;
  FILETIME local, utc;
  SystemTimeToFileTime(&now, &local);
  // Up to here the count is still local wall time, since SystemTimeToFileTime applies no time
  // zone. This call uses the present offset from UTC, as CutoffTimeNow does, so both agree even if
  // the clocks changed in between.
  LocalFileTimeToFileTime(&local, &utc);
  return CountOf(utc);
}

// Starts every test from a state a job must visibly change or leave alone: result fields reading
// "earlier" and counters that are not zero. The tests then set the folder, and where needed the
// kind or filter, and run the job to its end before looking at anything.
class JobThreadTest : public ::testing::Test {
 protected:
  JobThreadTest() {
    EXPECT_TRUE(MakeRecycleBin());
    EmptyTrash();
    PrepareCheckContext(context, scratch / "checker.log");
    window = std::make_unique<JobTestWindow>(context);
    for (int id :
         {WindowText::kTargetResult, WindowText::kMarginResult, WindowText::kDeleteResult}) {
      SetDlgItemTextA(window->window(), id, "earlier");
    }
    // The recording starts empty here, so the first text a test sees is the job's own.
    window->ClearTexts();
    // Four different values, none of them zero, so a counter the job failed to reset shows up and
    // can be told from the others.
    context.scannedCount = 21, context.targetCount = 22, context.deleteCount = 23,
    context.failedCount = 24;
  }
  ~JobThreadTest() override {
    // The window was built on context and goes first, while context is still alive.
    window.reset();
    // Passing nullptr removes the variable; the environment belongs to the whole process and would
    // otherwise reach later tests.
    SetEnvironmentVariableA("FAKE_CHECKER_LOG", nullptr);
    EmptyTrash();
  }

  // Holds only after jobs that count nothing, such as a check of a tree without FLV files.
  void ExpectCountersZero() {
    EXPECT_EQ(0, context.scannedCount);
    EXPECT_EQ(0, context.targetCount);
    EXPECT_EQ(0, context.deleteCount);
    EXPECT_EQ(0, context.failedCount);
  }

  // Pane 1 is told the count from the interlocked calls, and busy is cleared after the last text.
  void ExpectCountedInAndOut(LONG before) {
    const std::vector<WindowText>& texts = window->texts();
    // front() and back() need a text to exist. A failed ASSERT leaves only this helper; the
    // calling test runs on.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(WindowText::kPaneOne, texts.front().target);
    EXPECT_EQ("thread=" + std::to_string(before + 1), texts.front().text);
    // The count noted along with the text must already be raised: with before = 0, "thread=1"
    // arrives while runningJobs is 1, and the closing "thread=0" while it is 0.
    EXPECT_EQ(before + 1, texts.front().runningJobs);
    EXPECT_EQ(WindowText::kPaneOne, texts.back().target);
    EXPECT_EQ("thread=" + std::to_string(before), texts.back().text);
    EXPECT_EQ(before, texts.back().runningJobs);
    for (const WindowText& text : texts) EXPECT_TRUE(text.busy) << text.text;
    EXPECT_FALSE(IsBusy(context));
    EXPECT_EQ(before, runningJobs);
  }

  TempFolder scratch;
  AppContext context;
  std::unique_ptr<JobTestWindow> window;
};

TEST_F(JobThreadTest, ACheckJobWritesItsTextsInOrder) {
  const struct {
    DurationMargin margin;
    const char* marginText;
  } cases[] = {{DurationMargin::Default, nullptr},
               {DurationMargin::TenSeconds, " -d 10"},
               {DurationMargin::SixtySeconds, " -d 60"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.margin));
    // Each pass compares the complete sequence, so the texts of the pass before must go.
    window->ClearTexts();
    TestTree tree;  // no FLV file anywhere
    std::string sub = tree.AddFolder("sub");
    tree.AddFile("sub\\notes.txt", "exit=3");
    lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
    context.durationMargin = c.margin;
    ASSERT_TRUE(RunJobAndPump(context));

    Texts expected = {{WindowText::kPaneOne, "thread=1"},
                      {WindowText::kPaneZero, tree.root()},
                      {WindowText::kTargetResult, ""},
                      {WindowText::kMarginResult, ""},
                      {WindowText::kDeleteResult, ""}};
    // An empty option writes nothing, so Default has one margin text, the clearing one, and the
    // other cases have two.
    if (c.marginText != nullptr) expected.push_back({WindowText::kMarginResult, c.marginText});
    // The root shows up a second time, after sub: RunCheckJob announces it before the scan, and
    // the scan names it again.
    Texts rest = {{WindowText::kPaneZero, sub},
                  {WindowText::kPaneZero, tree.root()},
                  {WindowText::kTargetResult, "対象=0"},
                  {WindowText::kDeleteResult, "削除=0"},
                  {WindowText::kPaneZero, "カウント=0 対象=0 削除=0 失敗=0"},
                  {WindowText::kPaneOne, "thread=0"}};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, TargetsAndTexts(window->texts()));
    EXPECT_EQ(c.marginText != nullptr ? c.marginText : "",
              window->ResultText(WindowText::kMarginResult));
    ExpectCountersZero();
    ExpectCountedInAndOut(0);
  }
}

TEST_F(JobThreadTest, TheCutoffIsLocalMidnightOfTodayOrOfTheDayBefore) {
  for (DateFilter filter : {DateFilter::Today, DateFilter::SincePreviousDay, DateFilter::All}) {
    SCOPED_TRACE(static_cast<int>(filter));
    TestTree tree;
    lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
    context.dateFilter = filter;
    ULONGLONG before = PlatformCutoff(filter);
    ASSERT_TRUE(RunJobAndPump(context));
    ULONGLONG after = PlatformCutoff(filter);  // the job may have run across midnight
    ULONGLONG cutoff = CountOf(context.cutoffTime);
    EXPECT_TRUE(cutoff == before || cutoff == after) << cutoff << " " << before;
  }
}

TEST_F(JobThreadTest, TheCalendarArithmeticAgreesWithThePlatform) {
  // Chosen around the leap rules: 2012 and 2000 have a 29 February, 2100 has none. 1 January 1601
  // is where FILETIME starts, so its count is 0.
  const LocalClock clocks[] = {{2012, 2, 29, 0, 0, 0, 0},   {2012, 3, 1, 23, 59, 59, 999},
                               {2013, 1, 1, 0, 0, 0, 1},    {2000, 2, 29, 12, 0, 0, 0},
                               {2023, 3, 15, 9, 30, 15, 5}, {1601, 1, 1, 0, 0, 0, 0},
                               {2038, 1, 19, 3, 14, 8, 0},  {2100, 3, 1, 0, 0, 0, 0}};
  for (const LocalClock& clock : clocks) {
    SYSTEMTIME system = {};
    system.wYear = static_cast<WORD>(clock.year);
    system.wMonth = static_cast<WORD>(clock.month);
    system.wDay = static_cast<WORD>(clock.day);
    system.wHour = static_cast<WORD>(clock.hour);
    system.wMinute = static_cast<WORD>(clock.minute);
    system.wSecond = static_cast<WORD>(clock.second);
    system.wMilliseconds = static_cast<WORD>(clock.millisecond);
    FILETIME time;
    ASSERT_TRUE(SystemTimeToFileTime(&system, &time));
    EXPECT_EQ(CountOf(time), LocalFileTimeOf(clock))
        << clock.year << "-" << clock.month << "-" << clock.day;
  }
}

TEST_F(JobThreadTest, ASweepJobLeavesTheResultsAloneAndWritesNoSummary) {
  TestTree tree;
  std::string b = tree.AddFolder("B");
  std::string c = tree.AddFolder("B\\C");
  lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
  context.jobKind = JobKind::SweepEmptyFolders;
  ASSERT_TRUE(RunJobAndPump(context));
  // C comes before B: the inner folder has to go first for B to be empty. The root itself is not
  // swept.
  EXPECT_EQ((Texts{{WindowText::kPaneOne, "thread=1"},
                   {WindowText::kPaneZero, c},
                   {WindowText::kPaneZero, b},
                   {WindowText::kPaneOne, "thread=0"}}),
            TargetsAndTexts(window->texts()));
  for (int id : {WindowText::kTargetResult, WindowText::kMarginResult, WindowText::kDeleteResult}) {
    EXPECT_EQ("earlier", window->ResultText(id));
  }
  EXPECT_EQ((std::vector<std::string>{"B", "C"}), TrashedNames());
  // The counters are reset before the kind is looked at, so a sweep clears them too.
  ExpectCountersZero();
  ExpectCountedInAndOut(0);
}

TEST_F(JobThreadTest, AnUnknownKindOnlyCountsItselfInAndOut) {
  TestTree tree;
  // Bait for both known jobs: a sweep would take the empty folder, a check would run the checker
  // on clip.flv.
  tree.AddFolder("empty");
  tree.AddFile("clip.flv", "exit=3");
  lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
  for (int kind : {0, 1, 4, 6}) {
    SCOPED_TRACE(kind);
    window->ClearTexts();
    // Set again in each pass, because the job before left it at zero.
    context.scannedCount = 5;
    context.jobKind = static_cast<JobKind>(kind);
    ASSERT_TRUE(RunJobAndPump(context));
    EXPECT_EQ((Texts{{WindowText::kPaneOne, "thread=1"}, {WindowText::kPaneOne, "thread=0"}}),
              TargetsAndTexts(window->texts()));
    ExpectCountersZero();
    ExpectCountedInAndOut(0);
  }
  EXPECT_TRUE(CheckedFiles(scratch / "checker.log").empty());
  tree.ExpectAfterJob({});
}

TEST_F(JobThreadTest, PaneOneShowsTheCountTheInterlockedCallsReturned) {
  TestTree tree;
  lstrcpynA(context.folder, tree.root().c_str(), sizeof(context.folder));
  InterlockedExchange(&runningJobs, 5);  // as if other jobs were running
  bool finished = RunJobAndPump(context);
  LONG after = runningJobs;
  // Put back before the ASSERT, which returns at once on failure and would leave 5 running jobs to
  // the tests that follow.
  InterlockedExchange(&runningJobs, 0);
  ASSERT_TRUE(finished);
  EXPECT_EQ(5, after);
  std::vector<std::string> paneOne = window->TextsOf(WindowText::kPaneOne);
  EXPECT_EQ((std::vector<std::string>{"thread=6", "thread=5"}), paneOne);
}

}  // namespace
