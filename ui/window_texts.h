// Norvane's boxes, dialogs and history menu: their Japanese texts in one place (Shift-JIS bytes
// once compiled). The controls' captions stand in their table (ui/control_table.cpp, fixed-size
// records), the status bar's in engine/status_texts.cpp, below the window's layer.
#pragma once

#include "norvane_version.h"

// The caption of every box Norvane shows.
constexpr char kNorvaneCaption[] = "Norvane";

constexpr char kVersionBoxCaption[] = "バージョン情報";
constexpr char kVersionBoxText[] = "ノルヴェイン\nVer " NORVANE_VERSION_COMMAS
                                   "\nRelease\nCopyright (C) 2012-2026 Norvane の開発者";

// When the job thread cannot be started.
constexpr char kJobNotStartedText[] = "処理を開始できませんでした";

// At start-up, when Tarvic.exe is not beside Norvane.exe.
constexpr char kCheckerMissingText[] = "Tarvic.exeがありません";

// When a check job cannot start the checker.
constexpr char kCheckerUnstartableText[] = "Tarvic.exeを起動できませんでした";

// The caption of the question asked per faulty file (its text is the file's path).
constexpr char kDeleteQuestionCaption[] = "削除？";

// The folder dialog's title.
constexpr char kFolderDialogTitle[] = "フォルダの選択";

// The history list's context menu (its separator has no text).
constexpr char kMenuBrowseText[] = "フォルダ";
constexpr char kMenuOpenText[] = "開く";
constexpr char kMenuOpenParentText[] = "親開く";
constexpr char kMenuDedupToolText[] = "重複ファイル削除開く";
constexpr char kMenuResizeToolText[] = "Flvリサイズ開く";
