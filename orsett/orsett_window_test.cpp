// Orsett's window under Wine with real folders, a real list view and Wine's real recycle bin.
#include "orsett_window.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "flv/flv_test_writer.h"
#include "listing_windows.h"
#include "norvane_version.h"
#include "orsett_resource.h"
#include "orsett_window_texts.h"
#include "testing/engine_test_tree.h"
#include "testing/job_test_window.h"
#include "testing/start_folder_tree.h"
#include "testing/win_test_support.h"
#include "ui/tool_launch.h"

namespace {

// Bytes of a given size that differ from seed to seed.
std::string Content(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345;
    byte = static_cast<char>('a' + (state >> 24) % 26);
  }
  return bytes;
}

const ULONGLONG kOlder = 130000000000000000ull;
const ULONGLONG kNewer = 130000000100000000ull;

// One group: an old original, a newer copy and an interrupted copy; and a file alone.
struct SampleTree {
  TempFolder folder;
  std::string original = folder / "rec\\clip.flv";
  std::string copy = folder / "backup\\clip copy.flv";
  std::string cut = folder / "backup\\clip cut.flv";
  std::string alone = folder / "rec\\other.flv";
  std::string video = Content(30000, 1);
  SampleTree() {
    MakeFolders(folder / "rec");
    MakeFolders(folder / "backup");
    WriteTextFile(original, video);
    WriteTextFile(copy, video);
    WriteTextFile(cut, video.substr(0, 12345));
    WriteTextFile(alone, Content(30000, 2));
    SetWriteTime(original, kOlder);
    SetWriteTime(copy, kNewer);
  }
};

struct Row {
  std::string path;
  std::string kind;
  bool checked;
};

std::string CellText(HWND list, int item, int column) {
  char text[600] = {};
  LVITEMA cell = {};
  cell.iSubItem = column;
  cell.pszText = text;
  cell.cchTextMax = sizeof(text);
  SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&cell));
  return text;
}

// Dialogs of the calling thread answered from a timer, which runs inside their modal loops too.
DialogAnswerer* currentAnswerer = nullptr;
void CALLBACK AnswerDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (currentAnswerer != nullptr) currentAnswerer->Tick();
}

// Drives a window made in the test's own thread with the messages a user's clicks send.
class WindowDriver : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(RegisterOrsettClass(GetModuleHandleA(nullptr))); }
  void TearDown() override {
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  void Open(const std::string& folder) {
    window_ = CreateOrsettWindow(GetModuleHandleA(nullptr), nullptr, folder.c_str(), true);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return SendMessageA(window_, WM_ORSETT_SCANNING, 0, 0) == 0; }));
  }
  HWND List() const { return GetDlgItem(window_, IDC_ORSETT_LIST); }
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    int count = static_cast<int>(SendMessageA(List(), LVM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count; item++) {
      UINT state =
          static_cast<UINT>(SendMessageA(List(), LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK));
      rows.push_back({CellText(List(), item, kColumnPath), CellText(List(), item, kColumnKind),
                      (state >> 12) == 2});
    }
    return rows;
  }
  int ItemOf(const std::string& path) const {
    std::vector<Row> rows = Rows();
    for (size_t i = 0; i < rows.size(); i++) {
      if (rows[i].path == path) return static_cast<int>(i);
    }
    return -1;
  }
  // As a click on the check box does it: the list view tells the window.
  void SetChecked(const std::string& path, bool checked) {
    LVITEMA state = {};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageA(List(), LVM_SETITEMSTATE, ItemOf(path), reinterpret_cast<LPARAM>(&state));
  }
  // As Explorer drops a folder on the window.
  void DropFolder(const std::string& folder) {
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + folder.size() + 2);
    DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), folder.c_str(), folder.size());
    GlobalUnlock(memory);
    SendMessageA(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory),
                 0);  // the window frees it
  }
  std::string Summary() const {
    char text[400] = {};
    GetDlgItemTextA(window_, IDC_ORSETT_SUMMARY, text, sizeof(text));
    return text;
  }
  // Presses the move button; answer decides each box shown meanwhile.
  std::vector<DialogAnswerer::Seen> PressMove(
      std::function<int(const DialogAnswerer::Seen&)> answer) {
    DialogAnswerer answerer(std::move(answer));
    currentAnswerer = &answerer;
    UINT_PTR timer = SetTimer(nullptr, 0, 30, AnswerDialogs);
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_ORSETT_MOVE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window_, IDC_ORSETT_MOVE)));
    KillTimer(nullptr, timer);
    currentAnswerer = nullptr;
    return answerer.seen();
  }

  HWND window_ = nullptr;
};

class OrsettWindowTest : public WindowDriver {
 protected:
  void SetUp() override {
    WindowDriver::SetUp();
    ASSERT_TRUE(MakeRecycleBin());
    EmptyTrash();
  }
};

// Run with XDG_DATA_HOME naming a folder that nobody creates.
using OrsettNoRecycleBinTest = WindowDriver;

