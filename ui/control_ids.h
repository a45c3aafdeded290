// Identifiers of the main window's controls and commands, and its private message.
#pragma once

// Row 0: folder label and the folder history list.
constexpr int IDC_PATH_LABEL = 1094;
constexpr int IDC_FOLDER_COMBO = 1136;
// Row 1: date filter.
constexpr int IDC_DATE_LABEL = 1088;
constexpr int IDC_DATE_TODAY = 1056;
constexpr int IDC_DATE_PREVDAY = 1057;
constexpr int IDC_DATE_ALL = 1058;
constexpr int IDC_TARGET_RESULT = 1089;
// Row 2: duration margin.
constexpr int IDC_MARGIN_LABEL = 1090;
constexpr int IDC_MARGIN_DEFAULT = 1059;
constexpr int IDC_MARGIN_10 = 1060;
constexpr int IDC_MARGIN_60 = 1061;
constexpr int IDC_MARGIN_RESULT = 1091;
// Row 3: error action.
constexpr int IDC_ERR_LABEL = 1092;
constexpr int IDC_ERR_DELETE = 1062;
constexpr int IDC_ERR_MESSAGEBOX = 1063;
constexpr int IDC_ERR_COUNTONLY = 1064;
constexpr int IDC_DELETE_RESULT = 1093;
// Row 4: command buttons; the last three are the platform's IDABORT, IDCANCEL and IDHELP.
constexpr int IDC_BROWSE = 1033;
constexpr int IDC_START = 1028;
constexpr int kCommandStop = 3;
constexpr int kCommandExit = 2;
constexpr int kCommandVersion = 9;

// Commands that no control carries.
constexpr int IDM_SWEEP_EMPTY = 1027;
constexpr int IDM_OPEN = 1034;
constexpr int IDM_OPEN_PARENT = 1050;
constexpr int IDM_DEDUP_TOOL = 1036;
constexpr int IDM_RESIZE_TOOL = 1039;

// Sent by the job to the main window: wParam the pane, lParam the text. WM_APP + 1.
constexpr unsigned int WM_APP_PANETEXT = 0x8001;
