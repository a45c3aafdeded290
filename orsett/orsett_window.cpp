// Orsett's window: the chosen folder's duplicate groups in a list with check marks, and the move.
#include "orsett_window.h"

#include <commctrl.h>
#include <objbase.h>
#include <process.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/bounded_text.h"
#include "base/explorer_select.h"
#include "base/options.h"
#include "base/shared_texts.h"
#include "base/shift_jis_path.h"
#include "base/size_text.h"
#include "base/start_folder_windows.h"
#include "engine/file_identity.h"
#include "engine/file_time.h"
#include "engine/recycle_bin.h"
#include "move_check_windows.h"
#include "orsett_args.h"
#include "orsett_resource.h"
#include "orsett_window_texts.h"
#include "removal_plan.h"
#include "scan_windows.h"
#include "ui/message_loop.h"
#include "ui/ui_font.h"

namespace {

// Runs a window that scans a folder for duplicates on a worker thread and moves the checked files
// to the recycle bin. The worker gets copies of its inputs and a pointer to the shared
// ScanProgress, and posts back a ScanOutcome. OnScanDone turns that into a plan and FillList shows
// it; clicks and the keep rule then change the plan's check marks, which OnMove acts on. The plan
// is what counts and the list mirrors it, tied to it by the indexes in each row's lParam. The
// handlers share one OrsettState, which lives until WM_DESTROY.
const char kClassName[] = "Orsett";
const char kCaption[] = "Orsett";
// StartScan puts this number into ScanProgress beside the window handle. The handler takes nothing
// from the message itself; it reads the counters in ScanProgress.
constexpr UINT WM_ORSETT_PROGRESS = WM_APP + 21;
constexpr UINT WM_ORSETT_DONE = WM_APP + 22;  // lParam: the ScanOutcome, now the window's

// A column is at least as wide as its title and the texts it can show (measured in the list's
// font once it is made); the path column takes what the window has left at its default size.
struct ColumnLayout {
  const char* title;
  int width;
  // Null with a textCount of 0 where the texts have no known widest one, as for paths; ColumnWidth
  // then measures the title alone.
  const char* const* texts;
  size_t textCount;
};
// The widest size and time the columns show.
const char* const kWidestSizes[] = {"999.9 MB", "9999.9 GB"};
// The zeros just fill the digit places for measuring; this text is never read as a date.
const char* const kWidestTimes[] = {"2000/00/00 00:00:00"};
// The position in this table becomes the column's number in MakeListColumns, so the order must
// agree with the kColumn constants passed to SetCell.
const ColumnLayout kColumns[] = {
    {kGroupColumnTitle, 50, &kWidestGroupText, 1},
    {kPathColumnTitle, 200, nullptr, 0},
    {kKindColumnTitle, 60, kKindTexts, kKindTextCount},
    {kSizeColumnTitle, 60, kWidestSizes, sizeof(kWidestSizes) / sizeof(kWidestSizes[0])},
    {kTimeColumnTitle, 100, kWidestTimes, 1},
    {kResultColumnTitle, 100, kResultTexts, kResultTextCount}};
// What the list view draws around a cell's text, and a little air.
constexpr int kCellPadding = 16;

// What the scan thread works from, copied so that it never reads OrsettState. ScanThread frees it;
// StartScan does so itself when the thread cannot be started.
struct ScanThreadJob {
  HWND window;
  std::string root;
  bool recursive;
  bool media;
  // Borrowed from OrsettState, so the state must not drop it before the thread has ended.
  ScanProgress* progress;
};

// Made by CreateOrsettWindow, deleted by OnDestroy, and used on the window's thread alone, so its
// fields need no lock. The counters and the cancel flag the two threads share are in ScanProgress.
struct OrsettState {
  HWND window = nullptr;
  HWND folderButton = nullptr, subfolders = nullptr, keepRule = nullptr, pathText = nullptr,
       media = nullptr;
  HWND list = nullptr, moveButton = nullptr, cancelButton = nullptr, progressBar = nullptr,
       summary = nullptr;
  HFONT font = nullptr;
  char folder[kPathSize] = {};
  // Stored after PathRemoveBackslashA, and replaced only when the folder dialog gave a path.
  std::string keepFolder;
  // The combo box index of the rule in force, which is also the KeepRule value. It lags behind the
  // combo box while the folder dialog is open, so a cancelled choice can be put back.
  int keepRuleIndex = 0;
  std::vector<ListedFile> files;
  OpenedIdentities identities;  // each file as the scan compared it
  std::vector<PlanGroup> plan;
  // Has the plan's shape: results[g][m] belongs to plan[g].members[m]. FillList builds it from the
  // plan, and whoever clears one clears the other.
  std::vector<std::vector<MoveResult>> results;  // per group, per member
  std::unique_ptr<ScanProgress> progress;
  // Non-null from a successful start until OnScanDone or OnDestroy has waited for the thread; this
  // is what Scanning tests.
  HANDLE scanThread = nullptr;
  bool filling = false;  // check marks set by the program, not the user
};

// Null before WM_NCCREATE has stored the pointer and again once OnDestroy has cleared it.
OrsettState* StateOf(HWND window) {
  return reinterpret_cast<OrsettState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool Scanning(const OrsettState& state) { return state.scanThread != nullptr; }

// --- Making the controls ----------------------------------------------------------------

HWND MakeControl(OrsettState& state, const char* className, const char* text, DWORD style, int id) {
  HWND control = CreateWindowExA(
      0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, state.window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(state.window, GWLP_HINSTANCE)), nullptr);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  return control;
}

// The list measures in its current font, so WM_SETFONT must come first; MakeControl sees to that.
// The message returns the bare text width, hence the padding.
int TextWidth(HWND list, const char* text) {
  return static_cast<int>(
             SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text))) +
         kCellPadding;
}

