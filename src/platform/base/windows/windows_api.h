#pragma once
// <windows.h> for the Windows parts of the host layer: the one place it is included.
//
// Windows declares each function that takes text twice (CopyFileA, CopyFileW) and
// names one of them by a macro of the plain name. Those macros would rename this
// program's own functions of the same names (CFileSystem::CopyFile,
// platform::CreateDirectory, InstallerView::MessageBox, CProfileFile::GetProfileString,
// the string table's LoadString, ...) in every file that sees them, so they are undone
// here. The Windows parts call the A forms by name: they take text in the system code
// page, as the rest of the program does.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>

#undef CopyFile
#undef CreateDirectory
#undef FindText
#undef GetCurrentDirectory
#undef GetFileAttributes
#undef GetProfileInt
#undef GetProfileString
#undef LoadString
#undef MessageBox
#undef ReplaceFile
#undef SetCurrentDirectory
#undef WriteProfileString
