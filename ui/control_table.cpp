// The main window's 22 controls as constant data, one table per 26-pixel band.
#include "ui/control_table.h"

#include <iterator>

#include "ui/control_ids.h"

namespace {

// Style bits, spelled as numbers so that this table needs no Windows header.
constexpr uint32_t kLabel = 0x200;  // SS_CENTERIMAGE
constexpr uint32_t kHistoryList =
    0x210043;  // WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_DROPDOWNLIST
// WS_GROUP starts a new radio group, which runs in creation order up to the next control with that
// bit. Without it on the first choice of each row, picking a margin would clear the date choice,
// since automatic radio buttons uncheck the others in their group.
constexpr uint32_t kFirstRadio = 0x20C09;  // WS_GROUP | BS_VCENTER | BS_AUTORADIOBUTTON
constexpr uint32_t kRadio = 0xC09;         // BS_VCENTER | BS_AUTORADIOBUTTON
constexpr uint32_t kPush = 0xF00;          // BS_CENTER | BS_VCENTER | BS_PUSHBUTTON

// The weights 1 and 4 add up to 5, the same total as the five single weights of each other row.
const ControlSpec folderRow[] = {
    {1, "処理パス", IDC_PATH_LABEL, "Static", kLabel, 0, ""},
    {4, "", IDC_FOLDER_COMBO, "ComboBox", kHistoryList, 0, ""},
};

const ControlSpec dateRow[] = {
    {1, "対象日付", IDC_DATE_LABEL, "Static", kLabel, 0, ""},
    {1, "本日以降", IDC_DATE_TODAY, "Button", kFirstRadio, 1, ""},
    {1, "前日以降", IDC_DATE_PREVDAY, "Button", kRadio, 0, ""},
    {1, "全部", IDC_DATE_ALL, "Button", kRadio, 0, ""},
    {1, "", IDC_TARGET_RESULT, "Static", kLabel, 0, ""},
};

// Captions reach CreateWindowExA as bytes, so the compiled strings must be in the process's ANSI
// code page. Each must also fit 32 bytes with its terminator, not 32 characters.
const ControlSpec marginRow[] = {
    {1, "DurationMargin", IDC_MARGIN_LABEL, "Static", kLabel, 0, ""},
    {1, "Default(２秒)", IDC_MARGIN_DEFAULT, "Button", kFirstRadio, 1, ""},
    {1, "１０秒", IDC_MARGIN_10, "Button", kRadio, 0, ""},
    {1, "６０秒", IDC_MARGIN_60, "Button", kRadio, 0, ""},
    {1, "", IDC_MARGIN_RESULT, "Static", kLabel, 0, ""},
};

const ControlSpec errorRow[] = {
    {1, "エラーファイル", IDC_ERR_LABEL, "Static", kLabel, 0, ""},
    {1, "削除", IDC_ERR_DELETE, "Button", kFirstRadio, 1, ""},
    {1, "MessageBox", IDC_ERR_MESSAGEBOX, "Button", kRadio, 0, ""},
    {1, "CountOnly", IDC_ERR_COUNTONLY, "Button", kRadio, 0, ""},
    {1, "", IDC_DELETE_RESULT, "Static", kLabel, 0, ""},
};

const ControlSpec commandRow[] = {
    {1, "フォルダ", IDC_BROWSE, "Button", kPush, 0, ""},
    {1, "開始", IDC_START, "Button", kPush, 0, ""},
    {1, "中止", kCommandStop, "Button", kPush, 0, ""},
    {1, "終了", kCommandExit, "Button", kPush, 0, ""},
    {1, "バージョン情報", kCommandVersion, "Button", kPush, 0, ""},
};

static_assert(std::size(folderRow) == 2, "row 0: label and history list");
// Five is also kMaxRowControls, the size of the rectangle arrays in CreateRow and LayoutRow; a
// sixth control in a row needs that constant raised first.
static_assert(std::size(dateRow) == 5 && std::size(marginRow) == 5 && std::size(errorRow) == 5 &&
                  std::size(commandRow) == 5,
              "rows 1 to 4 hold five controls each");
static_assert(std::size(folderRow) + std::size(dateRow) + std::size(marginRow) +
                      std::size(errorRow) + std::size(commandRow) ==
                  kControlCount,
              "22 controls in all");

}  // namespace

// The header's extern declaration gives this const array external linkage. Each band ends where
// the next begins: dateRow spans 26 to 52 and commandRow 104 to 130. The size_t counts may narrow
// to int32_t inside the braces because they are constants that fit.
const ControlRow controlRows[] = {
    {folderRow, std::size(folderRow), 0 * kBandHeight, 1 * kBandHeight},
    {dateRow, std::size(dateRow), 1 * kBandHeight, 2 * kBandHeight},
    {marginRow, std::size(marginRow), 2 * kBandHeight, 3 * kBandHeight},
    {errorRow, std::size(errorRow), 3 * kBandHeight, 4 * kBandHeight},
    {commandRow, std::size(commandRow), 4 * kBandHeight, 5 * kBandHeight},
};
static_assert(std::size(controlRows) == kRowCount, "five bands");

// Searches the rows from the top and returns the first match, a pointer into static data that
// stays valid for the whole run. 1059 is found in row 2 at index 1, while a command without a
// control, such as IDM_OPEN, gives null.
const ControlSpec* FindControlSpec(int32_t id) {
  for (const ControlRow& row : controlRows) {
    for (int32_t i = 0; i < row.count; ++i) {
      if (row.specs[i].id == id) return &row.specs[i];
    }
  }
  return nullptr;
}
