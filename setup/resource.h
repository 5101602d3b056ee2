// Resource ids of the setup program; shared by setup.rc and the code.
#pragma once

#define IDD_SETUP 100
#define IDC_GAME_FOLDER 1001
#define IDC_BROWSE 1002
#define IDC_FOLDER_CHECK 1003
#define IDC_WHERE 1004
#define IDC_DESKTOP 1005
#define IDC_UNINSTALL 1006

// The programs it installs, as raw data.
#define IDR_ENGINE 2000
#define IDR_LAUNCHER 2001
