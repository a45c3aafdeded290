// Pellam's window: one procedure that routes, one handler per message, the state in one record.
#include "pellam_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "base/code_page_windows.h"
#include "base/explorer_select.h"
#include "base/file_names.h"
#include "base/shared_texts.h"
#include "engine/folder_walk.h"
#include "engine/tree_walk.h"
#include "flv/flv_checker.h"
#include "output_names.h"
#include "output_windows.h"
#include "pellam_run.h"
#include "tarvic/file_access_windows.h"
#include "ui/message_loop.h"
#include "ui/ui_font.h"
#include "window_texts.h"

namespace {

// Lists FLV files in a virtual list view, judges each one in the background and repairs or splits
// the selected rows. A listing thread walks the sources and posts rows first, then verdicts; a job
// thread posts progress, result lines and a final done message. Both threads work on copies of
// their input and reach the window through PostMessageA, sharing just two atomic stop flags with
// it, so the rows need no lock. Starting a job ends the listing, and the end of the job starts a
// fresh one. Heap payloads belong to the handler once posted, and a thread must be joined before
// its slot is assigned again.
const char kCaption[] = "Pellam";

// A pointer in lParam changes owner with the post: the sender deletes it only when PostMessageA
// fails, otherwise the handler does.
enum AppMessage : UINT {
  WM_APP_ROWS = WM_APP + 1,  // wParam: generation, lParam: std::vector<FileRow>*
  WM_APP_VERDICT,            // wParam: generation, lParam: VerdictUpdate*
  WM_APP_LISTED,             // wParam: generation
  WM_APP_PROGRESS,           // wParam: per mille of the job
  WM_APP_RESULT,             // lParam: std::string* (Shift-JIS), one line
  WM_APP_JOB_DONE,
};

// Holds the path in two encodings: path feeds the checker and the job, while name and folder go
// unconverted to the ANSI list view.
struct FileRow {
  std::string path;  // UTF-8, what the core is given
  std::string name;  // Shift-JIS, what the list shows
  std::string folder;
  uint64_t size = 0;
  std::string length = "";
  std::string verdict = kVerdictPendingText;
};

// index is the row's place in PellamWindow::rows, which holds because the lister records paths in
// the same order as it adds rows.
struct VerdictUpdate {
  size_t index;
  std::string length;
  std::string verdict;
};

// What the window lists: folders (walked) and files (shown as they are), in Shift-JIS.
struct Sources {
  std::vector<std::string> folders;
  std::vector<std::string> files;
  bool includeSubfolders = true;
};

struct PellamWindow {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  HFONT font = nullptr;
  Sources sources;
  std::vector<FileRow> rows;  // the list view's items; touched by the window's thread only
  // Picks the wording of the status line; it is set when WM_APP_LISTED arrives, which is before
  // the verdicts are in.
  bool listed = false;
  // The background listing: a newer generation makes the older one's messages stale.
  std::thread lister;
  // Set by the window's thread and polled by the lister. StopListing clears it again after the
  // join, because the next lister polls the same flag.
  std::atomic<bool> stopListing{false};
  // Changed by the window's thread alone; the lister carries a copy and stamps it on its messages.
  WPARAM generation = 0;
  // The repair or split job.
  std::thread job;
  // Read by the job thread between files and handed to the engine through JobControl, so it must
  // outlive the job.
  std::atomic<bool> cancel{false};
  // True from StartJob until WM_APP_JOB_DONE is handled; it keeps a second job, a new folder or a
  // drop from starting meanwhile.
  bool busy = false;
};

struct PellamControl {
  int id;
  const char* className;
  const char* caption;
  DWORD style;
  DWORD exStyle;
};

// Creation order is also the tab order. LVS_OWNERDATA means the list stores no text: it knows an
// item count and asks OnNotify for each cell it draws.
const PellamControl kControls[] = {
    {IDC_PELLAM_FOLDER, "Button", kFolderButtonText, WS_TABSTOP | BS_PUSHBUTTON, 0},
    {IDC_PELLAM_PATH, "Static", "", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_PATHELLIPSIS,
     WS_EX_CLIENTEDGE},
    {IDC_PELLAM_LIST, WC_LISTVIEWA, "", WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
     WS_EX_CLIENTEDGE},
    {IDC_PELLAM_REPAIR, "Button", kRepairButtonText, WS_TABSTOP | BS_PUSHBUTTON, 0},
    {IDC_PELLAM_SPLIT, "Button", kSplitButtonText, WS_TABSTOP | BS_PUSHBUTTON, 0},
    {IDC_PELLAM_LIMIT, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0},
    {IDC_PELLAM_PROGRESS, PROGRESS_CLASSA, "", 0, 0},
    {IDC_PELLAM_CANCEL, "Button", kCancelButtonText, WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, 0},
    {IDC_PELLAM_STATUS, "Static", "", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0},
    {IDC_PELLAM_RESULTS, "ListBox", "", WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL,
     WS_EX_CLIENTEDGE},
};

struct PellamColumn {
  const char* title;
  int width;
  int format;
};

// The order is tied to ColumnText, whose case numbers are the indexes in this table.
const PellamColumn kColumns[] = {
    {kNameColumnTitle, 220, LVCFMT_LEFT},    {kFolderColumnTitle, 220, LVCFMT_LEFT},
    {kSizeColumnTitle, 80, LVCFMT_RIGHT},    {kLengthColumnTitle, 70, LVCFMT_RIGHT},
    {kVerdictColumnTitle, 150, LVCFMT_LEFT},
};

constexpr int kMargin = 4;
// Height of one row of controls including its gap: buttons are made kBand - 2 = 24 high.
constexpr int kBand = 26;
constexpr int kButtonWidth = 84;
constexpr int kResultsHeight = 80;

HWND Control(const PellamWindow& state, int id) { return GetDlgItem(state.window, id); }

// ---- the background listing ----

FileRow RowFor(const char* path, uint64_t size) {
  FileRow row;
  row.path = Utf8FromAnsi(path);
  row.name = PathFindFileNameA(path);
  row.folder.assign(path, PathFindFileNameA(path) - path);
  row.size = size;
  return row;
}

// Rows go to the window in batches, so that a folder of thousands fills the list smoothly.
struct RowBatcher {
  HWND window;
  WPARAM generation;
  std::unique_ptr<std::vector<FileRow>> batch{new std::vector<FileRow>};
  void Add(FileRow row) {
    batch->push_back(std::move(row));
    // 200 rows make one message. The remainder stays here until someone calls Send, which
    // ListAndJudge does after the walk.
    if (batch->size() >= 200) Send();
  }
  void Send() {
    // An empty batch posts nothing, so a final Send is harmless after an exact multiple of 200
    // rows.
    if (batch->empty()) return;
    // On success release gives the vector up to OnRows. On failure the batch still owns it, and
    // the reset below frees it.
    if (PostMessageA(window, WM_APP_ROWS, generation, reinterpret_cast<LPARAM>(batch.get())))
      batch.release();
    batch.reset(new std::vector<FileRow>);
  }
};

// Each folder's own recordings go in before those of its subfolders.
void ListOwnRecordings(const char* dir, const WalkRoot& root, const std::atomic<bool>& stop,
                       RowBatcher& batcher, std::vector<std::string>& paths) {
  ForEachEntry(
      dir, "*.*", ListedKinds::Files, root, [&] { return stop.load(); },
      [&](const FolderEntry& entry) {
        // Entries with an empty path or another extension get neither a row nor a path, which
        // keeps the two sequences in step.
        if (entry.path[0] == '\0' || !HasFlvExtension(entry.name)) return;
        batcher.Add(RowFor(entry.path, entry.size));
        // Must stay paired with the Add above: the position in paths is later sent as the row
        // index of the verdict.
        paths.push_back(Utf8FromAnsi(entry.path));
      });
}

uint64_t SizeOfFile(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A file that cannot be queried is still listed, with size 0.
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  // The cast comes before the shift, since shifting a 32-bit DWORD by 32 is undefined. High 1 and
  // low 5 give 4294967301.
  return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The checker's verdict and the length it measured, for the list.
VerdictUpdate Judge(const std::string& path, size_t index) {
  // The dash stays as the length when the file cannot be opened.
  VerdictUpdate update{index, "-", ""};
  FileAccess access = WindowsFileAccess();
  ByteSource source;
  std::string message;
  // A failed open yields a code that VerdictWords translates just like the checker's exit code,
  // and there is then nothing to close.
  int code = access.open(access.context, path, &source, &message);
  if (code != 0) {
    update.verdict = VerdictWords(code);
    return update;
  }
  CheckResult result = CheckFlv(source, CheckOptions());
  access.close(access.context, &source);
  update.verdict = VerdictWords(result.exitCode);
  update.length = LengthText(StreamLengthMs(result));
  return update;
}

// Body of the listing thread. Sources come by value, so the window may change its own while this
// runs; stop is a pointer because the flag has to be shared.
void ListAndJudge(HWND window, WPARAM generation, Sources sources, const std::atomic<bool>* stop) {
  RowBatcher batcher{window, generation};
  std::vector<std::string> paths;
  // Dropped files come before the folders' contents, in rows and paths alike.
  for (const std::string& file : sources.files) {
    batcher.Add(RowFor(file.c_str(), SizeOfFile(file.c_str())));
    paths.push_back(Utf8FromAnsi(file));
  }
  for (const std::string& folder : sources.folders) {
    WalkRoot root;
    // A folder that cannot be prepared is skipped and the remaining ones are still walked.
    if (!PrepareWalkRoot(folder.c_str(), root)) continue;
    WalkTree(
        root.path, root, WalkOrder::FolderFirst, sources.includeSubfolders,
        [&] { return stop->load(); },
        [&](const WalkedFolder& folder) {
          ListOwnRecordings(folder.path, root, *stop, batcher, paths);
        });
  }
  // The last partial batch has to go out before WM_APP_LISTED, so that the final count covers it,
  // and before the first verdict, so that the verdict finds its row.
  batcher.Send();
  PostMessageA(window, WM_APP_LISTED, generation, 0);
  // The flag is looked at between files. A check already under way runs to its end, and whoever
  // joins this thread waits for it.
  for (size_t i = 0; i < paths.size() && !stop->load(); i++) {
    VerdictUpdate* update = new VerdictUpdate(Judge(paths[i], i));
    if (!PostMessageA(window, WM_APP_VERDICT, generation, reinterpret_cast<LPARAM>(update)))
      delete update;
  }
}

// Blocks the window's thread until the lister has ended. That cannot deadlock on the lister's
// messages, as PostMessageA does not wait for them to be handled. Without a running lister it does
// nothing.
void StopListing(PellamWindow& state) {
  state.stopListing = true;
  if (state.lister.joinable()) state.lister.join();
  state.stopListing = false;
}

void ShowStatus(PellamWindow& state) {
  char text[128];
  std::snprintf(text, sizeof text, state.listed ? kListedCountFormat : kListingCountFormat,
                static_cast<unsigned>(state.rows.size()));
  SetWindowTextA(Control(state, IDC_PELLAM_STATUS), text);
}

// Rebuilds the list from state.sources. Messages the old lister left in the queue outlive its
// join; raising the generation is what makes the handlers drop them.
void StartListing(PellamWindow& state) {
  StopListing(state);
  state.generation++;
  state.rows.clear();
  state.listed = false;
  // The count must fall along with the rows, or the list would ask for items that are gone.
  ListView_SetItemCount(Control(state, IDC_PELLAM_LIST), 0);
  // Only the first folder is shown, even when several were dropped; a drop of files alone leaves
  // the field blank.
  std::string shown = state.sources.folders.empty() ? "" : state.sources.folders.front();
  SetWindowTextA(Control(state, IDC_PELLAM_PATH), shown.c_str());
  ShowStatus(state);
  // The old thread was joined above; assigning over a joinable std::thread would end the program.
  state.lister =
      std::thread(ListAndJudge, state.window, state.generation, state.sources, &state.stopListing);
}

// ---- the job ----

struct JobRequest {
  bool split = false;
  SplitLimit limit;
  std::vector<FileRow> rows;
};

// Lets the per-file progress callback compute a share of the whole job.
struct JobProgress {
  HWND window;
  size_t index;
  size_t count;
};

// Each file counts as an equal share whatever its size. With four files, the second (index 1) half
// done gives 1000 * 1.5 / 4 = 375. A total of 0 counts as a finished file, which avoids dividing
// by zero.
void PostJobProgress(void* context, uint64_t done, uint64_t total) {
  JobProgress* progress = static_cast<JobProgress*>(context);
  double part = total > 0 ? double(done) / double(total) : 1.0;
  WPARAM permille =
      static_cast<WPARAM>(1000.0 * (progress->index + part) / double(progress->count));
  PostMessageA(progress->window, WM_APP_PROGRESS, permille, 0);
}

void PostResult(HWND window, const std::string& line) {
  std::string* text = new std::string(line);
  if (!PostMessageA(window, WM_APP_RESULT, 0, reinterpret_cast<LPARAM>(text))) delete text;
}

// Builds Shift-JIS text throughout: the row's name already is, and the output paths, which are
// UTF-8, are cut to their names and converted.
std::string ResultLine(const FileRow& row, const JobResult& result) {
  std::string line = row.name + ": " + JapaneseText(result.outcome);
  for (const std::string& output : result.outputs)
    line += kOutputArrowText + AnsiFromUtf8(NameOf(output));
  return line + JapaneseCounts(result);
}

// Body of the job thread. Files are handled one after another, and each one started leaves a
// result line, whatever its outcome. The same cancel flag stops this loop and is given to the
// engine for the file in progress.
void RunJob(HWND window, JobRequest request, const std::atomic<bool>* cancel) {
  Files files{WindowsFileAccess(), WindowsOutputAccess()};
  for (size_t i = 0; i < request.rows.size() && !cancel->load(); i++) {
    const FileRow& row = request.rows[i];
    JobProgress progress{window, i, request.rows.size()};
    JobControl control;
    control.cancel = cancel;
    // progress lives on this thread's stack for one pass of the loop, so the pointer is valid only
    // during the call below.
    control.context = &progress;
    control.progress = PostJobProgress;
    JobResult result = request.split
                           ? SplitFile(row.path, request.limit, FolderOf(row.path), files, control)
                           : RepairFile(row.path, RepairedPathFor(row.path), files, control);
    PostResult(window, ResultLine(row, result));
  }
  // Posted last. Messages posted from one thread to one window keep their order, so the result
  // lines are shown before the job is closed.
  PostMessageA(window, WM_APP_JOB_DONE, 0, 0);
}

// The cancel button is the mirror of the others: usable only while a job runs. Dropping files is
// switched off for the same time.
void EnableForJob(PellamWindow& state, bool busy) {
  for (int id : {IDC_PELLAM_FOLDER, IDC_PELLAM_REPAIR, IDC_PELLAM_SPLIT, IDC_PELLAM_LIMIT}) {
    EnableWindow(Control(state, id), !busy);
  }
  EnableWindow(Control(state, IDC_PELLAM_CANCEL), busy);
  DragAcceptFiles(state.window, !busy);
}

// Returns copies, because the job outlives these rows. The search starts at -1 so that item 0 is
// included.
std::vector<FileRow> SelectedRows(const PellamWindow& state) {
  std::vector<FileRow> rows;
  HWND list = Control(state, IDC_PELLAM_LIST);
  for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0;
       i = ListView_GetNextItem(list, i, LVNI_SELECTED)) {
    if (static_cast<size_t>(i) < state.rows.size()) rows.push_back(state.rows[i]);
  }
  return rows;
}

void StartJob(PellamWindow& state, bool split) {
  if (state.busy) return;
  JobRequest request;
  request.split = split;
  request.rows = SelectedRows(state);
  if (request.rows.empty()) {
    MessageBoxA(state.window, kNoFileChosenText, kCaption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The combo is filled in table order and is unsorted, so its selection is an index into
  // kSplitChoices. No selection gives CB_ERR, which is negative and falls back to the default.
  LRESULT choice = SendMessageA(Control(state, IDC_PELLAM_LIMIT), CB_GETCURSEL, 0, 0);
  if (choice < 0 || static_cast<size_t>(choice) >= kSplitChoiceCount) choice = kDefaultSplitChoice;
  request.limit = kSplitChoices[choice].limit;
  // The listing reads the same files; it stops so that the job has the disk to itself.
  StopListing(state);
  if (state.job.joinable()) state.job.join();
  state.busy = true;
  // Cleared before the thread starts, or a cancel from the previous job would stop this one at its
  // first file.
  state.cancel = false;
  EnableForJob(state, true);
  SendMessageA(Control(state, IDC_PELLAM_PROGRESS), PBM_SETPOS, 0, 0);
  state.job = std::thread(RunJob, state.window, std::move(request), &state.cancel);
}

// ---- folder choice and drops ----

void ShowFolder(PellamWindow& state, const std::string& folder, bool includeSubfolders) {
  // A fresh record drops files and folders left over from an earlier drop.
  state.sources = Sources();
  state.sources.folders.push_back(folder);
  state.sources.includeSubfolders = includeSubfolders;
  StartListing(state);
}

void ChooseFolder(PellamWindow& state) {
  BROWSEINFOA browse = {};
  browse.hwndOwner = state.window;
  browse.lpszTitle = kFolderDialogTitle;
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&browse);
  // A null item means the dialog was cancelled; the current list then stays.
  if (item == nullptr) return;
  // Read wide: SHGetPathFromIDListA best-fits a name, and the best fit names another folder.
  TakenFolder folder = TakeChosenFolder(item);
  // The shell allocated the item list and the caller must free it, which is done once the path has
  // been read from it.
  CoTaskMemFree(item);
  if (folder.refusal != FolderRefusal::None) {
    ShowFolderRefusal(state.window, kCaption, folder);
  } else if (folder.path[0] != '\0') {
    ShowFolder(state, folder.path, true);
  }
}

// Dropped folders are walked with their subfolders; dropped files are shown as they are. Names are
// read wide and taken only when exact; the first one refused is said once the drop is read.
Sources DroppedSources(HDROP drop, TakenFolder& refused) {
  Sources sources;
  // The index 0xFFFFFFFF asks DragQueryFileW for the number of items instead of a name.
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; i++) {
    TakenFolder item = TakeDroppedItem(drop, i);
    // Only the first refusal is kept, so a drop with several shows one box.
    if (item.refusal != FolderRefusal::None && refused.refusal == FolderRefusal::None)
      refused = item;
    const char* path = item.path;
    if (path[0] == '\0') continue;
    // The directory test comes first, so a folder named "x.flv" is walked and not taken for a
    // recording. Other files are passed over silently.
    if (PathIsDirectoryA(path)) {
      sources.folders.push_back(path);
    } else if (HasFlvExtension(path)) {
      sources.files.push_back(path);
    }
  }
  return sources;
}

// ---- creation and layout ----

void AddColumns(HWND list) {
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  for (size_t i = 0; i < sizeof kColumns / sizeof kColumns[0]; i++) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // The cast is needed because LVCOLUMNA serves reading and writing alike; inserting a column
    // only reads the text.
    column.pszText = const_cast<char*>(kColumns[i].title);
    column.cx = kColumns[i].width;
    column.fmt = kColumns[i].format;
    ListView_InsertColumn(list, static_cast<int>(i), &column);
  }
}

