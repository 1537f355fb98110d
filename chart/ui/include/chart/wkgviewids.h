// Command, dialog, control and string ids of the chart views, the chart
// editing dialogs and the chart wizard.
#pragma once

// Commands of the chart views.
#define ID_CHART_ZOOM_OUT_ALL 53500
#define ID_CHART_EXPLORER 53505
#define ID_CHART_ZOOM_OUT 53506
#define ID_CHART_PAGE_SETUP 53507
#define ID_CHART_WIZARD 53508
#define ID_CHART_SAVE_DIB 53509
#define ID_CHART_SAVE_JPEG 53510
#define ID_CHART_PRINT_SETUP 53572

#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 0xE122
#endif

// Timers of the chart views and the tip window.
#define WKG_TIP_DELAY_TIMER 3860
#define WKG_TIP_DELAY_MS 1500
#define WKG_TIP_DISPLAY_TIMER 2000

// Dialog templates.
#define IDD_WKG_PAGE_SETUP 21563
#define IDD_WKG_PAGE_SETUP2 21624
#define IDD_WKG_SELECT_QUERY 21564

// Controls of the page-setup and selecting dialogs.
#define IDC_WKG_RADIO1 21502
#define IDC_WKG_RADIO2 21503
#define IDC_WKG_RADIO3 21504
#define IDC_WKG_HRADIO1 21505
#define IDC_WKG_HRADIO2 21506
#define IDC_WKG_HRADIO3 21507
#define IDC_WKG_USE_MAX 21508
#define IDC_WKG_SIZE_COMBO 21509
#define IDC_WKG_VCUSTOM 21612
#define IDC_WKG_VMARGIN 21613
#define IDC_WKG_HCUSTOM 21614
#define IDC_WKG_HMARGIN 21615
#define IDC_WKG_FULLPAGE 21616
#define IDC_WKG_FULLWIDTH 21617
#define IDC_WKG_HALFWIDTH 21618
#define IDC_WKG_CUSTOMSIZE 21619
#define IDC_WKG_CUSTOMWIDTH 21620
#define IDC_WKG_CUSTOMHEIGHT 21621
#define IDC_WKG_INCHES 21622
#define IDC_WKG_CENTIMETERS 21623
#define IDC_WKG_UNIT1 1016
#define IDC_WKG_UNIT2 1017
#define IDC_WKG_UNIT3 1018
#define IDC_WKG_UNIT4 1019

// Strings.
#define IDS_WKG_WIZARD_TITLE 53559

// Private messages of the wizard's preview and rectangle tracker.
#define WM_WIZ_TRACKERCHANGED 0x40F
#define WM_WIZ_TRACKERADJUST 0x410
