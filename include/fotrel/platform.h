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

// ---------------------------------------------------------------------------------------------
// The render window. The renderer draws into an off-screen image that it owns; the host shows
// that image in its window and tells the renderer about the window through a WindowAdapter.

#include <cstdint>
#include <vector>

/// A size in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};

/// A rectangle in pixels: left, top, width, height.
struct PixelRect {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

/// The renderer's off-screen image: `width` x `height` pixels of 0x00RRGGBB, top row first.
/// A new image is black.
class FOTREL_API OffscreenImage {
public:
    /// Throws std::bad_alloc when memory is short.
    OffscreenImage(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// width * height pixels, row by row from the top.
    const std::uint32_t *pixels() const { return pixels_.data(); }

    /// The pixel at (x, y); 0 outside the image.
    std::uint32_t pixel(int x, int y) const;
    /// Sets the pixel at (x, y); positions outside the image are ignored.
    void set_pixel(int x, int y, std::uint32_t rgb);
    /// Fills the whole image with one colour.
    void fill(std::uint32_t rgb);

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

/// 0x00RRGGBB from three channel values 0..255.
inline constexpr std::uint32_t rgb_pixel(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}

/// What the renderer needs to know of the window that shows its image. The host implements it;
/// the renderer calls it on the thread that drives the display.
class WindowAdapter {
public:
    virtual ~WindowAdapter() = default;
    /// The size of the window's client area.
    virtual PixelSize client_size() const = 0;
    /// The size of the screen the window is on.
    virtual PixelSize screen_size() const = 0;
    /// Bits per pixel of the screen (below 5 bits the renderer dithers to 16 colours).
    virtual int colour_depth() const = 0;
    /// The pixels of `image` inside `rect` changed or must be shown again: copy them to the
    /// window. Must not call back into the renderer.
    virtual void repaint(const OffscreenImage &image, const PixelRect &rect) = 0;
};

/// The adapter of a host without a window: a 640 x 480 true-colour screen, a client area of the
/// size given, and nothing to repaint.
class HeadlessWindow : public WindowAdapter {
public:
    explicit HeadlessWindow(PixelSize client = {640, 480}) : client_(client) {}
    PixelSize client_size() const override { return client_; }
    PixelSize screen_size() const override { return {640, 480}; }
    int colour_depth() const override { return 24; }
    void repaint(const OffscreenImage &, const PixelRect &) override {}

private:
    PixelSize client_;
};
