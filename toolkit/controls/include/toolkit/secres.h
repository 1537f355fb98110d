// Resource ids of the toolkit's controls (read by its resource script too:
// definitions only).
#pragma once

#define IDD_SEC_TOOLBAR_CMD_PAGE 20509
#define IDD_SEC_NEW_TOOLBAR 20511
#define IDD_SEC_TOOLBARS_PAGE 20513
#define IDS_SEC_RESET 20536
#define IDS_SEC_DELETE 20537
#define IDS_SEC_CUSTOMIZE 20538
#define IDS_SEC_MENUBAR 20619
#define IDB_SEC_LBE_NEW 20516
#define IDB_SEC_LBE_DELETE 20517
#define IDB_SEC_LBE_UP 20518
#define IDB_SEC_LBE_DOWN 20519
#define IDB_SEC_MENUCHECK 20525
#define IDS_SEC_LBE_NEW 20531
#define IDS_SEC_LBE_DELETE 20532
#define IDS_SEC_LBE_UP 20533
#define IDS_SEC_LBE_DOWN 20534
#define IDS_SEC_TOOLBAR_FMT 20674
#define IDC_SEC_COPY_CURSOR 20691
#define IDB_SEC_DROPARROW_DOWN 23000
#define IDB_SEC_DROPARROW_RIGHT 23001
#define IDS_SEC_OTHER_COLOR 23100
#define IDC_SEC_BTN_GROUP 43093
#define IDC_SEC_TOOLBAR_LIST 43094
#define IDC_SEC_DESCRIPTION 43095
#define IDC_SEC_NEW_NAME 43096
#define IDC_SEC_NAME_LABEL 43097
#define IDC_SEC_NEW 43098
#define IDC_SEC_RESET 43100
#define IDC_SEC_TOOLTIPS 43101
#define IDC_SEC_NAME 43102
#define IDC_SEC_LARGE 43103
#define IDC_SEC_COOL 43104
#define ID_SEC_HELP 57670

#ifdef __cplusplus
// Links the controls' dialogs, bitmaps and texts into the program (every
// class that needs them calls it).
void SECControlsResources();
#endif