TEST_F(OrsettWindowTest, ShowsTheGroupWithTheOldestKeptAndMovesTheRest) {
  SampleTree tree;
  Open(tree.folder.path());
  std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].path, tree.copy);
  EXPECT_TRUE(rows[0].checked);
  EXPECT_EQ(rows[1].path, tree.original);
  EXPECT_FALSE(rows[1].checked) << "the oldest is kept";
  EXPECT_EQ(rows[2].path, tree.cut);
  EXPECT_EQ(rows[2].kind, "不完全なコピー");
  EXPECT_TRUE(rows[2].checked);
  EXPECT_EQ(Summary().rfind("重複 1 グループ、不完全なコピー 1 件", 0), 0u) << Summary();

  std::vector<DialogAnswerer::Seen> seen =
      PressMove([](const DialogAnswerer::Seen&) { return IDYES; });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].caption, "Orsett");
  EXPECT_EQ(seen[0].text, "2 個のファイルをごみ箱へ移動しますか？");
  EXPECT_EQ(TrashedNames(), (std::vector<std::string>{"clip copy.flv", "clip cut.flv"}));
  EXPECT_EQ(ReadTextFile(tree.original), tree.video);
  EXPECT_EQ(ReadTextFile(tree.alone), Content(30000, 2));
  EXPECT_FALSE(PathExists(tree.copy));
  EXPECT_EQ(Summary(), "移動 2 件、変更されたため残した 0 件、移動できなかった 0 件");
}

TEST_F(OrsettWindowTest, NoLeavesEverythingAndOtherRulesKeepOtherFiles) {
  SampleTree tree;
  Open(tree.folder.path());
  SendMessageA(GetDlgItem(window_, IDC_ORSETT_KEEP_RULE), CB_SETCURSEL, 1, 0);  // the newest
  SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_ORSETT_KEEP_RULE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(window_, IDC_ORSETT_KEEP_RULE)));
  EXPECT_FALSE(Rows()[ItemOf(tree.copy)].checked);
  EXPECT_TRUE(Rows()[ItemOf(tree.original)].checked);
  std::vector<DialogAnswerer::Seen> seen =
      PressMove([](const DialogAnswerer::Seen&) { return IDNO; });
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(TrashedNames().empty());
  EXPECT_TRUE(PathExists(tree.original) && PathExists(tree.copy) && PathExists(tree.cut));
}

TEST_F(OrsettWindowTest, AFileChangedSinceTheScanIsLeftAndShown) {
  SampleTree tree;
  Open(tree.folder.path());
  WriteTextFile(tree.copy, tree.video + "more");  // the recorder wrote on
  PressMove([](const DialogAnswerer::Seen&) { return IDYES; });
  EXPECT_EQ(TrashedNames(), (std::vector<std::string>{"clip cut.flv"}));
  EXPECT_EQ(ReadTextFile(tree.copy), tree.video + "more");
  EXPECT_EQ(CellText(List(), ItemOf(tree.copy), kColumnResult), "変更されたため残しました");
  EXPECT_EQ(Summary(), "移動 1 件、変更されたため残した 1 件、移動できなかった 0 件");
}

TEST_F(OrsettWindowTest, AGroupWithNothingKeptIsRefused) {
  SampleTree tree;
  Open(tree.folder.path());
  SetChecked(tree.original, true);
  std::vector<DialogAnswerer::Seen> seen =
      PressMove([](const DialogAnswerer::Seen&) { return IDOK; });
  ASSERT_EQ(seen.size(), 1u) << "no question about moving is asked";
  EXPECT_EQ(seen[0].text,
            "グループ 1 はすべてにチェックが付いています。少なくとも1つ残してください。");
  EXPECT_TRUE(TrashedNames().empty());
  EXPECT_TRUE(PathExists(tree.original) && PathExists(tree.copy) && PathExists(tree.cut));
  // Keeping the copy instead is fine: the original goes.
  SetChecked(tree.copy, false);
  PressMove([](const DialogAnswerer::Seen&) { return IDYES; });
  EXPECT_EQ(TrashedNames(), (std::vector<std::string>{"clip cut.flv", "clip.flv"}));
  EXPECT_EQ(ReadTextFile(tree.copy), tree.video);
}

// A recording and the copies a user keeps after fixing its seeking, from the media fixtures.
struct MediaTree {
  TempFolder folder;
  std::string original = folder / "rec\\rec.flv";
  std::string yamdi = folder / "rec\\rec_yamdi.flv";
  std::string flvmeta = folder / "fixed\\rec_flvmeta.flv";
  std::string half = folder / "fixed\\first_half.flv";
  std::string other = folder / "rec\\reencoded.flv";
  static std::string Fixture(const char* name) {
    Bytes bytes = ReadFixture(ORSETT_MEDIA_FIXTURES, name);
    return std::string(bytes.begin(), bytes.end());
  }
  MediaTree() {
    MakeFolders(folder / "rec");
    MakeFolders(folder / "fixed");
    WriteTextFile(original, Fixture("rec.flv"));
    WriteTextFile(yamdi, Fixture("rec_yamdi.flv"));
    WriteTextFile(flvmeta, Fixture("rec_flvmeta.flv"));
    WriteTextFile(half, Fixture("first_half.flv"));
    WriteTextFile(other, Fixture("reencoded.flv"));
    // The copies are newer than the recording: only the keyframe index keeps one of them.
    SetWriteTime(original, kNewer + 100000000ull);
    SetWriteTime(yamdi, kOlder);
    SetWriteTime(flvmeta, kNewer);
  }
};

