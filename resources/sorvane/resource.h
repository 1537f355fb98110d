// Resource ids of Sorvane (the windows of the views have theirs in
// views_resource.h).
#pragma once

// ---- frames, menus, toolbars, bitmaps -------------------------------------
#define IDR_MAINFRAME 128
#define IDR_SORVANETYPE 129
#define IDR_TB_DATASOURCE 154
#define IDR_TB_EVENTSUNITS 161
// 150 is also the dialog IDD_UNIT. Windows looks a resource up by type and number together, so a
// toolbar and a dialog may share a number, but two dialogs may not.
#define IDR_TB_VIEWS 150
#define IDB_PLAY 158
#define IDB_PAUSE 159
#define IDB_STOP 160

// ---- toolbars (bar ids) ------------------------------------------------------
#define IDW_TB_FILE 59392
// 59392 to 59399 are 0xE800 to 0xE807, in the range the class library keeps for control bars; a
// new bar needs a free number there.
#define IDW_STATUS_BAR 59393
#define IDW_TB_DATASOURCE 59397
#define IDW_TB_EVENTSUNITS 59398
#define IDW_TB_VIEWS 59399

// ---- strings -------------------------------------------------------------------
#define IDS_CUSTOMIZE 20538
#define IDS_COMMAND_PAGE 201

// ---- commands ------------------------------------------------------------------
#define ID_TOOLS_CUSTOMIZE 200
#define ID_TOOLS_OPTIONS 32771
// The Replay button of the data-source panel sends this as WM_COMMAND to the main frame, so a
// replay starts through the frame's handler.
#define ID_DATASOURCE_REPLAY 32772
#define ID_DATASOURCE_CONNECT 32774
#define ID_DATASOURCE_STOP 32779
#define ID_TB_BLANK 32802
#define ID_VIEW_CONTROL 32811
#define ID_VIEW_DATASOURCE 32833
#define ID_VIEW_TC3D 32835
#define ID_VIEW_UNITACTIVITY 32836
#define ID_VIEW_EVENTACTIVITY 32837
#define ID_VIEW_PEHGRID 32840
#define ID_VIEW_PEH 32841
#define ID_VIEW_TCGRID 32842
#define ID_VIEW_TC 32843
#define ID_TOOLS_RESET_TB 32845
#define ID_TOOLS_RESET 32846
#define ID_VIEW_UNITS 32858
#define ID_VIEW_EVENTS 32859
#define ID_VIEW_BINNINGOPTIONS 32861
#define ID_DATASOURCE_PAUSE 32863
#define ID_DATASOURCE_PLAY 32864
#define ID_FILE_SETUPWIZARD 32870
#define ID_EVENTS_ADD 32872
#define ID_UNITS_ADD 32873
#define ID_EVENTS_DELETEALL 32878
#define ID_UNITS_DELETEALL 32879
#define ID_EVENTS_AUTOADD 32888
#define ID_UNITS_AUTOADD 32890
// 32893, 32894, 32897 and 32898 appear again in views_resource.h as the ID_OPEN_ commands. Both
// names stand for one command, so a number must change in both headers.
#define ID_VIEW_UNITACTIVITYNUM 32893
#define ID_VIEW_EVENTACTIVITYNUM 32894
#define ID_VIEW_TCNUMER 32897
#define ID_VIEW_PERINUMER 32898
// The same number as ID_SHOW_NUMERICAL_VIEW in views_resource.h, so a handler written with either
// name gets the command.
#define ID_SHOW_NUMERICAL 32906
#define ID_EVENTS_ALPHABETIZE 32907
// 57667 to 57671 lie in 0xE143 to 0xE147, where the class library keeps its help commands.
#define ID_SV_HELP_FINDER 57667
#define ID_SV_HELP_CONTEXT 57669
#define ID_SV_HELP 57670
#define ID_SV_DEFAULT_HELP 57671

// ---- dialogs ---------------------------------------------------------------------
#define IDD_ABOUTBOX 100
#define IDD_DATASOURCE 134
#define IDD_CONTROL 145
#define IDD_BINNING 148
#define IDD_UNIT 150
#define IDD_EVENT 151
#define IDD_OPTIONS 153
#define IDD_UNITSEL 155
#define IDD_EVENTSEL 156
#define IDD_ADVOPTIONS 159
#define IDD_INDIVEVS 163
#define IDD_WIZ1 164
#define IDD_WIZ2 165
#define IDD_WIZ3 166
#define IDD_WIZ4 167
#define IDD_WIZ5 168
#define IDD_WIZ6 169
#define IDD_AUTOWIZ 170

// ---- controls ------------------------------------------------------------------------
#define IDC_BACK 3
// 3 follows IDOK (1) and IDCANCEL (2). IDC_BACK has the same number, so one dialog cannot tell the
// two buttons apart.
#define IDC_ADDANOTHER 3
#define IDC_VERSION 1095

// control panel (145)
#define IDC_CTRL_SOURCE 1006
#define IDC_CTRL_RESPONSE 1007
// Control ids need to be unique only inside one dialog: 1016 is also IDC_OPT_INTERVAL,
// IDC_EV_NUMBER, IDC_UN_CHANNEL and IDC_WIZ_FILE. A message map or GetDlgItem call must use the
// name that belongs to its own dialog.
#define IDC_CTRL_SELUNIT 1016
#define IDC_CTRL_SELEVENT 1017
#define IDC_CTRL_LASTRESET 1018
#define IDC_CTRL_HISTOS 1019

