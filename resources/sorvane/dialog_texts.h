// Sorvane's dialogs for the dialog-text test.
#pragma once

#include "resource.h"
#include "views_resource.h"

// Lists dialog ids for the test to create and measure; each runtime list is empty, so its first
// text is null, the run-time loop stops at once, and only template texts are checked.
// DialogTextsEntry must be declared before inclusion.
inline const DialogTextsEntry kDialogTexts[] = {
    {IDD_ABOUTBOX, {}},      {IDD_CONTROL, {}},      {IDD_DATASOURCE, {}},    {IDD_BINNING, {}},
    {IDD_EVENTSEL, {}},      {IDD_UNITSEL, {}},      {IDD_OPTIONS, {}},       {IDD_ADVOPTIONS, {}},
    {IDD_EVENT, {}},         {IDD_UNIT, {}},         {IDD_INDIVEVS, {}},      {IDD_AUTOWIZ, {}},
    {IDD_WIZ1, {}},          {IDD_WIZ2, {}},         {IDD_WIZ3, {}},          {IDD_WIZ4, {}},
    {IDD_WIZ5, {}},          {IDD_WIZ6, {}},         {IDD_PEHVIEW_PROPS, {}}, {IDD_TCVIEW_PROPS, {}},
    {IDD_PEHGRID_PROPS, {}}, {IDD_TCGRID_PROPS, {}}, {IDD_BARS_PROPS, {}},
};