TEST_F(OrsettWindowTest, TheSameRecordingKeepsTheCopyWithAKeyframeIndex) {
  MediaTree tree;
  Open(tree.folder.path());
  HWND media = GetDlgItem(window_, IDC_ORSETT_MEDIA);
  char label[100] = {};
  GetWindowTextA(media, label, sizeof(label));
  EXPECT_STREQ(label, "メタデータ違いの同じ録画もまとめる");
  EXPECT_EQ(SendMessageA(media, BM_GETCHECK, 0, 0), BST_CHECKED) << "on by default";
  std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(CellText(List(), 0, kColumnGroup), "1 メタデータ違い");
  std::string kept;
  for (const Row& row : rows) {
    EXPECT_NE(row.path, tree.other);
    if (!row.checked) kept = row.path;
  }
  EXPECT_TRUE(kept == tree.yamdi || kept == tree.flvmeta) << kept;
  EXPECT_EQ(rows[ItemOf(kept)].kind, "完全・索引あり");
  EXPECT_EQ(rows[ItemOf(tree.original)].kind, "完全");
  EXPECT_EQ(rows[ItemOf(tree.half)].kind, "不完全なコピー");
  EXPECT_TRUE(rows[ItemOf(tree.original)].checked);
  EXPECT_TRUE(rows[ItemOf(tree.half)].checked);
  EXPECT_EQ(Summary().rfind("重複 0 グループ、不完全なコピー 1 件、メタデータ違い 1 グループ", 0),
            0u)
      << Summary();

  // The recording's audio rewritten since, its size and time put back: it stays, the rest go.
  std::string changed = MediaTree::Fixture("one_audio_frame_changed.flv");
  ASSERT_EQ(changed.size(), MediaTree::Fixture("rec.flv").size());
  WriteTextFile(tree.original, changed);
  SetWriteTime(tree.original, kNewer + 100000000ull);
  PressMove([](const DialogAnswerer::Seen&) { return IDYES; });
  std::vector<std::string> expected = {"first_half.flv",
                                       kept == tree.yamdi ? "rec_flvmeta.flv" : "rec_yamdi.flv"};
  EXPECT_EQ(TrashedNames(), expected);
  EXPECT_TRUE(PathExists(kept));
  EXPECT_EQ(ReadTextFile(tree.original), changed);
  EXPECT_EQ(CellText(List(), ItemOf(tree.original), kColumnResult), "変更されたため残しました");
}

TEST_F(OrsettWindowTest, WithoutTheMediaBoxOnlyBytesMakeAGroup) {
  MediaTree tree;
  Open("");
  SendMessageA(GetDlgItem(window_, IDC_ORSETT_MEDIA), BM_SETCHECK, BST_UNCHECKED, 0);
  WriteTextFile(tree.folder / "rec\\twin.flv", MediaTree::Fixture("rec.flv"));
  DropFolder(tree.folder.path());
  ASSERT_TRUE(PumpUntil(
      [&] { return SendMessageA(window_, WM_ORSETT_SCANNING, 0, 0) == 0 && !Rows().empty(); }));
  std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].path, tree.original);
  EXPECT_EQ(CellText(List(), 0, kColumnGroup), "1 同じ中身");
  EXPECT_EQ(Summary().rfind("重複 1 グループ、不完全なコピー 0 件、読めないもの", 0), 0u)
      << Summary();
}

// Replaces path with a Linux link to target (a file or folder), as a hostile disk can.
bool ReplaceWithLink(const std::string& path, const std::string& target) {
  return RunUnixShellScript("rm -rf -- '" + UnixPath(path) + "' && ln -s -- '" + UnixPath(target) +
                            "' '" + UnixPath(path) + "'");
}

// Outside the chosen folder: files with the group's very bytes and times, which a link may lead
// to.
struct OutsideTwins {
  TempFolder folder;
  std::string copy = folder / "clip copy.flv";
  std::string backup = folder / "backup";
  explicit OutsideTwins(const SampleTree& tree) {
    MakeFolders(backup);
    WriteTextFile(copy, tree.video);
    SetWriteTime(copy, kNewer);
    WriteTextFile(backup + "\\clip copy.flv", tree.video);
    SetWriteTime(backup + "\\clip copy.flv", kNewer);
    WriteTextFile(backup + "\\clip cut.flv", tree.video.substr(0, 12345));
  }
};

