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
// The health check's items, the login items and the import.
#define IDM_mnuImport 2100
#define IDM_mnuStartAtLogin 2101
#define IDM_mnuRepairAtLogin 2102
#define IDM_mnuWorkingOnly 2103
#define IDM_mnuFailover 2104
#define IDM_mnuUseFastest 2105
#define IDM_mnuCheckAll 2106
#define IDM_mnuCheckSelected 2107
#define IDM_mnuCheckFailed 2108
#define IDM_mnuStopCheck 2109
#define IDM_mnuListImport 2110
// Rotate Proxy Every: one item per choice, its minutes added to the first.
#define IDM_mnuRotate0 2120
#define IDM_mnuRotate1 2121
#define IDM_mnuRotate5 2125
#define IDM_mnuRotate10 2130
#define IDM_mnuRotate30 2150

// The add dialog.
#define IDD_frmAddProxy 300
#define IDC_AddLabel1 301
#define IDC_txtIP 302
#define IDC_AddLabel2 303
#define IDC_txtPort 304
#define IDC_cmdAddProxy 305

// The import dialog.
#define IDD_frmImport 310
#define IDC_cmdFromFile 311
#define IDC_cmdFromClipboard 312
#define IDC_lblSource 313
#define IDC_prgScan 314
#define IDC_lblFoundLabel 315
#define IDC_lblFound 316
#define IDC_lblInListLabel 317
#define IDC_lblInList 318
#define IDC_lblRepeatedLabel 319
#define IDC_lblRepeated 320
#define IDC_lblNewLabel 321
#define IDC_lblNew 322
#define IDC_lblLogins 323
#define IDC_lblNotTaken 324
#define IDC_lstNotTaken 325
#define IDC_lblAdded 326
#define IDC_lstAdded 327
#define IDC_cmdAdd 328
#define IDC_cmdCancel 329
#define IDC_lblSocks 330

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