void FillSplitChoices(HWND combo) {
  for (const SplitChoice& choice : kSplitChoices)
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.text));
  SendMessageA(combo, CB_SETCURSEL, kDefaultSplitChoice, 0);
}

void CreateControls(PellamWindow& state) {
  for (const PellamControl& description : kControls) {
    // Size and position are placeholders: the WM_SIZE that follows creation runs OnSize. For a
    // child window the menu argument carries the control id that Control looks up.
    HWND control = CreateWindowExA(
        description.exStyle, description.className, description.caption,
        WS_CHILD | WS_VISIBLE | description.style, 0, 0, 10, 10, state.window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(description.id)), state.instance, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  }
  AddColumns(Control(state, IDC_PELLAM_LIST));
  FillSplitChoices(Control(state, IDC_PELLAM_LIMIT));
  // The range matches the per mille values of PostJobProgress and the 1000 that OnJobDone sets.
  SendMessageA(Control(state, IDC_PELLAM_PROGRESS), PBM_SETRANGE32, 0, 1000);
}

void Place(const PellamWindow& state, int id, int x, int y, int width, int height) {
  // In a very small window the layout sums go negative; they are clamped to zero.
  MoveWindow(Control(state, id), x, y, width > 0 ? width : 0, height > 0 ? height : 0, TRUE);
}