// After the scan and before the move, the group changes: the kept original or a checked copy.
// Only what is still the file compared, inside the folder, with the kept file's bytes, goes.
TEST_F(OrsettWindowTest, OnlyWhatIsStillTheComparedFileWithTheKeptBytesMoves) {
  const char* const kKeptChanged = "残すファイルが変わったため残しました";
  const char* const kKeptDiffers = "残すファイルと中身が合わないため残しました";
  const char* const kChanged = "変更されたため残しました";
  const char* const kMoved = "ごみ箱へ移動しました";
  const char* const kGroupLeft = "、残すファイルを確かめられず手を付けなかったグループ 1 件";
  const struct {
    const char* name;
    std::function<void(SampleTree&, OutsideTwins&)> change;
    std::vector<std::string> trashed;  // names in the bin afterwards
    std::vector<std::string> gone;     // relative paths the tree no longer holds
    const char* copyResult;
    const char* cutResult;
    std::string summary;
  } cases[] = {
      {"kept file deleted",
       [](SampleTree& tree, OutsideTwins&) { DeleteFileA(tree.original.c_str()); },
       {},
       {},
       kKeptChanged,
       kKeptChanged,
       std::string("移動 0 件、変更されたため残した 0 件、移動できなかった 0 件") + kGroupLeft},
      {"kept file rewritten, size and time put back",
       [](SampleTree& tree, OutsideTwins&) {
         WriteTextFile(tree.original, Content(30000, 9));
         SetWriteTime(tree.original, kOlder);
       },
       {},
       {},
       kKeptDiffers,
       kKeptDiffers,
       std::string("移動 0 件、変更されたため残した 0 件、移動できなかった 0 件") + kGroupLeft},
      {"kept file made a link to its twin outside",
       [](SampleTree& tree, OutsideTwins& outside) {
         ReplaceWithLink(tree.original, outside.copy);
       },
       {},
       {},
       kKeptChanged,
       kKeptChanged,
       std::string("移動 0 件、変更されたため残した 0 件、移動できなかった 0 件") + kGroupLeft},
      {"checked copy rewritten, size and time put back",
       [](SampleTree& tree, OutsideTwins&) {
         WriteTextFile(tree.copy, Content(30000, 9));
         SetWriteTime(tree.copy, kNewer);
       },
       {"clip cut.flv"},
       {"backup/clip cut.flv"},
       kChanged,
       kMoved,
       "移動 1 件、変更されたため残した 1 件、移動できなかった 0 件"},
      {"checked copy made a link to a file outside",
       [](SampleTree& tree, OutsideTwins& outside) { ReplaceWithLink(tree.copy, outside.copy); },
       {"clip cut.flv"},
       {"backup/clip cut.flv"},
       kChanged,
       kMoved,
       "移動 1 件、変更されたため残した 1 件、移動できなかった 0 件"},
      {"the copies' folder made a link to a folder outside",
       [](SampleTree& tree, OutsideTwins& outside) {
         ReplaceWithLink(tree.folder / "backup", outside.backup);
       },
       {},
       {},
       kChanged,
       kChanged,
       "移動 0 件、変更されたため残した 2 件、移動できなかった 0 件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyTrash();
    SampleTree tree;
    OutsideTwins outside(tree);
    Open(tree.folder.path());
    ASSERT_EQ(Rows().size(), 3u);
    std::string outsideBefore = UnixTreeChecksums(outside.folder.path());
    c.change(tree, outside);
    std::string treeBefore = UnixTreeChecksums(tree.folder.path());
    std::vector<DialogAnswerer::Seen> seen =
        PressMove([](const DialogAnswerer::Seen&) { return IDYES; });
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(TrashedNames(), c.trashed);
    EXPECT_EQ(ChecksumsWithout(treeBefore, c.gone), UnixTreeChecksums(tree.folder.path()));
    EXPECT_EQ(outsideBefore, UnixTreeChecksums(outside.folder.path())) << "nothing outside moves";
    EXPECT_EQ(CellText(List(), ItemOf(tree.copy), kColumnResult), c.copyResult);
    EXPECT_EQ(CellText(List(), ItemOf(tree.cut), kColumnResult), c.cutResult);
    EXPECT_EQ(Summary(), c.summary);
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

// Sizes in units, and every text a column can show within the column at the window's size.
TEST_F(OrsettWindowTest, SizesInUnitsAndTextsThatFitTheirColumns) {
  SampleTree tree;
  Open(tree.folder.path());
  EXPECT_EQ(CellText(List(), ItemOf(tree.original), kColumnSize), "30 KB");
  EXPECT_EQ(CellText(List(), ItemOf(tree.cut), kColumnSize), "12 KB");
  // The list view draws a cell's text inset by a few pixels on each side.
  const int inset = 12;
  auto width = [&](const std::string& text) {
    return static_cast<int>(
        SendMessageA(List(), LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())));
  };
  auto columnWidth = [&](int column) {
    return static_cast<int>(SendMessageA(List(), LVM_GETCOLUMNWIDTH, column, 0));
  };
  for (const char* text : kResultTexts)
    EXPECT_LE(width(text) + inset, columnWidth(kColumnResult)) << text;
  for (int item = 0; item < static_cast<int>(Rows().size()); item++) {
    for (int column : {kColumnGroup, kColumnKind, kColumnSize, kColumnTime, kColumnResult}) {
      std::string text = CellText(List(), item, column);
      EXPECT_LE(width(text) + inset, columnWidth(column)) << text;
    }
  }
  // At the window's first size every column is in view.
  RECT client = {};
  GetClientRect(List(), &client);
  int total = 0;
  for (int column = kColumnGroup; column <= kColumnResult; column++) total += columnWidth(column);
  EXPECT_LE(total, client.right) << "columns " << total << " in a list of " << client.right;
}

// The visible top-level windows of other processes: class, caption and window.
struct ForeignWindow {
  std::string className;
  std::string caption;
  HWND window;
};

BOOL CALLBACK CollectForeignWindow(HWND window, LPARAM parameter) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  char className[256] = "";
  GetClassNameA(window, className, sizeof className);
  reinterpret_cast<std::vector<ForeignWindow>*>(parameter)->push_back(
      {className, WindowTextOf(window), window});
  return TRUE;
}

std::vector<ForeignWindow> ForeignWindows() {
  std::vector<ForeignWindow> found;
  EnumWindows(CollectForeignWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

BOOL CALLBACK FindListView(HWND child, LPARAM parameter) {
  char className[64] = "";
  GetClassNameA(child, className, sizeof className);
  if (std::strcmp(className, WC_LISTVIEWA) != 0) return TRUE;
  *reinterpret_cast<HWND*>(parameter) = child;
  return FALSE;
}

// The first item's text in another process's window's list view ("" when it has none), read
// through memory in that process.
std::string FirstItemText(HWND window) {
  HWND list = nullptr;
  EnumChildWindows(window, FindListView, reinterpret_cast<LPARAM>(&list));
  if (list == nullptr || SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) < 1) return "";
  const int first = 0;
  DWORD owner = 0;
  GetWindowThreadProcessId(list, &owner);
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, owner);
  if (process == nullptr) return "";
  struct Remote {
    LVITEMW item;
    WCHAR text[260];
  } local = {};
  char* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof local, MEM_COMMIT, PAGE_READWRITE));
  std::string text;
  if (remote != nullptr) {
    local.item.cchTextMax = 260;
    local.item.pszText = reinterpret_cast<WCHAR*>(remote + offsetof(Remote, text));
    WriteProcessMemory(process, remote, &local, sizeof local, nullptr);
    SendMessageW(list, LVM_GETITEMTEXTW, first, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(process, remote, &local, sizeof local, nullptr);
    local.text[259] = L'\0';
    char ansi[600] = "";
    WideCharToMultiByte(CP_ACP, 0, local.text, -1, ansi, sizeof ansi, nullptr, nullptr);
    text = ansi;
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

// A double click as the mouse gives it, in the middle of the item's label.
void DoubleClickItem(HWND list, int item) {
  RECT bounds = {};
  bounds.left = LVIR_LABEL;
  SendMessageA(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&bounds));
  DoubleClickAt(list, bounds);
}

// A double click on a row starts the real Explorer on the file's folder, whose name holds a
// comma and a space that must not split the argument.
TEST_F(OrsettWindowTest, ADoubleClickOnARowShowsTheFileInItsFolder) {
  TempFolder folder;
  std::string shows = folder / "録画, 2 本";
  MakeFolders(shows);
  std::string video = Content(20000, 3);
  WriteTextFile(shows + "\\番組.flv", video);
  WriteTextFile(folder / "番組 copy.flv", video);
  Open(folder.path());
  ASSERT_EQ(Rows().size(), 2u);
  auto explorerOnFolder = [] {
    for (const ForeignWindow& shown : ForeignWindows()) {
      if (shown.className == "ExplorerWClass" && shown.caption == "録画, 2 本") return shown.window;
    }
    return HWND(nullptr);
  };
  ASSERT_EQ(explorerOnFolder(), nullptr);
  DoubleClickItem(List(), ItemOf(shows + "\\番組.flv"));
  HWND explorer = nullptr;
  PumpUntil([&] { return (explorer = explorerOnFolder()) != nullptr; }, 20000);
  std::string seen;
  for (const ForeignWindow& shown : ForeignWindows())
    seen += shown.className + " [" + shown.caption + "] ";
  ASSERT_NE(explorer, nullptr) << "no Explorer on the row's folder; seen: " << seen;
  // It shows the file's folder. Wine's Explorer selects nothing there, so the selection that
  // /select asks for is Windows's to show; the command line is core_test's ExplorerSelect.
  EXPECT_EQ(ReadUntil([&] { return FirstItemText(explorer); }, std::string("番組.flv")),
            "番組.flv");
  PostMessageA(explorer, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return IsWindow(explorer) == FALSE; }, 10000));
  EXPECT_EQ(ReadTextFile(shows + "\\番組.flv"), video) << "a double click changes nothing";
}

