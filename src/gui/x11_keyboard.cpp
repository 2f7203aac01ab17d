/*
 * Queries the X server's keymap on every call and reads one key's bit from it; off X11 or without
 * a reply, nothing.
 */
#include "x11_keyboard.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

std::optional<bool> X11KeyDown(quint32 keyCode)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || keyCode == 0 || keyCode > 255)
        return std::nullopt;
    xcb_query_keymap_reply_t *reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return std::nullopt;
    // Key code 13 lies in byte 1, bit 5.
    const bool down = reply->keys[keyCode / 8] & (1u << (keyCode % 8));
    std::free(reply);
    return down;
}