// Lays out a top row, the list, a button row and the results, with the list taking the spare
// height. In a client area 481 high, bottomRow is 481 - 4 - 80 - 26 = 371, and the list runs from
// 30 for 337 pixels, ending 4 above the buttons.
LRESULT OnSize(PellamWindow& state, int width, int height) {
  int top = kMargin;
  Place(state, IDC_PELLAM_FOLDER, kMargin, top, kButtonWidth, kBand - 2);
  Place(state, IDC_PELLAM_STATUS, width - kMargin - 160, top, 160, kBand - 2);
  Place(state, IDC_PELLAM_PATH, 2 * kMargin + kButtonWidth, top,
        width - 4 * kMargin - kButtonWidth - 160, kBand - 2);
  int bottomRow = height - kMargin - kResultsHeight - kBand;
  Place(state, IDC_PELLAM_LIST, kMargin, top + kBand, width - 2 * kMargin,
        bottomRow - top - kBand - kMargin);
  int x = kMargin;
  Place(state, IDC_PELLAM_REPAIR, x, bottomRow, kButtonWidth, kBand - 2);
  x += kButtonWidth + kMargin;
  Place(state, IDC_PELLAM_SPLIT, x, bottomRow, kButtonWidth, kBand - 2);
  x += kButtonWidth + kMargin;
  // For a drop-down combo the height includes the opened list, hence 200 in a row of 26.
  Place(state, IDC_PELLAM_LIMIT, x, bottomRow, 100, 200);
  x += 100 + kMargin;
  Place(state, IDC_PELLAM_PROGRESS, x, bottomRow + 3, width - x - 2 * kMargin - kButtonWidth,
        kBand - 8);
  Place(state, IDC_PELLAM_CANCEL, width - kMargin - kButtonWidth, bottomRow, kButtonWidth,
        kBand - 2);
  Place(state, IDC_PELLAM_RESULTS, kMargin, bottomRow + kBand, width - 2 * kMargin, kResultsHeight);
  return 0;
}