// A folder dropped on the window is scanned as one chosen with the button.
TEST_F(OrsettWindowTest, ADroppedFolderIsScanned) {
  SampleTree tree;
  Open("");
  EXPECT_TRUE(Rows().empty());
  const std::string& folder = tree.folder.path();
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + folder.size() + 2);
  DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), folder.c_str(), folder.size());
  GlobalUnlock(memory);
  SendMessageA(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);  // the window frees it
  ASSERT_TRUE(PumpUntil(
      [&] { return SendMessageA(window_, WM_ORSETT_SCANNING, 0, 0) == 0 && !Rows().empty(); }));
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Rows()[1].path, tree.original);
}

// Norvane's history menu starts the tool beside it by this very call.
TEST(OrsettStartedByNorvane, ScansTheFolderAtOnceAndShowsTheGroup) {
  SampleTree tree;
  CoInitialize(nullptr);
  LaunchTool(nullptr, WindowsPathOf(ORSETT_EXE_PATH).c_str(), tree.folder.path().c_str());
  CoUninitialize();
  HWND found = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    found = FindWindowExA(nullptr, nullptr, "Orsett", "Orsett");
    for (; found != nullptr; found = FindWindowExA(nullptr, found, "Orsett", "Orsett")) {
      char shown[MAX_PATH] = {};
      SendMessageA(GetDlgItem(found, IDC_ORSETT_PATH), WM_GETTEXT, sizeof(shown),
                   reinterpret_cast<LPARAM>(shown));
      if (tree.folder.path() == shown) return true;
    }
    return false;
  }));
  ASSERT_TRUE(PumpUntil([&] { return SendMessageA(found, WM_ORSETT_SCANNING, 0, 0) == 0; }));
  EXPECT_EQ(SendMessageA(GetDlgItem(found, IDC_ORSETT_LIST), LVM_GETITEMCOUNT, 0, 0), 3);
  char summary[400] = {};
  SendMessageA(GetDlgItem(found, IDC_ORSETT_SUMMARY), WM_GETTEXT, sizeof(summary),
               reinterpret_cast<LPARAM>(summary));
  EXPECT_EQ(std::string(summary).rfind("重複 1 グループ、不完全なコピー 1 件", 0), 0u) << summary;
  DWORD processId = 0;
  GetWindowThreadProcessId(found, &processId);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  PostMessageA(found, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
  CloseHandle(process);
}

