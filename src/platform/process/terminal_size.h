#pragma once
// What the terminal on a descriptor is like: its width now, and whether it takes
// the cursor and erase controls.

namespace platform {

/// True when `fd` is a terminal.
bool IsTerminal(int fd);

/// Columns of the terminal on `fd` at this moment, 0 when `fd` is no terminal or
/// does not say.
int TerminalColumns(int fd);

/// False when TERM is unset, empty or "dumb": such a terminal shows ESC [ K and its
/// like as text, so a line is cleared with blanks instead.
bool TerminalTakesControls();

}  // namespace platform
