// Resource ids of Sorvane's views: their pop-up menus, property dialogs and
// the controls of those dialogs.
#pragma once

// Pop-up menus (sub-menu 0 of each).
#define IDR_ACTIVITY_MENU 130  // activity bar views
#define IDR_UNITGRID_MENU 136  // unit grid views
#define IDR_GRAPH_MENU 137     // chart views
#define IDR_TABLE_MENU 197     // numeric tables

// Property dialogs.
#define IDD_TCGRID_PROPS 149
#define IDD_BARS_PROPS 152
#define IDD_PEHVIEW_PROPS 154
#define IDD_PEHGRID_PROPS 157
#define IDD_TCVIEW_PROPS 158

// Commands of the views' menus.
#define ID_VIEW_PROPERTIES 32787
#define ID_RESET_RANGE 32848
#define ID_ADVANCED_GRAPH_PROPS 32856
#define ID_SELECT_ALL_CELLS 32904
#define ID_SHOW_NUMERICAL_VIEW 32906
// The clipboard commands the tables answer (the class library's ids).
#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 0xE122
#endif
#ifndef ID_EDIT_CUT
#define ID_EDIT_CUT 0xE123
#endif
#ifndef ID_EDIT_PASTE
#define ID_EDIT_PASTE 0xE125
#endif

// The main frame's commands that open the numerical views.
#define ID_OPEN_UNIT_COUNT_NUMER 32893
#define ID_OPEN_EVENT_COUNT_NUMER 32894
#define ID_OPEN_TC_NUMER 32897
#define ID_OPEN_PERI_NUMER 32898

// Controls of the property dialogs.
#define IDC_FADE_BACKGROUND 1030
#define IDC_GRID_ROWS 1046
#define IDC_GRID_COLUMNS 1047
#define IDC_ROW_MAJOR 1048
#define IDC_LABEL_UNITS 1049
#define IDC_WELL_BAR 1060
#define IDC_WELL_LINE 1061
#define IDC_WELL_BACKGROUND 1062
#define IDC_WELL_FADE_TO 1063
#define IDC_WELL_RESPONSE 1064
#define IDC_WELL_BKG_RESPONSE 1065
#define IDC_WELL_ACTIVITY_BAR 1073
#define IDC_SHOW_COUNTS 1074
#define IDC_SHOW_RATE 1075
#define IDC_SINGLE_SCALE 1078
#define IDC_SHOW_TITLE 1080
#define IDC_3D_LOOK 1081
#define IDC_LABELS_HORIZONTAL 1083
#define IDC_LABELS_SLANTED 1084
#define IDC_LABELS_VERTICAL 1085
#define IDC_SHOW_RESPONSE_WINDOW 1092
#define IDC_SHOW_BKG_WINDOW 1093
#define IDC_SHOW_ERROR_BARS 1115
