// <windows.h> for the files that implement the platform layer on Win32.
//
// The platform headers give the demo the system's own names (DEVMODEA,
// DM_PELSWIDTH, VK_ESCAPE, SRCCOPY, TCanvas::TextOut, ...), in namespace
// platform and with the system's values. <windows.h> defines several of them
// as macros, which would rewrite those declarations; they are undefined here,
// and the Win32 files use the platform constants, which hold the same values.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef DM_BITSPERPEL
#undef DM_PELSWIDTH
#undef DM_PELSHEIGHT
#undef DM_DISPLAYFREQUENCY
#undef ENUM_CURRENT_SETTINGS
#undef CDS_FULLSCREEN
#undef DISP_CHANGE_SUCCESSFUL
#undef DISP_CHANGE_FAILED
#undef DISP_CHANGE_BADMODE
#undef VK_ESCAPE
#undef SRCCOPY
#undef SRCPAINT
#undef TextOut
