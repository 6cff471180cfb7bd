#pragma once
// The window icon: the program's picture at 16 x 16 and 32 x 32 pixels, 16 colours
// each, kept in the program file. The window carries both; the window manager
// picks the one it draws (title bar, task switcher, a minimized window).

#include <QIcon>

/// Both images of the icon, from the program's embedded resources. Needs a
/// QGuiApplication. A size whose image cannot be read is missing from the icon.
QIcon LoadWindowIcon();
