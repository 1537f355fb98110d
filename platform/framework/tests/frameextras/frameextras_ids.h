/*
 * Resource, control and command ids that the frame extras test uses.
 */
#pragma once
#define IDR_MAIN 400
#define IDR_ALT 401
#define IDR_NOICON 402
#define IDD_PICK 410
#define IDC_PICK_COMBO 1001
#define IDC_PICK_LIST 1002
#define IDC_PICK_BARE 1003
#define ID_MAIN_RUN 40101
#define ID_MAIN_THROW 40102
