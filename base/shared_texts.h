// The Japanese texts that more than one window program shows (Shift-JIS bytes once compiled).
#pragma once

// When a program's main window cannot be made at start-up.
constexpr char kWindowNotCreatedText[] = "ウィンドウを作成できませんでした";

// Why a folder from the start line, a drop or the folder dialog is not opened.
constexpr char kNoExactNameRefusalText[] =
    "このフォルダは名前にShift-JISで表せない文字があるため開きません。"
    "似た文字に置き換えると別のフォルダを指してしまいます。";
constexpr char kEndsInSpaceOrDotRefusalText[] =
    "このフォルダは名前が空白か「.」で終わっているため開きません。"
    "Windowsは末尾の空白や「.」を落として別のフォルダを開いてしまいます。";
constexpr char kTooLongRefusalText[] = "このフォルダはパスが長すぎるため開きません。";