// data-source panel (134)
#define IDC_DS_PLAY 1008
#define IDC_DS_CONNECT 1009
#define IDC_DS_PAUSE 1010
#define IDC_DS_STOP 1011
#define IDC_DS_REPLAY 1012
#define IDC_DS_PROGRESS 1013
#define IDC_DS_LOOP 1014
#define IDC_DS_FILENAME 1015
#define IDC_DS_FILELABEL 1020
#define IDC_DS_RATELABEL 1021
// Runs from 0 to 10000, a thousand steps for each unit of the rate in IDC_DS_RATE.
#define IDC_DS_SLIDER 1037
#define IDC_DS_RATE 1038

// binning panel (148)
#define IDC_BIN_PRE 1000
#define IDC_BIN_PRESPIN 1001
#define IDC_BIN_POST 1002
#define IDC_BIN_POSTSPIN 1003
#define IDC_BIN_N 1004
#define IDC_BIN_NSPIN 1005
// 1047 to 1049 must stay one unbroken run, with IDC_BIN_SECS lowest and IDC_BIN_USECS highest: the
// binning panel catches all three with one ON_COMMAND_RANGE over those two names.
#define IDC_BIN_SECS 1047
#define IDC_BIN_MSECS 1048
#define IDC_BIN_USECS 1049
#define IDC_BIN_PERBIN 1050
#define IDC_BIN_UNIT1 1051
#define IDC_BIN_UNIT2 1052
#define IDC_BIN_RESPFROM 1079
#define IDC_BIN_RESPTO 1080
#define IDC_BIN_BKGFROM 1081
#define IDC_BIN_BKGTO 1082

// options (153) and advanced options (159)
#define IDC_OPT_INTERVAL 1016
#define IDC_OPT_EPOCH 1017
#define IDC_OPT_SUBTRACT 1030
#define IDC_OPT_INTERVALSPIN 1075
#define IDC_OPT_EPOCHSPIN 1076
#define IDC_OPT_COUNTS 1077
#define IDC_OPT_SD 1078
#define IDC_OPT_RATE 1079
#define IDC_OPT_SEM 1080
#define IDC_OPT_BKGEVENT 1084
#define IDC_OPT_BKGWINDOW 1086
#define IDC_OPT_AUTOLOAD 1088
#define IDC_OPT_AUTOFILE 1089
#define IDC_OPT_BROWSE 1091
#define IDC_OPT_ADVANCED 1098
#define IDC_OPT_ALLDATA 1101
#define IDC_OPT_BYTIME 1102
#define IDC_OPT_BYEVENTS 1103
#define IDC_OPT_EPOCHUNIT 1104
#define IDC_OPT_EPOCHLABEL 1105
#define IDC_ADV_SOURCE 1094
#define IDC_ADV_HISTO 1095
#define IDC_ADV_RESPONSE 1096
#define IDC_ADV_MAXAUTO 1114
#define IDC_ADV_SECSWAIT 1115

// event (151) and unit (150) dialogs
#define IDC_EV_NUMBER 1016
#define IDC_EV_CHANNEL 1017
#define IDC_EV_UNIT 1018
#define IDC_EV_CHANLABEL 1023
#define IDC_EV_BKG 1030
#define IDC_EV_UNITLABEL 1038
#define IDC_EV_UNITSPIN 1057
#define IDC_EV_INDIV 1058
#define IDC_EV_STROBED 1059
#define IDC_EV_NUMBERSPIN 1060
#define IDC_EV_UNITFIRING 1062
#define IDC_EV_CHANSPIN 1063
#define IDC_EV_NAME 1068
#define IDC_CAPTURE 1069
#define IDC_STATUS 1093
#define IDC_EV_BYNAME 1099
#define IDC_EV_NUMLABEL 1100
#define IDC_UN_CHANNEL 1016
// 1017 is the unit here but IDC_EV_CHANNEL in the event dialog, and 1016 is the channel here but
// IDC_EV_NUMBER there, so code moved between the two dialogs needs its ids changed.
#define IDC_UN_UNIT 1017
#define IDC_UN_LABEL 1018
#define IDC_UN_UNITSPIN 1057
#define IDC_UN_CHANSPIN 1058

// individual events chooser (163)
#define IDC_IE_AVAILABLE 1008
#define IDC_IE_ADD 1009
#define IDC_IE_ADDALL 1010
#define IDC_IE_REMOVE 1011
#define IDC_IE_REMOVEALL 1012
#define IDC_IE_CHOSEN 1013
#define IDC_IE_UP 1014
#define IDC_IE_DOWN 1015

// selection panels (155, 156)
#define IDC_SEL_AUTOADDUNITS 1030
#define IDC_SEL_AUTOADDEVENTS 1031
#define IDC_SEL_AUTOREORDER 1032
#define IDC_SEL_EVENTLIST 1055
#define IDC_SEL_UNITLIST 1056
#define IDC_SEL_INDIV 1106
#define IDC_SEL_COUNT 1107

// wizard (164-170)
#define IDC_WIZ_AUTOEVENTS 1030
#define IDC_WIZ_FILE 1016
#define IDC_WIZ_DOCS 1108
#define IDC_WIZ_BINNING 1109
#define IDC_WIZ_DATASOURCE 1110
#define IDC_WIZ_SHOW 1111
#define IDC_WIZ_SAVE 1112
#define IDC_WIZ_BROWSE 1113

// ---- the class library's commands the program's code names ---------------------
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 0xE140
#endif
#ifndef ID_FILE_PRINT_SETUP
// Defined only when the class library's header has not done so already. The number is the
// library's own for this command and has to match it.
#define ID_FILE_PRINT_SETUP 0xE106
#endif
