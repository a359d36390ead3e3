#pragma once

// Ids of the Win32 window's controls, menu items and resources, each named after the control it
// stands for. Plain macros: the resource compiler reads this file too.

// Toolbar buttons, named by their keys.
#define IDC_JCToolbar1 1000
#define IDC_File 1001
#define IDC_Options 1002
#define IDC_Back 1003
#define IDC_Forward 1004
#define IDC_Refresh 1005
#define IDC_Stop 1006
#define IDC_Stumble 1007

// The browser pane.
#define IDC_Frame1 1010
#define IDC_Label1 1011
#define IDC_Text1 1012
#define IDC_cmdGo 1013
#define IDC_WebBrowser1 1014
#define IDC_ProgressBar1 1015
#define IDC_wb 1016

// The proxy side.
#define IDC_Frame2 1020
#define IDC_Command1 1021
#define IDC_Command4 1022
#define IDC_Command5 1023
#define IDC_lstView 1024
#define IDC_vbButton1 1025
#define IDC_Command2 1026
#define IDC_Command3 1027
#define IDC_StatusBar 1028
// The hidden activity log: a sorted list box.
#define IDC_log 1029

// File menu.
#define IDM_mnuFile 2000
#define IDM_mnuAddProxy 2001
#define IDM_mnuLoadProxy 2002
#define IDM_mnuDisableProxy1 2003
#define IDM_mnuExit 2004
// Options menu.
#define IDM_mnuOptions 2010
#define IDM_mnuMinimized 2011
#define IDM_chk 2012
// List menu.
#define IDM_mnuListview 2020
#define IDM_mnuUseProxy 2021
#define IDM_mnuRemoveProxy 2022
#define IDM_mnuRemoveAll 2023
// Tray menu.
#define IDM_mnuSystray 2030
#define IDM_mnuSetProxy 2031
#define IDM_mnuSetRandom 2032
#define IDM_mnuDisableProxy2 2033
#define IDM_mnuExit1 2034
// 2100 to 2199 are kept for the health check's items and menus.

// The add dialog.
#define IDD_frmAddProxy 300
#define IDC_AddLabel1 301
#define IDC_txtIP 302
#define IDC_AddLabel2 303
#define IDC_txtPort 304
#define IDC_cmdAddProxy 305

// Pictures.
#define IDI_Program 1
#define IDI_imgEnabled 101
#define IDI_imgDisabled 102
#define IDB_back 111
#define IDB_forward 112
#define IDB_refresh 113
#define IDB_stop 114
#define IDB_stumble 115

// The menus' resource, one popup each, in this order.
#define IDR_frmMainMenus 400
