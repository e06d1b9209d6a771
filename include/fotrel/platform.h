// Hooks a host program installs into the renderer: the message box through which every message
// of the system is shown. Headless hosts keep the default, which writes the message to standard
// error; the desktop program shows a real dialog; tests install a recorder.
#pragma once

#include "fotrel/export.h"

/// Style bits of a message box: one button set and one icon, or-ed together.
inline constexpr unsigned MB_OK = 0x0000;
inline constexpr unsigned MB_ICONSTOP = 0x0010;
inline constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONMASK = 0x00F0;
inline constexpr unsigned MB_BUTTONMASK = 0x000F;

/// Result of a message box closed with its OK button.
inline constexpr int IDOK = 1;

/// Shows `text` in a modal box titled `caption` and returns the button the user chose.
using MessageBoxFn = int (*)(const char *caption, const char *text, unsigned style);

/// Installs `fn` as the message box of the whole system and returns the previous one.
/// A null `fn` restores the default (one line "caption: text" on standard error, result IDOK).
FOTREL_API MessageBoxFn SetMessageBoxHandler(MessageBoxFn fn);

/// Shows a message box through the installed handler. Safe to call from any thread: calls are
/// serialised, so a host's handler never runs twice at once.
FOTREL_API int ShowMessageBox(const char *caption, const char *text, unsigned style);