// ---- message handlers ----

LRESULT OnCreate(PellamWindow& state) {
  CreateControls(state);
  if (!state.sources.folders.empty()) StartListing(state);
  ShowStatus(state);
  return 0;
}

LRESULT OnRows(PellamWindow& state, WPARAM generation, std::vector<FileRow>* batch) {
  // Ownership is taken before the generation test, so a stale batch is freed as well.
  std::unique_ptr<std::vector<FileRow>> owned(batch);
  if (generation != state.generation) return 0;
  for (FileRow& row : *owned) state.rows.push_back(std::move(row));
  // The flags keep the scroll position and avoid repainting the whole list for each batch.
  ListView_SetItemCountEx(Control(state, IDC_PELLAM_LIST), static_cast<int>(state.rows.size()),
                          LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  ShowStatus(state);
  return 0;
}

LRESULT OnVerdict(PellamWindow& state, WPARAM generation, VerdictUpdate* update) {
  std::unique_ptr<VerdictUpdate> owned(update);
  // The index is checked as well as the generation, because it is used directly on rows.
  if (generation != state.generation || owned->index >= state.rows.size()) return 0;
  state.rows[owned->index].verdict = owned->verdict;
  state.rows[owned->index].length = owned->length;
  // The list holds no text of its own, so the changed row has to be redrawn to ask for it again.
  ListView_RedrawItems(Control(state, IDC_PELLAM_LIST), static_cast<int>(owned->index),
                       static_cast<int>(owned->index));
  return 0;
}

LRESULT OnListed(PellamWindow& state, WPARAM generation) {
  if (generation != state.generation) return 0;
  state.listed = true;
  ShowStatus(state);
  return 0;
}

LRESULT OnResult(PellamWindow& state, std::string* line) {
  std::unique_ptr<std::string> owned(line);
  HWND results = Control(state, IDC_PELLAM_RESULTS);
  LRESULT index = SendMessageA(results, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(owned->c_str()));
  // Scrolls to the new line, so the latest result is in view.
  SendMessageA(results, LB_SETTOPINDEX, index, 0);
  return 0;
}

LRESULT OnJobDone(PellamWindow& state) {
  // The done message is the thread's last act, so this join is short.
  if (state.job.joinable()) state.job.join();
  state.busy = false;
  EnableForJob(state, false);
  SendMessageA(Control(state, IDC_PELLAM_PROGRESS), PBM_SETPOS, 1000, 0);
  // New files beside the old ones: the list shows them too.
  StartListing(state);
  return 0;
}

// The pointer lives as long as the row and scratch do. Only the size is formatted on demand and
// needs scratch; the other columns point into the row.
const char* ColumnText(const FileRow& row, int column, std::string& scratch) {
  switch (column) {
    case 0: return row.name.c_str();
    case 1: return row.folder.c_str();
    case 2: scratch = SizeText(row.size); return scratch.c_str();
    case 3: return row.length.c_str();
    default: return row.verdict.c_str();
  }
}

// Explorer opens the row's folder with its file selected; the path goes as one quoted argument.
void ShowInFolder(const FileRow& row) {
  std::string parameters = ExplorerSelectParameters(row.path);
  if (parameters.empty()) return;
  ShellExecuteW(nullptr, L"open", L"explorer.exe", WideFromUtf8(parameters).c_str(), nullptr,
                SW_SHOWNORMAL);
}

LRESULT OnListDoubleClick(PellamWindow& state, NMITEMACTIVATE* activate) {
  // A double click on the empty part of the list arrives with item -1.
  if (activate->iItem >= 0 && static_cast<size_t>(activate->iItem) < state.rows.size())
    ShowInFolder(state.rows[activate->iItem]);
  return 0;
}

LRESULT OnNotify(PellamWindow& state, NMHDR* header) {
  if (header->idFrom != IDC_PELLAM_LIST) return 0;
  if (header->code == NM_DBLCLK)
    return OnListDoubleClick(state, reinterpret_cast<NMITEMACTIVATE*>(header));
  if (header->code != LVN_GETDISPINFOA) return 0;
  NMLVDISPINFOA* info = reinterpret_cast<NMLVDISPINFOA*>(header);
  // The list may ask for other things than text, and the row number is checked before it is used
  // on rows.
  if (!(info->item.mask & LVIF_TEXT) || info->item.iItem < 0 ||
      static_cast<size_t>(info->item.iItem) >= state.rows.size()) {
    return 0;
  }
  std::string scratch;
  const char* text = ColumnText(state.rows[info->item.iItem], info->item.iSubItem, scratch);
  // Copies into the control's own buffer, cutting the text to cchTextMax with its terminator, so
  // scratch may go out of scope.
  lstrcpynA(info->item.pszText, text, info->item.cchTextMax);
  return 0;
}

LRESULT OnCommand(PellamWindow& state, int id) {
  switch (id) {
    case IDC_PELLAM_FOLDER:
      if (!state.busy) ChooseFolder(state);
      break;
    case IDC_PELLAM_REPAIR: StartJob(state, false); break;
    case IDC_PELLAM_SPLIT: StartJob(state, true); break;
    // Only raises the flag. The buttons stay as they are until the job thread has wound down and
    // WM_APP_JOB_DONE arrives.
    case IDC_PELLAM_CANCEL: state.cancel = true; break;
    default: break;
  }
  return 0;
}

LRESULT OnDropFiles(PellamWindow& state, HDROP drop) {
  TakenFolder refused = TakeFolder(L"");
  Sources sources = DroppedSources(drop, refused);
  // The names have been copied into sources by now. The handle is released before the busy test,
  // so that an ignored drop frees it too.
  DragFinish(drop);
  if (refused.refusal != FolderRefusal::None) ShowFolderRefusal(state.window, kCaption, refused);
  // Disabling drops at the start of a job does not recall a drop message already queued, so busy
  // is tested here. A drop with nothing usable keeps the current list.
  if (state.busy || (sources.folders.empty() && sources.files.empty())) return 0;
  state.sources = sources;
  StartListing(state);
  return 0;
}

// Cancel is set first, so the job can wind down while the lister is being joined. Both threads
// must have ended here, since they use flags inside the record and a joinable std::thread must not
// be destroyed at exit.
LRESULT OnDestroy(PellamWindow& state) {
  state.cancel = true;
  StopListing(state);
  if (state.job.joinable()) state.job.join();
  PostQuitMessage(0);
  return 0;
}

LRESULT CALLBACK PellamWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The record arrives through CreateWindowExA's last argument. The window handle is stored now
  // because WM_CREATE already needs it to make and find the controls.
  if (message == WM_NCCREATE) {
    PellamWindow* created =
        static_cast<PellamWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    created->window = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  PellamWindow* state = reinterpret_cast<PellamWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when no record is attached
  // yet.
  if (state == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: return OnCreate(*state);
    case WM_SIZE: return OnSize(*state, LOWORD(lParam), HIWORD(lParam));
    case WM_COMMAND: return OnCommand(*state, LOWORD(wParam));
    case WM_NOTIFY: return OnNotify(*state, reinterpret_cast<NMHDR*>(lParam));
    case WM_DROPFILES: return OnDropFiles(*state, reinterpret_cast<HDROP>(wParam));
    case WM_APP_ROWS:
      return OnRows(*state, wParam, reinterpret_cast<std::vector<FileRow>*>(lParam));
    case WM_APP_VERDICT: return OnVerdict(*state, wParam, reinterpret_cast<VerdictUpdate*>(lParam));
    case WM_APP_LISTED: return OnListed(*state, wParam);
    case WM_APP_PROGRESS:
      // Progress carries no generation: one job runs at a time, and its done message follows its
      // last progress message.
      SendMessageA(Control(*state, IDC_PELLAM_PROGRESS), PBM_SETPOS, wParam, 0);
      return 0;
    case WM_APP_RESULT: return OnResult(*state, reinterpret_cast<std::string*>(lParam));
    case WM_APP_JOB_DONE: return OnJobDone(*state);
    case WM_DESTROY: return OnDestroy(*state);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool RegisterPellamClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = PellamWndProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = static_cast<HCURSOR>(
      LoadImageA(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  windowClass.hIcon = static_cast<HICON>(
      LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  // A system colour index plus one is the Windows convention for naming a class background without
  // creating a brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kPellamWindowClass;
  return RegisterClassExA(&windowClass) != 0;
}

}  // namespace

int RunPellamWindow(HINSTANCE instance, const TakenFolder& folder, bool includeSubfolders) {
  // Registers the list view and progress bar classes, which must exist before WM_CREATE makes
  // those controls.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  // The folder dialog's new style needs COM on this thread. Both ways out below undo it.
  CoInitialize(nullptr);
  // The job and listing threads use the record until the window is gone; it lives as long as the
  // process.
  static PellamWindow state;
  state.instance = instance;
  state.font = CreateUiFont();
  // An empty path leaves the sources empty, and OnCreate then starts no listing.
  if (folder.path[0] != '\0') {
    state.sources.folders.push_back(folder.path);
    state.sources.includeSubfolders = includeSubfolders;
  }
  HWND window = nullptr;
  if (RegisterPellamClass(instance)) {
    window = CreateWindowExA(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kPellamWindowClass, kCaption,
                             WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 520, nullptr,
                             nullptr, instance, &state);
  }
  if (window == nullptr) {
    MessageBoxA(nullptr, kWindowNotCreatedText, kCaption, MB_OK);
    CoUninitialize();
    return -1;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  // Said after the window is shown, so that the box has a visible owner.
  if (folder.refusal != FolderRefusal::None) ShowFolderRefusal(window, kCaption, folder);
  int exitCode = RunMessageLoop(window);
  // The controls used this font without owning it; it is deleted once the loop has ended and they
  // are gone.
  if (state.font != nullptr) DeleteObject(state.font);
  CoUninitialize();
  return exitCode;
}
