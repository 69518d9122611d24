#pragma once

// Identifiers shared by the .rc layouts and the code. The resource compiler
// reads only preprocessor definitions, so these are macros rather than
// constants; nothing else in the front end is.

// The commands of the popup menu RightMenu's items (the actions).
#define IDA_OPTIONDLGSHOW 101
#define IDA_TOPMOST 102
#define IDA_SHOWABOUT 103

// The about box TAbout and its controls.
#define IDD_ABOUT 200
#define IDC_ABOUT_VERSIONLABEL 201
#define IDC_ABOUT_ICONPANEL 202
#define IDC_ABOUT_ICONIMAGE 203
#define IDC_ABOUT_NOTICELABEL 204
#define IDC_ABOUT_ACCESSLINK 205

// The options dialog TOption and its controls; OK and Cancel are IDOK and
// IDCANCEL, which the dialog manager presses for Enter and Escape.
#define IDD_OPTION 300
#define IDC_OPTION_UNITLABEL 301
#define IDC_OPTION_MEMORYSHOWUNIT 302
#define IDC_OPTION_MEMORYBARCOLORCHANGE 303
#define IDC_OPTION_YELLOWLABEL 304
#define IDC_OPTION_YELLOWLOWERLIMIT 305
#define IDC_OPTION_YELLOWUPDOWN 306
#define IDC_OPTION_YELLOWPERCENTLABEL 307
#define IDC_OPTION_REDLABEL 308
#define IDC_OPTION_REDLOWERLIMIT 309
#define IDC_OPTION_REDUPDOWN 310
#define IDC_OPTION_REDPERCENTLABEL 311
#define IDC_OPTION_SHOWBARTASKBAR 312