// Wine without a recycle bin would delete for good: the moves fail, nothing but Orsett's own
// question is shown, and every file stays.
TEST_F(OrsettNoRecycleBinTest, DestroysNothingAndAsksNothing) {
  char dataHome[MAX_PATH] = {};
  ASSERT_NE(0u, GetEnvironmentVariableA("XDG_DATA_HOME", dataHome, sizeof(dataHome)));
  ASSERT_FALSE(PathExists(WindowsPathOf(dataHome)))
      << "this test needs a recycle bin that is not there";
  SampleTree tree;
  Open(tree.folder.path());
  ForeignWindowWatch watch({window_}, "Orsett");
  std::vector<DialogAnswerer::Seen> seen = PressMove(
      [](const DialogAnswerer::Seen& box) { return box.caption == "Orsett" ? IDYES : IDNO; });
  ASSERT_EQ(seen.size(), 1u) << "Orsett's own question only";
  EXPECT_EQ(std::vector<std::string>{}, watch.seen());
  EXPECT_TRUE(PathExists(tree.original) && PathExists(tree.copy) && PathExists(tree.cut));
  EXPECT_EQ(ReadTextFile(tree.copy), tree.video);
  EXPECT_EQ(CellText(List(), ItemOf(tree.copy), kColumnResult), "移動できませんでした");
  EXPECT_EQ(Summary(), "移動 0 件、変更されたため残した 0 件、移動できなかった 2 件");
  EXPECT_FALSE(PathExists(WindowsPathOf(dataHome)));
}

// Run alone with XDG_DATA_HOME naming a folder of its own, on which the test mounts a bin on a
// file system of 256 KiB, 200 KB of it taken: a copy of 1 MB cannot go there.
class OrsettFullBinTest : public WindowDriver {
 protected:
  void SetUp() override {
    if (!bin.mounted())
      GTEST_SKIP() << "NO FULL-BIN TEST: the bin could not be mounted: " << bin.whyNot();
    WindowDriver::SetUp();
  }
  FullRecycleBin bin;
};

