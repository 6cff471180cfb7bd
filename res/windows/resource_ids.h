#pragma once
// The numbers by which the Windows program finds its resources, shared by the resource
// script and the code. Plain macros: the resource compiler reads this file too.

#define IDD_INSTALLER 102  // the setup dialog's template
#define IDC_PROGRESS 1000  // its progress bar
#define IDC_STATUS 1001    // its status line
#define IDI_MAINFRAME 128  // the window icon: 32 x 32 and 16 x 16, 16 colours each
#define IDV_VERSION 1      // the version resource