// Takes the largest of the set width, the title and the listed texts. With a set width of 60, a
// title 40 wide and a text 70 wide, padding makes these 56 and 86, and the column gets 86.
int ColumnWidth(HWND list, const ColumnLayout& layout) {
  int width = std::max(layout.width, TextWidth(list, layout.title));
  for (size_t i = 0; i < layout.textCount; i++)
    width = std::max(width, TextWidth(list, layout.texts[i]));
  return width;
}

void MakeListColumns(HWND list) {
  for (int i = 0; i < static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0])); i++) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(kColumns[i].title);
    column.cx = ColumnWidth(list, kColumns[i]);
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
}

// The order of creation is also the order in which Tab visits the controls. The columns come after
// the list has its font, since their widths are measured in it.
void MakeControls(OrsettState& state) {
  state.folderButton = MakeControl(state, "BUTTON", kFolderButtonText, WS_TABSTOP | BS_PUSHBUTTON,
                                   IDC_ORSETT_FOLDER);
  state.subfolders = MakeControl(state, "BUTTON", kSubfoldersText, WS_TABSTOP | BS_AUTOCHECKBOX,
                                 IDC_ORSETT_SUBFOLDERS);
  state.keepRule = MakeControl(state, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               IDC_ORSETT_KEEP_RULE);
  // OnKeepRuleChanged casts the selected index to KeepRule, so these texts must stand in the order
  // of its values.
  for (const char* text : kKeepRuleTexts)
    SendMessageA(state.keepRule, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageA(state.keepRule, CB_SETCURSEL, 0, 0);
  state.media = MakeControl(state, "BUTTON", kMediaCheckBoxText, WS_TABSTOP | BS_AUTOCHECKBOX,
                            IDC_ORSETT_MEDIA);
  SendMessageA(state.media, BM_SETCHECK, BST_CHECKED, 0);
  state.pathText =
      MakeControl(state, "STATIC", kPathPromptText, SS_LEFT | SS_NOPREFIX, IDC_ORSETT_PATH);
  state.list =
      MakeControl(state, WC_LISTVIEWA, "", WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                  IDC_ORSETT_LIST);
  // A mask of 0 means that the given extended styles replace the whole set. The check boxes are
  // drawn as state images, which is why check marks are set and read through the state image bits.
  SendMessageA(state.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  SendMessageA(state.list, LVM_ENABLEGROUPVIEW, TRUE, 0);
  MakeListColumns(state.list);
  state.moveButton =
      MakeControl(state, "BUTTON", kMoveButtonText, WS_TABSTOP | BS_PUSHBUTTON, IDC_ORSETT_MOVE);
  state.cancelButton = MakeControl(state, "BUTTON", kCancelButtonText, WS_TABSTOP | BS_PUSHBUTTON,
                                   IDC_ORSETT_CANCEL);
  state.progressBar = MakeControl(state, PROGRESS_CLASSA, "", PBS_MARQUEE, IDC_ORSETT_PROGRESS);
  state.summary = MakeControl(state, "STATIC", "", SS_LEFT | SS_NOPREFIX, IDC_ORSETT_SUMMARY);
  EnableWindow(state.moveButton, FALSE);
  EnableWindow(state.cancelButton, FALSE);
}

// Works downwards for the top rows and upwards from the bottom for the rest, and the list takes
// what is between. At a height of 480 the list starts at 62, the bottom block takes 2 * 24 + 2 * 6
// + 8 = 68, and the list gets 350. The buttons then stand at 418 and the summary at 448.
void LayOut(const OrsettState& state, int width, int height) {
  const int margin = 8, rowHeight = 24, gap = 6;
  MoveWindow(state.folderButton, margin, margin, 140, rowHeight, TRUE);
  MoveWindow(state.subfolders, margin + 150, margin, 170, rowHeight, TRUE);
  // For a drop-down combo box the height covers the opened list as well, hence 200 and not the row
  // height.
  MoveWindow(state.keepRule, margin + 330, margin, 220, 200, TRUE);
  // The check box starts at 8 + 560 = 568 and ends a margin before the edge, so a width of 960
  // gives it 384. The floor of 40 keeps the width positive in a narrow window.
  MoveWindow(state.media, margin + 560, margin, std::max(40, width - margin - 568), rowHeight,
             TRUE);
  int y = margin + rowHeight + gap;
  MoveWindow(state.pathText, margin, y, width - 2 * margin, 18, TRUE);
  y += 18 + gap;
  int bottomRows = 2 * rowHeight + 2 * gap + margin;
  MoveWindow(state.list, margin, y, width - 2 * margin, std::max(40, height - y - bottomRows),
             TRUE);
  int buttonsY = height - bottomRows + gap;
  MoveWindow(state.moveButton, margin, buttonsY, 140, rowHeight, TRUE);
  MoveWindow(state.cancelButton, margin + 150, buttonsY, 80, rowHeight, TRUE);
  MoveWindow(state.progressBar, margin + 240, buttonsY + 4, std::max(40, width - margin - 248),
             rowHeight - 8, TRUE);
  MoveWindow(state.summary, margin, buttonsY + rowHeight + gap, width - 2 * margin, 18, TRUE);
}

// --- Texts --------------------------------------------------------------------------------

std::string TimeText(uint64_t fileTime) {
  FILETIME utc = FileTimeFromCount(fileTime);
  FILETIME local;
  SYSTEMTIME time;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute, time.wSecond);
  return text;
}

// The text depends on the check mark as well as on the result, so the cell has to be rewritten
// when either changes.
const char* ResultText(const PlanMember& member, MoveResult result) {
  return MoveResultText(result, member.checked);
}

void SetSummary(const OrsettState& state, const char* text) { SetWindowTextA(state.summary, text); }

// The media groups are counted only when they were looked for.
void ShowFoundSummary(const OrsettState& state, const ScanOutcome& outcome) {
  const DuplicateReport& report = outcome.report;
  size_t copies = report.incompletes.size() + outcome.media.incompletes.size();
  // An exact group inside a media group is counted there, as the list shows it.
  size_t groups =
      outcome.mediaSearched ? ExactGroupsOnTheirOwn(report, outcome.media) : report.groups.size();
  // Stays empty when media were not looked for, so its place in the summary format adds nothing.
  char media[80] = "";
  if (outcome.mediaSearched) {
    std::snprintf(media, sizeof media, kMediaGroupsFoundFormat,
                  static_cast<unsigned>(outcome.media.groups.size()));
  }
  char text[240];
  std::snprintf(text, sizeof text, kFoundSummaryFormat, static_cast<unsigned>(groups),
                static_cast<unsigned>(copies), media,
                static_cast<unsigned>(report.unreadable.size()),
                static_cast<unsigned>(report.counts.filesSeen));
  SetSummary(state, text);
}

// --- The list ------------------------------------------------------------------------------

void SetCell(HWND list, int item, int column, const std::string& text) {
  LVITEMA cell = {};
  cell.iSubItem = column;
  cell.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, item, reinterpret_cast<LPARAM>(&cell));
}