TEST_F(OrsettFullBinTest, ALargeCopyStaysCountedAsNotMovedAndNothingOfItIsInTheBin) {
  TempFolder folder, beside;
  std::string video = Content(1024 * 1024, 7);
  std::string original = folder / "clip.flv", copy = folder / "clip copy.flv";
  WriteTextFile(original, video);
  WriteTextFile(copy, video);
  SetWriteTime(original, kOlder);
  SetWriteTime(copy, kNewer);
  WriteTextFile(beside / "clip.flv", video);
  std::string treeBefore = UnixTreeChecksums(folder.path());
  std::string besideBefore = UnixTreeChecksums(beside.path());
  Open(folder.path());
  ASSERT_EQ(Rows().size(), 2u);
  ForeignWindowWatch watch({window_}, "Orsett");
  std::vector<DialogAnswerer::Seen> seen = PressMove(
      [](const DialogAnswerer::Seen& box) { return box.caption == "Orsett" ? IDYES : IDNO; });
  ASSERT_EQ(seen.size(), 1u) << "Orsett's own question only";
  EXPECT_EQ(std::vector<std::string>{}, watch.seen());
  EXPECT_EQ(Summary(), "移動 0 件、変更されたため残した 0 件、移動できなかった 1 件");
  EXPECT_EQ(CellText(List(), ItemOf(copy), kColumnResult), "移動できませんでした");
  EXPECT_EQ(treeBefore, UnixTreeChecksums(folder.path()));
  EXPECT_EQ(besideBefore, UnixTreeChecksums(beside.path()));
  EXPECT_EQ(kEmptyTrashChecksums, bin.Contents());
}

// Orsett.exe as Explorer shows it: its own Japanese description, the release version, its icon.
TEST(OrsettResource, VersionStringsAndIcon) {
  std::string exe = WindowsPathOf(ORSETT_EXE_PATH);
  std::string data = ReadVersionResource(exe);
  ASSERT_FALSE(data.empty());
  const std::pair<const char*, const char*> strings[] = {{"FileDescription", "重複ファイル削除"},
                                                         {"FileVersion", NORVANE_VERSION_COMMAS},
                                                         {"ProductVersion", NORVANE_VERSION_COMMAS},
                                                         {"OriginalFilename", "Orsett.exe"}};
  for (const auto& entry : strings) {
    EXPECT_EQ(VersionString(data, entry.first), entry.second) << entry.first;
  }
  ExpectReleaseVersionInfo(data);
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(
      FindResourceA(module, MAKEINTRESOURCEA(IDI_ORSETT), reinterpret_cast<LPCSTR>(RT_GROUP_ICON)),
      nullptr);
  FreeLibrary(module);
}

}  // namespace

namespace {

// Orsett.exe started on a folder as a shortcut or Norvane starts it: a name that would reach
// another folder is refused aloud, a whole name with a comma is taken as it is.
TEST(OrsettStartFolder, RefusesANameThatReachesAnotherFolderAndTakesACommaWhole) {
  for (const StartFolderCase& c : kStartFolderCases) {
    StartFolderTree tree;
    std::string before = tree.Checksums();
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(StartWide(WindowsPathOf(ORSETT_EXE_PATH), L"\"" + tree.WidePath(c.name) + L"\" 1",
                          process));
    HWND window = FindProcessWindow(process.dwProcessId, "Orsett", "Orsett", 20000);
    ASSERT_NE(window, nullptr) << c.name;
    // Found while it may still be being made: its controls exist once it is shown.
    ASSERT_TRUE(ReadUntil([&] { return IsWindowVisible(window) != FALSE; }, true, 20000));
    HWND path = GetDlgItem(window, IDC_ORSETT_PATH);
    HWND list = GetDlgItem(window, IDC_ORSETT_LIST);
    if (c.refused) {
      std::wstring message = AnswerProcessBox(process.dwProcessId);
      EXPECT_NE(message.find(L"\n" + tree.WidePath(c.name)), std::wstring::npos) << c.name;
      EXPECT_EQ(WindowTextOf(path), "フォルダを選ぶか、ここへドロップしてください") << c.name;
      EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0) << c.name;
    } else {
      std::string taken = tree.tree() + "\\" + c.name;
      EXPECT_EQ(ReadUntil([&] { return WindowTextOf(path); }, taken), taken);
      ASSERT_TRUE(PumpUntil([&] { return SendMessageA(window, WM_ORSETT_SCANNING, 0, 0) == 0; }));
      // Its own two files make the one group; the sibling x's are not looked at.
      EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2) << c.name;
    }
    EXPECT_EQ(before, tree.Checksums()) << c.name;
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
}

struct ListRun {
  DWORD exitCode = 0xDEAD;
  std::string out, err;
};

