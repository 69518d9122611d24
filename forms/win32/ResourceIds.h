#pragma once

// Identifiers shared by the .rc layouts and the code. The resource compiler
// reads only preprocessor definitions, so these are macros rather than
// constants; nothing else in the front end is.

// The popup menu RightMenu and the commands of its items (the actions).
#define IDM_RIGHTMENU 100
#define IDA_OPTIONDLGSHOW 101
#define IDA_TOPMOST 102
#define IDA_SHOWABOUT 103

// The about box TAbout and its controls.
#define IDD_ABOUT 200
#define IDC_ABOUT_LABEL1 201
#define IDC_ABOUT_ICONPANEL 202
#define IDC_ABOUT_ICONIMAGE 203
#define IDC_ABOUT_LABEL2 204
#define IDC_ABOUT_ACCESSLINK 205