void SetCheck(HWND list, int item, bool checked) {
  LVITEMA state = {};
  // The mask limits the change to the check mark; selection and focus keep their state.
  state.stateMask = LVIS_STATEIMAGEMASK;
  // State image 1 is the empty box and 2 the checked one. The macro shifts the number up by 12
  // bits, so checked is 0x2000.
  state.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  SendMessageA(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
}

// An item's lParam holds its group in the high 16 bits and its member in the low 16.
LPARAM ItemKey(size_t group, size_t member) { return static_cast<LPARAM>((group << 16) | member); }

// The group's id is its index plus one, the number the header shows too. AddMemberItem must use
// the same id, or its rows would not fall under this header.
void AddGroupHeader(HWND list, size_t group, size_t members) {
  char header[64];
  std::snprintf(header, sizeof header, kGroupHeaderFormat, static_cast<unsigned>(group + 1),
                static_cast<unsigned>(members));
  WCHAR wide[64];
  // LVGROUP takes wide text even in an ANSI program. The header has at most 63 bytes before its
  // null, which give no more than 63 wide characters, so the second buffer is large enough.
  MultiByteToWideChar(CP_ACP, 0, header, -1, wide, 64);
  LVGROUP entry = {};
  entry.cbSize = sizeof(entry);
  entry.mask = LVGF_HEADER | LVGF_GROUPID;
  entry.pszHeader = wide;
  entry.iGroupId = static_cast<int>(group + 1);
  SendMessageA(list, LVM_INSERTGROUP, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&entry));
}