// Orsett.exe with its standard output and error in files.
ListRun RunOrsettExe(const std::wstring& arguments) {
  ListRun run;
  TempFolder scratch;
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE out = CreateFileA((scratch / "out").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  HANDLE err = CreateFileA((scratch / "err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  std::wstring exe = WideFromUtf8Text(WindowsPathOf(ORSETT_EXE_PATH));
  std::wstring line = L"\"" + exe + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(out);
  CloseHandle(err);
  run.out = ReadTextFile(scratch / "out");
  run.err = ReadTextFile(scratch / "err");
  return run;
}

TEST(OrsettListCommand, RefusesANameThatReachesAnotherFolderAndTakesACommaWhole) {
  for (const StartFolderCase& c : kStartFolderCases) {
    StartFolderTree tree;
    std::string before = tree.Checksums();
    ListRun run = RunOrsettExe(L"--list \"" + tree.WidePath(c.name) + L"\" 1");
    std::string folder = AnsiWithQuestionMarks(tree.WidePath(c.name));
    if (c.refused) {
      EXPECT_EQ(run.exitCode, 2u) << c.name;
      EXPECT_EQ(run.out, "") << c.name;
      EXPECT_EQ(run.err.rfind("Orsett: このフォルダは", 0), 0u) << run.err;
      EXPECT_NE(run.err.find("\n  " + folder + "\n"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.exitCode, 0u) << c.name;
      EXPECT_EQ(run.out, folder + "\\one.flv\n" + folder + "\\two.flv\n") << c.name;
    }
    EXPECT_EQ(before, tree.Checksums()) << c.name;
  }
}

// A file that another program holds open with no sharing cannot be read: it is named on standard
// error and left out, and the exit status says so, as orsett's does on Linux.
TEST(OrsettListCommand, ExitsOneWhenAFileCouldNotBeRead) {
  TempFolder folder;
  ASSERT_TRUE(WriteTextFile(folder / "a.bin", "the same bytes"));
  ASSERT_TRUE(WriteTextFile(folder / "b.bin", "the same bytes"));
  ASSERT_TRUE(WriteTextFile(folder / "c.bin", "the same bytes"));
  HANDLE held = CreateFileA((folder / "c.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ListRun run = RunOrsettExe(L"--list \"" + WideFromUtf8Text(folder.path()) + L"\" 1");
  CloseHandle(held);
  EXPECT_EQ(run.exitCode, 1u) << run.err;
  EXPECT_EQ(run.out, folder / "a.bin" + "\n" + folder / "b.bin" + "\n");
  EXPECT_NE(run.err.find(folder / "c.bin"), std::string::npos) << run.err;
}

TEST(OrsettExe, AnswersVersionAsTheOtherProgramsDo) {
  ListRun run = RunOrsettExe(L"--version");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.out, "orsett " NORVANE_VERSION_DOTTED "\n");
}

// A drop holds UTF-16 names: a¥b must not become the folder a\b.
TEST_F(OrsettWindowTest, ADroppedFolderNamingAnotherIsRefused) {
  StartFolderTree tree;
  Open("");
  std::wstring folder = tree.WidePath(kStartFolderCases[0].name);
  size_t bytes = sizeof(DROPFILES) + (folder.size() + 2) * sizeof(WCHAR);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), folder.c_str(),
              folder.size() * sizeof(WCHAR));
  GlobalUnlock(memory);
  DialogAnswerer answerer([](const DialogAnswerer::Seen&) { return IDOK; });
  currentAnswerer = &answerer;
  UINT_PTR timer = SetTimer(nullptr, 0, 30, AnswerDialogs);
  SendMessageA(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);  // the window frees it
  KillTimer(nullptr, timer);
  currentAnswerer = nullptr;
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].caption, "Orsett");
  EXPECT_EQ(answerer.seen()[0].text.rfind("このフォルダは名前にShift-JISで表せない文字", 0), 0u)
      << answerer.seen()[0].text;
  EXPECT_EQ(SendMessageA(window_, WM_ORSETT_SCANNING, 0, 0), 0);
  char shown[MAX_PATH] = {};
  GetDlgItemTextA(window_, IDC_ORSETT_PATH, shown, sizeof(shown));
  EXPECT_STREQ(shown, "フォルダを選ぶか、ここへドロップしてください");
  EXPECT_TRUE(Rows().empty());
}

// The listing passes over a link that leads elsewhere inside the folder and the system's own
// folders, at any depth: what Orsett would move must be a file of the user's, as listed.
TEST(OrsettListing, PassesOverLinksInsideAndTheSystemsFolders) {
  TempFolder folder;
  UnixEntries entries;
  entries.folders = {"docs", "$Recycle.Bin/S-1-5-21", "sub/System Volume Information", "RECYCLER",
                     "sub/recycled"};
  entries.files = {{"docs/thesis.docx", "same"},
                   {"$Recycle.Bin/S-1-5-21/$R0001.flv", "same"},
                   {"sub/System Volume Information/x.flv", "same"},
                   {"RECYCLER/y.flv", "same"},
                   {"sub/recycled/z.flv", "same"},
                   {"own.flv", "own"}};
  entries.links = {{"video.flv", folder / "docs\\thesis.docx"}};
  ASSERT_TRUE(MakeFolders(folder / "docs"));  // so that Wine can name the link's target
  ASSERT_TRUE(MakeUnixEntries(folder.path(), entries));
  std::string before = UnixTreeChecksums(folder.path());
  std::vector<ListedFile> files;
  std::vector<UnreadableFile> unreadable;
  ListWindowsFolder(folder.path().c_str(), true, nullptr, nullptr, files, unreadable);
  std::vector<std::string> paths;
  for (const ListedFile& file : files) paths.push_back(file.path);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{folder / "docs\\thesis.docx", folder / "own.flv"}));
  EXPECT_TRUE(unreadable.empty());
  // Chosen itself, the bin is not walked either.
  files.clear();
  ListWindowsFolder((folder / "$Recycle.Bin").c_str(), true, nullptr, nullptr, files, unreadable);
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(before, UnixTreeChecksums(folder.path()));
}

}  // namespace
