/*
 * Gives menu resources and commands distinct numbers, grouped in ranges with gaps, so a number
 * identifies one entry.
 */
#pragma once
#define IDR_MAIN 100
#define IDR_POPUPS 101
#define ID_FILE_NEW 200
#define ID_FILE_SAVE 201
#define ID_FILE_EXIT 202
#define ID_VIEW_GRID 210
#define ID_VIEW_SMALL 211
#define ID_VIEW_LARGE 212
#define ID_HELP_ABOUT 220
#define ID_CTX_COPY 300
#define ID_CTX_PASTE 301
#define ID_CTX_DEEP 302
#define ID_ESCAPE 400
#define ID_CHAR_A 401
