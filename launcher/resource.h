// Resource ids of the launcher's dialogs; shared by launcher.rc and the code.
#pragma once

#define IDD_LAUNCHER 100
#define IDD_PAGE_GAME 101
#define IDD_PAGE_GRAPHICS 102
#define IDD_PAGE_DEVELOPER 103
#define IDD_PAGE_ROWS 104

// Control ids begin above the small numbers Windows gives standard buttons, such as IDOK (1).
#define IDC_TABS 1001
#define IDC_SAVE 1002
#define IDC_STATUS 1003

#define IDC_GAME_FOLDER 1010
#define IDC_BROWSE 1011
#define IDC_FOLDER_CHECK 1012
#define IDC_SKIP_INTRO 1013
#define IDC_SWITCH_NOTE 1014
#define IDC_ORIGINAL_TRAFFIC 1015

#define IDC_WINDOW_MODE 1020
#define IDC_ALT_ENTER 1021
#define IDC_WIDTH 1022
#define IDC_HEIGHT 1023
#define IDC_INTEGER 1024
#define IDC_BORDERS 1025

#define IDC_PASS_DISPLAY 1130
#define IDC_COMMAND_LINE 1131

// Higher than the other ids here, so ids counted upwards from it can't collide with them.
#define IDC_FIRST_OPTION_ROW 2000