// Appends one row to a group whose header is already in the list. The result cell is left blank
// here, because ShowChecks writes it together with the check mark.
void AddMemberItem(OrsettState& state, size_t group, size_t index) {
  const PlanMember& member = state.plan[group].members[index];
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_GROUPID;
  item.iItem = static_cast<int>(SendMessageA(state.list, LVM_GETITEMCOUNT, 0, 0));
  // Kept in a variable because item.pszText points into it until the insert message has been sent.
  std::string number = GroupColumnText(group, state.plan[group].media);
  item.pszText = const_cast<char*>(number.c_str());
  item.lParam = ItemKey(group, index);
  item.iGroupId = static_cast<int>(group + 1);
  // The cells are written at the index the list returns, not at the one asked for.
  int at = static_cast<int>(
      SendMessageA(state.list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  SetCell(state.list, at, kColumnPath, member.path);
  SetCell(state.list, at, kColumnKind,
          KindText(member.incomplete, state.plan[group].media && member.keyframeIndex));
  SetCell(state.list, at, kColumnSize, SizeText(member.size));
  SetCell(state.list, at, kColumnTime, TimeText(member.lastWriteTime));
}

// Shows every member's check mark and result as the plan has them.
void ShowChecks(OrsettState& state) {
  // Each SetCheck below comes back as LVN_ITEMCHANGED; without the flag OnListItemChanged would
  // take it for a click and write to the plan.
  state.filling = true;
  int count = static_cast<int>(SendMessageA(state.list, LVM_GETITEMCOUNT, 0, 0));
  for (int item = 0; item < count; item++) {
    LVITEMA query = {};
    query.mask = LVIF_PARAM;
    query.iItem = item;
    SendMessageA(state.list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query));
    // Undoes ItemKey: 0x00030002 is member 2 of group 3, both counted from zero. The row number
    // would not do, since rows run on across groups.
    size_t group = static_cast<size_t>(query.lParam) >> 16;
    size_t member = static_cast<size_t>(query.lParam) & 0xFFFF;
    const PlanMember& planned = state.plan[group].members[member];
    SetCheck(state.list, item, planned.checked);
    SetCell(state.list, item, kColumnResult, ResultText(planned, state.results[group][member]));
  }
  state.filling = false;
}

bool InsideKeepFolder(const char* path, const char* folder) {
  return IsPathInsideFolder(path, folder);
}

void ApplyKeepRuleToPlan(OrsettState& state) {
  ApplyKeepRule(state.plan, static_cast<KeepRule>(state.keepRuleIndex), state.keepFolder,
                InsideKeepFolder);
  // The rule has set new check marks, so outcomes of an earlier move no longer describe them.
  // Assigning the same size keeps each row of results as long as its group.
  for (std::vector<MoveResult>& results : state.results)
    results.assign(results.size(), MoveResult::None);
}

// Every row goes in one batch with drawing off, the chosen rule's checks included: a list view
// redrawn or grown row by row is what made a large result slow to show.
void FillList(OrsettState& state) {
  state.filling = true;  // new items start unchecked: that is no choice of the user's
  SendMessageA(state.list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(state.list, LVM_DELETEALLITEMS, 0, 0);
  SendMessageA(state.list, LVM_REMOVEALLGROUPS, 0, 0);
  size_t rows = 0;
  for (const PlanGroup& group : state.plan) rows += group.members.size();
  // Tells the list how many rows to expect, so it can reserve room once.
  SendMessageA(state.list, LVM_SETITEMCOUNT, rows, LVSICF_NOINVALIDATEALL);
  state.results.clear();
  // Both loops stop at 0xFFFF because ItemKey gives each index 16 bits; a larger member index
  // would run into the group's bits.
  for (size_t group = 0; group < state.plan.size() && group < 0xFFFF; group++) {
    AddGroupHeader(state.list, group, state.plan[group].members.size());
    state.results.emplace_back(state.plan[group].members.size(), MoveResult::None);
    for (size_t index = 0; index < state.plan[group].members.size() && index < 0xFFFF; index++) {
      AddMemberItem(state, group, index);
    }
  }
  // The order matters: the rule resets the results built in the loop, and ShowChecks then needs
  // both the rows and the results. ShowChecks also lowers the filling flag raised at the top.
  ApplyKeepRuleToPlan(state);
  ShowChecks(state);
  // Turning drawing on again does not repaint what changed meanwhile, so the list is invalidated
  // as well.
  SendMessageA(state.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(state.list, nullptr, TRUE);
}

// Keeps the rows and rewrites just their check marks and results. Marks the user set by hand give
// way to the rule.
void ApplyChosenRule(OrsettState& state) {
  ApplyKeepRuleToPlan(state);
  SendMessageA(state.list, WM_SETREDRAW, FALSE, 0);
  ShowChecks(state);
  SendMessageA(state.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(state.list, nullptr, TRUE);
}

// --- Scanning ------------------------------------------------------------------------------

unsigned __stdcall ScanThread(void* parameter) {
  std::unique_ptr<ScanThreadJob> job(static_cast<ScanThreadJob*>(parameter));
  // Null when not even the outcome could be kept: the window says the scan failed.
  ScanOutcome* outcome = new (std::nothrow) ScanOutcome;
  if (outcome != nullptr)
    *outcome = ScanChosenFolder(job->root.c_str(), job->recursive, *job->progress, job->media);
  // Posted, not sent: OnDestroy waits for this thread on the window's own thread, and a send would
  // leave each waiting for the other.
  PostMessageA(job->window, WM_ORSETT_DONE, 0, reinterpret_cast<LPARAM>(outcome));
  return 0;
}

// Cancel is enabled exactly when the other controls are not. Call it after the plan is set or
// cleared, because the move button also depends on the plan having groups.
void ShowBusy(const OrsettState& state, bool busy) {
  EnableWindow(state.folderButton, !busy);
  EnableWindow(state.subfolders, !busy);
  EnableWindow(state.media, !busy);
  EnableWindow(state.keepRule, !busy);
  EnableWindow(state.cancelButton, busy);
  EnableWindow(state.moveButton, !busy && !state.plan.empty());
  // The bar runs without an end value, since the number of files is not known beforehand; 50 is
  // the time between steps in milliseconds.
  SendMessageA(state.progressBar, PBM_SETMARQUEE, busy, 50);
  ShowWindow(state.progressBar, busy ? SW_SHOW : SW_HIDE);
}

// Starts a scan for the folder button, a dropped folder and the command line alike. The earlier
// result is kept until the new folder is known to be usable, then the plan, its results and the
// rows go together.
void StartScan(OrsettState& state, const char* folder) {
  // The disabled button does not stop a folder from being dropped during a scan; this does.
  if (Scanning(state)) return;
  char root[kPathSize];
  if (!FullFolderPath(folder, root)) {
    MessageBoxA(state.window, kFolderNotOpenedText, kCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  // The move later checks each path against this folder, so it has to be the one that was scanned.
  CopyText(state.folder, sizeof(state.folder), root);
  SetWindowTextA(state.pathText, root);
  state.plan.clear();
  state.identities.clear();
  state.results.clear();
  SendMessageA(state.list, LVM_DELETEALLITEMS, 0, 0);
  SendMessageA(state.list, LVM_REMOVEALLGROUPS, 0, 0);
  // A new object starts with fresh counters and no cancel request. The old one can be dropped
  // because no thread is running at this point.
  state.progress.reset(new ScanProgress);
  state.progress->notify = state.window;
  state.progress->message = WM_ORSETT_PROGRESS;
  bool recursive = SendMessageA(state.subfolders, BM_GETCHECK, 0, 0) == BST_CHECKED;
  bool media = SendMessageA(state.media, BM_GETCHECK, 0, 0) == BST_CHECKED;
  ScanThreadJob* job =
      new ScanThreadJob{state.window, root, recursive, media, state.progress.get()};
  // Returns 0 on failure, and then no thread exists to free the job.
  uintptr_t thread = _beginthreadex(nullptr, 0, ScanThread, job, 0, nullptr);
  if (thread == 0) {
    delete job;
    SetSummary(state, kScanNotStartedText);
    return;
  }
  // The thread may already have finished here, but its message waits in the queue until this
  // function has returned, so OnScanDone finds the handle set.
  state.scanThread = reinterpret_cast<HANDLE>(thread);
  SetSummary(state, kScanStartedText);
  ShowBusy(state, true);
}

void OnScanProgress(OrsettState& state) {
  // A progress message still queued when the scan ends would otherwise overwrite the final
  // summary.
  if (!Scanning(state)) return;
  SetSummary(state,
             ScanProgressText(state.progress->filesListed.load(), state.progress->bytesRead.load())
                 .c_str());
}

// A scan that could not finish is said on the summary line and in a box, never passed over.
void ShowScanFailure(OrsettState& state, const std::string& failure) {
  state.files.clear();
  state.identities.clear();
  state.plan.clear();
  state.results.clear();
  SendMessageA(state.list, LVM_DELETEALLITEMS, 0, 0);
  SendMessageA(state.list, LVM_REMOVEALLGROUPS, 0, 0);
  // The wording of report.failure selects the text: "out of memory" must match to the letter, and
  // any other string counts as an internal failure.
  const char* text = failure == "out of memory" ? kScanOutOfMemoryText : kScanInternalFailureText;
  SetSummary(state, text);
  ShowBusy(state, false);
  // Comes last because the box runs its own message loop, during which the window can be used; by
  // then the list is empty and the buttons are right.
  MessageBoxA(state.window, text, kCaption, MB_OK | MB_ICONERROR);
}

// Files are moved into the state before the plan is built from them, and ShowBusy comes last
// because it looks at the plan. May throw when memory runs out; OnScanDone catches that.
void ShowScanResult(OrsettState& state, ScanOutcome& outcome) {
  state.files = std::move(outcome.files);
  state.identities = std::move(outcome.identities);
  state.plan = BuildRemovalPlan(outcome.report, state.files,
                                outcome.mediaSearched ? &outcome.media : nullptr);
  FillList(state);
  ShowFoundSummary(state, outcome);
  ShowBusy(state, false);
}

void OnScanDone(OrsettState& state, ScanOutcome* finished) {
  std::unique_ptr<ScanOutcome> outcome(finished);
  // The thread posts its message just before it returns, so this wait is short. Afterwards nothing
  // else uses the progress object.
  WaitForSingleObject(state.scanThread, INFINITE);
  CloseHandle(state.scanThread);
  // Cleared before anything is shown, so that Scanning is false and the next command is accepted.
  state.scanThread = nullptr;
  if (outcome == nullptr || !outcome->report.failure.empty()) {
    ShowScanFailure(state, outcome == nullptr ? "out of memory" : outcome->report.failure);
    return;
  }
  // The list and the plan are already empty from StartScan, so the move button stays disabled.
  if (outcome->report.cancelled) {
    SetSummary(state, kScanCancelledText);
    ShowBusy(state, false);
    return;
  }
  // No exception may leave the window procedure: a plan too large for memory is a failure too.
  try {
    ShowScanResult(state, *outcome);
  } catch (const std::bad_alloc&) {
    // Gives back what is left of the scan's data before the failure is shown, as memory may be
    // short.
    outcome.reset();
    ShowScanFailure(state, "out of memory");
  } catch (...) {
    outcome.reset();
    ShowScanFailure(state, "internal failure");
  }
}

// --- Commands ------------------------------------------------------------------------------

// The chosen folder's path is read wide: SHGetPathFromIDListA best-fits what the code page lacks.
bool BrowseForFolder(HWND owner, const char* title, char (&out)[kPathSize]) {
  BROWSEINFOA browse = {};
  browse.hwndOwner = owner;
  browse.lpszTitle = title;
  // The new dialog style needs COM, which RunOrsett initializes before the window is made.
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&browse);
  if (item == nullptr) return false;
  TakenFolder folder = TakeChosenFolder(item);
  // The item list belongs to the caller of SHBrowseForFolderA, and it is freed once
  // TakeChosenFolder has read it.
  CoTaskMemFree(item);
  if (folder.refusal != FolderRefusal::None) ShowFolderRefusal(owner, kCaption, folder);
  CopyText(out, sizeof(out), folder.path);
  // The path alone decides: after a refusal that left it empty, the callers act as they do after
  // Cancel.
  return out[0] != '\0';
}

void OnChooseFolder(OrsettState& state) {
  char folder[kPathSize];
  if (BrowseForFolder(state.window, kSearchFolderDialogTitle, folder)) StartScan(state, folder);
}

void OnKeepRuleChanged(OrsettState& state) {
  int chosen = static_cast<int>(SendMessageA(state.keepRule, CB_GETCURSEL, 0, 0));
  if (chosen == static_cast<int>(KeepRule::InsideFolder)) {
    char folder[kPathSize];
    if (!BrowseForFolder(state.window, kKeepFolderDialogTitle, folder)) {
      // The combo box already shows the new rule, so the old one is put back. CB_SETCURSEL sends
      // no CBN_SELCHANGE, so this does not call the handler again.
      SendMessageA(state.keepRule, CB_SETCURSEL, state.keepRuleIndex, 0);
      return;
    }
    PathRemoveBackslashA(folder);
    state.keepFolder = folder;
  }
  state.keepRuleIndex = chosen;
  ApplyChosenRule(state);
}

// A path without a recorded identity yields a default FileIdentity, and IsAsListed is left to
// judge the file against it.
FileIdentity ComparedIdentity(const OrsettState& state, const std::string& path) {
  auto compared = state.identities.find(path);
  return compared == state.identities.end() ? FileIdentity{} : compared->second;
}

// The complete file the group keeps, the first one not checked; -1 when none is.
int KeptMember(const PlanGroup& group) {
  for (size_t index = 0; index < group.members.size(); index++) {
    // An unchecked incomplete copy does not count as kept. With a checked file, an unchecked
    // incomplete one and an unchecked complete one, the answer is 2.
    if (!group.members[index].incomplete && !group.members[index].checked)
      return static_cast<int>(index);
  }
  return -1;
}

// Totals of one move over all groups. Copies left because of their kept file appear in none of the
// first three counts; their group adds one to groupsLeft.
struct MoveCounts {
  unsigned moved = 0, changed = 0, failed = 0, groupsLeft = 0;
};

// What the check of one checked member found.
struct CopyCheck {
  MoveResult verdict;  // None while it may go
  bool bytesDiffer;    // the file compared, but no longer with the kept file's bytes
};

// A copy may go only while it is the file compared, reached inside the folder, and holds the
// kept file's bytes (a copy with other metadata: its media tags); copy is held open from this
// check to its move.
CopyCheck CheckCopy(const OrsettState& state, const MoveRoot& root, const VerifiedFile& kept,
                    const PlanMember& keptMember, const VerifiedFile& copy,
                    const PlanMember& member) {
  // The path is tested before the file is looked at, and a path outside the scanned folder is
  // reported as failed, not as changed.
  if (!IsPathInsideFolder(member.path.c_str(), state.folder)) return {MoveResult::Failed, false};
  if (!copy.IsAsListed(ComparedIdentity(state, member.path), root))
    return {MoveResult::Changed, false};
  bool holds = SameBytesAsKept(member, keptMember) ? HoldsKeptBytes(kept, copy, member.incomplete)
                                                   : HoldsKeptMedia(kept, copy, member.incomplete);
  // The second value is true here alone. A copy that is no longer as listed has itself changed,
  // but unequal contents may be due to the kept file, and MoveGroup needs that difference.
  if (!holds) return {MoveResult::Changed, true};
  return {MoveResult::None, false};
}

// Each comparison adds 1 or 0, so results other than these three add nothing.
void Count(MoveCounts& counts, MoveResult result) {
  counts.moved += result == MoveResult::Moved;
  counts.changed += result == MoveResult::Changed;
  counts.failed += result == MoveResult::Failed;
}

// The kept file is held without write sharing for the whole group, and a copy goes only when
// its bytes are the kept file's. A kept file that is gone or no longer the file compared leaves
// the whole group untouched; so, in effect, does one that no checked copy agrees with any more
// (it may have been rewritten with its size and time put back), and the rows then say so.
void MoveGroup(OrsettState& state, const MoveRoot& root, size_t group, MoveCounts& counts) {
  std::vector<PlanMember>& members = state.plan[group].members;
  // Must be found before the loop below clears check marks: afterwards a copy just moved would
  // look like the file to keep.
  int keptIndex = KeptMember(state.plan[group]);
  // With no complete file left unchecked nothing in the group may go, and its check marks stay.
  if (keptIndex < 0) return;
  const std::string& keptPath = members[keptIndex].path;
  VerifiedFile kept(keptPath, false);
  bool keptAsListed = IsPathInsideFolder(keptPath.c_str(), state.folder) &&
                      kept.IsAsListed(ComparedIdentity(state, keptPath), root);
  std::vector<size_t> checked, differing;
  bool anyAgrees = false;
  for (size_t index = 0; index < members.size(); index++) {
    if (!members[index].checked) continue;
    checked.push_back(index);
    MoveResult& result = state.results[group][index];
    // Cleared whatever the outcome, so another press of the move button does not try this copy
    // again unless the user checks it anew. The checked vector remembers which members took part.
    members[index].checked = false;
    if (!keptAsListed) {
      result = MoveResult::KeptChanged;
      continue;
    }
    // Opened anew for each copy and closed at the end of its round, after the recycling.
    VerifiedFile copy(members[index].path, true);
    CopyCheck check = CheckCopy(state, root, kept, members[keptIndex], copy, members[index]);
    if (check.bytesDiffer) differing.push_back(index);
    anyAgrees = anyAgrees || check.verdict == MoveResult::None;
    result = check.verdict;
    if (result == MoveResult::None)
      result = RecyclePath(members[index].path.c_str(), state.window) ? MoveResult::Moved
                                                                      : MoveResult::Failed;
  }
  // If two copies are checked and neither matches, the kept file is the likelier one to have
  // changed, and both rows say so. If one of them matches, the kept file is confirmed and the
  // other stays marked as changed.
  bool keptDiffers = keptAsListed && !differing.empty() && !anyAgrees;
  for (size_t index : differing) {
    if (keptDiffers) state.results[group][index] = MoveResult::KeptDiffers;
  }
  // Counted only now, because the loop above may have turned Changed into KeptDiffers and the
  // summary must agree with the rows.
  for (size_t index : checked) Count(counts, state.results[group][index]);
  // A group with nothing checked does not count as left, even when its kept file has changed.
  counts.groupsLeft += !checked.empty() && (!keptAsListed || keptDiffers);
}

void ShowMoveSummary(const OrsettState& state, const MoveCounts& counts) {
  char text[256];
  int length = std::snprintf(text, sizeof text, kMoveSummaryFormat, counts.moved, counts.changed,
                             counts.failed);
  // snprintf returns the length it wanted, which can exceed the buffer, so the second part is
  // added only after a first part that fitted. After 40 characters it starts at text + 40 with 216
  // bytes left.
  if (counts.groupsLeft > 0 && length > 0 && static_cast<size_t>(length) < sizeof text) {
    std::snprintf(text + length, sizeof text - length, kGroupsLeftFormat, counts.groupsLeft);
  }
  SetSummary(state, text);
}

bool AskToMove(const OrsettState& state, size_t count) {
  char question[128];
  std::snprintf(question, sizeof question, kMoveQuestionFormat, static_cast<unsigned>(count));
  return MessageBoxA(state.window, question, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void OnMove(OrsettState& state) {
  if (Scanning(state)) return;
  // One group without a kept file stops the whole move before a file is touched. The index counts
  // from zero, so the message adds one to match the group's header.
  int keepsNothing = FirstGroupKeepingNothing(state.plan);
  if (keepsNothing >= 0) {
    char text[160];
    std::snprintf(text, sizeof text, kGroupKeepsNothingFormat, keepsNothing + 1);
    MessageBoxA(state.window, text, kCaption, MB_OK | MB_ICONWARNING);
    return;
  }
  size_t count = CountChecked(state.plan);
  if (count == 0 || !AskToMove(state, count)) return;
  MoveRoot root;
  // Done once, so that each group is checked against the same root.
  bool rootKnown = PrepareMoveRoot(state.folder, root);
  MoveCounts counts;
  for (size_t group = 0; group < state.plan.size(); group++) {
    if (rootKnown) {
      MoveGroup(state, root, group, counts);
      continue;
    }
    // A folder that can no longer be told where it lies moves nothing.
    for (size_t index = 0; index < state.plan[group].members.size(); index++) {
      PlanMember& member = state.plan[group].members[index];
      if (!member.checked) continue;
      state.results[group][index] = MoveResult::Failed;
      member.checked = false;
      Count(counts, MoveResult::Failed);
    }
  }
  // The move changed check marks and results in the state alone; this brings them to the list.
  // Moved files keep their rows, now unchecked and with their result.
  ShowChecks(state);
  ShowMoveSummary(state, counts);
}

void OnCancel(OrsettState& state) {
  // Just asks the scan to stop. The controls stay busy until the thread's outcome arrives in
  // OnScanDone.
  if (Scanning(state)) state.progress->cancel = true;
}

// The user's click on a check box: the plan follows it.
void OnListItemChanged(OrsettState& state, const NMLISTVIEW& change) {
  if (state.filling || (change.uChanged & LVIF_STATE) == 0) return;
  // Selection and focus changes arrive as state changes too; the exclusive or leaves only those
  // where the check mark differs.
  if (((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0) return;
  size_t group = static_cast<size_t>(change.lParam) >> 16;
  size_t member = static_cast<size_t>(change.lParam) & 0xFFFF;
  // StartScan empties the plan before it deletes the rows, so a key is checked before it is used
  // as an index.
  if (group >= state.plan.size() || member >= state.plan[group].members.size()) return;
  PlanMember& planned = state.plan[group].members[member];
  // Shifting down by 12 bits gives the state image: 0x2000 becomes 2, the checked box.
  planned.checked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
  SetCell(state.list, change.iItem, kColumnResult,
          ResultText(planned, state.results[group][member]));
}

// The member a list item shows; false for a click beside the items.
bool MemberOfItem(const OrsettState& state, int item, const PlanMember** member) {
  if (item < 0) return false;
  LVITEMA query = {};
  query.mask = LVIF_PARAM;
  query.iItem = item;
  if (!SendMessageA(state.list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&query))) return false;
  size_t group = static_cast<size_t>(query.lParam) >> 16;
  size_t index = static_cast<size_t>(query.lParam) & 0xFFFF;
  if (group >= state.plan.size() || index >= state.plan[group].members.size()) return false;
  *member = &state.plan[group].members[index];
  return true;
}

// Explorer from the Windows folder, not one found first on the search path, opens the file's
// folder with the file selected; the path goes as one quoted argument.
void ShowInFolder(const char* path) {
  WCHAR windows[MAX_PATH];
  UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, not a length. The 16 leaves room for the 13
  // characters of the program's name and the null.
  if (length == 0 || length >= MAX_PATH - 16) return;
  std::wstring explorer = std::wstring(windows, length) + L"\\explorer.exe";
  char explorerAnsi[kPathSize];
  if (!ExactShiftJis(explorer.c_str(), explorerAnsi, sizeof(explorerAnsi))) return;
  std::string line = ExplorerSelectCommandLine(explorerAnsi, path);
  if (line.empty()) return;
  // The first call only measures. Given -1 it counts the null as well, so the second call fits
  // exactly. Bytes that are no valid character make it return 0, and nothing is opened.
  int wideLength = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, line.c_str(), -1, nullptr, 0);
  if (wideLength <= 0) return;
  std::wstring wideLine(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, line.c_str(), -1, &wideLine[0], wideLength);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
  // constant.
  if (CreateProcessW(explorer.c_str(), &wideLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    // Closing the handles does not end Explorer; it just lets go of it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

void OnListDoubleClick(const OrsettState& state, const NMITEMACTIVATE& activate) {
  const PlanMember* member = nullptr;
  if (MemberOfItem(state, activate.iItem, &member)) ShowInFolder(member->path.c_str());
}

void WriteVersion() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string text = OrsettVersionText();
  DWORD written = 0;
  // A windowed program can be started without a standard output, and then nothing is written.
  if (out != nullptr && out != INVALID_HANDLE_VALUE)
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// --- Messages ------------------------------------------------------------------------------

LRESULT OnCreate(HWND window, const CREATESTRUCTA& create) {
  OrsettState* state = static_cast<OrsettState*>(create.lpCreateParams);
  // This runs inside CreateWindowExA, before the caller has the handle, and MakeControls needs it
  // as the parent.
  state->window = window;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  MakeControls(*state);
  return 0;
}

void OnCommand(OrsettState& state, int id, int notification) {
  switch (id) {
    case IDC_ORSETT_FOLDER: OnChooseFolder(state); break;
    case IDC_ORSETT_MOVE: OnMove(state); break;
    case IDC_ORSETT_CANCEL: OnCancel(state); break;
    case IDC_ORSETT_KEEP_RULE:
      // A combo box sends other notifications under the same id, such as opening its list.
      if (notification == CBN_SELCHANGE) OnKeepRuleChanged(state);
      break;
    // The id that dialog key handling sends for Esc.
    case IDCANCEL: DestroyWindow(state.window); break;
    default: break;
  }
}

// Read wide: DragQueryFileA best-fits a name, and the best fit may name another folder.
void OnDropFiles(OrsettState& state, HDROP drop) {
  // Only the first dropped item is taken. It has to be read before DragFinish, which frees the
  // drop handle; a file that is no folder is passed over in silence.
  TakenFolder dropped = TakeDroppedItem(drop, 0);
  DragFinish(drop);
  if (dropped.refusal != FolderRefusal::None) {
    ShowFolderRefusal(state.window, kCaption, dropped);
  } else if (dropped.path[0] != '\0' && PathIsDirectoryA(dropped.path)) {
    StartScan(state, dropped.path);
  }
}

// The thread must have ended before the state goes, since it uses the progress object the state
// owns. The wait blocks the window until the scan notices the cancel request.
void OnDestroy(OrsettState& state) {
  if (Scanning(state)) {
    state.progress->cancel = true;
    WaitForSingleObject(state.scanThread, INFINITE);
    CloseHandle(state.scanThread);
    state.scanThread = nullptr;
    MSG finished;
    // The thread posted its outcome before it ended, so the message is already queued here. It
    // would never reach OnScanDone now, and the outcome would be lost with it.
    if (PeekMessageA(&finished, state.window, WM_ORSETT_DONE, WM_ORSETT_DONE, PM_REMOVE)) {
      delete reinterpret_cast<ScanOutcome*>(finished.lParam);
    }
  }
  // Messages such as WM_NCDESTROY still follow; with the pointer cleared they go to DefWindowProcA
  // and not to the deleted state.
  SetWindowLongPtrA(state.window, GWLP_USERDATA, 0);
  delete &state;
  PostQuitMessage(0);
}

LRESULT CALLBACK OrsettWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The earliest message that carries the creation parameter. It still goes on to DefWindowProcA
  // below, which must answer it for the window to be made.
  if (message == WM_NCCREATE) {
    const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  OrsettState* state = StateOf(window);
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: return OnCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_SIZE: LayOut(*state, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_COMMAND: OnCommand(*state, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == IDC_ORSETT_LIST && header->code == LVN_ITEMCHANGED) {
        OnListItemChanged(*state, *reinterpret_cast<const NMLISTVIEW*>(lParam));
      } else if (header->idFrom == IDC_ORSETT_LIST && header->code == NM_DBLCLK) {
        OnListDoubleClick(*state, *reinterpret_cast<const NMITEMACTIVATE*>(lParam));
      }
      return 0;
    }
    case WM_DROPFILES: OnDropFiles(*state, reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_ORSETT_PROGRESS: OnScanProgress(*state); return 0;
    case WM_ORSETT_DONE: OnScanDone(*state, reinterpret_cast<ScanOutcome*>(lParam)); return 0;
    // Tells a sender that has just the window handle whether a scan is running.
    case WM_ORSETT_SCANNING: return Scanning(*state) ? 1 : 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: OnDestroy(*state); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterOrsettClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = OrsettWndProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = static_cast<HCURSOR>(
      LoadImageA(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  windowClass.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_ORSETT),
                                                    IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  // A class brush may be a system color's index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  // A class registered by an earlier call counts as success, so this can be called again.
  return RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateOrsettWindow(HINSTANCE instance, HFONT font, const char* folder,
                        bool includeSubfolders) {
  OrsettState* state = new OrsettState;
  state->font = font;
  // The state goes in as the creation parameter for WM_NCCREATE. WS_EX_ACCEPTFILES is what makes
  // dropped folders arrive as WM_DROPFILES.
  HWND window = CreateWindowExA(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kClassName, kCaption,
                                WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 960, 520,
                                nullptr, nullptr, instance, state);
  if (window == nullptr) {
    delete state;
    return nullptr;
  }
  // The check box exists only once the window is made, and StartScan reads it, so it is set
  // between the two.
  SendMessageA(state->subfolders, BM_SETCHECK, includeSubfolders ? BST_CHECKED : BST_UNCHECKED, 0);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  if (folder != nullptr && folder[0] != '\0') StartScan(*state, folder);
  return window;
}

int RunOrsett(HINSTANCE instance) {
  std::vector<std::wstring> arguments = ProgramArguments();
  // The list command needs to be the first argument and gets them all; the version is written only
  // when asked for alone. Both return before a window is made.
  if (!arguments.empty() && arguments[0] == L"--list") return RunListCommand(arguments);
  if (arguments.size() == 1 && arguments[0] == L"--version") {
    WriteVersion();
    return 0;
  }
  // Subfolders are included unless this has become 0 by the time the window is made.
  int32_t number = 1;
  TakenFolder startFolder = TakeStartFolder(arguments, number);
  INITCOMMONCONTROLSEX controls = {
      sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  // The list view and progress bar classes must be ready before MakeControls uses them.
  InitCommonControlsEx(&controls);
  CoInitialize(nullptr);
  HFONT font = CreateUiFont();
  HWND window = nullptr;
  if (RegisterOrsettClass(instance))
    window = CreateOrsettWindow(instance, font, startFolder.path, number != 0);
  int exitCode = -1;
  if (window == nullptr) {
    MessageBoxA(nullptr, kWindowNotCreatedText, kCaption, MB_OK);
  } else {
    // Told once the window exists, so that the message has an owner.
    if (startFolder.refusal != FolderRefusal::None)
      ShowFolderRefusal(window, kCaption, startFolder);
    exitCode = RunMessageLoop(window);
  }
  // The controls only borrow the font, so it is deleted after the message loop has ended.
  if (font != nullptr) DeleteObject(font);
  CoUninitialize();
  return exitCode;
}
